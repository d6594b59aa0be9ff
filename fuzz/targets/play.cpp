// Stage play: a stage file from the input, played by the play screen for a bounded
// number of frames on the play test world, in the demo game's folder (its database,
// common palette and pictures: play loads its picture slots and the stage's pictures;
// the database with a display effect of every kind added, effect_kinds.h).
// No window and no game or UI thread: the frames run here, one Update of the play
// screen each (a flow's wait runs its nested frames on the pause thread, as in the
// program, and they count against the same bound).
//
// Input: byte 0 the frame bound (30 * (1 + b % 10)) and the session's choices (0x80 the
// story's continue menu, 0x40 the map entry of the pause menu, 0x20 replay playback:
// the script is the recording, 0x10 every behaviour switch of older versions on, as a
// game's system data may set them), byte 1 the length n of the input script, n bytes of
// script (one per frame, repeated: bits 0-3 the direction, 4-6 buttons 1-3, all bits
// set the pause key), then the stage file.
//
// Mutation (libFuzzer's custom mutator): stage_mutator.h reads the stage with the
// project's records and changes its structure; byte mutation stays as a fallback.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "flow/flow_runtime.h"
#include "graphics/dd.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "hosts/headless/headless_presenter.h"
#include "fuzz_support.h"
#include "fuzz_target.h"
#include "kernel/close_request.h"
#include "kernel/scene.h"
#include "play/attack_pass.h"
#include "play/play_scene.h"
#include "play/stage_graphics.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "records/palette_refs.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "base/host_path.h"
#include "sound_input/input.h"
#include "support/fake_font_engine.h"
#include "support/frame_pacing.h"
#include "support/world/test_world.h"
#include "effect_kinds.h"
#include "stage_mutator.h"

namespace {

using namespace tv;

constexpr int kFramesPerStep = 30;
constexpr int kFrameSteps = 10;   // at most 300 frames per input
// And at most this many sub-steps: a stage's speed level sets its sub-steps per frame
// with no bound (level 20 and up is that many), so a hostile level makes each frame as
// long as it likes; those stages play fewer frames, or none.
constexpr int kSubStepBudget = 300 * 20;
constexpr uint8_t kPauseByte = 0xFF;
constexpr uint8_t kChoiceReplay = 0x20;
constexpr uint8_t kChoiceOldSwitches = 0x10;

// Every switch on: the switches are int32 flags only.
void SetEverySwitch(cCompatSwitches& sw)
{
    static_assert(sizeof(cCompatSwitches) % sizeof(int32_t) == 0);
    int32_t on[sizeof(cCompatSwitches) / sizeof(int32_t)];
    std::fill(std::begin(on), std::end(on), 1);
    std::memcpy(&sw, on, sizeof sw);
}

cFakeFontEngine& Fonts()
{
    static cFakeFontEngine s_Fonts;
    return s_Fonts;
}

// The game around the stage: the demo game's records, read once from a folder of
// their own and put back before every input (a target before this one may have
// changed the globals).
struct sGameRecords {
    cDatabase database;
    cCommonPalette palette;
};

const sGameRecords& GameRecords()
{
    static const sGameRecords s_Records = [] {
        sGameRecords r;
        const std::string fuzzRoot = GameRoot();
        std::string error;
        if (!demo::WriteDemoGame(fuzzRoot, error)) {
            std::fprintf(stderr, "stage_play: the demo game cannot be written: %s\n", error.c_str());
            std::abort();
        }
        if (!g_Database.Load() || !LoadCommonPalette()) std::abort();
        fuzz::AddEveryEffectKind(g_Database);
        r.database = g_Database;
        r.palette = g_CommonPalette;
        // The connections the program's start-up makes for play.
        ConnectFlowPort(&FlowRuntime());
        ConnectShotPasses(PlayPasses());
        // A headless blit device (messages and pictures need surfaces) and the
        // message font on the tests' box-glyph engine.
        static cHeadlessPresenter s_Presenter;
        SetPresenter(&s_Presenter);
        DDSetFramePacer(&test::AlwaysDuePacer());
        gfx::SetFontEngine(&Fonts());
        // The picture slots as start-up fills them, those every screen needs loaded;
        // play loads its own and the stage's.
        InitSurfaceInfo();
        if (!DDInit(0, nullptr, 640, 480, 16, 0, 1, 1, 60, 0, g_SurfaceSlots, g_SurfaceInfo, SURFACE_SLOT_COUNT, 0))
            std::abort();
        LinkSurfaceAliases();
        const cSlotList slots = StartUpSlots();
        if (!DDLoadSurfaces(g_SurfaceSlots, slots.m_pSlots, slots.m_nCount)) std::abort();
        g_Fonts[1].Create("ＭＳ ゴシック", 0, 12, 8, 16, 241, &g_SurfaceSlots[45], 1, 240, nullptr, 0);
        return r;
    }();
    return s_Records;
}

// The session of the play screen: the test world's stage and services, input from the
// script, every frame (nested ones too) counted against the bound.
class cFuzzSession final : public cPlaySession {
public:
    cFuzzSession(test::cTestWorld& t, const uint8_t* script, size_t scriptSize, int nFrames, uint8_t choices)
        : m_T(t), m_pScript(script), m_nScriptSize(scriptSize), m_nFramesLeft(nFrames), m_nChoices(choices)
    {
    }

