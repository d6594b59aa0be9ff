#pragma once
// The program's own MIDI player, used when the MIDI library cannot be opened: a file
// read into a merged image and played by a mixer source through the shared
// synthesizer. One piece plays at a time.
#include <memory>
#include <string>
#include <vector>

#include "sound_input/bgm_ports.h"
#include "sound_input/midi_stream_source.h"
#include "sound_input/smf_reader.h"

namespace tv {

class cMidiStreamPlayer : public cSmfData {
public:
    // Reads the file; with an image, opens the stream (Open). out null: the shared
    // synthesizer.
    explicit cMidiStreamPlayer(const std::string& fileName, cMidiOut* out = nullptr);
    ~cMidiStreamPlayer() override;

    void Play(int loop);
    void Stop(int pause);

    int State() const { return m_pSource ? m_pSource->State() : cMidiStreamSource::kStopped; }
    bool LoopPlay() const { return m_bLoopPlay != 0; }
    // The source in the mixer (null without image); tests render it directly.
    const std::shared_ptr<cMidiStreamSource>& Source() const { return m_pSource; }

private:
    void Open(cMidiOut* out);

    std::shared_ptr<cMidiStreamSource> m_pSource;
    bool m_bInMixer = false;
    int m_bLoopPlay = 0;
};

class cMidiPlayerList final : public cOwnMidiPort {
public:
    // The players of the BGM manager: n empty slots.
    void Resize(size_t n) override;
    // Pauses and deletes every player, then plays name (extension exactly "mid") in slot.
    int Play(int slot, const std::string& name, int loop) override;
    void StopAll(int pause) override;
    void Clear() override;   // every player deleted, no slots

    size_t Count() const { return m_Players.size(); }
    cMidiStreamPlayer* At(size_t slot) const { return slot < m_Players.size() ? m_Players[slot].get() : nullptr; }
    // Tests: where new players send their events (null: the shared synthesizer).
    void SetOutputForTest(cMidiOut* out) { m_pOut = out; }

private:
    std::vector<std::unique_ptr<cMidiStreamPlayer>> m_Players;
    cMidiOut* m_pOut = nullptr;
};
using MidiPlayerList = cMidiPlayerList;

// The text after the last '.', or empty when the name has none.
std::string MusicExtension(const std::string& name);

} // namespace tv
