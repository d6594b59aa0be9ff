// Cost of one play frame, update and draw, on the real play screen: the demo game is
// written into a temporary folder and started through the program's own start-up
// (headless window and presenter, render back end, 640 x 480 at 32 bits, no frame
// pacing), and each frame is one turn of the scene manager, as the game thread runs
// it. The stages: the demo game's first stage; a stress stage written beside it (500
// flying characters keeping about 2,000 or about 8,000 shots in the air under a
// looping screen effect); two growing stages of N = 250 .. 2,000 walking characters
// each, one of two teams in body contact, one of walkers on a floor of solid
// characters; and a growing stage of two groups of N shots each that clash.
//
// Yardsticks, measured in the same run: memcpy of one 640 x 480 x 4 frame, and each
// stage's own floor (one frame's draws and copies as the frame made them, same count,
// places, sizes and row loops, straight through the row loops into a 640 x 480 buffer
// in the bands the frame draws in, with nothing else around them). Besides the frame time it prints the heap allocations of
// a steady frame (a counting allocator in this program), the start-up to the first
// frame and the peak memory of each stage (and of the title, with the time until its
// MIDI music's synthesizer has loaded), and the log-log slope of frame time from
// N = 250 to N = 2,000 for the growing stages; for the typical stage also the frames
// paced at 60 fps by the program's frame limiter: the thread's CPU time and wake-ups a
// frame.
//
//   tv_play_bench [--frames N] [--growth-frames N] [--only NAME] [--bands N] [--band-pixels N]
//                 [--band-frame-pixels N]
//     (default 600 measured frames per stage, 100 for the growing stages; the drawing
//     in as many bands as the machine allows, at most four, or in N, 1 being one thread;
//     a draw cut into bands from the program's least size on, or from N pixels; a frame
//     drawn in bands after one whose big draws covered the program's least, or N pixels,
//     0 being every frame)
//
// Each stage runs in a child process of its own, so each gets a fresh start-up.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_stages/bench_stages.h"
#include "demo/demo_game.h"
#include "graphics/dd_core.h"
#include "platform/audio/fluid_synth.h"
#include "platform/audio/mixer.h"
#include "platform/gfx/drawing_bands.h"
#include "platform/gfx/pixel_rows.h"
#include "platform/gfx/quad_raster.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "base/host_path.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "play/play_scene.h"
#include "play/play_step.h"
#include "play/stage_world.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "shell/main_window.h"
#include "kernel/scene_manager.h"
#include "shell/services.h"
#include "shell/start_up.h"

// ---- the counting allocator: every heap allocation of the program passes here ----

