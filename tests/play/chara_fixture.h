#pragma once
// Characters in the play test world: set up by their own set-ups, with a flow port
// that records trigger firings and answers key conditions as the test says.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "play/chara.h"
#include "play/flow_port.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/effect_states.h"
#include "support/world/test_world.h"

namespace tv::test {

struct FiredTrigger {
    const cCharaBase* pChara = nullptr;
    int nCode = 0;
    const cCharaBase* pOther = nullptr;
    int nFlowId = 0;
    bool operator==(const FiredTrigger&) const = default;
};

class cRecordingFlowPort : public cFlowPort {
public:
    void InstantiateFlows(cCharaBase&, std::vector<cFlow>&, int, int) override {}
    void ExpandAllLoops(std::vector<cFlowCommand>&) override {}
    int RunFlowPass(cCharaBase& chara, int bDying) override
    {
        m_Passes.push_back({&chara, bDying});
        if (m_OnPass) m_OnPass(chara);
        return m_nPassResult;
    }
    void StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId) override
    {
        m_Fired.push_back({&chara, nCode, pOther, nFlowId});
        if (m_OnTrigger) {
            // As a flow started by the trigger may move anything.
            if (cStageWorld* w = chara.World()) w->m_Changes.NoteFlowStart();
            m_OnTrigger(chara, nCode);
        }
    }
    bool CheckCondList(const std::vector<cCond>&, int, cCharaBase*) override { return true; }
    bool CheckCharaConds(cChara&) override { return true; }
    bool CheckItemConds(cItem&) override { return true; }
    bool CheckBlockConds(const cBlockDef&, bool) override { return true; }
    bool CheckKeyCondNow(const cPlayerInput&, const cKeyCond&) override { return m_bKeyHeld; }
    void ApplyItemArrange(cHero&, cFlowCommand& command) override { m_Arranged.push_back(command.m_byType); }
    int RunItemCommand(cHero& hero, cFlowCommand& command) override
    {
        m_ItemCommands.push_back(command.m_byType);
        return m_OnItemCommand ? m_OnItemCommand(hero, command) : 0;
    }

    // The codes fired on one character, in order.
    std::vector<int> CodesOn(const cCharaBase& c) const
    {
        std::vector<int> v;
        for (const FiredTrigger& f : m_Fired)
            if (f.pChara == &c) v.push_back(f.nCode);
        return v;
    }

    // What the flows do in a pass (a test's stand-in for commands).
    std::function<void(cCharaBase&)> m_OnPass;
    // What the flows started by a trigger do at once.
    std::function<void(cCharaBase&, int)> m_OnTrigger;
    std::function<int(cHero&, cFlowCommand&)> m_OnItemCommand;
    std::vector<int> m_Arranged;
    std::vector<int> m_ItemCommands;
    std::vector<FiredTrigger> m_Fired;
    std::vector<std::pair<cCharaBase*, int>> m_Passes;
    int m_nPassResult = 0;
    bool m_bKeyHeld = false;
};

class cCharaTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.SetFlowPort(&m_Port);
        // Display effects start from their templates (built after the database).
        g_Database.BuildEffectWorkingCopies();
        g_Database.BuildCharaEffectCache();
        g_Database.BuildEffectCache();
    }
    void TearDown() override
    {
        g_CharaEffectStates.clear();
        g_CharaEffectStatesReverse.clear();
        cWorldTest::TearDown();
    }

    cRecordingFlowPort m_Port;
};

} // namespace tv::test
