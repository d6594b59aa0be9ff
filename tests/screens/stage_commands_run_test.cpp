// A stage written by the stage writer whose hero opens a message window that waits for
// the button, shows a picture, plays a sound and music and clears the stage, played on
// the play screen from the start to the clear with scripted input; then the attempt's
// replay is written, read back and played: the same state on every play frame, the
// same message wait and the same clear.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "play/hero.h"
#include "play/play_scene.h"
#include "hosts/headless/headless_ui_loop.h"
#include "base/input_state.h"
#include "graphics/dd_surface.h"
#include "records/database.h"
#include "kernel/app_flags.h"
#include "records/replay_ops.h"
#include "play_run_world.h"
#include "screens/game_start.h"
#include "screens/play_session.h"
#include "screens/replay_data.h"
#include "sound_input/sound.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

constexpr int kKeyZ = 90;            // button 1 on the keyboard
constexpr int kPressAtNestedFrame = 12;   // after the message window's 10 frames
constexpr uint32_t kPictureColour = 0x40C080;

class StageCommandsRun : public cPlayRunWorld {
protected:
    void SetUp() override
    {
        cPlayRunWorld::SetUp();
        m_SavedDatabase = g_Database;
        // Frames of the nested loop come from its own thread: the button goes down on
        // one of them, and up again with the next frame of the game.
        m_Frame.fnWaitFrame = [this] {
            if (std::this_thread::get_id() == m_GameThread) {
                SetKeyHeld(kKeyZ, false);
                return;
            }
            const int n = ++m_nNestedFrames;
            SetKeyHeld(kKeyZ, n == kPressAtNestedFrame);
            // A wait that the button does not end fails the test instead of hanging it.
            if (n > 10 * kPressAtNestedFrame)
                if (cPlaySceneBase* play = g_pPlayScene.load()) play->m_bQuit = true;
        };
        m_nWasActive = g_bActive.load();
        g_bActive = 1;
    }
    void TearDown() override
    {
        ReleaseAllKeys();
        g_bActive = m_nWasActive;
        g_Database = m_SavedDatabase;
        g_ReplayInput.Clear();
        g_PrevReplayInput.Clear();
        cPlayRunWorld::TearDown();
    }

    void WriteCommandStage()
    {
        WritePicture("picture/sign.bmp", Picture(40, 20, kPictureColour));
        g_Database.m_PictureList.resize(2);
        g_Database.m_PictureList[1].m_strFile = "bmp\\picture\\sign.bmp";

        cStageData stage = FloorStage();
        cCharaDef& hero = stage.m_Charas[0];
        // The hero walks right while right is held.
        cFlowCommand walk = Command(2, {}, 1);
        walk.m_pMove.Make();
        walk.m_pMove->m_byDirMode = 0;
        walk.m_pMove->m_byDirection = 3;
        walk.m_pMove->m_wSpeed = 30;
        cFlow walkRight;
        walkRight.m_byTrigger = 0;
        walkRight.m_byKeyHold = 1;
        cKeyCond right;
        right.m_vKeys[2] = 1;
        right.m_byAnyLength = 1;
        walkRight.m_vKeyConds.push_back(right);
        walkRight.m_vCommands.push_back(walk);
        hero.m_vFlows.push_back(walkRight);
        // At once: the message (screen centre, until the button, the game waits), the
        // picture (screen cell 2, 2, until the stage ends), sound 2 and music 1 looped;
        // a second later the stage is cleared.
        cFlowCommand message = Command(19, std::vector<int32_t>(18, 0));
        message.m_vParams[8] = 1;
        message.m_vParams[14] = 1;
        message.m_strText = "ようこそ";
        cFlowCommand picture = Command(32, {1, 3, 2, 2, 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0});
        cFlow script;
        script.m_byTrigger = 0;
        script.m_vCommands = {message,           picture, Command(35, {2}), Command(36, {1, 1}),
                              Command(1, {}, 10), Command(17, std::vector<int32_t>(9, 0))};
        hero.m_vFlows.push_back(script);
        stage.m_bShowClear = 1;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/commands.stg4"));
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\commands.stg4", false));
    }

    // A pixel of the 32-bit back buffer as drawn this frame.
    static uint32_t BackBufferPixel(int x, int y)
    {
        cSurfaceLock lock;
        if (!DDLockSurface(&g_sdBackBuffer, lock)) return 0;
        uint32_t px = 0;
        std::memcpy(&px, lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch + static_cast<size_t>(x) * 4, 4);
        DDUnlock(lock);
        return px;
    }

    // The game runs on a thread of its own, as in the program, while this (the UI)
    // thread serves its requests (sounds, music) until it is done.
    void RunGame(const std::function<void()>& body)
    {
        std::atomic<bool> done{false};
        std::thread game([&] {
            m_GameThread = std::this_thread::get_id();
            body();
            done = true;
        });
        const int r = RunHeadlessUiPump([&] { return done.load(); }, 60000);
        game.join();
        ASSERT_EQ(r, 1) << "the game thread did not end in time";
    }

