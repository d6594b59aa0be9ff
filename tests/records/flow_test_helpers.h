#pragma once
// Helpers for the flow record tests: loading a record from bytes, a database
// stand-in for the index checks, and old-version command fixtures.
#include <array>
#include <map>
#include <vector>

#include "records/command_limits.h"
#include "records/enum_tables.h"
#include "records/flow.h"
#include "records/record_test_util.h"

namespace tv::test {

// Loads a record from a whole stream (version word first); true when the reader
// is still sound afterwards.
template <class T>
bool LoadFrom(T& record, const Bytes& bytes)
{
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    record.Load(reader);
    return reader.Ok();
}

template <class T>
T Reloaded(T record)
{
    T loaded;
    EXPECT_TRUE(LoadFrom(loaded, WriteAtCurrent(record)));
    return loaded;
}

// Database list lengths and sword frames for the index checks; installed while it
// lives.
class cFakeLimits final : public cCommandLimits {
public:
    std::map<DbList, size_t> m_Counts;
    std::vector<std::vector<int32_t>> m_SwordFrames;

    cFakeLimits() { SetCommandLimits(this); }
    ~cFakeLimits() override { SetCommandLimits(nullptr); }
    cFakeLimits(const cFakeLimits&) = delete;
    cFakeLimits& operator=(const cFakeLimits&) = delete;

    size_t DatabaseCount(DbList list) const override
    {
        auto it = m_Counts.find(list);
        return it == m_Counts.end() ? 0 : it->second;
    }
    std::vector<int32_t> SwordFrameTimes(size_t sword) const override
    {
        return sword < m_SwordFrames.size() ? m_SwordFrames[sword] : std::vector<int32_t>();
    }
};

// The file an older program would have written for the command, with exactly the
// given parameters (saving validates, so the parameter list is put in afterwards).
inline Bytes OldCommandFile(cFlowCommand command, uint32_t version, const std::vector<int32_t>& params)
{
    command.m_vParams.clear();
    Bytes bytes = WriteAtVersion(command, version);
    const int count = CommandParamCount(command.m_byKind, command.m_byType);
    bytes.resize(bytes.size() - 4 - 4 * static_cast<size_t>(count > 0 ? count : 0));
    cByteBuilder tail;
    tail.U32(static_cast<uint32_t>(params.size()));
    for (int32_t p : params) tail.I32(p);
    bytes.insert(bytes.end(), tail.Get().begin(), tail.Get().end());
    return bytes;
}

} // namespace tv::test
