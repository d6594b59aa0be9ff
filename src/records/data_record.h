#pragma once
// The base of every persistent record. A class names its persistent members in
// Fields (see field_visitor.h); the base streams, clears and copies exactly those.
//
// Record body in a stream (little-endian):
//   u32 N, the N fields' bytes; u32 M, M strings (u32 length + 1, then the text
//   and its 0 byte unless the string is empty).
// A class with nested data overrides Load and Save: body first, nested data after,
// then (Load only) its migrations for older file versions (reader.Version()).
//
// Copying a record is ordinary C++ copying of its members; derive through
// cTypedRecord so that whole-file loads can work on a copy and commit only a
// complete read.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "records/field_visitor.h"
#include "records/record_stream.h"

namespace tv {

// Where one registered field lies; data is null for a discarded field.
struct FieldRef {
    void* pData;
    uint32_t nCount;
    uint32_t nSize;
};

class cDataRecord {
public:
    virtual ~cDataRecord() = default;

    // The persistent members as stored by the given data version, in stream order.
    virtual void Fields(cFieldVisitor& visitor, uint32_t version);

    // Reads the record at the reader's version. A count or length beyond the file,
    // or more fields or strings than registered, fails the reader; what was read so
    // far stays in the members (whole-file loads throw such a copy away).
    virtual void Load(cRecordReader& reader);
    // Writes the record at the writer's version (g_DataVersion outside tests).
    virtual void Save(cRecordWriter& writer);

    // The plain body alone, for the overrides above.
    void LoadBody(cRecordReader& reader);
    void SaveBody(cRecordWriter& writer);

    // Zeroes every registered field and empties every registered string.
    void Clear();
    // Copies the registered members of a record of the same class; members that are
    // not registered keep their values. False (nothing copied) for another class.
    bool CopyValues(const cDataRecord& source);
    // Removes every carriage return from the registered strings.
    void StripCarriageReturns();

    uint32_t FieldCount(uint32_t version = g_DataVersion);
    uint32_t StringCount(uint32_t version = g_DataVersion);
    // The registered fields in order, for code that addresses fields by position.
    std::vector<FieldRef> FieldRefs(uint32_t version = g_DataVersion);

    // Whole-file load: the version word, then Load. A missing, newer, truncated or
    // corrupt file gives false and leaves the record exactly as it was; corruption
    // is noted in the report log.
    bool LoadFromFile(const std::string& gamePath);
    // Whole-file save through a temporary file; false leaves the old file intact.
    bool SaveToFile(const std::string& gamePath);
    // The same for a file the player keeps (saves, rankings, options), which is never
    // replaced unseen: when the file there cannot be read as this record (refused as
    // newer, cut short, damaged), its bytes are first kept under the first free name
    // of KeptFileName and SayKeptUnreadable tells where. The verdict is taken from the
    // file as it stands just before the write, never from an earlier read it may have
    // moved on from. When the old file cannot be read at all or cannot be kept, nothing
    // is written (false, logged); a copy kept for a write that then fails is removed,
    // the old file being intact.
    bool SaveToUserFile(const std::string& gamePath);

protected:
    cDataRecord() = default;
    cDataRecord(const cDataRecord&) = default;
    cDataRecord& operator=(const cDataRecord&) = default;

    // A copy of this record of its own class, and the commit of a loaded copy.
    virtual std::unique_ptr<cDataRecord> CloneRecord() const = 0;
    virtual void TakeRecord(cDataRecord&& loaded) = 0;

private:
    // A copy of this record read from an opened reader; null when the reading failed.
    std::unique_ptr<cDataRecord> ReadCopy(cRecordReader& reader) const;
    // Whether the bytes of a whole file read as this record, with no trace anywhere.
    bool ReadsWhole(std::vector<uint8_t> bytes) const;
};

// Where SaveToUserFile keeps an unreadable file: "<file>.unreadable" for n = 0, then
// "<file>.unreadable.1", ".2", ... The file's own name is cut (never inside a
// double-byte character) as far as the tail needs to fit the host's limit of one file
// name, so names that differ only past the cut share a kept name; the copy is made
// only under a name no file has yet, so no other file is ever written over.
std::string KeptFileName(const std::string& gamePath, int n);

// Derive every record class through this: class cFoo : public cTypedRecord<cFoo>.
// A class built on another record class names it as Base.
template <class T, class Base = cDataRecord>
class cTypedRecord : public Base {
protected:
    using Base::Base;

    std::unique_ptr<cDataRecord> CloneRecord() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    void TakeRecord(cDataRecord&& loaded) override
    {
        static_cast<T&>(*this) = std::move(static_cast<T&>(loaded));
    }
};

// "%s の読み込みに失敗しました！" with the path (and the newer-version line when the
// last file was refused as newer) to the report log and an error box.
void ReportLoadFailure(const std::string& gamePath);

} // namespace tv
