/*
 * Loads wave files into mixer voices and plays each sound's voices round robin. BuildSoundFiles
 * sizes the global file list and table. DSCreate fills the entries that have no voices yet through
 * DSLoadSound and DSCreateBuffer, and DSPlay and DSSetVolume then work on those voices. g_bSoundOn
 * gates loading, playing and volume changes, so DS_Init must succeed before DSCreate can load
 * anything. DSCreate keeps a pointer to the caller's table for DSRelease, so that table must live
 * until then.
 */
#include "sound_input/sound.h"

#include "platform/audio/mixer.h"
#include "kernel/log.h"
#include "kernel/timers.h"
#include "sound_input/wav_reader.h"

namespace tv {

std::atomic<bool> g_bSoundOn{false};

namespace {

// Hundredths of a decibel: option 5 gives -500, which is 5 dB down, and option 10 leaves the sound
// as recorded.
constexpr int32_t kVolumeSteps[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};

std::vector<DSSOUNDDATA>* s_pTable = nullptr;
std::vector<sSoundFile>* s_pFiles = nullptr;

} // namespace

int32_t SoundVolumeStep(int option)
{
    if (option < 0) option = 0;
    if (option > 10) option = 10;
    return kVolumeSteps[option];
}

int DS_Init(int rate, int bits, int channels)
{
    (void)rate;
    (void)bits;
    (void)channels;
    if (GetMixer() == nullptr) {
        WriteErrorLog("DIRECTSOUNDCREATE_ERR!");
        return 0;
    }
    s_pTable = nullptr;
    s_pFiles = nullptr;
    g_bSoundOn.store(true);
    return 1;
}

int DSCreate(std::vector<DSSOUNDDATA>& table, std::vector<sSoundFile>& files, int32_t volume)
{
    s_pTable = &table;
    s_pFiles = &files;
    // Sound being off counts as success: nothing is loaded and the game runs on silently.
    if (!g_bSoundOn.load()) return 1;
    for (size_t i = 0; i < table.size(); ++i) {
        // An entry that already has voice slots is kept, so a repeated call does not load it
        // again.
        if (!table[i].m_vVoices.empty()) continue;
        if (i >= files.size()) {
            AppendReportLogErr("sound %d has no file entry", static_cast<int>(i));
            continue;
        }
        const sSoundFile& f = files[i];
        // A nonzero volume overrides the one in the file entry. The result is not checked, so one
        // bad file does not stop the sounds after it.
        DSLoadSound(table[i], f.m_strFile, f.m_nVoices, volume != 0 ? volume : f.m_nVolume);
    }
    return 1;
}

int DSLoadSound(DSSOUNDDATA& entry, const std::string& name, int voices, int32_t volume)
{
    if (!g_bSoundOn.load()) return 1;
    StopwatchElapsed(true);
    entry.m_strName.clear();
    entry.m_vVoices.clear();
    entry.m_nVoices = 0;
    entry.m_nNext.v.store(0);
    // A count from outside is kept to what a sound can sensibly overlap.
    if (voices < 1) voices = 1;
    if (voices > kMaxSoundVoices) voices = kMaxSoundVoices;
    entry.m_vVoices.resize(static_cast<size_t>(voices));
    // Only voice 0 reads the file; the other voices are duplicates of it.
    if (!DSCreateBuffer(entry.m_vVoices[0], name)) return 0;
    for (int i = 1; i < voices; ++i) {
        entry.m_vVoices[static_cast<size_t>(i)] = entry.m_vVoices[0]->Duplicate();
        if (!entry.m_vVoices[static_cast<size_t>(i)]) {
            WriteErrorLogF("%sのメモリ共用バッファの生成失敗！", name.c_str());
            return 0;
        }
    }
    // Set only once every voice exists. After a failed load it is still 0, which makes DSPlay
    // ignore the entry.
    entry.m_nVoices = voices;
    entry.m_strName = name;
    if (volume != 0)
        for (int i = 0; i < voices; ++i) DSSetVolume(entry, i, volume, 0);
    return 1;
}

int DSCreateBuffer(std::unique_ptr<cSoundBuffer>& slot, const std::string& name)
{
    sWaveData wave;
    if (!DSReadWave(name, wave)) {
        AppendReportLogErr("%s の読み込みに失敗しました！", name.c_str());
        return 0;
    }
    sPcmFormat format;
    format.nChannels = wave.nChannels;
    format.nRate = static_cast<int>(wave.nSamplesPerSec);
    format.nBits = wave.wBitsPerSample;
    slot = cSoundBuffer::Create(format, wave.vData.data(), wave.vData.size());
    DSFreeWave(wave);
    if (!slot) {
        WriteErrorLogF("%s生成失敗！", name.c_str());
        return 0;
    }
    return 1;
}

void DSPlay(DSSOUNDDATA& entry, int32_t flags)
{
    if (!g_bSoundOn.load() || entry.m_nVoices <= 0) return;
    const int32_t count = entry.m_nVoices < static_cast<int32_t>(entry.m_vVoices.size())
                              ? entry.m_nVoices
                              : static_cast<int32_t>(entry.m_vVoices.size());
    if (count <= 0) return;
    // Claims a voice without a lock. When another thread moves the counter first, the failed
    // exchange reloads next and the loop works out after again. With 3 voices, next 2 plays voice
    // 2 and stores 0.
    int32_t next = entry.m_nNext.v.load();
    int32_t after;
    do {
        if (next < 0 || next >= count) next = 0;
        after = next + 1 >= count ? 0 : next + 1;
    } while (!entry.m_nNext.v.compare_exchange_weak(next, after));
    cSoundBuffer* voice = entry.m_vVoices[static_cast<size_t>(next)].get();
    if (!voice) return;
    voice->Play((flags & DSBPLAY_LOOPING) != 0);
}

int32_t DSSetVolume(DSSOUNDDATA& entry, int voice, int32_t volume, int relative)
{
    if (!g_bSoundOn.load() || voice < 0 || static_cast<size_t>(voice) >= entry.m_vVoices.size()) return 0;
    cSoundBuffer* buffer = entry.m_vVoices[static_cast<size_t>(voice)].get();
    if (!buffer) return 0;
    // Summed in 64 bits so that a relative change cannot overflow before the limits are applied.
    int64_t v = volume;
    if (relative == 1) v += buffer->Volume();
    if (v < kVolumeMin) v = kVolumeMin;
    if (v > kVolumeMax) v = kVolumeMax;
    buffer->SetVolume(static_cast<int32_t>(v));
    return static_cast<int32_t>(v);
}

void DSRelease()
{
    if (s_pTable) {
        for (DSSOUNDDATA& e : *s_pTable) {
            // The duplicates go first, from the last down, and voice 0, which they were made from,
            // goes last.
            for (size_t i = e.m_vVoices.size(); i > 1; --i) e.m_vVoices[i - 1].reset();
            if (!e.m_vVoices.empty()) e.m_vVoices[0].reset();
            e.m_vVoices.clear();
            e.m_nVoices = 0;
        }
    }
    g_bSoundOn.store(false);
}

void BuildSoundFiles(const std::vector<std::string>& builtInNames, const std::vector<std::string>& userNames)
{
    size_t userCount = userNames.size();
    // User sound 0 shares slot 16 with the last built-in sound. A user list of 3 names gives 19
    // entries, with sounds 1 and 2 at 17 and 18; an empty list still gives 17.
    g_SoundFiles.assign(static_cast<size_t>(kUserSoundBase) + (userCount > 0 ? userCount : 1), sSoundFile{});
    for (size_t i = 0; i < static_cast<size_t>(kBuiltInSounds) && i < builtInNames.size(); ++i)
        g_SoundFiles[i].m_strFile = builtInNames[i];
    for (size_t n = 1; n < userCount; ++n) g_SoundFiles[kUserSoundBase + n].m_strFile = userNames[n];
    // Clearing before the resize drops the old voices; entries kept with voices would be skipped
    // by DSCreate.
    g_SoundTable.clear();
    g_SoundTable.resize(g_SoundFiles.size());
}

} // namespace tv
