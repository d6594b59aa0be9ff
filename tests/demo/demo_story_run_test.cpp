// The demo game from the title the way a player goes: a new story in the first
// save slot, the world map, the first stage's point, the stage played to its flag
// with scripted input, the tally, and the world map again with the clear saved and
// the road to the second stage open. A slot the program cannot read, saved over and
// continued. And the map seen from every corner of its land.
#include <gtest/gtest.h>

#include "demo/demo_world.h"
#include "graphics/dd_core.h"
#include "records/data_record.h"
#include "screens/map_menu_scene.h"
#include "screens/screens_test_util.h"
#include "screens/save_data.h"
#include "screens/world_map_data.h"
#include "screens/world_map_scene.h"

namespace tv::test {
namespace {

class DemoStoryRun : public cDemoWorld {};

TEST_F(DemoStoryRun, TitleNewGameWorldMapFirstStageClearedAndBackOnTheMap)
{
    ASSERT_EQ(g_WorldMap.m_Points.size(), 3u);
    RunGame([&] {
        // Title: new story, then the first free slot.
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        ASSERT_EQ(g_MenuCursor.Cur().nRow, 0);
        Press(kButtonConfirm);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        EXPECT_EQ(g_GameType, GAMETYPE_NEW_STORY);
        EXPECT_EQ(g_SaveData.m_nSlot, 0);
        EXPECT_EQ(g_SaveData.m_nMapX, g_WorldMap.m_nStartX);
        EXPECT_EQ(g_WorldMap.m_Points[0].m_nX, g_WorldMap.m_nStartX + 2) << "the first point two steps right";
        EXPECT_EQ(ActiveMapRoute(&g_WorldMap.m_Points[1]), nullptr) << "the second stage waits for the first";

        // Two steps right onto the first stage's point: its entry menu opens at once
        // on "no"; up and confirm enter it.
        Step(kDirRight);
        Step(kDirRight);
        EXPECT_EQ(Current<cWorldMapScene>()->m_nState, 2);
        Step(kDirUp);
        Press(kButtonConfirm);
        EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        EXPECT_EQ(Scene(), SCENE_PLAY);
        EXPECT_EQ(g_SaveData.m_nStageNo, 1);

        // The stage to its flag.
        std::vector<uint64_t> hashes;
        PlayScript(DemoStage1Run(), hashes);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER)
            << "frames played " << hashes.size() << ", hero at " << World()->FirstHero()->m_dX << ", "
            << World()->FirstHero()->m_dY << (World()->FirstHero()->Dead() ? " dead" : "");
        cStageWorld& w = *World();
        EXPECT_EQ(w.m_nEndRequest, 1);
        EXPECT_FALSE(w.FirstHero()->Dead());
        EXPECT_GT(m_nNestedFrames, 0) << "the sign's message waited for confirm";
        int hurt = 0;
        for (const cChara& c : w.m_CharaList) hurt += c.m_nHp < c.m_Def.m_nMaxHp ? 1 : 0;
        EXPECT_GE(hurt, 2) << "the hero's balls hit the gunner and the caller";

        // The tally, then the map: the clear is recorded, autosaved, and the second
        // point's route is open.
        for (int n = 0; Play() && Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; ++n) Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        EXPECT_EQ(g_SaveData.m_Flags[1], 1u);
        EXPECT_TRUE(IsRouteCleared(g_WorldMap.m_Points[0].m_Routes[0]));
        EXPECT_NE(ActiveMapRoute(&g_WorldMap.m_Points[1]), nullptr);
        EXPECT_EQ(g_SaveData.m_nMapX, g_WorldMap.m_Points[0].m_nX);
        EXPECT_TRUE(m_Dir.Exists("user_data/story/Story01.dat")) << "autosave after play";
        const int32_t nTotal = g_SaveData.m_nTotalScore;
        cSaveData saved;
        ASSERT_TRUE(saved.LoadFromSlot(0));
        EXPECT_EQ(saved.m_Flags[1], 1u) << "the clear is in the slot";
        EXPECT_EQ(saved.m_nMapX, g_WorldMap.m_Points[0].m_nX);
        EXPECT_EQ(saved.m_nTotalScore, nTotal);
        EXPECT_FALSE(IsCloseRequested());
    });
}

// A first slot that a newer program saved (or that is damaged) shows as free: a new
// story takes it, and its first save from the map menu keeps the old file beside it,
// says so on stderr and in the report log, and can be continued.
TEST_F(DemoStoryRun, ANewStorysSaveOverAnUnreadableFirstSlotKeepsTheOldFileBesideIt)
{
    const std::string file = "user_data\\story\\Story01.dat";
    std::string unreadable = "\xFF\xFF\xFF\xFF";
    for (uint32_t n = 1; unreadable.size() < 600; n = n * 1103515245u + 12345u)
        unreadable += static_cast<char>(n >> 24);
    m_Dir.WriteFile(HostName(file), unreadable);
    const size_t reportFrom = Report().size();
    testing::internal::CaptureStderr();
    RunGame([&] {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        Press(kButtonConfirm);   // "はじめから"
        Press(kButtonConfirm);   // the first free slot
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        EXPECT_EQ(g_SaveData.m_nSlot, 0) << "the unreadable slot shows as free";
        Press(kButtonCancel);   // the map menu
        ASSERT_TRUE(RunUntil(SCENE_MAP_MENU, 1));
        Press(kButtonConfirm);   // "セーブ": the slot list, on the story's slot
        Press(kButtonConfirm);   // slot 1
        Step(kDirUp);
        Press(kButtonConfirm);   // "セーブする"
        EXPECT_EQ(Current<cMapMenuScene>()->m_nSubState, 1) << "saved, back in the slot list";
    });
    const std::string said = testing::internal::GetCapturedStderr();
    ExpectKeptAside(m_Dir, Report().substr(reportFrom), said, file, KeptFileName(file, 0), unreadable);
    cSaveData saved;
    ASSERT_TRUE(saved.LoadFromSlot(0));
    EXPECT_EQ(saved.m_nMapX, g_WorldMap.m_nStartX);
    EXPECT_EQ(saved.m_nMapY, g_WorldMap.m_nStartY);
}

// A slot of nothing but zero bytes (what a crash or a full disk leaves) is not a save
// at map cell (0, 0): continuing it shows the load-failure box, the title's slot list
// stays, and the file is left as it is.
TEST_F(DemoStoryRun, ContinuingASlotOfOnlyZeroBytesSaysItCannotBeReadAndLeavesIt)
{
    const std::string zeros(8611, '\0');
    m_Dir.WriteFile("user_data/story/Story01.dat", zeros);
    RunGame([&] {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        Step(kDirDown);
        Press(kButtonConfirm);   // "つづきから"
        Press(kButtonConfirm);   // slot 1
        Frames(5);
        EXPECT_EQ(Scene(), SCENE_TITLE);
    });
    ASSERT_EQ(1u, m_pBoxes->Texts().size());
    EXPECT_EQ("user_data\\story\\Story01.dat の読み込みに失敗しました！", m_pBoxes->Texts()[0]);
    EXPECT_TRUE(zeros == m_Dir.ReadFile("user_data/story/Story01.dat"));
}

// The walker goes round the land of the new story's map, from its start to each of
// the four corners the walker can reach; at every step the view shows the map in each
// of its 32-dot cells (the water round the land), never the black beyond its edge.
TEST_F(DemoStoryRun, TheWorldMapFillsTheScreenWhereverTheWalkerGoes)
{
    // The land: the cells the walker may stand on.
    int left = g_WorldMap.m_nWidth, right = -1, top = g_WorldMap.m_nHeight, bottom = -1;
    for (int y = 0; y < g_WorldMap.m_nHeight; ++y) {
        for (int x = 0; x < g_WorldMap.m_nWidth; ++x) {
            const uint32_t t = g_WorldMap.m_Cells[g_WorldMap.CellIndex(x, y)];
            if (t < g_WorldMap.m_Terrains.size() && g_WorldMap.m_Terrains[t].m_bBlocked) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_LE(left, right);
    std::vector<std::string> black;
    int looked = 0;
    auto look = [&] {
        DDFlip(60);
        const std::vector<uint32_t> f = m_Presenter.LastFrame();
        ASSERT_EQ(640u * 480u, f.size());
        ++looked;
        const CursorPos& c = g_MenuCursor.Cur();
        for (int row = 0; row < 15; ++row) {
            for (int col = 0; col < 20; ++col) {
                bool drawn = false;
                for (int y = row * 32; y < row * 32 + 32 && !drawn; ++y)
                    for (int x = col * 32; x < col * 32 + 32 && !drawn; ++x) drawn = (f[y * 640 + x] & 0xFFFFFF) != 0;
                if (!drawn)
                    black.push_back("cell " + std::to_string(col) + "," + std::to_string(row) + " with the walker at " +
                                    std::to_string(c.nCol) + "," + std::to_string(c.nRow));
            }
        }
    };
    RunGame([&] {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        Press(kButtonConfirm);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        look();
        // Up from the road to the land's top (off the road, no stage's point is met),
        // then round its edge: the top left, bottom left, bottom right and top right.
        const struct {
            uint16_t dir;
            int* col;
            int* row;
        } legs[] = {{kDirUp, nullptr, &top}, {kDirLeft, &left, nullptr}, {kDirDown, nullptr, &bottom},
                    {kDirRight, &right, nullptr}, {kDirUp, nullptr, &top}};
        for (const auto& leg : legs) {
            for (int n = 0; n < 40; ++n) {
                const CursorPos& c = g_MenuCursor.Cur();
                if ((leg.col && c.nCol == *leg.col) || (leg.row && c.nRow == *leg.row)) break;
                Step(leg.dir);
                look();
            }
            const CursorPos& c = g_MenuCursor.Cur();
            EXPECT_TRUE((leg.col && c.nCol == *leg.col) || (leg.row && c.nRow == *leg.row))
                << "the walker stopped at " << c.nCol << "," << c.nRow;
            EXPECT_EQ(Scene(), SCENE_WORLD_MAP);
        }
    });
    EXPECT_GT(looked, 40);
    EXPECT_TRUE(black.empty()) << black.size() << " black cells, the first: " << black.front();
}

} // namespace
} // namespace tv::test
