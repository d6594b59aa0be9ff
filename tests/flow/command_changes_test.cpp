// The passes' caches of the characters against a play that keeps none: stages with
// solid characters play each command of the table frame for frame as when every cache
// is built again wherever it is looked at, however the command changes characters
// other than its own.
#include <functional>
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
    // solids in the list and walkers standing and falling onto the solids after it;
    // with bNoCaches as PlayOnSolids has it.
    std::vector<uint64_t> Play(const cFlowCommand& command, bool bNoCaches)
    {
        cTestWorld t;
        for (int x = 0; x < 20; ++x) t.PlaceBlock(x, 11, BLOCK_SOLID);
        const cFlow pace = Flow(TRIGGER_ALWAYS, {Walk(3, 20, 5), Walk(2, 20, 5)});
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
        return PlayFrames(w, bNoCaches);
    }

    // The frames of a walker beside a solid character that another character's command
    // (resizing its first target) makes five times as big between their passes, so
    // that it reaches over the walker: the solid first in the list, then the character
    // running the command, then the walker, whose columns the solid reached only now.
    std::vector<uint64_t> PlayResize(bool bNoCaches)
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
        w.m_Changes.SetStaleAtEveryReading(bNoCaches);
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

    // A straight move in direction nDir (2 left, 3 right) at nSpeed tenths of a dot a
    // frame for nTenths tenths of a second.
    static cFlowCommand Walk(int nDir, int nSpeed, int nTenths)
    {
        cFlowCommand c = Cmd(2, nTenths);
        c.m_pMove.Make();
        c.m_pMove->m_byDirection = static_cast<uint8_t>(nDir);
        c.m_pMove->m_wSpeed = static_cast<int16_t>(nSpeed);
        return c;
    }

    static cFlowCommand Command(int nType, std::vector<int32_t> params, int nTenths = 0)
    {
        cFlowCommand c = Cmd(nType, nTenths);
        c.m_vParams = std::move(params);
        c.m_vParams.resize(18, 0);
        return c;
    }

    // The frames' state hashes of a stage where the command can reach solid characters:
    // its runner (before the solids it reaches in the list, and again after them) has
    // them as its targets 1-3 and the hero as its target 4, and walkers stand beside
    // them, on them and under them, so that a solid the command moves, resizes, kills
    // or takes away meets them in the same pass over the characters. With bNoCaches
    // the world's counts answer anew at every reading: every cache the play step keeps
    // is built again wherever it is looked at, as a play without caches would be.
    std::vector<uint64_t> PlayOnSolids(const cFlowCommand& command, bool bNoCaches)
    {
        cTestWorld t;
        for (int x = 0; x < 20; ++x) t.PlaceBlock(x, 11, BLOCK_SOLID);
        const cFlow pace = Flow(TRIGGER_ALWAYS, {Walk(3, 20, 5), Walk(2, 20, 5)});
        const cFlow run = Flow(TRIGGER_ALWAYS, {Cmd(1, 2), command, Cmd(1, 3)});
        Place(t, 0, 1, 10, {});
        Place(t, 1, 8, 10, {}, true);        // target 1, first in the list
        Place(t, 1, 5, 9, {pace}, true);     // target 2, pacing
        Place(t, 1, 3, 10, {run});
        Place(t, 1, 7, 10, {});              // beside target 1
        Place(t, 1, 8, 9, {});               // on it
        Place(t, 1, 5, 7, {});               // falling onto target 2
        Place(t, 1, 6, 10, {});              // under target 2's way
        AddSolids(t);                        // the first of them is target 3
        Place(t, 1, 14, 9, {});              // on them
        Place(t, 1, 12, 10, {run});
        Place(t, 1, 11, 10, {});
        t.Stage().SetSpeedLevel(2);
        cStageWorld& w = t.Build();
        BuildStage(w, cStageStart{});
        std::vector<cChara*> charas;
        for (cChara& c : w.m_CharaList) charas.push_back(&c);
        for (cChara* runner : {charas[2], charas[17]}) {
            SetTargetSlot(*runner, 0, charas[0], 1);
            SetTargetSlot(*runner, 1, charas[1], 1);
            SetTargetSlot(*runner, 2, charas[7], 1);
            SetTargetSlot(*runner, 3, w.FirstHero(), 1);
        }
        return PlayFrames(w, bNoCaches);
    }

    // The frames' state hashes of a stage built by build (then set up by after, when
    // given), as PlayOnSolids has them.
    static std::vector<uint64_t> PlayStage(const std::function<void(cTestWorld&)>& build,
                                           const std::function<void(cStageWorld&)>& after, int nSpeed,
                                           bool bNoCaches)
    {
        cTestWorld t;
        for (int x = 0; x < 20; ++x) t.PlaceBlock(x, 11, BLOCK_SOLID);
        Place(t, 0, 1, 10, {});
        build(t);
        t.Stage().SetSpeedLevel(nSpeed);
        cStageWorld& w = t.Build();
        BuildStage(w, cStageStart{});
        if (after) after(w);
        return PlayFrames(w, bNoCaches);
    }

    // Up to 40 frames of w, with every cache rebuilt on reading when bNoCaches: the
    // frames' state hashes, then how the play ended if it ended before.
    static std::vector<uint64_t> PlayFrames(cStageWorld& w, bool bNoCaches)
    {
        w.m_Changes.SetStaleAtEveryReading(bNoCaches);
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

    cPlayPasses m_SavedPasses;
};

