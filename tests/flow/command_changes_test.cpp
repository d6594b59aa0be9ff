// The command tables' column saying which commands may change characters other than
// the one running them, and the solid pass that looks at the solid characters again
// only after such a command: a stage with solids plays each command the same frame
// for frame as when every command is taken to change others.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/command_table.h"
#include "flow/flow_firing.h"
#include "flow/flow_test_util.h"
#include "play/attack_pass.h"
#include "play/fake_frame_host.h"
#include "play/play_step.h"
#include "play/stage_build.h"
#include "records/flow_command.h"

namespace tv::test {
namespace {

TEST(CommandTableColumn, SaysWhichCommandsMayChangeOthers)
{
    // Character commands: the moves (2-8), the turn (9) and the jump (10) change their
    // own character only; types 0 (empty), 1 (wait) and 39 (loop) run nothing.
    for (size_t t = 0; t < CharaCommandTable.size(); ++t) {
        SCOPED_TRACE("character type " + std::to_string(t));
        const bool runs = t != 0 && t != 1 && t != 39;
        EXPECT_EQ(runs, CharaCommandTable[t].m_Fn != nullptr);
        EXPECT_EQ(runs && t > 10, CharaCommandTable[t].m_bChangesOthers);
    }
    // Item commands run on the hero and may change anything; 0 and 24 run nothing.
    for (size_t t = 0; t < FlowCommandTable.size(); ++t) {
        SCOPED_TRACE("item type " + std::to_string(t));
        const bool runs = t != 0 && t != 24;
        EXPECT_EQ(runs, FlowCommandTable[t].m_Fn != nullptr);
        EXPECT_EQ(runs, FlowCommandTable[t].m_bChangesOthers);
    }
}

// The reference dispatch (a test hook, which is noted as changing others whatever it
// runs): the table's entry of the command.
void RunNotingEveryCommand(cCharaBase& chara, cCommandState& state)
{
    const int t = CharaCommandType(*state.m_pCmd);
    if (t < 0) return;
    if (CharaCommandFn fn = CharaCommandTable[static_cast<size_t>(t)]) fn(chara, state);
}

class SolidStageCommands : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        // Commands given parameters their data would not have may report a bad index.
        m_bCloseExpected = true;
        m_T.SetFlowPort(nullptr);
        g_Database.BuildEffectWorkingCopies();
        g_Database.BuildCharaEffectCache();
        g_Database.BuildEffectCache();
        m_SavedPasses = PlayPasses();
        ConnectShotPasses(PlayPasses());
    }
    void TearDown() override
    {
        SetCommandHookForTest(nullptr);
        PlayPasses() = m_SavedPasses;
        g_CharaEffectStates.clear();
        g_CharaEffectStatesReverse.clear();
        cWorldTest::TearDown();
    }

    static void Place(cTestWorld& t, int nKind, int bx, int by, std::vector<cFlow> flows, bool bSolid = false)
    {
        t.PlaceCharaDef(nKind, nKind, bx, by, std::move(flows)).m_byBlockChara = bSolid ? 1 : 0;
    }

    // Enough solids standing at blocks 13-19 that the pass looks them up by column
    // rather than trying all of them.
    static void AddSolids(cTestWorld& t)
    {
        for (int bx = 13; bx < 20; ++bx) Place(t, 1, bx, 10, {}, true);
        Place(t, 1, 19, 9, {}, true);
        Place(t, 1, 19, 8, {}, true);
    }

    // The frames' state hashes of the stage: a floor, the hero, two solid characters
    // walking to and fro, a character running the command every frame from before the
    // solids in the list and walkers standing and falling onto the solids after it.
    std::vector<uint64_t> Play(const cFlowCommand& command)
    {
        cTestWorld t;
        for (int x = 0; x < 20; ++x) t.PlaceBlock(x, 11, BLOCK_SOLID);
        const cFlow pace = Flow(TRIGGER_ALWAYS, {Command(2, {1, 4}, 5), Command(2, {0, 4}, 5)});
        Place(t, 0, 2, 10, {});
        Place(t, 1, 4, 10, {Flow(TRIGGER_ALWAYS, {command, Cmd(1, 1)})});
        Place(t, 1, 6, 9, {pace}, true);
        Place(t, 1, 9, 8, {pace}, true);
        Place(t, 1, 6, 7, {});
        Place(t, 1, 9, 5, {});
        Place(t, 1, 12, 10, {Flow(TRIGGER_ALWAYS, {command, Cmd(1, 1)})});
        AddSolids(t);
        t.Stage().SetSpeedLevel(2);
        cStageWorld& w = t.Build();
        BuildStage(w, cStageStart{});
        std::vector<uint64_t> hashes;
        cFakeHost host;
        for (int f = 0; f < 40; ++f) {
            const ePlayFrameEnd e = RunPlayFrame(w, host);
            hashes.push_back(WorldStateHash(w));
            if (e != PLAYFRAME_DRAWN) {
                hashes.push_back(static_cast<uint64_t>(e));
                break;
            }
        }
        return hashes;
    }

