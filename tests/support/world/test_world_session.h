#pragma once
// The part of a play screen's session that every play-screen test answers the same way:
// the stage, switches, progress, audio and inputs of the test world, and a flow port
// connected to each world the screen builds (without one, the flow runtime every test
// program connects).
#include <vector>

#include "graphics/slots.h"
#include "play/play_scene.h"
#include "play/stage_world.h"
#include "records/derived_tables.h"
#include "support/world/test_world.h"

namespace tv::test {

class cTestWorldSession : public cPlaySession {
public:
    cTestWorldSession(cTestWorld& t, cFlowPort& port) : m_T(t), m_pPort(&port) {}
    explicit cTestWorldSession(cTestWorld& t) : m_T(t) {}
    const cStageData& Stage() override { return m_T.Stage(); }
    const cCompatSwitches& Compat() override { return m_T.Compat(); }
    cPlayProgress& Progress() override { return m_T.Progress(); }
    cPlayAudio& Audio() override { return m_T.Audio(); }
    std::vector<cPlayerInput>& Inputs() override { return m_T.Inputs(); }
    void PrepareWorld(cStageWorld& w) override
    {
        if (m_pPort) w.SetFlowPort(m_pPort);
    }

protected:
    cTestWorld& m_T;
    cFlowPort* m_pPort = nullptr;
};

// The play screen's session of the drawing tests: it draws into the back buffer, and
// answers the rest as a free stage that is neither recorded nor played back would
// (playback, the pause key and the screen's texts as the test sets them).
class cDrawingSession : public cTestWorldSession {
public:
    using cTestWorldSession::cTestWorldSession;
    bool ReplayPlayback() override { return m_bPlayback; }
    bool FreeStageStart() override { return false; }
    cStageStart StartValues(int) override { return {}; }
    uint32_t AttemptSeed() override { return 7; }
    void SaveRetryPoint() override {}
    void RestoreRetryPoint(int) override {}
    int TakeLife() override { return 1; }
    bool StoryContinueMenu() override { return false; }
    bool RetryAllowed() override { return true; }
    bool MapAllowed() override { return false; }
    void BeginStageOver(cStageWorld&) override {}
    int Tally(cStageWorld&) override { return 0; }
    int PauseKeyDown() override
    {
        const int r = m_bPauseKey;
        m_bPauseKey = 0;
        return r;
    }
    void RequestScene(int32_t) override {}
    void RequestClose() override {}
    bool FadeStep(bool) override { return true; }
    DDSURFACEDATA* BackBuffer() override { return &g_sdBackBuffer; }
    cPlayTexts Texts() override { return m_Texts; }

    cPlayTexts m_Texts;
    bool m_bPlayback = false;
    int m_bPauseKey = 0;   // answered once, then cleared
};

// What the program has ready when a play screen starts: lives for its attempts, the
// display-effect list's first entry and the tables derived from the database.
inline void ReadyForPlayScreen(cTestWorld& t, int nLives)
{
    t.Progress().SetLives(nLives);
    if (t.Database().m_CharaEffectList.empty()) t.Database().m_CharaEffectList.emplace_back();
    BuildDerivedTables();
}

} // namespace tv::test