    // The input of the next frame into player input 0; false once the bound is used.
    bool NextFrame()
    {
        if (m_nFramesLeft <= 0) return false;
        --m_nFramesLeft;
        const uint8_t b = NextScriptByte();
        cPlayerInput& in = m_T.Inputs()[0];
        if (b == kPauseByte) {
            m_bPauseKey = 1;
            in.m_wDir = in.m_wButtons = 0;
        } else {
            in.m_wDir = static_cast<uint16_t>(b & 0x0F);
            in.m_wButtons = static_cast<uint16_t>((b >> 4) & 0x07);
        }
        return true;
    }
    uint8_t NextScriptByte() { return m_nScriptSize ? m_pScript[m_nNext++ % m_nScriptSize] : 0; }
    bool Ended() const { return m_bEnded; }

    const cStageData& Stage() override { return m_T.Stage(); }
    const cCompatSwitches& Compat() override { return m_T.Compat(); }
    cPlayProgress& Progress() override { return m_T.Progress(); }
    cPlayAudio& Audio() override { return m_T.Audio(); }
    std::vector<cPlayerInput>& Inputs() override { return m_T.Inputs(); }
    void PrepareWorld(cStageWorld& w) override { w.SetFlowPort(&FlowRuntime()); }
    bool ReplayPlayback() override { return (m_nChoices & kChoiceReplay) != 0; }
    // The recording is the script again, from its start at every attempt; it ends
    // with the frame bound.
    int PlayReplay(uint16_t& wDir, uint16_t& wButtons) override
    {
        const uint8_t b = m_nScriptSize ? m_pScript[m_nReplayNext++ % m_nScriptSize] : 0;
        wDir = static_cast<uint16_t>(b & 0x0F);
        wButtons = static_cast<uint16_t>((b >> 4) & 0x07);
        return 0;
    }
    // The play pictures are loaded with the first input and kept, as when play goes on
    // to the next area; every input loads its stage's own pictures.
    bool LoadPictures(bool bAll) override
    {
        static bool s_bAllLoaded = false;
        const bool bLoadAll = bAll && !s_bAllLoaded;
        s_bAllLoaded = true;
        return LoadPlayPictures(m_T.Stage(), bLoadAll);
    }
    bool FreeStageStart() override { return true; }
    cStageStart StartValues(int bFreshStart) override
    {
        cStageStart s;
        s.bFreshStart = bFreshStart;
        return s;
    }
    uint32_t AttemptSeed() override { return 1u + m_nChoices; }
    void SaveRetryPoint() override {}
    void RestoreRetryPoint(int) override { m_nReplayNext = 0; }
    int TakeLife() override
    {
        if (m_T.Progress().Lives() <= 0) return 0;
        m_T.Progress().SetLives(m_T.Progress().Lives() - 1);
        return 1;
    }
    bool StoryContinueMenu() override { return (m_nChoices & 0x80) != 0; }
    bool RetryAllowed() override { return true; }
    bool MapAllowed() override { return (m_nChoices & 0x40) != 0; }
    void BeginStageOver(cStageWorld&) override {}
    int Tally(cStageWorld&) override { return SCENE_STAGE_SELECT; }
    int PauseKeyDown() override
    {
        const int r = m_bPauseKey;
        m_bPauseKey = 0;
        return r;
    }
    void RequestScene(int32_t) override { m_bEnded = true; }
    void RequestClose() override { m_bEnded = true; }
    bool FadeStep(bool) override { return true; }
    bool NestedFrameBegin() override { return NextFrame(); }
    void PollNestedInput(std::vector<cPlayerInput>& inputs) override
    {
        inputs[0].m_wDir = m_T.Inputs()[0].m_wDir;
        inputs[0].m_wButtons = m_T.Inputs()[0].m_wButtons;
    }

private:
    test::cTestWorld& m_T;
    const uint8_t* m_pScript;
    size_t m_nScriptSize;
    size_t m_nNext = 0;
    size_t m_nReplayNext = 0;
    int m_nFramesLeft;
    uint8_t m_nChoices;
    int m_bPauseKey = 0;
    bool m_bEnded = false;
};

} // namespace