    // The frames of a walker beside a solid character that another character's command
    // (resizing its first target) makes five times as big between their passes, so
    // that it reaches over the walker: the solid first in the list, then the character
    // running the command, then the walker, whose columns the solid reached only now.
    std::vector<uint64_t> PlayResize()
    {
        cTestWorld t;
        for (int x = 0; x < 20; ++x) t.PlaceBlock(x, 11, BLOCK_SOLID);
        Place(t, 0, 1, 10, {});
        Place(t, 1, 8, 10, {}, true);
        const cFlowCommand resize = Command(23, {1, 5, 5});   // first target: scale 5
        Place(t, 1, 3, 10, {Flow(TRIGGER_ALWAYS, {Cmd(1, 3), resize, Cmd(1, 100)})});
        Place(t, 1, 6, 10, {});
        AddSolids(t);
        t.Stage().SetSpeedLevel(1);   // one sub-step: each frame shows what its one pass found
        cStageWorld& w = t.Build();
        BuildStage(w, cStageStart{});
        auto it = w.m_CharaList.begin();
        cChara& solid = *it++;
        cChara& runner = *it++;
        cChara& walker = *it;
        SetTargetSlot(runner, 0, &solid, 1);
        std::vector<uint64_t> frames;
        cFakeHost host;
        for (int f = 0; f < 30; ++f) {
            EXPECT_EQ(PLAYFRAME_DRAWN, RunPlayFrame(w, host));
            frames.push_back(WorldStateHash(w));
        }
        EXPECT_EQ(5, solid.GiantScale());
        frames.push_back(static_cast<uint64_t>(walker.m_dY * 1000));
        return frames;
    }

    static cFlowCommand Command(int nType, std::vector<int32_t> params, int nTenths = 0)
    {
        cFlowCommand c = Cmd(nType, nTenths);
        c.m_vParams = std::move(params);
        c.m_vParams.resize(18, 0);
        return c;
    }

    cPlayPasses m_SavedPasses;
};

TEST_F(SolidStageCommands, EachCommandPlaysAsIfEveryCommandChangedOthers)
{
    for (size_t t = 2; t < CharaCommandTable.size(); ++t) {
        if (!CharaCommandTable[t].m_Fn) continue;
        // The screen's and the sound's commands (31-36) reach no character, and this
        // stage has none of the pictures and effects they name.
        if (t >= 31 && t <= 36) continue;
        SCOPED_TRACE("character type " + std::to_string(t));
        // A few parameter sets: zeros, and ones that point the command at others
        // (group 1, a target slot, on-screen range) or move by some dots.
        const std::vector<std::vector<int32_t>> paramSets = {{}, {1, 1, 1, 4, 4}, {0, 1, 0, 2, 8, 1}};
        for (const auto& params : paramSets) {
            const cFlowCommand command = Command(static_cast<int>(t), params, 1);
            SetCommandHookForTest(nullptr);
            const std::vector<uint64_t> asTheTableSays = Play(command);
            SetCommandHookForTest(RunNotingEveryCommand);
            const std::vector<uint64_t> everyOneNoted = Play(command);
            SetCommandHookForTest(nullptr);
            EXPECT_EQ(everyOneNoted, asTheTableSays) << "params " << params.size();
        }
    }
}

TEST_F(SolidStageCommands, ASolidResizedByAnotherCharactersCommandIsMetWhereItIsNow)
{
    SetCommandHookForTest(nullptr);
    const std::vector<uint64_t> asTheTableSays = PlayResize();
    SetCommandHookForTest(RunNotingEveryCommand);
    const std::vector<uint64_t> everyOneNoted = PlayResize();
    SetCommandHookForTest(nullptr);
    EXPECT_EQ(everyOneNoted, asTheTableSays);
}

} // namespace
} // namespace tv::test
