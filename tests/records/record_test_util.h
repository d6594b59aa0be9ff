#pragma once
// Helpers for record tests: little-endian byte building and fixtures written at an
// old data version.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/data_record.h"
#include "records/record_stream.h"

namespace tv::test {

using Bytes = std::vector<uint8_t>;

// Builds a byte stream: U32/I32/I16/U8/F64 append little-endian values.
class cByteBuilder {
public:
    cByteBuilder& U32(uint32_t v) { return Raw(&v, 4); }
    cByteBuilder& I32(int32_t v) { return Raw(&v, 4); }
    cByteBuilder& I16(int16_t v) { return Raw(&v, 2); }
    cByteBuilder& U8(uint8_t v) { return Raw(&v, 1); }
    cByteBuilder& F64(double v) { return Raw(&v, 8); }
    cByteBuilder& Text(const std::string& s) { return Raw(s.data(), s.size()); }
    // A record string as stored: u32 length + 1, the bytes and a 0 (none when empty).
    cByteBuilder& Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size() + 1));
        if (!s.empty()) Raw(s.data(), s.size()).U8(0);
        return *this;
    }
    cByteBuilder& Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_Bytes.insert(m_Bytes.end(), b, b + n);
        return *this;
    }
    const Bytes& Get() const { return m_Bytes; }
    std::string AsString() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }

private:
    Bytes m_Bytes;
};

// The file a writer of data version `version` would have made of the record.
inline Bytes WriteAtVersion(cDataRecord& record, uint32_t version)
{
    cRecordWriter writer(version);
    record.Save(writer);
    return writer.Bytes();
}

inline Bytes WriteAtCurrent(cDataRecord& record) { return WriteAtVersion(record, g_DataVersion); }

// Bytes of the record's body (the file without its version word) at a data version.
inline uint32_t BodySize(cDataRecord& record, uint32_t version)
{
    cRecordWriter writer(version);
    record.SaveBody(writer);
    return static_cast<uint32_t>(writer.Size() - 4);
}

// One row of a layout table: a cleared record of the class at a data version has this
// many fields and strings and a body of this many bytes.
struct cLayoutCase {
    const char* pName;
    std::function<std::unique_ptr<cDataRecord>()> make;
    uint32_t nVersion, nFields, nStrings, nBodyBytes;
};

inline void ExpectLayouts(const std::vector<cLayoutCase>& cases)
{
    for (const cLayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.pName) + " @" + std::to_string(c.nVersion));
        std::unique_ptr<cDataRecord> record = c.make();
        record->Clear();
        EXPECT_EQ(c.nFields, record->FieldCount(c.nVersion));
        EXPECT_EQ(c.nStrings, record->StringCount(c.nVersion));
        EXPECT_EQ(c.nBodyBytes, BodySize(*record, c.nVersion));
    }
}

inline std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

} // namespace tv::test
