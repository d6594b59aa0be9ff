#pragma once
// The demo game as the program runs it, headless: the folder written by the demo
// tool, its database, system data, world map and common palette read as start-up
// reads them, the menu screens and the real play screen with its shot and attack
// passes, and scripted input. The frames run on a game thread while the test's own
// thread serves the window-thread requests (sounds, music), as the program's two
// threads do; a message wait's nested frames are answered by pressing confirm.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo_game.h"
#include "base/input_state.h"
#include "base/thread_context.h"
#include "play/attack_pass.h"
#include "play/hero.h"
#include "play/play_scene.h"
#include "play/play_step.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "records/stage_data.h"
#include "screens/play_session.h"
#include "screens/screen_world.h"
#include "kernel/app_flags.h"
#include "kernel/thread.h"
#include "support/test_world.h"
#include "support/world/test_world.h"

namespace tv::test {

// The key of button 1 on the keyboard (Z): the confirm of a nested wait, which polls
// the devices itself.
inline constexpr int kConfirmKey = 90;

class cDemoWorld : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
        ASSERT_TRUE(WriteMoreData(error)) << error;
        InvalidatePathCache();
        ASSERT_TRUE(g_Database.Load());
        BuildDerivedTables();
        ASSERT_TRUE(LoadSystemData());
        g_SystemData.Normalize();
        ASSERT_TRUE(LoadWorldMap());
        ASSERT_TRUE(LoadCommonPalette());
        SetProgressRulesFromGameData();
        RegisterPlayScreen();
        ConnectTestWorld();
        g_bActive = 1;
        // Every second nested frame holds confirm: a message wait closes two frames
        // after its minimum time, the same way in every run.
        m_Frame.fnWaitFrame = [this] {
            if (std::this_thread::get_id() == m_GameThread.load()) return;
            ++m_nNestedFrames;
            SetKeyHeld(kConfirmKey, m_nNestedFrames % 2 == 0);
        };
    }
    void TearDown() override
    {
        ReleaseAllKeys();
        g_bActive = 0;
        g_Database.SetDefaults();
        g_CommonPalette = cCommonPalette();
        cScreenWorld::TearDown();
    }

    // What a fixture writes into the demo's folder beside the demo game, before it is read.
    virtual bool WriteMoreData(std::string& /*error*/) { return true; }

    cPlayScene* Play() { return dynamic_cast<cPlayScene*>(g_pPlayScene.load()); }
    cStageWorld* World() { return Play() ? Play()->World() : nullptr; }
    int Scene() const { return g_SceneManager.m_nCurrent.load(); }

    // Neutral frames until the play screen is in state n (at most limit).
    bool RunToPlayState(int n, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (Play() && Play()->m_nState == n) return true;
            Frame();
        }
        return Play() && Play()->m_nState == n;
    }

    // Plays the script (ParseInputScript's form) while the stage runs, from the first
    // frame of play; each frame of play adds the world's state hash, and with pictures
    // the hash of the frame as shown. Stops early when the play screen leaves its play
    // state (the stage ended); returns the frames used.
    size_t PlayScript(const std::string& script, std::vector<uint64_t>& hashes,
                      std::vector<uint64_t>* pictures = nullptr)
    {
        const std::vector<InputFrame> frames = ParseInputScript(script);
        size_t i = 0;
        for (; i < frames.size(); ++i) {
            if (!Play() || Play()->m_nState != PLAYSTATE_PLAY) break;
            Frame(frames[i].wDir, frames[i].wButtons);
            if (cStageWorld* w = World()) hashes.push_back(WorldStateHash(*w));
            if (pictures) pictures->push_back(ShownHash());
        }
        return i;
    }
    // The hash of the frame drawn last, as it is shown.
    uint64_t ShownHash()
    {
        DDFlip(60);
        uint64_t h = 1469598103934665603ull;
        for (uint32_t p : m_Presenter.LastFrame()) h = (h ^ (p & 0xFFFFFFu)) * 1099511628211ull;
        return h;
    }

    int m_nNestedFrames = 0;
};

// Stage 1 of the demo from its first frame of play to the goal: land, walk right
// into the sign (its message closed by confirm), jump over the spring and the
// spikes, then fire a ball every nine frames at the gunner and the caller while
// walking on into the flag.
std::string DemoStage1Run();

// Adds to a stage a row of clouds in the sky (every second column of row 6) shown by
// chance: their condition compares common variable 0 (always 0) with a random 0 or 1,
// so every drawn frame draws random numbers and the seed shows in the picture.
void AddCloudsShownByChance(cStageData& stage);

} // namespace tv::test
