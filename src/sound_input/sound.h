#pragma once
// The sound table: every sound the game plays, loaded at start-up into sound buffers,
// one or more voices per sound that a request plays round robin. Entries 0..16 are the
// built-in sounds of the system data, entry 16 + n is sound n of the project's list.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_buffer.h"

namespace tv {

constexpr int kBuiltInSounds = 17;
constexpr int kUserSoundBase = 16;
constexpr int kMaxSoundVoices = 64;
constexpr int32_t DSBPLAY_LOOPING = 1;

// An int that a copy or move of its owner copies, read and written atomically
// (the round robin of a sound is moved on from more than one thread).
struct sSharedCounter {
    std::atomic<int32_t> v{0};
    sSharedCounter() = default;
    sSharedCounter(const sSharedCounter& o) noexcept : v(o.v.load()) {}
    sSharedCounter& operator=(const sSharedCounter& o) noexcept
    {
        v.store(o.v.load());
        return *this;
    }
};

struct DSSOUNDDATA {
    std::string m_strName;                               // for the logs
    std::vector<std::unique_ptr<cSoundBuffer>> m_vVoices;
    int32_t m_nVoices = 0;
    sSharedCounter m_nNext;                              // the next voice to play
};

// One sound file of the table, in table order.
struct sSoundFile {
    std::string m_strFile;
    int32_t m_nVoices = 1;
    int32_t m_nVolume = 0;   // hundredths of a decibel, 0 as recorded
    int32_t m_nFlag = 1;
};

extern std::vector<DSSOUNDDATA> g_SoundTable;
extern std::vector<sSoundFile> g_SoundFiles;
// Sound is on between a successful DS_Init and DSRelease.
extern std::atomic<bool> g_bSoundOn;

// The sound-volume option 0..10 as a volume; an option outside the table is limited to it.
int32_t SoundVolumeStep(int option);

// 1 when the program's mixer is installed; the format is what the game asks for, the
// mixer converts. Logs "DIRECTSOUNDCREATE_ERR!" when there is no mixer.
int DS_Init(int rate, int bits, int channels);
int DSCreate(std::vector<DSSOUNDDATA>& table, std::vector<sSoundFile>& files, int32_t volume);
int DSLoadSound(DSSOUNDDATA& entry, const std::string& name, int voices, int32_t volume);
int DSCreateBuffer(std::unique_ptr<cSoundBuffer>& slot, const std::string& name);
void DSPlay(DSSOUNDDATA& entry, int32_t flags);
int32_t DSSetVolume(DSSOUNDDATA& entry, int voice, int32_t volume, int relative);
void DSRelease();

// Start-up's table: the 17 built-in names first, then user sound n (n from 1) at
// 16 + n; entry 0 of the user list is not used. Sizes both vectors.
void BuildSoundFiles(const std::vector<std::string>& builtInNames, const std::vector<std::string>& userNames);

// Requests of the game code (any thread): sent to the UI thread, which plays them.
void PlaySystemSound(int n);
void PlayUserSound(int n);
// Menus: built-in sound n played on the calling thread, once for a left/right
// direction when axes has bit 1 and once for up/down when it has bit 2.
void PlayCursorSound(uint16_t dir, int axes, int n);
// The UI thread's service of a sound request (the window procedure's hook).
void ServePlaySound(int index);

} // namespace tv