namespace {
std::atomic<uint64_t> g_uAllocations{0};

void* CountedAlloc(std::size_t n, std::size_t align)
{
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                 : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t n) { return CountedAlloc(n, 0); }
void* operator new[](std::size_t n) { return CountedAlloc(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedAlloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAlloc(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return CountedAlloc(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace tv;

constexpr int kWarmUpFrames = 240;     // the shots of the stress stage reach their number
constexpr int kGrowthWarmUpFrames = 60;
constexpr int kFrameW = 640, kFrameH = 480;
const char* const kTypicalStage = "data\\stg4\\stage1-1.stg4";

uint64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

template <class T>
T Median(std::vector<T> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// ---- one stage in a child process ----

struct sStageFigures {
    uint64_t uMedianNs = 0;
    uint64_t uMeanNs = 0;
    uint64_t uFloorNs = 0;
    uint64_t uStartUpNs = 0;    // from the start of start-up to the end of the first frame
    uint64_t uMusicReadyNs = 0; // the title: from the start of start-up until its MIDI synthesizer has loaded
    uint64_t uPeakKb = 0;       // the process's peak resident memory
    double dAllocsMean = 0;     // heap allocations a measured frame
    uint64_t uAllocsMedian = 0;
    uint64_t uAllocsMax = 0;
    int32_t nCharas = 0;
    int32_t nShots = 0;      // at the end of the run
    int32_t nEffect = 0;     // screen effect running at the end
    int32_t nSprites = 0;    // draws of the last frame
    int64_t nSpritePixels = 0;
    uint64_t uShotPassNs = 0;   // the shot passes of a measured frame (median)
    uint64_t uShotStepNs10 = 0; // tenths of a ns per shot and sub-step over the measured frames
    uint64_t uPacedCpuNs = 0;   // paced at 60 fps: the thread's CPU time a frame
    double dPacedWakeups = 0;   // its voluntary context switches a frame
    double dPacedFps = 0;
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

uint64_t PeakResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The floor of a frame: the frame's draws and copies as it made them (its sprites, fills,
// screen effect's passes and conversion for the presenter), each where it was, through
// the row loop that drew it (a blended or tinted sprite as one rectangle call), from a
// 640 x 480 picture of partly transparent texels into a 640 x 480 buffer, cut into the
// bands the frame's drawing workers draw in (none when its frame drew on one thread),
// with nothing else around them. Median of repeated runs.
uint64_t FloorNs(const std::vector<gfx::cQuadSample>& draws, bool inBands)
{
    const size_t n = static_cast<size_t>(kFrameW) * kFrameH;
    std::vector<uint32_t> back(n, 0xFF203040u), texels(n);
    for (size_t i = 0; i < n; ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u) | ((i & 1) ? 0xFF000000u : 0);
    cBandWorkers& workers = gfx::DrawingWorkers();
    const int bands = inBands ? workers.Bands() : 1;
    auto band = [&](int b) {
        int top, bottom;
        cBandWorkers::Split(kFrameH, bands, b, top, bottom);
        for (const gfx::cQuadSample& d : draws) {
            const int x = std::clamp(d.m_nX, 0, kFrameW), w = std::min(d.m_nWidth, kFrameW - x);
            const int y0 = std::max(d.m_nY, top), y1 = std::min(d.m_nY + d.m_nHeight, bottom);
            if (w <= 0 || y0 >= y1) continue;
            const size_t at = static_cast<size_t>(y0) * kFrameW + static_cast<size_t>(x);
            uint32_t* dst = back.data() + at;
            const uint32_t* src = texels.data() + at;
            const int h = y1 - y0;
            switch (d.m_eRows) {
            case gfx::eQuadRows::Modulate:
                gfx::ModulateRect32(dst, kFrameW, src, kFrameW, w, h, 0, 0xFF808080u, 0xFF000000u, true);
                break;
            case gfx::eQuadRows::Copy:
                for (int y = 0; y < h; ++y) std::memcpy(dst + y * kFrameW, src + y * kFrameW, static_cast<size_t>(w) * 4);
                break;
            case gfx::eQuadRows::Fill:
                for (int y = 0; y < h; ++y) std::fill_n(dst + y * kFrameW, w, 0xFF000000u);
                break;
            default: gfx::BlendRect32(dst, kFrameW, src, kFrameW, w, h, 0, 0xFF000000u); break;
            }
        }
    };
    std::vector<uint64_t> times;
    for (int run = 0; run < 31; ++run) {
        const uint64_t t0 = NowNs();
        if (inBands) workers.Run(band);
        else band(0);
        asm volatile("" : : "r"(back.data()) : "memory");
        times.push_back(NowNs() - t0);
    }
    return Median(times);
}

uint64_t ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

long ThreadWakeups()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw;
}

// The frames paced by the program's own frame limiter at 60 fps, as the game thread runs
// them without vertical sync: its CPU time and its wake-ups a frame.
void MeasurePaced(sStageFigures& out, const std::function<bool()>& frame)
{
    constexpr int kPacedFrames = 180;
    DDSetFramePacer(nullptr);
    for (int i = 0; i < 10; ++i) frame();
    const uint64_t c0 = ThreadCpuNs(), t0 = NowNs();
    const long w0 = ThreadWakeups();
    for (int i = 0; i < kPacedFrames; ++i) frame();
    out.uPacedCpuNs = (ThreadCpuNs() - c0) / kPacedFrames;
    out.dPacedWakeups = static_cast<double>(ThreadWakeups() - w0) / kPacedFrames;
    out.dPacedFps = kPacedFrames * 1e9 / static_cast<double>(NowNs() - t0);
}

sStageFigures RunStage(const std::filesystem::path& root, const std::string& stage, int frames, int warmUp,
                       bool paced)
{
    sStageFigures out;
    SetGameRoot(root.string());
    if (chdir(root.c_str()) != 0) return out;
    SetErrorLog(0, "EC_Game.txt");
    std::string report = "Report_Game.txt";
    ToAbsolutePath(report);
    if (!OpenReportLog(report)) return out;

    const uint64_t tStart = NowNs();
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
    if (!frame()) return out;
    out.uStartUpNs = NowNs() - tStart;
    if (stage.empty()) {   // the title: its start-up, and when its music can start
        SharedFluidSynth();
        out.uMusicReadyNs = NowNs() - tStart;
        // Its music heard for a while (the instruments it selects read in), then its peak.
        const uint64_t heardUntil = NowNs() + 2000000000u;
        while (NowNs() < heardUntil)
            if (!frame()) return out;
        out.uPeakKb = PeakResidentKb();
        out.bOk = 1;
        return out;
    }
    for (int i = 0; i < 600 && !(Play() && Play()->m_nState == PLAYSTATE_PLAY); ++i) {
        if (!frame()) return out;
    }
    if (!Play() || Play()->m_nState != PLAYSTATE_PLAY) {
        std::fprintf(stderr, "play_bench: %s did not reach play\n", stage.c_str());
        return out;
    }
    for (int i = 0; i < warmUp; ++i) frame();

    // The shot pass timed where the play step calls it: the frame's part spent stepping
    // its shots, and what one shot's sub-step costs.
    static uint64_t s_uShotPassNs = 0, s_uShotSteps = 0;
    {
        std::function<void(cStageWorld&, int)>& pass = PlayPasses().fnShotPass;
        pass = [inner = pass](cStageWorld& w, int u) {
            s_uShotSteps += w.m_Shots.size();
            const uint64_t t0 = NowNs();
            inner(w, u);
            s_uShotPassNs += NowNs() - t0;
        };
    }
    std::vector<uint64_t> shotPass;
    shotPass.reserve(static_cast<size_t>(frames));
    uint64_t shotPassTotal = 0, shotStepsTotal = 0;

    std::vector<uint64_t> times, allocs;
    times.reserve(static_cast<size_t>(frames));
    allocs.reserve(static_cast<size_t>(frames));
    uint64_t total = 0, totalAllocs = 0;
    for (int i = 0; i < frames; ++i) {
        const uint64_t a0 = g_uAllocations.load(std::memory_order_relaxed);
        s_uShotPassNs = s_uShotSteps = 0;
        const uint64_t t0 = NowNs();
        const int r = g_SceneManager.Update();
        const uint64_t t = NowNs() - t0;
        const uint64_t a = g_uAllocations.load(std::memory_order_relaxed) - a0;
        ServeUi();
        times.push_back(t);
        allocs.push_back(a);
        shotPass.push_back(s_uShotPassNs);
        shotPassTotal += s_uShotPassNs;
        shotStepsTotal += s_uShotSteps;
        total += t;
        totalAllocs += a;
        if (r == 0) return out;
    }
    // One more frame with its draws noted, for the floor, in bands as that frame draws.
    const bool drawnInBands = gfx::FrameDrawsInBands();
    std::vector<gfx::cQuadSample> draws;
    draws.reserve(1 << 16);
    gfx::SetQuadSampleLog(&draws);
    frame();
    gfx::SetQuadSampleLog(nullptr);

    cPlayScene* play = Play();
    if (!play || play->m_nState != PLAYSTATE_PLAY || !play->World()) {
        std::fprintf(stderr, "play_bench: %s left play while measured\n", stage.c_str());
        return out;
    }
    const cStageWorld& w = *play->World();
    out.nCharas = static_cast<int32_t>(w.m_CharaList.size());
    out.nShots = static_cast<int32_t>(w.m_Shots.size());
    out.nEffect = w.m_Screen.m_ScreenEffect.m_nIndex;
    out.nSprites = static_cast<int32_t>(draws.size());
    for (const gfx::cQuadSample& d : draws) out.nSpritePixels += static_cast<int64_t>(d.m_nWidth) * d.m_nHeight;
    out.uMedianNs = Median(times);
    out.uShotPassNs = Median(shotPass);
    out.uShotStepNs10 = shotStepsTotal ? shotPassTotal * 10 / shotStepsTotal : 0;
    out.uMeanNs = total / static_cast<uint64_t>(frames);
    out.uAllocsMedian = Median(allocs);
    out.uAllocsMax = *std::max_element(allocs.begin(), allocs.end());
    out.dAllocsMean = static_cast<double>(totalAllocs) / frames;
    out.uFloorNs = FloorNs(draws, drawnInBands);
    out.uPeakKb = PeakResidentKb();
    if (paced) MeasurePaced(out, frame);
    out.bOk = 1;
    return out;
}

// Runs the stage in a child and reads its figures back through a pipe.
bool MeasureStage(const std::filesystem::path& root, const std::string& stage, int frames, int warmUp, bool paced,
                  sStageFigures& out)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const sStageFigures f = RunStage(root, stage, frames, warmUp, paced);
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
    const size_t n = static_cast<size_t>(kFrameW) * kFrameH * 4;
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

struct sCase {
    std::string strName;
    std::string strStage;
    bool bGrowth = false;
    int nN = 0;              // characters (shots of each group) of a growing stage
    sStageFigures figures;
};

void PrintCase(const sCase& c, uint64_t yardstick)
{
    const sStageFigures& f = c.figures;
    auto ratio = [](uint64_t a, uint64_t b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    std::printf("%-14s %11llu %8.1f %7.2f %10.1f %6llu %6llu %7d %6d %6d %9lld %8.0f %8llu %10llu %8.1f\n",
                c.strName.c_str(),
                static_cast<unsigned long long>(f.uMedianNs), ratio(f.uMedianNs, yardstick),
                ratio(f.uMedianNs, f.uFloorNs), f.dAllocsMean, static_cast<unsigned long long>(f.uAllocsMedian),
                static_cast<unsigned long long>(f.uAllocsMax), f.nCharas, f.nShots, f.nSprites,
                static_cast<long long>(f.nSpritePixels), static_cast<double>(f.uStartUpNs) / 1e6,
                static_cast<unsigned long long>(f.uPeakKb / 1024), static_cast<unsigned long long>(f.uShotPassNs),
                static_cast<double>(f.uShotStepNs10) / 10);
}

// log(t(2000) / t(250)) / log(2000 / 250) of one growing stage.
void PrintSlope(const std::vector<sCase>& cases, const char* prefix)
{
    const sCase* lo = nullptr;
    const sCase* hi = nullptr;
    for (const sCase& c : cases) {
        if (!c.bGrowth || c.strName.rfind(prefix, 0) != 0 || !c.figures.bOk) continue;
        if (!lo || c.nN < lo->nN) lo = &c;
        if (!hi || c.nN > hi->nN) hi = &c;
    }
    if (!lo || !hi || lo == hi || !lo->figures.uMedianNs) return;
    const double slope = std::log(static_cast<double>(hi->figures.uMedianNs) / lo->figures.uMedianNs) /
                         std::log(static_cast<double>(hi->nN) / lo->nN);
    std::printf("slope of %s frame time, N = %d .. %d: %.2f\n", prefix, lo->nN, hi->nN, slope);
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 600, growthFrames = 100, bands = 0;
    long long bandPixels = -1, bandFramePixels = -1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--growth-frames") == 0 && i + 1 < argc) {
            growthFrames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--bands") == 0 && i + 1 < argc) {
            bands = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--band-pixels") == 0 && i + 1 < argc) {
            bandPixels = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--band-frame-pixels") == 0 && i + 1 < argc) {
            bandFramePixels = std::atoll(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tv_play_bench [--frames N] [--growth-frames N] [--only NAME] [--bands N] "
                                 "[--band-pixels N] [--band-frame-pixels N]\n");
            return 2;
        }
    }
    // The drawing's workers are made in each stage's child, never here.
    gfx::SetDrawingBands(bands, bandPixels, bandFramePixels);
    frames = std::max(frames, 1);
    growthFrames = std::max(growthFrames, 1);

    char pattern[] = "/tmp/tv_play_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("play_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    std::string error;
    std::vector<sCase> cases;
    auto add = [&](const char* name, const char* stage) {
        sCase c;
        c.strName = name;
        c.strStage = stage;
        cases.push_back(c);
    };
    add("typical", kTypicalStage);
    add("stress-2000", bench::kStress2000Stage);
    add("stress-8000", bench::kStress8000Stage);
    for (const char* kind : {"contact", "solid", "clash"}) {
        for (int n : {250, 500, 1000, 2000}) {
            sCase c;
            c.strName = std::string(kind) + "-" + std::to_string(n);
            c.strStage = "data\\stg4\\" + c.strName + ".stg4";
            c.bGrowth = true;
            c.nN = n;
            cases.push_back(c);
        }
    }
    add("title", "");   // after the stages: they are written by their place in the list
    bool ok = tv::demo::WriteDemoGame(root, error) && bench::WriteStressStages(root, error);
    for (const sCase& c : cases) {
        if (!ok || !c.bGrowth) continue;
        if (c.strName.rfind("contact", 0) == 0) ok = bench::WriteContactStage(root, c.strStage, c.nN, error);
        else if (c.strName.rfind("solid", 0) == 0) ok = bench::WriteSolidStage(root, c.strStage, c.nN, error);
        else ok = bench::WriteClashStage(root, c.strStage, c.nN, error);
    }
    if (!ok) {
        std::fprintf(stderr, "play_bench: %s\n", error.c_str());
        return 1;
    }

    for (sCase& c : cases) {
        if (!only.empty() && c.strName.rfind(only, 0) != 0) continue;
        const int n = c.bGrowth ? growthFrames : frames;
        const int warmUp = c.bGrowth ? kGrowthWarmUpFrames : kWarmUpFrames;
        if (!MeasureStage(root, c.strStage, n, warmUp, c.strName == "typical", c.figures))
            std::fprintf(stderr, "play_bench: %s did not run (see %s/Report_Game.txt)\n", c.strName.c_str(), pattern);
    }
    const uint64_t yardstick = MemcpyFrameNs();

    std::printf("play frame, update and draw, 640x480x32, render back end; median of %d frames (%d for the growing "
                "stages)\n",
                frames, growthFrames);
    std::printf("memcpy of one 640x480x4 frame: %llu ns\n", static_cast<unsigned long long>(yardstick));
    std::printf("%-14s %11s %8s %7s %10s %6s %6s %7s %6s %6s %9s %8s %8s %10s %8s\n", "stage", "ns/frame", "xmemcpy",
                "xfloor", "allocs/fr", "median", "max", "charas", "shots", "draws", "drawn px", "start ms", "peak MB",
                "shots ns", "ns/step");
    for (const sCase& c : cases)
        if (c.figures.bOk && !c.strStage.empty()) PrintCase(c, yardstick);
    for (const sCase& c : cases) {
        if (!c.figures.bOk || !c.strStage.empty()) continue;
        std::printf("title: start-up to first frame %.0f ms, its MIDI synthesizer loaded at %.0f ms, peak %llu MB\n",
                    static_cast<double>(c.figures.uStartUpNs) / 1e6, static_cast<double>(c.figures.uMusicReadyNs) / 1e6,
                    static_cast<unsigned long long>(c.figures.uPeakKb / 1024));
    }
    for (const sCase& c : cases) {
        const sStageFigures& f = c.figures;
        if (!f.bOk || !f.uPacedCpuNs) continue;
        std::printf("%s paced at 60 fps: %.1f fps, game thread %llu ns CPU a frame (%.2fx the unpaced frame), "
                    "%.1f wake-ups a frame\n",
                    c.strName.c_str(), f.dPacedFps, static_cast<unsigned long long>(f.uPacedCpuNs),
                    f.uMedianNs ? static_cast<double>(f.uPacedCpuNs) / static_cast<double>(f.uMedianNs) : 0.0,
                    f.dPacedWakeups);
    }
    PrintSlope(cases, "contact");
    PrintSlope(cases, "solid");
    PrintSlope(cases, "clash");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
