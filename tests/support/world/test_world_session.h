#pragma once
// The part of a play screen's session that every play-screen test answers the same way:
// the stage, switches, progress, audio and inputs of the test world, and its flow port
// connected to each world the screen builds.
#include <vector>

#include "play/play_scene.h"
#include "play/stage_world.h"
#include "support/world/test_world.h"

namespace tv::test {

class cTestWorldSession : public cPlaySession {
public:
    cTestWorldSession(cTestWorld& t, cFlowPort& port) : m_T(t), m_Port(port) {}
    const cStageData& Stage() override { return m_T.Stage(); }
    const cCompatSwitches& Compat() override { return m_T.Compat(); }
    cPlayProgress& Progress() override { return m_T.Progress(); }
    cPlayAudio& Audio() override { return m_T.Audio(); }
    std::vector<cPlayerInput>& Inputs() override { return m_T.Inputs(); }
    void PrepareWorld(cStageWorld& w) override { w.SetFlowPort(&m_Port); }

protected:
    cTestWorld& m_T;
    cFlowPort& m_Port;
};

} // namespace tv::test
