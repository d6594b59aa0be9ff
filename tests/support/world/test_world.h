#pragma once
// The play test world: a stage, database entries and switches made in code, a live
// stage world built from them and made current, injectable services (progress in
// memory, a sound/music recorder, scripted player input), read-outs and a per-frame
// state hash. Usable from any test program (tests/play, tests/flow, tests/screens).
//
//   cTestWorld t;                       // 20 x 15 blocks, one sub-step per frame
//   t.Stage().SetSpeedLevel(2);         // change the stage before Build
//   t.PlaceBlock(3, 10, BLOCK_SOLID);
//   cStageWorld& w = t.Build();         // world built and current
//   cHero& h = t.AddHero(t.CharaDef(), 5, 9);
//   cChara& c = t.AddChara(def, 8, 9);
//   t.Input("R R R+1");                 // three frames of scripted input, recorded
//   t.RunFrames(3);                     // the frame driver (see RunFrame)
//
// Flows: Build connects the flow runtime given by SetFlowPort (tests/flow pass the
// real one); without one the world's unconnected port answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "play/stage_world.h"
#include "records/common_palette.h"
#include "records/compat_switches.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "records/stage_data.h"
#include "sound_input/input.h"

namespace tv::test {

// Records every sound and music request.
class cRecordingAudio : public cPlayAudio {
public:
    void PlaySystemSound(int n) override { m_SystemSounds.push_back(n); }
    void PlayUserSound(int n) override { m_UserSounds.push_back(n); }
    void RequestStageBgm(int nIndex, int bLoop) override { m_Bgm.emplace_back(nIndex, bLoop); }
    void PlayCursorSound(uint16_t wDir, int nAxes, int n) override { m_CursorSounds.push_back({wDir, nAxes, n}); }

    struct CursorSound {
        uint16_t wDir;
        int nAxes;
        int n;
        bool operator==(const CursorSound&) const = default;
    };
    std::vector<int> m_SystemSounds;
    std::vector<CursorSound> m_CursorSounds;
    std::vector<int> m_UserSounds;
    std::vector<std::pair<int, int>> m_Bgm;
};

// One frame of input: direction bits (kDirLeft ...) and button bits (button n = bit n-1).
struct InputFrame {
    uint16_t wDir = 0;
    uint16_t wButtons = 0;
};

// Parses a frame script: frames separated by spaces; each frame is a direction of the
// letters L R U D (any order, "N" or "-" for none) followed by "+n" buttons 1-8
// ("DR+1+2"); "x*k" repeats a frame k times. "R*3 N DR+1" is five frames.
std::vector<InputFrame> ParseInputScript(const std::string& script);
// Feeds frames into a player input as the frame loop does (words, history, key runs).
void FeedInput(cPlayerInput& input, const std::vector<InputFrame>& frames);

// What a test reads of a character.
struct CharaSnapshot {
    double dX = 0, dY = 0, dVX = 0, dVY = 0;
    int32_t nDir = 0, nHp = 0, nSp = 0, bDead = 0, bVanish = 0;
    bool operator==(const CharaSnapshot&) const = default;
};
CharaSnapshot Snapshot(const cCharaBase& c);

class cTestWorld {
public:
    cTestWorld();
    ~cTestWorld();
    cTestWorld(const cTestWorld&) = delete;
    cTestWorld& operator=(const cTestWorld&) = delete;

    // ---- before Build ----
    cStageData& Stage() { return m_Stage; }
    cCompatSwitches& Compat() { return m_Compat; }
    // g_Database and g_CommonPalette are global; the test world restores both at its end.
    cDatabase& Database() { return g_Database; }
    cCommonPalette& Palette() { return g_CommonPalette; }
    // A block of the stage (answer BLOCK_PASS / BLOCK_SOLID / BLOCK_DEADLY).
    cBlockDef& PlaceBlock(int bx, int by, uint8_t nAnswer);
    // An animation of the database with the given frame times (tenths of a second);
    // loopFrom marks the frame the loop starts at (-1 none). Returns its index. The
    // play animation list (g_AnimeCache) is rebuilt; the test world restores it too.
    int AddAnime(const std::vector<int>& frameTimes, int nLoopFrom = -1);
    void SetFlowPort(cFlowPort* pPort) { m_pFlowPort = pPort; }

