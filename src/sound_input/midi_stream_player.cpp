/*
 * Plays a MIDI file through a mixer source of its own and keeps a list of slots in which one piece
 * sounds at a time. A player reads its file while being constructed, wraps the image in a source
 * and hands that to the mixer. Play and Stop afterwards only change the source's state, which its
 * Render reads at the next block; without an image there is no source and both do nothing.
 */
#include "sound_input/midi_stream_player.h"

#include "kernel/checked_access.h"
#include "kernel/log.h"

namespace tv {

std::string MusicExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

cMidiStreamPlayer::cMidiStreamPlayer(const std::string& fileName, cMidiOut* out)
    : cSmfData(fileName)
{
    if (HasImage()) Open(out);
}

void cMidiStreamPlayer::Open(cMidiOut* out)
{
    const char* name = m_strFile.c_str();
    if (!out) {
        out = SharedMidiOut();
        if (SharedFluidSynthUnavailable()) AppendReportLogErr("Midi %s Open %s", name, "シンセサイザーが使えません");
    }
    // The source shares ownership of a copy of the image, so its bytes do not depend on this
    // player's lifetime.
    auto image = std::make_shared<const std::vector<uint8_t>>(m_Image);
    m_pSource = std::make_shared<cMidiStreamSource>(std::move(image), out);
    if (!m_pSource->TimingValid())
        AppendReportLogErr("Midi %s Property %s", name, "時間単位が不正です");
    if (cMixer* mixer = GetMixer()) {
        mixer->AddSource(m_pSource);
        m_bInMixer = true;
    }
}

cMidiStreamPlayer::~cMidiStreamPlayer()
{
    if (!m_pSource) return;
    // Retired before the removal, so that a later Render answers false even when the source is not
    // in the mixer's hands through this player alone.
    m_pSource->Retire();
    if (m_bInMixer)
        if (cMixer* mixer = GetMixer()) mixer->RemoveSource(m_pSource);
}

void cMidiStreamPlayer::Play(int loop)
{
    if (!m_pSource) return;
    m_bLoopPlay = loop;
    m_pSource->SetLoop(loop != 0);
    if (m_pSource->State() == cMidiStreamSource::kPlaying) return;
    m_pSource->Play();
}

void cMidiStreamPlayer::Stop(int pause)
{
    if (!m_pSource) return;
    if (pause == 0)
        m_pSource->Stop();
    else
        m_pSource->Pause();
}

void cMidiPlayerList::Resize(size_t n)
{
    m_Players.clear();
    m_Players.resize(n);
}

void cMidiPlayerList::Clear() { m_Players.clear(); }

int cMidiPlayerList::Play(int slot, const std::string& name, int loop)
{
    StopAll(1);
    // The old players go before the name is checked, so a refused name or an unreadable file
    // leaves every slot empty.
    for (auto& player : m_Players) player.reset();
    if (MusicExtension(name) != "mid") return 0;
    if (slot < 0 || static_cast<size_t>(slot) >= m_Players.size()) {
        ReportBadVectorIndex(slot, m_Players.size(), sizeof(void*), "MIDI player", slot);
        return 0;
    }
    auto player = std::make_unique<cMidiStreamPlayer>(name, m_pOut);
    if (!player->HasImage()) return 0;
    player->Play(loop);
    m_Players[static_cast<size_t>(slot)] = std::move(player);
    return 1;
}

void cMidiPlayerList::StopAll(int pause)
{
    for (auto& player : m_Players)
        if (player) player->Stop(pause);
}

} // namespace tv
