#pragma once
// The recorded input of one attempt at a stage, and the re-pointing of copied flow
// states at the copy's own flows.
//
// A replay input holds player 1's two 16-bit input words frame by frame, each stream
// run-length coded on its own: the distinct successive values and, parallel to them,
// the number of frames each lasted. Stored as the record body (the seed alone), then
// u32 n + n u16 for each value list and u32 n + n u32 for each run list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/chara_def.h"
#include "records/data_record.h"

namespace tv {

class cReplayInput : public cTypedRecord<cReplayInput> {
public:
    uint32_t m_nSeed = 0;
    std::vector<uint16_t> m_Keys1;
    std::vector<uint16_t> m_Keys2;
    std::vector<uint32_t> m_Runs1;
    std::vector<uint32_t> m_Runs2;
    // Playback position, not stored: value index and frames given of its run.
    uint32_t m_nPos1 = 0;
    uint32_t m_nPos2 = 0;
    int32_t m_nRunDone1 = 0;
    int32_t m_nRunDone2 = 0;

    cReplayInput() = default;
    cReplayInput(const cReplayInput&) = default;
    cReplayInput(cReplayInput&&) = default;
    // Assigning an attempt copies its seed and its four streams; the playback position
    // stays the target's own. A move (a file just read) takes everything.
    cReplayInput& operator=(const cReplayInput& other);
    cReplayInput& operator=(cReplayInput&&) = default;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // An empty recording with seed 0, playback at its start.
    void Clear();
    // Playback from the first frame again.
    void RewindPlayback();

    // Appends one frame: the last run of a stream grows when the word repeats.
    void Record(uint16_t word1, uint16_t word2);
    // The next frame's words; 1 (words untouched) once either stream is used up.
    int Play(uint16_t& word1, uint16_t& word2);
};

// The current attempt (also the one played back) and the previous attempt.
extern cReplayInput g_ReplayInput;
extern cReplayInput g_PrevReplayInput;

// After a character's definition has been copied, its copied flow states must run the
// copy's flows, never the source's: state i is bound to flow i of `def`. A state
// beyond the flows is bound to nothing. FlowState provides Bind(index, flow or null).
template <class FlowState>
void RelinkFlowStates(std::vector<FlowState>& states, cCharaDef& def)
{
    for (size_t i = 0; i < states.size(); ++i) {
        states[i].Bind(i, i < def.m_vFlows.size() ? &def.m_vFlows[i] : nullptr);
    }
}

// The copy order of a character that embeds its definition and its flow states:
// the definition first, then the states assigned and relinked to the new definition.
template <class FlowState>
void CopyDefinitionAndFlowStates(cCharaDef& def, std::vector<FlowState>& states,
                                 const cCharaDef& sourceDef, const std::vector<FlowState>& sourceStates)
{
    def = sourceDef;
    states = sourceStates;
    RelinkFlowStates(states, def);
}

} // namespace tv