    // Builds the world from the stage (again: a fresh world, as a retry does) and
    // makes it current.
    cStageWorld& Build();
    cStageWorld& World();

    // ---- objects ----
    // A plain walking character definition: 10 HP, graphic 1, group 1.
    static cCharaDef CharaDef();
    // The same, placed in the stage's list as kind nKind (0 the hero, 1 a character)
    // of group nGroup at block (bx, by), with the flows given; the stage's copy.
    cCharaDef& PlaceCharaDef(int nKind, int nGroup, int bx, int by, std::vector<cFlow> flows);
    // The hero / a placed character standing on block (bx, by) of the stage proper,
    // reset for the stage, with its flows built through the world's flow port, in
    // its group list (the hero at its head).
    cHero& AddHero(const cCharaDef& def, int bx, int by);
    cChara& AddChara(const cCharaDef& def, int bx, int by);
    // The same through the characters' own set-ups (stage sizes, rectangles, giant
    // scale, first animation): the hero's graphic cell on block (bx, by), a placed
    // character by PlaceAtBlock, in its group list, screen rectangles up to date.
    cHero& SetUpHero(const cCharaDef& def, int bx, int by);
    cChara& SetUpChara(const cCharaDef& def, int bx, int by, const cItem* pHeldItem = nullptr);

    // ---- services ----
    cMemoryProgress& Progress() { return m_Progress; }
    cRecordingAudio& Audio() { return m_Audio; }
    std::vector<cPlayerInput>& Inputs() { return m_Inputs; }
    // Feeds scripted frames into player input 0 now (history and key runs).
    void Input(const std::string& script) { FeedInput(m_Inputs[0], ParseInputScript(script)); }
    // Frames queued for the frame driver: RunFrame takes one per frame (none = neutral).
    void QueueInput(const std::string& script);

    // ---- frame driver ----
    // One frame: the next queued input frame into player input 0, then the frame body.
    // The default body is the flow frame: trigger flags cleared on every living
    // character, then per sub-step trigger 0 and the flow pass on the hero and every
    // character (the play step replaces it as it is built). SetFrameBody changes it.
    void RunFrame();
    void RunFrames(int n);
    void SetFrameBody(std::function<void(cStageWorld&)> body) { m_FrameBody = std::move(body); }
    static void FlowFrame(cStageWorld& w);

    // ---- read-outs ----
    // The block in the map cell of stage block (bx, by) (border band excluded from the
    // numbering).
    const cBlockDef& Cell(int bx, int by);
    // A hash over the state a replay must reproduce (objects, flows, variables, timers).
    uint64_t StateHash();
    // The hashes of each frame run so far.
    const std::vector<uint64_t>& FrameHashes() const { return m_FrameHashes; }

private:
    cStageData m_Stage;
    cCompatSwitches m_Compat;
    cMemoryProgress m_Progress;
    cRecordingAudio m_Audio;
    std::vector<cPlayerInput> m_Inputs;
    std::vector<InputFrame> m_Queued;
    size_t m_nQueuedNext = 0;
    cFlowPort* m_pFlowPort = nullptr;
    std::unique_ptr<cStageWorld> m_pWorld;
    std::optional<cCurrentWorldScope> m_Scope;
    std::function<void(cStageWorld&)> m_FrameBody;
    std::vector<uint64_t> m_FrameHashes;
    cDatabase m_SavedDatabase;
    cCommonPalette m_SavedPalette;
    std::vector<AnimStepTable> m_SavedAnimeCache;
};

// A hash over the state of a stage world that a replay must reproduce: objects, flows,
// display objects, variables, timers and the progress it plays on. Any world, also the
// play screen's own.
uint64_t WorldStateHash(cStageWorld& w);

// A fixture with a test world whose end fails the test when a close was requested
// (set m_bCloseExpected when the test provokes one).
class cWorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    cTestWorld m_T;
    bool m_bCloseExpected = false;
};

} // namespace tv::test
