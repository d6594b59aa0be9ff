/*
 * Plays Ogg and MIDI music into the mixer, one piece at a time in each of the two players. The Ogg
 * side keeps a player object per slot and the index of the one playing. The MIDI side is a thin
 * binding over one shared library object, which stores images by id and builds a new source for
 * each Play. The device must be open before a piece can be added or played, and closing it drops
 * the source and all images.
 */
#include "sound_input/music_libraries.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/fluid_synth.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"
#include "sound_input/midi_stream_player.h"
#include "sound_input/smf_reader.h"

namespace tv {

namespace {

bool s_bGgsLoaded = false;

} // namespace

// ---- Ogg player binding ----

cVoxPlayer::~cVoxPlayer() { Release(); }

int cVoxPlayer::Load()
{
    // The decoder is part of the program, so the library is always there.
    m_bLoaded = true;
    return 1;
}

int cVoxPlayer::CreatePlayers(int n)
{
    // Stopped while the playing index still refers to the old players; it is then -1 and cannot
    // point into the new list.
    Stop();
    m_Players.clear();
    for (int i = 0; i < n; ++i) m_Players.push_back(std::make_unique<cOggPlayer>());
    return 1;
}

cOggPlayer* cVoxPlayer::Player(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_Players.size() ? m_Players[static_cast<size_t>(slot)].get()
                                                                   : nullptr;
}

int cVoxPlayer::Play(int slot, const std::string& file, int loop, int volume)
{
    if (file.empty()) return 0;
    Stop();
    cOggPlayer* player = Player(slot);
    if (!player) {
        ReportBadVectorIndex(slot, m_Players.size(), sizeof(void*), "Ogg player", slot);
        return 0;
    }
    player->Reset();
    if (!player->Load(file)) {
        m_nPlaying = -1;
        return 0;
    }
    // Volume is in percent, so 50 sets 0.5; from 100 up the player keeps the volume it has after
    // Reset.
    if (volume < 100) player->SetVolume(static_cast<float>(volume * 0.01));
    player->SetLoopCount(loop ? kOggLoopForever : 0);
    player->Play();
    m_nPlaying = slot;
    return 1;
}

void cVoxPlayer::Stop()
{
    // With nothing playing the index is -1, for which Player gives null, so a repeated Stop is
    // harmless.
    if (cOggPlayer* player = Player(m_nPlaying)) player->Stop();
    m_nPlaying = -1;
}

void cVoxPlayer::SetVolume(int slot, float volume)
{
    if (cOggPlayer* player = Player(slot)) player->SetVolume(volume);
}

void cVoxPlayer::Release()
{
    Stop();
    m_Players.clear();
    m_bLoaded = false;
}

// ---- MIDI player library ----

cMidiLibrary& cMidiLibrary::Instance()
{
    static cMidiLibrary s_Library;
    return s_Library;
}

int cMidiLibrary::OpenDevice(int)
{
    CloseDevice();
    // The synthesizer and its SoundFont (well over a hundred megabytes, a few hundred
    // milliseconds) load on a worker of their own when the first piece plays, which
    // waits for them and the frames do not; a run that plays no MIDI never loads
    // them. Without a SoundFont the device does not open.
    m_pOut = m_pTestOut;
    if (!m_pOut && FindSoundFont().empty()) {
        WriteErrorLog("MIDI: no SoundFont found");
        return 1;
    }
    m_bOpen = true;
    return 0;
}

void cMidiLibrary::DropSource()
{
    if (!m_pSource) return;
    m_pSource->Retire();
    if (cMixer* mixer = GetMixer()) mixer->RemoveSource(m_pSource);
    m_pSource.reset();
}

void cMidiLibrary::CloseDevice()
{
    DropSource();
    m_Items.clear();
    m_bOpen = false;
    m_pOut = nullptr;
}

int cMidiLibrary::AddListFromFile(const std::string& file, int, int id)
{
    if (!m_bOpen) return 1;
    cSmfData smf(file);
    if (!smf.HasImage()) return 2;
    // Loading an id again replaces its entry only; a source already playing the old image holds
    // its own share of it.
    m_Items[id] = std::make_shared<const std::vector<uint8_t>>(smf.Image());
    return 0;
}

int cMidiLibrary::Play(int option, int id)
{
    auto it = m_Items.find(id);
    if (!m_bOpen || it == m_Items.end()) return 1;
    // The shared synthesizer is first asked for here, not in OpenDevice, which keeps opening the
    // device cheap.
    if (!m_pOut) m_pOut = SharedMidiOut();
    DropSource();
    m_pSource = std::make_shared<cMidiStreamSource>(it->second, m_pOut);
    m_pSource->SetLoop((option & 1) != 0);
    // A new source starts at full gain, so the stored volume is applied again before the mixer
    // gets the source.
    SetMasterVolume(m_nMasterVolume);
    m_pSource->Play();
    if (cMixer* mixer = GetMixer()) mixer->AddSource(m_pSource);
    return 0;
}

void cMidiLibrary::Stop()
{
    if (m_pSource) m_pSource->Stop();
}

void cMidiLibrary::Pause()
{
    if (m_pSource) m_pSource->Pause();
}

void cMidiLibrary::SetMasterVolume(int volume)
{
    m_nMasterVolume = std::clamp(volume, -127, 0);
    // The gain is linear: -127 gives 0, -64 gives 63/127 or about 0.5, and 0 gives 1.
    if (m_pSource) m_pSource->SetGain(static_cast<float>(m_nMasterVolume + 127) / 127.0f);
}

int cMidiLibrary::PlayerStatus() const
{
    return m_pSource ? m_pSource->State() : cMidiStreamSource::kStopped;
}

int LoadGgsLibrary()
{
    s_bGgsLoaded = true;
    return 0;
}

void FreeGgsLibrary()
{
    if (s_bGgsLoaded) cMidiLibrary::Instance().CloseDevice();
    s_bGgsLoaded = false;
}

// ---- MIDI library binding ----

int cGgsPlayer::Open(int directMusic)
{
    m_nId = 0;
    m_nMasterVolume = 0;
    if (LoadGgsLibrary() != 0) return 0;
    return cMidiLibrary::Instance().OpenDevice(directMusic ? -1100 : -1) == 0 ? 1 : 0;
}

void cGgsPlayer::Stop(int pause)
{
    if (!s_bGgsLoaded) return;
    cMidiLibrary& library = cMidiLibrary::Instance();
    if (pause)
        library.Pause();
    else
        library.Stop();
}

int cGgsPlayer::Play(int id, const std::string& file, int loop, int volume)
{
    // The piece before is paused even if the new file is then refused; its source is replaced only
    // once library.Play succeeds.
    Stop(1);
    if (MusicExtension(file) != "mid") return 0;
    cMidiLibrary& library = cMidiLibrary::Instance();
    if (library.AddListFromFile(file, 0, id) != 0) return 0;
    // Maps percent to the library's range, cutting off the fraction: 50 gives 63 - 127 = -64, and
    // 0 gives -127, which is silence.
    m_nMasterVolume = static_cast<int>(volume * 1.27) - 127;
    library.SetMasterVolume(m_nMasterVolume);
    library.Play(loop ? 1 : 0, id);
    m_nId = id;
    return 1;
}

} // namespace tv