namespace {

// The game's records back in the globals (another target, or the last input, may have
// changed them).
void PutGameRecords()
{
    const sGameRecords& records = GameRecords();
    g_Database = records.database;
    g_CommonPalette = records.palette;
    BuildDerivedTables();
}

size_t MutateStagePlay(uint8_t* data, size_t size, size_t maxSize, unsigned seed, fuzz::ByteMutator fallback)
{
    fuzz::PrepareWorld();
    GameRecords();
    std::mt19937 rng(seed);
    std::vector<uint8_t> input(data, data + size);
    // Now and then bytes alone, so that what the records cannot say is tried too.
    if (rng() % 8 == 0 || !fuzz::MutateStagePlayInput(input, rng) || input.size() > maxSize)
        return fallback(data, size, maxSize);
    std::copy(input.begin(), input.end(), data);
    return input.size();
}

[[maybe_unused]] const bool s_bMutatorRegistered = fuzz::RegisterMutator("stage_play", MutateStagePlay);

} // namespace

TV_FUZZ_TARGET(stage_play)
{
    fuzz::PrepareWorld();
    PutGameRecords();
    if (size < 2) return 0;
    const uint8_t choices = data[0];
    const size_t scriptSize = std::min<size_t>(data[1], size - 2);
    const uint8_t* script = data + 2;
    const uint8_t* stageBytes = script + scriptSize;
    const size_t stageSize = size - 2 - scriptSize;

    const char* path = "data\\stg4\\play.stg4_870";
    fuzz::PutGameFile(path, stageBytes, stageSize);
    if (!CheckStageFileTrailer(path)) return 0;
    cStageData stage;
    if (!stage.LoadFromFile(path) || !stage.HasHero()) return 0;

    test::cTestWorld t;
    t.Stage() = std::move(stage);
    t.Stage().SetSpeedLevel(t.Stage().m_nSpeedLevel);
    // The stage's palette while it plays, and none after: the lists are the test
    // world's, which go with this input.
    struct cStagePalette {
        explicit cStagePalette(const cPaletteLists& lists) { SetStagePalette(lists); }
        ~cStagePalette() { SetStagePalette({}); }
    } palette(t.Stage().StagePaletteLists());
    t.Progress().SetLives(2);
    if (choices & kChoiceOldSwitches) SetEverySwitch(t.Compat());
    const int frames = std::min(kFramesPerStep * (1 + choices % kFrameSteps),
                                kSubStepBudget / std::max(1, t.Stage().m_nSubSteps));
    if (frames == 0) return 0;
    cFuzzSession session(t, script, scriptSize, frames, choices);
    {
        cPlayScene scene(session);
        while (!session.Ended() && !IsCloseRequested() && session.NextFrame()) scene.Update();
    }
    // The engine keeps what it drew; nothing reads it here.
    Fonts().m_vDrawn.clear();
    Fonts().m_vOpened.clear();
    return 0;
}
