// Cost of one play frame, update and draw, on the real play screen: the demo game is
// written into a temporary folder and started through the program's own start-up
// (headless window and presenter, render back end, 640 x 480 at 32 bits, no frame
// pacing), and each frame is one turn of the scene manager, as the game thread runs
// it. Two stages: the demo game's first stage, and a stress stage written beside it
// (500 flying characters that keep about 2,000 shots in the air, under a looping
// screen effect). The yardstick, measured in the same run, is memcpy of one
// 640 x 480 x 4 frame; every figure is printed also as a multiple of it.
//
//   tv_play_bench [--frames N]        (default 600 measured frames per stage)
//
// Each stage runs in a child process of its own, so each gets a fresh start-up.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "graphics/dd_core.h"
#include "platform/audio/mixer.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "base/host_path.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "play/play_scene.h"
#include "play/stage_world.h"
#include "records/data_paths.h"
#include "records/effect_defs.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "records/stage_data.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "shell/main_window.h"
#include "kernel/scene_manager.h"
#include "shell/services.h"
#include "shell/start_up.h"

namespace {

using namespace tv;

constexpr int kWarmUpFrames = 240;     // the shots of the stress stage reach their number
constexpr int kStressCharas = 500;
const char* const kTypicalStage = "data\\stg4\\stage1-1.stg4";
const char* const kStressStage = "data\\stg4\\stress.stg4";

uint64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint64_t Median(std::vector<uint64_t> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// ---- the stress stage ----

bool WriteBytes(const std::filesystem::path& root, std::string gamePath, const std::vector<uint8_t>& bytes)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    const std::filesystem::path p = root / gamePath;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

cFlowCommand Command(uint8_t kind, uint8_t type, std::vector<int32_t> params, uint16_t tenths)
{
    cFlowCommand c;
    c.m_byKind = kind;
    c.m_byType = type;
    c.m_vParams = std::move(params);
    c.m_wTime = tenths;
    return c;
}

cFlowCommand Wait(uint16_t tenths) { return Command(0, 1, {}, tenths); }

// Two balls each half second, slow, living a second: about four in the air per shooter.
cFlowCommand Volley()
{
    cFlowCommand c = Command(0, 11, {}, 0);
    c.m_pShot.Make();
    c.m_pShot->m_byCount = 2;
    c.m_pShot->m_wGraphic = 1;
    c.m_pShot->m_wSpeed = 10;
    c.m_pShot->m_byLifeLimit = 1;
    c.m_pShot->m_wLife = 10;
    c.m_pShot->m_nPower = 1;
    return c;
}

cFlow AlwaysFlow(std::vector<cFlowCommand> commands)
{
    cFlow f;
    f.m_byTrigger = 0;
    f.m_vCommands = std::move(commands);
    return f;
}

cCharaDef Placed(int16_t cell, int x, int y)
{
    cCharaDef c;
    c.SetDefaults();
    c.m_byKind = 1;
    c.m_wGraphicIndex = cell;
    c.m_byGraphicKind = 1;
    c.m_nMaxHp = 3;
    c.m_nHeldItem = -1;
    c.m_wX = static_cast<int16_t>(x);
    c.m_wY = static_cast<int16_t>(y);
    return c;
}

// One screen of ground under 500 flying shooters facing both ways; the hero cannot be
// hurt and starts a looping wave over the whole screen at once.
bool WriteStressStage(const std::filesystem::path& root, std::string& error)
{
    cStageData s;
    s.Reset();
    s.m_strStageText = "stress";
    s.m_nStageW = 20;
    s.m_nStageH = 15;
    s.m_nBoundX = 20 * 32;
    s.m_nBoundY = 15 * 32;
    s.m_bShowStatus = 1;
    cBlockDef ground;
    ground.SetDefaults();
    ground.m_wGraphicIndex = 1;
    ground.m_byGraphicKind = 0;
    ground.m_byHit = 1;
    s.m_PaletteBlocks.resize(1);
    s.m_PaletteBlocks.push_back(ground);
    for (int x = 0; x < 20; ++x) {
        for (int y = 13; y < 15; ++y) {
            cBlockDef b = ground;
            b.m_wX = static_cast<int16_t>(x);
            b.m_wY = static_cast<int16_t>(y);
            s.m_Blocks.push_back(b);
        }
    }

    cCharaDef hero = Placed(1, 1, 11);
    hero.m_byKind = 0;
    hero.m_byDirection = 1;
    hero.m_nMaxHp = 10;
    hero.m_byInvincible = 1;
    hero.m_vFlows.push_back(AlwaysFlow({Command(0, 31, {1, 0, 1}, 0), Wait(60000)}));
    s.m_Charas.push_back(hero);
    for (int i = 0; i < kStressCharas; ++i) {
        cCharaDef c = Placed(4, i % 20, 1 + (i / 20) % 11);
        c.m_byFlying = 1;
        c.m_byDirection = static_cast<uint8_t>(i / 20 % 2);
        c.m_vFlows.push_back(AlwaysFlow({Volley(), Wait(5)}));
        s.m_Charas.push_back(c);
    }

    cStageBackground sky;
    sky.SetDefaults();
    sky.m_strFile = "bmp\\back\\Sky.bmp";
    s.m_Backgrounds.assign(1, sky);

    cRecordWriter stage;
    s.Save(stage);
    // The wave: 0 to 16 dots and back each three seconds, 4 waves, 8-dot strips.
    std::vector<cScrEffectDef> effects(2);
    effects[1].m_strName = "wave";
    effects[1].m_nKind = 6;
    const int32_t params[kEffectParamCount] = {30, 0, 16, 4, 8};
    std::copy(std::begin(params), std::end(params), effects[1].m_nParam);
    cRecordWriter list;
    SaveRecordList(list, effects);
    if (!WriteBytes(root, std::string(kStressStage) + "_000", stage.Bytes()) ||
        !WriteBytes(root, g_DataPaths[DATAPATH_SCR_EFFECT], list.Bytes())) {
        error = "cannot write the stress stage under " + root.string();
        return false;
    }
    return true;
}

// ---- one stage in a child process ----

struct sStageFigures {
    uint64_t uMedianNs = 0;
    uint64_t uMeanNs = 0;
    int32_t nCharas = 0;
    int32_t nShots = 0;      // at the end of the run
    int32_t nEffect = 0;     // screen effect running at the end
    int32_t bOk = 0;
};

// The UI thread's part of a frame, done between the timed frames: the sends and posts
// of the frame served as the program's UI loop serves them.
void ServeUi()
{
    ServeUiSends();
    ThreadMessage msg;
    while (PeekThreadMessage(msg, true)) {
        if (msg.message == WM_QUIT) return;
        DispatchThreadMessage(msg);
    }
}

cPlayScene* Play() { return dynamic_cast<cPlayScene*>(g_pPlayScene.load()); }

// Frames as fast as they are made.
class cNoPacing final : public cFramePacer {
public:
    bool FrameDue(int) override { return true; }
};

sStageFigures RunStage(const std::filesystem::path& root, const std::string& stage, int frames)
{
    sStageFigures out;
    SetGameRoot(root.string());
    if (chdir(root.c_str()) != 0) return out;
    SetErrorLog(0, "EC_Game.txt");
    std::string report = "Report_Game.txt";
    ToAbsolutePath(report);
    if (!OpenReportLog(report)) return out;

    std::unique_ptr<cMixer> mixer = MakeMixer();
    SetMixer(mixer.get());
    cHeadlessWindow window;
    cHeadlessPresenter presenter;
    presenter.SetRefreshRateHz(0);   // no vertical sync: frames as fast as they are made
    if (!g_MainWindow.Create(&window)) return out;
    ConnectUiServices();
    if (!StartUp(stage, window, presenter)) return out;
    static cNoPacing s_NoPacing;
    DDSetFramePacer(&s_NoPacing);

    auto frame = [] {
        const int r = g_SceneManager.Update();
        ServeUi();
        return r != 0;
    };
    for (int i = 0; i < 600 && !(Play() && Play()->m_nState == PLAYSTATE_PLAY); ++i) {
        if (!frame()) return out;
    }
    if (!Play() || Play()->m_nState != PLAYSTATE_PLAY) {
        std::fprintf(stderr, "play_bench: %s did not reach play\n", stage.c_str());
        return out;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) frame();

    std::vector<uint64_t> times;
    times.reserve(static_cast<size_t>(frames));
    uint64_t total = 0;
    for (int i = 0; i < frames; ++i) {
        const uint64_t t0 = NowNs();
        const int r = g_SceneManager.Update();
        const uint64_t t = NowNs() - t0;
        ServeUi();
        times.push_back(t);
        total += t;
        if (r == 0) return out;
    }
    cPlayScene* play = Play();
    if (!play || play->m_nState != PLAYSTATE_PLAY || !play->World()) {
        std::fprintf(stderr, "play_bench: %s left play while measured\n", stage.c_str());
        return out;
    }
    const cStageWorld& w = *play->World();
    out.nCharas = static_cast<int32_t>(w.m_CharaList.size());
    out.nShots = static_cast<int32_t>(w.m_Shots.size());
    out.nEffect = w.m_Screen.m_ScreenEffect.m_nIndex;
    out.uMedianNs = Median(times);
    out.uMeanNs = total / static_cast<uint64_t>(frames);
    out.bOk = 1;
    return out;
}

// Runs the stage in a child and reads its figures back through a pipe.
bool MeasureStage(const std::filesystem::path& root, const std::string& stage, int frames, sStageFigures& out)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const sStageFigures f = RunStage(root, stage, frames);
        ssize_t n = write(fds[1], &f, sizeof f);
        (void)n;
        close(fds[1]);
        _exit(f.bOk ? 0 : 1);   // no shut-down: the figures are out and the folder goes
    }
    close(fds[1]);
    ssize_t n = 0;
    do {
        n = read(fds[0], &out, sizeof out);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return n == static_cast<ssize_t>(sizeof out) && out.bOk;
}

uint64_t MemcpyFrameNs()
{
    const size_t n = static_cast<size_t>(640) * 480 * 4;
    std::vector<uint8_t> a(n, 1), b(n, 2);
    std::vector<uint64_t> times;
    for (int i = 0; i < 2000; ++i) {
        a[static_cast<size_t>(i) % n] = static_cast<uint8_t>(i);
        const uint64_t t0 = NowNs();
        std::memcpy(b.data(), a.data(), n);
        asm volatile("" : : "r"(b.data()) : "memory");
        times.push_back(NowNs() - t0);
    }
    return Median(times);
}

void PrintFigure(const char* name, const sStageFigures& f, uint64_t yardstick)
{
    const double ratio = yardstick ? static_cast<double>(f.uMedianNs) / static_cast<double>(yardstick) : 0.0;
    std::printf("%-8s %10llu ns/frame (mean %llu)  = %6.1f x memcpy   [%d characters, %d shots, screen effect %s]\n",
                name, static_cast<unsigned long long>(f.uMedianNs), static_cast<unsigned long long>(f.uMeanNs),
                ratio, f.nCharas, f.nShots, f.nEffect ? "on" : "off");
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tv_play_bench [--frames N]\n");
            return 2;
        }
    }
    if (frames < 1) frames = 1;

    char pattern[] = "/tmp/tv_play_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("play_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    std::string error;
    bool ok = tv::demo::WriteDemoGame(root, error) && WriteStressStage(root, error);
    if (!ok) std::fprintf(stderr, "play_bench: %s\n", error.c_str());

    sStageFigures typical, stress;
    if (ok && !MeasureStage(root, kTypicalStage, frames, typical)) {
        std::fprintf(stderr, "play_bench: the typical stage did not run (see %s/Report_Game.txt)\n", pattern);
        ok = false;
    }
    if (ok && !MeasureStage(root, kStressStage, frames, stress)) {
        std::fprintf(stderr, "play_bench: the stress stage did not run (see %s/Report_Game.txt)\n", pattern);
        ok = false;
    }
    if (!ok) return 1;
    const uint64_t yardstick = MemcpyFrameNs();

    std::printf("play frame, update and draw, 640x480x32, render back end; median of %d frames\n", frames);
    std::printf("%-8s %10llu ns/copy                     1.0 x memcpy   [640x480x4 bytes]\n", "memcpy",
                static_cast<unsigned long long>(yardstick));
    PrintFigure("typical", typical, yardstick);
    PrintFigure("stress", stress, yardstick);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
