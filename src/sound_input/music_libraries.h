#pragma once
// The two music libraries of the BGM manager, written for this program: an Ogg
// Vorbis player (over libvorbisfile) and a MIDI player library (standard MIDI files
// through the shared synthesizer). Both play into the mixer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/ogg_source.h"
#include "sound_input/bgm_ports.h"
#include "sound_input/midi_stream_source.h"

namespace tv {

// The Ogg player binding: one player object per slot, at most one playing.
class cVoxPlayer final : public cOggPlayerPort {
public:
    ~cVoxPlayer() override;
    int Load() override;
    int CreatePlayers(int n) override;
    int Play(int slot, const std::string& file, int loop, int volume) override;
    void Stop() override;
    void SetVolume(int slot, float volume);
    void Release() override;

    int Playing() const { return m_nPlaying; }
    cOggPlayer* Player(int slot) const;

private:
    bool m_bLoaded = false;
    std::vector<std::unique_ptr<cOggPlayer>> m_Players;
    int m_nPlaying = -1;
};

// The MIDI player library: a device, a list of pieces by id, a master volume
// (-127..0, 0 = full) and one piece playing. Answers 0 for success where a caller
// checks.
class cMidiLibrary {
public:
    static cMidiLibrary& Instance();
    // Tests: where the next opened device sends its events (null: the shared synthesizer).
    void SetOutputForTest(cMidiOut* out) { m_pTestOut = out; }

    int OpenDevice(int device);
    void CloseDevice();
    int AddListFromFile(const std::string& file, int option, int id);
    int Play(int option, int id);   // option bit 0: loop
    void Stop();
    void Pause();
    void SetMasterVolume(int volume);
    int PlayerStatus() const;       // 0 stopped, 1 playing, 2 paused
    const std::shared_ptr<cMidiStreamSource>& Source() const { return m_pSource; }

private:
    void DropSource();

    cMidiOut* m_pOut = nullptr;
    cMidiOut* m_pTestOut = nullptr;
    bool m_bOpen = false;
    std::map<int, std::shared_ptr<const std::vector<uint8_t>>> m_Items;
    std::shared_ptr<cMidiStreamSource> m_pSource;
    int m_nMasterVolume = 0;
};

// 0 when the MIDI library is loaded (also when it was already), 1 when it cannot be.
int LoadGgsLibrary();
void FreeGgsLibrary();

// The MIDI library binding of the BGM manager.
class cGgsPlayer final : public cMidiLibraryPort {
public:
    int Open(int directMusic) override;
    int Play(int id, const std::string& file, int loop, int volume) override;
    void Stop(int pause) override;
    void Free() override { FreeGgsLibrary(); }

    int MasterVolume() const { return m_nMasterVolume; }

private:
    int m_nId = 0;
    int m_nMasterVolume = 0;
};

} // namespace tv
