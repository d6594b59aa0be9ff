#pragma once
// Helpers for record tests: little-endian byte building and fixtures written at an
// old data version.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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

inline std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

} // namespace tv::test
