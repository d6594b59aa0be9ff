#include "platform/audio/fluid_synth.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/audio/mixer.h"
#include "kernel/log.h"

namespace tv {

namespace {

constexpr int kScratchFrames = 512;
// The synthesizer's gain: a General MIDI piece of a few parts at full volume comes out
// about as loud as Ogg music at full volume (the library's default of 0.2 is some
// 10 dB quieter). A dense piece would then go past full scale, so the limiter below
// holds every peak under kLimit, taking the gain down at once and back over
// kLimiterReleaseSeconds.
constexpr double kSynthGain = 0.6;
constexpr float kLimit = 0.89f;   // -1 dBFS
constexpr double kLimiterReleaseSeconds = 0.3;

// A thread joined when it is replaced or destroyed (also at the end of the process,
// before the synthesizer it makes is freed).
struct sJoiningThread {
    std::thread thread;
    ~sJoiningThread() { Join(); }
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
};

std::mutex s_TestSoundFontMutex;
std::string s_strTestSoundFont;
std::function<void()> s_fnTestLoadGate;

// The shared synthesizer: written by the worker while it runs, by the other threads
// only under s_SharedMutex once it has been joined; the players reach it through
// s_pLoaded. s_bStarted is written under s_SharedMutex and read without it, so that a
// piece started while another thread waits for the load under the lock never waits.
std::unique_ptr<cFluidSynth> s_pShared;
std::mutex s_SharedMutex;
std::atomic<bool> s_bStarted{false};
std::atomic<cFluidSynth*> s_pLoaded{nullptr};    // set once the load has made it
std::atomic<bool> s_bSettled{false};             // the load has ended, made or not
sJoiningThread s_Worker;                         // last: joined before the rest goes

// Set while this thread is inside the synthesizer's rendering or its messages, which
// the mixer calls from the audio callback: what the libraries say there is deferred.
thread_local int t_nInAudioPath = 0;

class cAudioPath {
public:
    cAudioPath() { ++t_nInAudioPath; }
    ~cAudioPath() { --t_nInAudioPath; }
    cAudioPath(const cAudioPath&) = delete;
    cAudioPath& operator=(const cAudioPath&) = delete;
};

// The synthesizer's messages, which it prints on stderr by default.
void OnSynthMessage(int level, const char* message, void*)
{
    const char* kind = level == FLUID_PANIC ? "panic"
                       : level == FLUID_ERR ? "error"
                       : level == FLUID_WARN ? "warning"
                                             : "info";
    if (t_nInAudioPath > 0) {
        LogLibraryMessageDeferred("FluidSynth", kind, message ? message : "");
        return;
    }
    LogLibraryMessage("FluidSynth", std::string(kind) + ": " + (message ? message : ""));
}

// The messages of what the synthesizer stands on (its SoundFont and DLS readers report
// a file they cannot make sense of through GLib, as "CRITICAL **" lines on stderr).
// Debug and info lines stay quiet, as GLib's own writer keeps them.
GLogWriterOutput OnGLibMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    if ((level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) != 0) return G_LOG_WRITER_HANDLED;
    const char* kind = (level & G_LOG_LEVEL_ERROR) ? "error"
                       : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                       : (level & G_LOG_LEVEL_WARNING) ? "warning"
                                                        : "message";
    if (t_nInAudioPath > 0) {
        for (gsize i = 0; i < count; ++i) {
            const GLogField& f = fields[i];
            if (f.key && f.value && f.length < 0 && std::strcmp(f.key, "MESSAGE") == 0)
                LogLibraryMessageDeferred("GLib", kind, static_cast<const char*>(f.value));
        }
        return G_LOG_WRITER_HANDLED;
    }
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
        const GLogField& f = fields[i];
        if (!f.key || !f.value) continue;
        std::string value = f.length < 0 ? std::string(static_cast<const char*>(f.value))
                                         : std::string(static_cast<const char*>(f.value), static_cast<size_t>(f.length));
        if (std::strcmp(f.key, "MESSAGE") == 0) message = value;
        if (std::strcmp(f.key, "GLIB_DOMAIN") == 0) domain = value;
    }
    LogLibraryMessage("GLib", (domain.empty() ? "" : domain + " ") + kind + ": " + message);
    return G_LOG_WRITER_HANDLED;
}

