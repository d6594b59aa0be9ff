// Stage run: the whole program, headless, on the demo game, with the input's stage as
// the stage file of the command line: start-up, the game thread, the UI loop and the
// window procedure, the play screen with its waits, messages and effects on the pause
// thread, then a close at the frame the input chooses and the orderly shut-down. What
// stage_play cannot see lives here: a close that meets the program's own threads.
// After the run no thread of the program may still be alive.
//
// Input: two bytes (little-endian): bits 0-8 the presented frame (1-512) at which the
// close comes, bits 14-15 how: 0 the frame limit (--frames), 1 the window's close
// button, 2 a termination signal, 3 the Escape key. Then the stage-play layout
// (stage_mutator.h): the choices byte (0x10: started for test play, --from-editor),
// the key script (one byte per presented frame, repeated: bits 0-3 the arrow keys
// left, right, up, down, bits 4-6 Z, X, C; all bits set the space key, the pause
// key), then the stage file. A close the program asks about is answered "no" (the
// boxes of every target); the frame limit closes it kCloseBackstop frames later then.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/host_path.h"
#include "base/input_state.h"
#include "base/window.h"
#include "base/window_messages.h"
#include "demo/demo_game.h"
#include "fuzz_support.h"
#include "fuzz_target.h"
#include "graphics/font.h"
#include "hosts/headless/headless_window.h"
#include "kernel/game_session.h"
#include "kernel/thread.h"
#include "platform/audio/mixer.h"
#include "shell/start_up.h"
#include "shell/win_main.h"
#include "sound_input/menu_cursor.h"
#include "stage_mutator.h"
#include "support/fake_font_engine.h"
#include "support/shell_state.h"
#include "support/watching_presenter.h"

namespace {

using namespace tv;

constexpr int kCloseBackstop = 30;
constexpr uint8_t kPauseByte = 0xFF;
constexpr uint8_t kChoiceFromEditor = 0x10;
// The default key configuration's keys, in the script's bit order.
constexpr int kScriptKeys[] = {37, 39, 38, 40, 'Z', 'X', 'C'};
constexpr int kSpaceKey = 0x20;

enum class eClose { FrameLimit, CloseButton, Signal, EscapeKey };

// The game folder of the runs, written once below the fuzz root; the stage of each
// input is written into it.
const std::string& RunFolder()
{
    static const std::string s_Folder = [] {
        const std::string fuzzRoot = GameRoot();
        const std::string folder = (std::filesystem::path(fuzzRoot) / "run").string();
        std::string error;
        if (!demo::WriteDemoGame(folder, error)) {
            std::fprintf(stderr, "stage_run: the demo game cannot be written: %s\n", error.c_str());
            std::abort();
        }
        SetGameRoot(fuzzRoot);
        return folder;
    }();
    return s_Folder;
}

// The presenter of the run: after each frame shown, the keys of the script's byte for
// the next one, and the close at its frame.
class cScriptPresenter final : public test::cWatchingPresenter {
public:
    cScriptPresenter(const std::vector<uint8_t>& script, eClose close, uint64_t closeFrame, cHeadlessWindow& window)
        : m_Script(script), m_Close(close), m_uCloseFrame(closeFrame), m_Window(window)
    {
    }
    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override
    {
        const uint64_t frame = ++m_uFrames;
        if (!m_Script.empty()) {
            const uint8_t b = m_Script[frame % m_Script.size()];
            const bool pause = b == kPauseByte;
            for (size_t bit = 0; bit < std::size(kScriptKeys); ++bit)
                SetKeyHeld(kScriptKeys[bit], !pause && ((b >> bit) & 1) != 0);
            SetKeyHeld(kSpaceKey, pause);
        }
        if (frame == m_uCloseFrame) {
            switch (m_Close) {
            case eClose::FrameLimit: break;   // the UI loop's own frame count closes
            case eClose::CloseButton: m_Window.Inject(WM_CLOSE); break;
            case eClose::Signal: RaiseCloseSignalForTest(); break;
            case eClose::EscapeKey: m_Window.PressKey(VK_ESCAPE); break;
            }
        }
        return Inner().PresentFrame(argb, width, height, pitch);
    }

private:
    const std::vector<uint8_t>& m_Script;
    const eClose m_Close;
    const uint64_t m_uCloseFrame;
    cHeadlessWindow& m_Window;
    uint64_t m_uFrames = 0;
};

size_t MutateStageRun(uint8_t* data, size_t size, size_t maxSize, unsigned seed, fuzz::ByteMutator fallback)
{
    fuzz::PrepareWorld();
    std::mt19937 rng(seed);
    if (size < 2 || maxSize < 2 || rng() % 8 == 0) return fallback(data, size, maxSize);
    if (rng() % 4 == 0) {
        // The close: another frame near this one or anywhere, or another way.
        const uint16_t word = static_cast<uint16_t>(data[0] | (data[1] << 8));
        uint16_t frame = word & 0x1FF, kind = word >> 14;
        switch (rng() % 3) {
        case 0: frame = static_cast<uint16_t>((frame + 512 + static_cast<int>(rng() % 11) - 5) % 512); break;
        case 1: frame = static_cast<uint16_t>(rng() % 512); break;
        default: kind = static_cast<uint16_t>(rng() % 4); break;
        }
        const uint16_t changed = static_cast<uint16_t>(frame | (kind << 14));
        data[0] = static_cast<uint8_t>(changed);
        data[1] = static_cast<uint8_t>(changed >> 8);
        return size;
    }
    std::vector<uint8_t> rest(data + 2, data + size);
    if (!fuzz::MutateStagePlayInput(rest, rng) || rest.size() + 2 > maxSize) return fallback(data, size, maxSize);
    std::copy(rest.begin(), rest.end(), data + 2);
    return rest.size() + 2;
}

[[maybe_unused]] const bool s_bMutatorRegistered = fuzz::RegisterMutator("stage_run", MutateStageRun);

} // namespace

