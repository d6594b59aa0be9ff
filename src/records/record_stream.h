#pragma once
// The byte stream every record file is made of: a u32 data version, then the
// owner's records. A reader holds the whole file in memory and is a bounds-checked
// cursor over it; the first error sticks, every later read yields zeros and fails,
// so a record's Load can read straight through and the caller checks once.
// A writer collects the bytes in memory and replaces the file atomically.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

// The data version this program reads up to and writes.
inline constexpr uint32_t g_DataVersion = 870;

// Mirrors of the last file opened for reading, for callers that look after a load:
// its version word, and 1 when it was refused as newer than g_DataVersion.
extern std::atomic<uint32_t> g_DataFileVersion;
extern std::atomic<uint32_t> g_DataFileTooNew;

// Carriage returns are always removed from strings read from record files.
inline constexpr uint32_t g_StripCR = 1;

// Deeper nesting of records than this is refused (real files nest a few levels).
inline constexpr int kMaxRecordDepth = 32;

enum class RecordError { None, Missing, TooNew, Truncated, BadCount, TooDeep, Blank };

// Short Shift-JIS description of an error, for log lines.
const char* RecordErrorText(RecordError error);

class cRecordReader {
public:
    cRecordReader() = default;
    // A reader over bytes already in memory; data[0..3] is the version word.
    // No global is touched (tests and nested containers use it).
    static cRecordReader FromBytes(std::vector<uint8_t> data);

    // Reads a whole game file and its version word. Sets g_DataFileVersion and
    // g_DataFileTooNew as the file says. False (Missing, TooNew, Truncated) when
    // there is nothing to read. An empty path reads the file "err".
    bool Open(const std::string& gamePath);

    uint32_t Version() const { return m_nVersion; }
    bool Ok() const { return m_Error == RecordError::None; }
    RecordError Error() const { return m_Error; }
    size_t ErrorOffset() const { return m_nErrorOffset; }
    const std::string& Path() const { return m_strPath; }
    size_t Offset() const { return m_nPos; }
    // Back to an offset already read, for a second pass over the same bytes (only
    // while the reader is Ok).
    void RewindTo(size_t offset)
    {
        if (Ok() && offset <= m_nPos) m_nPos = offset;
    }
    size_t Remaining() const { return Ok() ? m_Data.size() - m_nPos : 0; }
    // Whether every byte of the file, its version word too, is 0: what a crash or a full
    // disk can leave where a file was being written.
    bool OnlyZeros() const;

    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    // Fills size bytes or, past the end, zero-fills them and fails with Truncated.
    bool ReadBytes(void* dest, size_t size);
    bool SkipBytes(size_t size);
    // A record string: u32 L (length + 1), then L bytes when L > 1; the text ends at
    // the first 0 byte.
    bool ReadString(std::string& out);

    // A count of items that each take at least minBytes: fails with BadCount when
    // the bytes left cannot hold them, so no caller allocates for a lie.
    bool CheckCount(uint32_t count, size_t minBytes);

    // Marks the reader failed; the first error is kept.
    void Fail(RecordError error);

    // Nesting of records; Enter fails with TooDeep past kMaxRecordDepth.
    bool Enter();
    void Leave() { if (m_nDepth > 0) --m_nDepth; }
    int Depth() const { return m_nDepth; }

private:
    std::vector<uint8_t> m_Data;
    size_t m_nPos = 0;
    uint32_t m_nVersion = 0;
    RecordError m_Error = RecordError::None;
    size_t m_nErrorOffset = 0;
    int m_nDepth = 0;
    std::string m_strPath;
};

// One level of record nesting for the lifetime of the guard.
class cNestGuard {
public:
    explicit cNestGuard(cRecordReader& reader) : m_Reader(reader), m_bEntered(reader.Enter()) {}
    ~cNestGuard() { if (m_bEntered) m_Reader.Leave(); }
    cNestGuard(const cNestGuard&) = delete;
    cNestGuard& operator=(const cNestGuard&) = delete;
    bool Entered() const { return m_bEntered; }

private:
    cRecordReader& m_Reader;
    bool m_bEntered;
};

class cRecordWriter {
public:
    // Starts the stream with the version word. Only fixtures of old files pass
    // another version than g_DataVersion.
    explicit cRecordWriter(uint32_t version = g_DataVersion);

    uint32_t Version() const { return m_nVersion; }
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteBytes(const void* data, size_t size);
    void WriteZeros(size_t size);
    // The text up to its first 0 byte as a record string.
    void WriteString(const std::string& text);

    // Patches a u32 written earlier at the given offset.
    void PatchU32(size_t offset, uint32_t value);
    size_t Size() const { return m_Data.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_Data; }

    // Writes everything to the game file through a temporary file and a rename. A
    // file that cannot be written is said on stderr, once per file and run.
    bool WriteToFile(const std::string& gamePath) const;

private:
    std::vector<uint8_t> m_Data;
    uint32_t m_nVersion;
};

} // namespace tv