// Once per process, before the synthesizer is first made.
void RouteSynthMessages()
{
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO}) fluid_set_log_function(level, OnSynthMessage, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        g_log_set_writer_func(OnGLibMessage, nullptr, nullptr);
    });
}

// The player learns why the MIDI music is silent, once per reason; the report log has
// the details.
void SayNoMidiMusic(const std::string& why)
{
    static std::mutex s_Mutex;
    static std::set<std::string> s_Said;
    AppendReportLog("MIDI : %s; MIDI music stays silent", why.c_str());
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_Said.insert(why).second) return;
    std::fprintf(stderr, "trelvane: no MIDI music (%s; the report log has more)\n", why.c_str());
    std::fflush(stderr);
}

void StartLocked()
{
    if (s_bStarted.load()) return;
    s_bStarted.store(true);
    s_Worker.thread = std::thread([] {
        std::function<void()> gate;
        {
            std::lock_guard<std::mutex> lock(s_TestSoundFontMutex);
            gate = s_fnTestLoadGate;
        }
        if (gate) gate();
        s_pShared = cFluidSynth::Create(FindSoundFont());
        s_pLoaded.store(s_pShared.get(), std::memory_order_release);
        s_bSettled.store(true, std::memory_order_release);
    });
}

// Forwards to the shared synthesizer once it is there; before that nothing is sent,
// and the players wait (Ready).
class cSharedMidiOut final : public cMidiOut {
public:
    bool Ready() override { return s_bSettled.load(std::memory_order_acquire); }
    void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        if (cFluidSynth* synth = s_pLoaded.load(std::memory_order_acquire)) synth->ShortMessage(status, data1, data2);
    }
    void SysEx(const uint8_t* data, size_t length) override
    {
        if (cFluidSynth* synth = s_pLoaded.load(std::memory_order_acquire)) synth->SysEx(data, length);
    }
    void Reset() override
    {
        if (cFluidSynth* synth = s_pLoaded.load(std::memory_order_acquire)) synth->Reset();
    }
    void Render(float* stereo, int frames, float gain) override
    {
        if (cFluidSynth* synth = s_pLoaded.load(std::memory_order_acquire)) synth->Render(stereo, frames, gain);
    }
};
cSharedMidiOut s_SharedOut;

void StartSharedFluidSynth()
{
    if (s_bStarted.load()) return;
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    StartLocked();
}

} // namespace

void SetSoundFontForTest(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_TestSoundFontMutex);
    s_strTestSoundFont = path;
}

void SetSoundFontLoadGateForTest(std::function<void()> gate)
{
    std::lock_guard<std::mutex> lock(s_TestSoundFontMutex);
    s_fnTestLoadGate = std::move(gate);
}

std::string FindSoundFont()
{
    {
        std::lock_guard<std::mutex> lock(s_TestSoundFontMutex);
        if (!s_strTestSoundFont.empty()) {
            std::error_code ec;
            return std::filesystem::is_regular_file(s_strTestSoundFont, ec) ? s_strTestSoundFont : std::string();
        }
    }
    static const char* const kCandidates[] = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    for (const char* path : kCandidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::unique_ptr<cFluidSynth> cFluidSynth::Create(const std::string& soundFont, eSampleLoading loading)
{
    if (soundFont.empty()) {
        WriteErrorLog("MIDI: no SoundFont found");
        SayNoMidiMusic("no General MIDI SoundFont is installed");
        return nullptr;
    }
    RouteSynthMessages();
    std::unique_ptr<cFluidSynth> synth(new cFluidSynth);
    synth->m_pSettings = new_fluid_settings();
    if (!synth->m_pSettings) return nullptr;
    fluid_settings_setnum(synth->m_pSettings, "synth.sample-rate", kMixRate);
    fluid_settings_setint(synth->m_pSettings, "synth.cpu-cores", 1);
    fluid_settings_setnum(synth->m_pSettings, "synth.gain", kSynthGain);
    fluid_settings_setint(synth->m_pSettings, "synth.dynamic-sample-loading", loading == eSampleLoading::AsNeeded);
    synth->m_pSynth = new_fluid_synth(synth->m_pSettings);
    if (!synth->m_pSynth) {
        WriteErrorLog("MIDI: the synthesizer cannot be created");
        return nullptr;
    }
    if (fluid_synth_sfload(synth->m_pSynth, soundFont.c_str(), 1) == FLUID_FAILED) {
        WriteErrorLogF("MIDI: SoundFont %s cannot be loaded", soundFont.c_str());
        SayNoMidiMusic("the SoundFont " + soundFont + " cannot be loaded");
        return nullptr;
    }
    synth->m_Scratch.resize(kScratchFrames * 2);
    synth->m_fRelease = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * kMixRate)));
    return synth;
}