// Parameter sets for every command: zeros, and ones that point the command at others
// (a target slot, group 1, on-screen range) or move, resize and turn them by some
// amount, for the status operations (subject in the first or fourth place, the
// statuses 0-9) as well.
std::vector<std::vector<int32_t>> ParamSetsReachingOthers()
{
    std::vector<std::vector<int32_t>> sets = {{}, {1, 1, 1, 4, 4}, {0, 1, 0, 2, 8, 1}, {0, 1, 1}};
    for (int who = 1; who <= 3; ++who) {
        for (int what = 0; what <= 9; ++what) {
            sets.push_back({who, what, 3, 1, 1});
            sets.push_back({0, what, 0, who, 0, 0, 1, 40});
        }
        sets.push_back({0, 0, 0, who, 1, 0, 0, 0});   // its HP set to 0: killed
    }
    return sets;
}

TEST_F(SolidStageCommands, EachCommandPlaysAmongSolidsAsAPlayWithoutCaches)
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
            const std::vector<uint64_t> cached = Play(command, false);
            const std::vector<uint64_t> uncached = Play(command, true);
            EXPECT_EQ(uncached, cached) << "params " << params.size();
        }
    }
}

// Every command of the table, run where it can change solid characters other than its
// own, plays frame for frame as a play that keeps no caches: a change to a character
// that moves none of the world's counts leaves a cache standing that is no longer true.
TEST_F(SolidStageCommands, EachCommandReachingSolidsPlaysAsAPlayWithoutCaches)
{
    for (size_t t = 2; t < CharaCommandTable.size(); ++t) {
        if (!CharaCommandTable[t].m_Fn) continue;
        // The screen's and the sound's commands (31-36) reach no character, and this
        // stage has none of the pictures and effects they name.
        if (t >= 31 && t <= 36) continue;
        SCOPED_TRACE("character type " + std::to_string(t));
        for (const auto& params : ParamSetsReachingOthers()) {
            const cFlowCommand command = Command(static_cast<int>(t), params, 1);
            const std::vector<uint64_t> cached = PlayOnSolids(command, false);
            const std::vector<uint64_t> uncached = PlayOnSolids(command, true);
            EXPECT_EQ(uncached, cached) << "params " << ::testing::PrintToString(params);
        }
    }
}