TV_FUZZ_TARGET(stage_run)
{
    fuzz::PrepareWorld();
    if (size < 4) return 0;
    const uint16_t closeWord = static_cast<uint16_t>(data[0] | (data[1] << 8));
    fuzz::cStagePlayInput in;
    if (!fuzz::SplitStagePlayInput(data + 2, size - 2, in)) return 0;
    const uint64_t closeFrame = 1 + (closeWord & 0x1FF);
    const eClose close = static_cast<eClose>(closeWord >> 14);

    // A mixer of its own for each run, as each start of the program has (the sounds
    // and music of a run stay in its mixer).
    const std::unique_ptr<cMixer> mixer = MakeMixer();
    static cFakeFontEngine s_Fonts;
    const std::string folder = RunFolder();
    const std::string fuzzRoot = GameRoot();
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::abort();
    const char* stagePath = "data\\stg4\\fuzz.stg4_870";
    fuzz::PutGameFile(std::string("run\\") + stagePath, in.vStage.data(), in.vStage.size());

    // A fresh shell, as in a program just started.
    test::ResetShellState();
    ReleaseAllKeys();
    g_MenuCursor.Reset();
    ResetGameSessionForTest();
    fuzz::InstallQuietBoxes();
    cVirtualClock clock{5000};
    SetClock(&clock);
    SetMixer(mixer.get());
    gfx::SetFontEngine(&s_Fonts);
    g_uFramesPresented = 0;

    sLaunchOptions options;
    options.strGameDir = folder;
    options.strStageFile = stagePath;
    options.bHeadless = true;
    options.bFromEditor = (in.nChoices & kChoiceFromEditor) != 0;
    options.nFrames = static_cast<int>(closeFrame) + (close == eClose::FrameLimit ? 0 : kCloseBackstop);
    {
        cHeadlessWindow window;
        cScriptPresenter presenter(in.vScript, close, closeFrame, window);
        WinMain(options, window, presenter);
        // Every thread of the program ends with its run: one still alive would
        // outlive what it uses.
        for (const cThread* t : {&thGame, &thPause, &thRanking, &thLoad}) {
            if (t->IsAlive() || MustHardExit()) {
                std::fprintf(stderr, "stage_run: a thread of the program outlived its run\n");
                std::abort();
            }
        }
    }
    test::ResetShellState();
    fuzz::InstallQuietBoxes();
    ReleaseAllKeys();
    gfx::SetFontEngine(nullptr);
    SetMixer(nullptr);
    s_Fonts.m_vDrawn.clear();
    s_Fonts.m_vOpened.clear();
    if (chdir(cwd) != 0) std::abort();
    SetGameRoot(fuzzRoot);
    InvalidatePathCache();
    return 0;
}