cFluidSynth::~cFluidSynth()
{
    if (m_pSynth) delete_fluid_synth(m_pSynth);
    if (m_pSettings) delete_fluid_settings(m_pSettings);
}

void cFluidSynth::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    cAudioPath audioPath;
    int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(m_pSynth, ch, data1 & 0x7F); break;
    case 0x90: fluid_synth_noteon(m_pSynth, ch, data1 & 0x7F, data2 & 0x7F); break;
    case 0xA0: fluid_synth_key_pressure(m_pSynth, ch, data1 & 0x7F, data2 & 0x7F); break;
    case 0xB0: fluid_synth_cc(m_pSynth, ch, data1 & 0x7F, data2 & 0x7F); break;
    case 0xC0: fluid_synth_program_change(m_pSynth, ch, data1 & 0x7F); break;
    case 0xD0: fluid_synth_channel_pressure(m_pSynth, ch, data1 & 0x7F); break;
    case 0xE0: fluid_synth_pitch_bend(m_pSynth, ch, ((data2 & 0x7F) << 7) | (data1 & 0x7F)); break;
    default: break;
    }
}

void cFluidSynth::SysEx(const uint8_t* data, size_t length)
{
    cAudioPath audioPath;
    if (length > 0 && data[length - 1] == 0xF7) --length;
    if (length == 0 || length > 0x7FFFFFFF) return;
    fluid_synth_sysex(m_pSynth, reinterpret_cast<const char*>(data), static_cast<int>(length),
                      nullptr, nullptr, nullptr, 0);
}

void cFluidSynth::Reset()
{
    cAudioPath audioPath;
    // The reset first: a system reset after the sounds are off lets them ring out
    // through their release again; in this order they stop within a few milliseconds
    // and only the reverb's faint tail is left.
    fluid_synth_system_reset(m_pSynth);
    for (int ch = 0; ch < 16; ++ch) fluid_synth_all_sounds_off(m_pSynth, ch);
    m_fLimiterGain = 1.0f;
}

void cFluidSynth::Render(float* stereo, int frames, float gain)
{
    cAudioPath audioPath;
    while (frames > 0) {
        int n = std::min(frames, kScratchFrames);
        float* buf = m_Scratch.data();
        fluid_synth_write_float(m_pSynth, n, buf, 0, 2, buf, 1, 2);
        float g = m_fLimiterGain;
        for (int i = 0; i < n * 2; i += 2) {
            const float peak = std::max(std::fabs(buf[i]), std::fabs(buf[i + 1]));
            const float wanted = peak > kLimit ? kLimit / peak : 1.0f;
            g = wanted < g ? wanted : g + (wanted - g) * m_fRelease;
            stereo[i] += buf[i] * g * gain;
            stereo[i + 1] += buf[i + 1] * g * gain;
        }
        m_fLimiterGain = g;
        stereo += n * 2;
        frames -= n;
    }
}

cMidiOut* SharedMidiOut()
{
    StartSharedFluidSynth();
    return &s_SharedOut;
}

bool SharedFluidSynthUnavailable()
{
    if (s_bSettled.load(std::memory_order_acquire)) return s_pLoaded.load(std::memory_order_acquire) == nullptr;
    return FindSoundFont().empty();
}

cFluidSynth* SharedFluidSynth()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    StartLocked();
    s_Worker.Join();
    return s_pShared.get();
}

bool SharedFluidSynthMade()
{
    return s_bStarted.load();
}

void FinishSharedFluidSynthLoad()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    s_Worker.Join();
}

void ReleaseSharedFluidSynth()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    s_Worker.Join();
    s_pLoaded.store(nullptr);
    s_bSettled.store(false);
    s_pShared.reset();
    s_bStarted.store(false);
}

} // namespace tv