// The changes to solid characters that come from no command of another character, each
// on a stage where nothing else makes the passes look again: a solid that moves itself
// fast over the sub-steps of a frame, into the walkers ahead of it; a solid that the
// flow its rider's landing started warps onto a walker; a solid that warps itself onto
// a walker at once, in its before-start flow that another character's flow operation
// starts between the hero's pass and the walker's; a solid killed (and kept listed,
// dead) between the passes of the character that killed it and of its rider; a solid
// summoned under a falling walker.
TEST_F(SolidStageCommands, EachChangeOfASolidIsSeenAsAPlayWithoutCaches)
{
    cFlowCommand warp = Cmd(20);
    warp.m_pMove.Make();
    warp.m_pMove->m_byDirMode = 0;
    warp.m_pMove->m_byDirection = 3;   // right
    warp.m_pMove->m_wDistance = 4;     // half blocks
    cFlowCommand warpAtOnce = warp;   // two blocks right, run as the flow starts
    warpAtOnce.m_byParallel = 1;
    cFlow warpFlow = Flow(TRIGGER_BEFORE_START, {warpAtOnce});
    warpFlow.m_byId = 5;
    const cFlowCommand startWarp = Command(16, {0, 2, 5, 1});   // start flow 5 of target 1
    cFlowCommand summon = Cmd(14);   // a solid of the stage's palette, two blocks ahead
    summon.m_pShot.Make();
    summon.m_pShot->m_byCount = 1;
    summon.m_pShot->m_bySummonPalette = 1;
    summon.m_pShot->m_wSummonIndex = 0;
    summon.m_pShot->m_wOffsetX = 64;
    struct Case {
        const char* name;
        int nSpeed;
        std::function<void(cTestWorld&)> build;
        std::function<void(cStageWorld&)> after;
    };
    const std::vector<Case> cases = {
        {"moves itself", 4,
         [](cTestWorld& t) {
             Place(t, 1, 3, 10, {Flow(TRIGGER_ALWAYS, {Walk(3, 300, 200)})}, true);
             Place(t, 1, 3, 9, {});
             Place(t, 1, 6, 10, {});
             Place(t, 1, 8, 10, {});
             AddSolids(t);
         },
         nullptr},
        {"warped by its rider's landing", 1,
         [&](cTestWorld& t) {
             Place(t, 1, 5, 10, {Flow(TRIGGER_RIDDEN_BY_CHARA, {warp, Cmd(1, 100)})}, true);
             Place(t, 1, 5, 8, {});
             Place(t, 1, 7, 9, {});
             Place(t, 1, 7, 8, {});
             AddSolids(t);
         },
         nullptr},
        {"warped at once by a flow another character starts", 1,
         [&](cTestWorld& t) {
             Place(t, 1, 4, 10, {warpFlow}, true);   // warps to block 6 as the stage starts
             Place(t, 1, 2, 10, {Flow(TRIGGER_ALWAYS, {Cmd(1, 2), startWarp, Cmd(1, 100)})});
             Place(t, 1, 8, 10, {});                  // where the second warp puts the solid
             AddSolids(t);
         },
         [](cStageWorld& w) {
             auto it = w.m_CharaList.begin();
             cChara& solid = *it++;
             SetTargetSlot(*it, 0, &solid, 1);
         }},
        {"killed in the pass", 1,
         [](cTestWorld& t) {
             Place(t, 1, 8, 10, {}, true);
             const cFlowCommand kill = Command(22, {0, 0, 0, 1, 1, 0, 0, 0});   // target 1's HP to 0
             Place(t, 1, 3, 10, {Flow(TRIGGER_ALWAYS, {Cmd(1, 5), kill, Cmd(1, 100)})});
             Place(t, 1, 8, 9, {});
             AddSolids(t);
         },
         [](cStageWorld& w) {
             auto it = w.m_CharaList.begin();
             cChara& solid = *it++;
             SetTargetSlot(*it, 0, &solid, 1);
             w.m_Compat.m_bCompat272 = 1;   // the killed stay listed, dead, for their death display
         }},
        {"summoned in the pass", 1,
         [&](cTestWorld& t) {
             cCharaDef solid = cTestWorld::CharaDef();
             solid.m_byKind = 1;
             solid.m_byBlockChara = 1;
             t.Stage().m_PaletteCharas = {solid};
             Place(t, 1, 5, 10, {Flow(TRIGGER_ALWAYS, {Cmd(1, 1), summon, Cmd(1, 100)})});
             Place(t, 1, 6, 4, {});   // falls onto it
             AddSolids(t);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayStage(c.build, c.after, c.nSpeed, true), PlayStage(c.build, c.after, c.nSpeed, false));
    }
}

TEST_F(SolidStageCommands, ASolidResizedByAnotherCharactersCommandIsMetWhereItIsNow)
{
    const std::vector<uint64_t> cached = PlayResize(false);
    const std::vector<uint64_t> uncached = PlayResize(true);
    EXPECT_EQ(uncached, cached);
}

} // namespace
} // namespace tv::test
