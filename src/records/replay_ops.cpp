#include "records/replay_ops.h"

#include "records/record_lists.h"

namespace tv {

void cReplayInput::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_nSeed);
}

cReplayInput& cReplayInput::operator=(const cReplayInput& other)
{
    if (this == &other) return *this;
    cDataRecord::operator=(other);
    m_nSeed = other.m_nSeed;
    m_Keys1 = other.m_Keys1;
    m_Keys2 = other.m_Keys2;
    m_Runs1 = other.m_Runs1;
    m_Runs2 = other.m_Runs2;
    return *this;
}

void cReplayInput::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!LoadPlainList(reader, m_Keys1) || !LoadPlainList(reader, m_Keys2) ||
        !LoadPlainList(reader, m_Runs1) || !LoadPlainList(reader, m_Runs2)) {
        return;
    }
    RewindPlayback();
}

void cReplayInput::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SavePlainList(writer, m_Keys1);
    SavePlainList(writer, m_Keys2);
    SavePlainList(writer, m_Runs1);
    SavePlainList(writer, m_Runs2);
}

void cReplayInput::Clear()
{
    cDataRecord::Clear();
    m_Keys1.clear();
    m_Keys2.clear();
    m_Runs1.clear();
    m_Runs2.clear();
    RewindPlayback();
}

void cReplayInput::RewindPlayback()
{
    m_nPos1 = 0;
    m_nPos2 = 0;
    m_nRunDone1 = 0;
    m_nRunDone2 = 0;
}

namespace {

void RecordStream(std::vector<uint16_t>& keys, std::vector<uint32_t>& runs, uint16_t word)
{
    // A run list shorter than its values (a damaged file) gets its runs back first.
    runs.resize(keys.size(), 1);
    if (!keys.empty() && keys.back() == word) {
        ++runs.back();
        return;
    }
    keys.push_back(word);
    runs.push_back(1);
}

// A stream is used up at the end of its values or of its runs, whichever is first.
bool StreamEnded(const std::vector<uint16_t>& keys, const std::vector<uint32_t>& runs, uint32_t pos)
{
    return pos >= keys.size() || pos >= runs.size();
}

void PlayStream(const std::vector<uint16_t>& keys, const std::vector<uint32_t>& runs, uint32_t& pos,
                int32_t& done, uint16_t& word)
{
    word = keys[pos];
    ++done;
    // A stored run of 0 frames counts as one, so playback always moves on.
    if (static_cast<uint32_t>(done) >= runs[pos]) {
        done = 0;
        ++pos;
    }
}

} // namespace

void cReplayInput::Record(uint16_t word1, uint16_t word2)
{
    RecordStream(m_Keys1, m_Runs1, word1);
    RecordStream(m_Keys2, m_Runs2, word2);
}

int cReplayInput::Play(uint16_t& word1, uint16_t& word2)
{
    if (StreamEnded(m_Keys1, m_Runs1, m_nPos1) || StreamEnded(m_Keys2, m_Runs2, m_nPos2)) return 1;
    PlayStream(m_Keys1, m_Runs1, m_nPos1, m_nRunDone1, word1);
    PlayStream(m_Keys2, m_Runs2, m_nPos2, m_nRunDone2, word2);
    return 0;
}

} // namespace tv