    struct Run {
        std::vector<uint64_t> hashes;   // after each play frame
        int32_t nClearFrame = -1;        // play frame of the stage clear
        int nNestedFrames = 0;
    };
    // From the entry into play to the stage over: input `script` frame by frame once
    // play runs (neutral after it), a hash after every frame that advanced play.
    Run PlayToTheClear(const std::vector<InputFrame>& script, const std::function<void(cStageWorld&)>& onFrame)
    {
        Run run;
        m_nNestedFrames = 0;
        g_SceneManager.m_nPrevious = SCENE_TITLE;
        g_SceneManager.m_nCurrent = SCENE_PLAY;
        size_t next = 0;
        int32_t lastFrames = -1;
        for (int i = 0; i < 400; ++i) {
            cPlayScene* play = Play();
            if (play && play->m_nState == PLAYSTATE_STAGE_OVER) break;
            InputFrame f;
            if (play && play->m_nState == PLAYSTATE_PLAY && next < script.size()) f = script[next++];
            Frame(f.wDir, f.wButtons);
            play = Play();
            if (!play || !play->World()) continue;
            cStageWorld& w = *play->World();
            if (w.m_nFrames != lastFrames) {
                lastFrames = w.m_nFrames;
                run.hashes.push_back(WorldStateHash(w));
                if (onFrame) onFrame(w);
            }
            if (play->m_nState == PLAYSTATE_STAGE_OVER) run.nClearFrame = w.m_nFrames;
        }
        run.nNestedFrames = m_nNestedFrames;
        return run;
    }

    void Scenario();

    cDatabase m_SavedDatabase;
    std::atomic<std::thread::id> m_GameThread{};
    std::atomic<int> m_nNestedFrames{0};
    int32_t m_nWasActive = 0;
};

TEST_F(StageCommandsRun, MessagePictureSoundMusicAndClearPlayAndReplayAlike)
{
    RunGame([this] { Scenario(); });
    EXPECT_FALSE(IsCloseRequested());
}

void StageCommandsRun::Scenario()
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    g_SystemData.m_bReplay = 1;
    WriteCommandStage();
    const std::vector<InputFrame> script = ParseInputScript("R*20 N*5 R*10");

    // Live: the message stops the game until the button, then the rest runs at once.
    size_t nPicturesSeen = 0;
    double dStartX = -1;
    Run live = PlayToTheClear(script, [&](cStageWorld& w) {
        if (dStartX < 0 && w.FirstHero()) dStartX = w.FirstHero()->m_dX;
        if (w.m_Pictures.empty()) return;
        ++nPicturesSeen;
        ASSERT_EQ(1u, w.m_Pictures.size());
        EXPECT_EQ(1, w.m_Pictures.front().m_nPicture);
        ASSERT_EQ(1u, w.m_Screen.m_PictureSurfaces.size());
        EXPECT_EQ(40, w.m_Screen.m_PictureSurfaces.front().nWidth);
        ASSERT_EQ(1u, w.m_Screen.m_PictureInfos.size());
        EXPECT_EQ(std::string("bmp\\picture\\sign.bmp"), w.m_Screen.m_PictureInfos.front().szFileName);
        // Drawn at screen cell (2, 2).
        EXPECT_EQ(0xFF000000u | kPictureColour, BackBufferPixel(2 * 32 + 6, 2 * 32 + 6));
    });
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_EQ(live.nNestedFrames, kPressAtNestedFrame) << "the button ended the message wait";
    EXPECT_GT(nPicturesSeen, 50u) << "the picture stood until the clear";
    EXPECT_FALSE(Play()->World()->FirstHero()->Dead());
    EXPECT_GT(Play()->World()->FirstHero()->m_dX, dStartX + 32) << "the hero walked on the input";
    const std::vector<int> sounds = TakeSounds();
    const auto has = [&](int n) { return std::find(sounds.begin(), sounds.end(), n) != sounds.end(); };
    EXPECT_TRUE(has(11)) << "the message opened";
    EXPECT_TRUE(has(12)) << "the message closed on the button";
    EXPECT_TRUE(has(kUserSoundBase + 2)) << "the sound command";
    EXPECT_TRUE(has(14)) << "the stage clear";
    EXPECT_NE(std::find(m_vMusic.begin(), m_vMusic.end(), std::make_pair(4, 1)), m_vMusic.end());
    EXPECT_EQ(g_SaveData.m_bStageBgmLoop, 1u);
    const int32_t nClearTime = g_SaveData.m_nClearTime;
    EXPECT_GT(nClearTime, 0);

    // The attempt's replay, written and read back as the replay screen does.
    const std::string path = m_Dir / "user_data/rpl4/commands.rpl4_870";
    ASSERT_TRUE(SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_ReplaySaveData));
    g_SceneManager.m_nCurrent = SCENE_TITLE;
    Frames(4);
    ASSERT_EQ(g_pPlayScene.load(), nullptr) << "play was left";
    g_ReplayInput.Clear();
    g_PlayStage = cStageData();
    ASSERT_TRUE(LoadReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_SaveData));
    g_GameType = GAMETYPE_REPLAY;
    g_GameMode = 3;
    m_vMusic.clear();

    // Playback ignores the live input.
    Run played = PlayToTheClear(ParseInputScript("L+2*60"), nullptr);
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_EQ(played.hashes, live.hashes);
    EXPECT_EQ(played.nClearFrame, live.nClearFrame);
    EXPECT_EQ(played.nNestedFrames, kPressAtNestedFrame) << "the message waited again";
    const std::vector<int> replayed = TakeSounds();
    EXPECT_NE(std::find(replayed.begin(), replayed.end(), kUserSoundBase + 2), replayed.end());
    EXPECT_NE(std::find(m_vMusic.begin(), m_vMusic.end(), std::make_pair(4, 1)), m_vMusic.end());
    EXPECT_EQ(g_SaveData.m_nClearTime, nClearTime);
}

} // namespace
} // namespace tv::test
