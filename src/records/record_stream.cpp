/*
 * Moves records between memory and game files. The reader is filled by Open or FromBytes, which
 * take the version word through the same ReadU32 as later fields; each read checks the bytes left
 * before it moves m_nPos and reports trouble through Fail. The cursor thus never passes the end of
 * m_Data, which the subtractions here depend on. The writer appends to m_Data, except for
 * PatchU32, and touches the disk only in WriteToFile.
 */
#include "records/record_stream.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "base/file_io.h"
#include "kernel/log.h"

namespace tv {

// ReadU32 and WriteU32 assemble their bytes by shifts; the requirement comes from values copied
// raw through ReadBytes and WriteBytes.
static_assert(std::endian::native == std::endian::little,
              "record files hold members as they lie in memory: little-endian only");

std::atomic<uint32_t> g_DataFileVersion{0};
std::atomic<uint32_t> g_DataFileTooNew{0};

const char* RecordErrorText(RecordError error)
{
    switch (error) {
    case RecordError::None: return "正常";
    case RecordError::Missing: return "ファイルがありません";
    case RecordError::TooNew: return "新しいバージョンのファイルです";
    case RecordError::Truncated: return "ファイルが途中で終わっています";
    case RecordError::BadCount: return "個数が不正です";
    case RecordError::TooDeep: return "入れ子が深すぎます";
    case RecordError::Blank: return "中身がすべて 0 のファイルです";
    }
    return "不明なエラー";
}

// The version is not compared with g_DataVersion here. Under 4 bytes the reader comes back failed
// with Truncated and version 0.
cRecordReader cRecordReader::FromBytes(std::vector<uint8_t> data)
{
    cRecordReader reader;
    reader.m_Data = std::move(data);
    reader.m_nVersion = reader.ReadU32();
    return reader;
}

bool cRecordReader::Open(const std::string& gamePath)
{
    *this = cRecordReader();
    m_strPath = gamePath.empty() ? std::string("err") : gamePath;
    if (ReadGameFile(m_strPath, m_Data) != ReadResult::Ok) {
        m_Data.clear();
        Fail(RecordError::Missing);
        return false;
    }
    if (m_Data.size() < 4) {
        g_DataFileTooNew = 0;
        Fail(RecordError::Truncated);
        return false;
    }
    m_nVersion = ReadU32();
    // Published before the check, so a caller can still see the version of a refused file.
    g_DataFileVersion = m_nVersion;
    if (m_nVersion > g_DataVersion) {
        g_DataFileTooNew = 1;
        Fail(RecordError::TooNew);
        return false;
    }
    g_DataFileTooNew = 0;
    return true;
}

// Reads move the cursor only on success, so the offset kept is where the failing item's bytes
// began.
void cRecordReader::Fail(RecordError error)
{
    if (m_Error != RecordError::None) return;
    m_Error = error;
    m_nErrorOffset = m_nPos;
}

bool cRecordReader::ReadBytes(void* dest, size_t size)
{
    if (size == 0) return Ok();
    // Comparing with the bytes left avoids the overflow that m_nPos + size could have. With 10
    // bytes and the cursor at 8, a read of 4 fails because 4 > 2.
    if (!Ok() || size > m_Data.size() - m_nPos) {
        std::memset(dest, 0, size);
        Fail(RecordError::Truncated);
        return false;
    }
    std::memcpy(dest, m_Data.data() + m_nPos, size);
    m_nPos += size;
    return true;
}

bool cRecordReader::SkipBytes(size_t size)
{
    if (!Ok()) return false;
    if (size > m_Data.size() - m_nPos) {
        Fail(RecordError::Truncated);
        return false;
    }
    m_nPos += size;
    return true;
}

// Lowest byte first: 66 03 00 00 in hex gives 0x366, or 870. A failed read also returns 0, so only
// Ok tells the two apart.
uint32_t cRecordReader::ReadU32()
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return 0;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool cRecordReader::ReadString(std::string& out)
{
    const uint32_t stored = ReadU32();
    if (!Ok()) return false;
    // Lengths 0 and 1 both mean an empty text, with no bytes following.
    if (stored <= 1) {
        out.clear();
        return true;
    }
    if (stored > Remaining()) {
        Fail(RecordError::Truncated);
        return false;
    }
    const char* text = reinterpret_cast<const char*>(m_Data.data() + m_nPos);
    out.assign(text, strnlen(text, stored));
    // Advances by the stored length, not the text's, so bytes after an early 0 are skipped and the
    // next field stays aligned.
    m_nPos += stored;
    return true;
}

bool cRecordReader::OnlyZeros() const
{
    return std::all_of(m_Data.begin(), m_Data.end(), [](uint8_t b) { return b == 0; });
}

bool cRecordReader::CheckCount(uint32_t count, size_t minBytes)
{
    if (!Ok()) return false;
    // Dividing avoids overflow in count * minBytes. With 32 bytes left and 8 per item, 4 passes
    // and 5 fails.
    if (minBytes != 0 && count > Remaining() / minBytes) {
        Fail(RecordError::BadCount);
        return false;
    }
    return true;
}

// Up to 32 levels can be open at once. Leave must follow only a successful Enter, as cNestGuard
// ensures.
bool cRecordReader::Enter()
{
    if (!Ok()) return false;
    if (m_nDepth >= kMaxRecordDepth) {
        Fail(RecordError::TooDeep);
        return false;
    }
    ++m_nDepth;
    return true;
}

cRecordWriter::cRecordWriter(uint32_t version) : m_nVersion(version)
{
    // Offsets for PatchU32 count this word, so the first record starts at 4.
    WriteU32(version);
}

void cRecordWriter::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    m_Data.insert(m_Data.end(), bytes, bytes + 4);
}

void cRecordWriter::WriteBytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + size);
}

void cRecordWriter::WriteZeros(size_t size)
{
    m_Data.insert(m_Data.end(), size, 0);
}

void cRecordWriter::WriteString(const std::string& text)
{
    const size_t length = strnlen(text.c_str(), text.size());
    // The length counts the closing 0: "ab" is stored as 3, then a, b, 0. An empty text is just
    // the length 1.
    WriteU32(static_cast<uint32_t>(length + 1));
    if (length == 0) return;
    WriteBytes(text.data(), length);
    m_Data.push_back(0);
}

void cRecordWriter::PatchU32(size_t offset, uint32_t value)
{
    if (offset + 4 > m_Data.size()) return;
    for (int i = 0; i < 4; ++i) m_Data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool cRecordWriter::WriteToFile(const std::string& gamePath) const
{
    if (gamePath.empty()) return false;
    // The report below reads errno, so no other call may come between it and the failed write.
    if (WriteGameFileAtomic(gamePath, m_Data.data(), m_Data.size())) return true;
    // The caller's report-log line may not be kept either (a full disk).
    SayWriteFailureOnce(gamePath, errno);
    return false;
}

} // namespace tv
