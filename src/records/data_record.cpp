#include "records/data_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_io.h"
#include "base/sjis.h"
#include "base/user_file_name.h"
#include "records/load_repairs.h"
#include "kernel/log.h"

namespace tv {
namespace {

// Kept copies of one file before the next write over an unreadable one gives up.
constexpr int kMaxKeptCopies = 1000;

class cCountVisitor final : public cFieldVisitor {
public:
    uint32_t m_nFields = 0;
    uint32_t m_nStrings = 0;
    void Field(void*, uint32_t, uint32_t) override { ++m_nFields; }
    void Discard(uint32_t) override { ++m_nFields; }
    void Str(std::string&) override { ++m_nStrings; }
};

// Gathers where every field and string lies, for the passes that need them all
// before touching any (loading: counts come first in the file; copying: pairs of
// two records).
class cCollectVisitor final : public cFieldVisitor {
public:
    std::vector<FieldRef> m_Fields;
    std::vector<std::string*> m_Strings;
    void Field(void* data, uint32_t count, uint32_t size) override
    {
        m_Fields.push_back({data, count, size});
    }
    void Discard(uint32_t size) override { m_Fields.push_back({nullptr, 1, size}); }
    void Str(std::string& text) override { m_Strings.push_back(&text); }
};

class cClearVisitor final : public cFieldVisitor {
public:
    void Field(void* data, uint32_t count, uint32_t size) override
    {
        std::memset(data, 0, static_cast<size_t>(count) * size);
    }
    void Discard(uint32_t) override {}
    void Str(std::string& text) override { text.clear(); }
};

class cStripVisitor final : public cFieldVisitor {
public:
    void Field(void*, uint32_t, uint32_t) override {}
    void Discard(uint32_t) override {}
    void Str(std::string& text) override { std::erase(text, '\r'); }
};

cCollectVisitor Collect(cDataRecord& record, uint32_t version)
{
    cCollectVisitor visitor;
    record.Fields(visitor, version);
    return visitor;
}

} // namespace

void cDataRecord::Fields(cFieldVisitor&, uint32_t) {}

void cDataRecord::Load(cRecordReader& reader)
{
    LoadBody(reader);
}

void cDataRecord::Save(cRecordWriter& writer)
{
    SaveBody(writer);
}

void cDataRecord::LoadBody(cRecordReader& reader)
{
    cCollectVisitor layout = Collect(*this, reader.Version());

    const uint32_t fieldCount = reader.ReadU32();
    if (fieldCount > layout.m_Fields.size()) reader.Fail(RecordError::BadCount);
    if (!reader.Ok()) return;
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const FieldRef& field = layout.m_Fields[i];
        const size_t size = static_cast<size_t>(field.nCount) * field.nSize;
        if (field.pData) {
            if (!reader.ReadBytes(field.pData, size)) return;
        } else if (!reader.SkipBytes(size)) {
            return;
        }
    }

    const uint32_t stringCount = reader.ReadU32();
    if (stringCount > layout.m_Strings.size()) reader.Fail(RecordError::BadCount);
    if (!reader.Ok()) return;
    for (uint32_t i = 0; i < stringCount; ++i) {
        if (!reader.ReadString(*layout.m_Strings[i])) return;
    }
    if (g_StripCR) {
        for (std::string* text : layout.m_Strings) std::erase(*text, '\r');
    }
}

void cDataRecord::SaveBody(cRecordWriter& writer)
{
    cCollectVisitor layout = Collect(*this, writer.Version());

    writer.WriteU32(static_cast<uint32_t>(layout.m_Fields.size()));
    for (const FieldRef& field : layout.m_Fields) {
        const size_t size = static_cast<size_t>(field.nCount) * field.nSize;
        if (field.pData) {
            writer.WriteBytes(field.pData, size);
        } else {
            writer.WriteZeros(size);
        }
    }
    writer.WriteU32(static_cast<uint32_t>(layout.m_Strings.size()));
    for (std::string* text : layout.m_Strings) {
        // What is saved is what is held afterwards: the text up to its first 0 byte.
        text->resize(strnlen(text->c_str(), text->size()));
        writer.WriteString(*text);
    }
}

void cDataRecord::Clear()
{
    cClearVisitor visitor;
    Fields(visitor, g_DataVersion);
}

bool cDataRecord::CopyValues(const cDataRecord& source)
{
    if (typeid(*this) != typeid(source)) return false;
    if (this == &source) return true;
    cCollectVisitor from = Collect(const_cast<cDataRecord&>(source), g_DataVersion);
    cCollectVisitor to = Collect(*this, g_DataVersion);
    const size_t fields = std::min(from.m_Fields.size(), to.m_Fields.size());
    for (size_t i = 0; i < fields; ++i) {
        const FieldRef& src = from.m_Fields[i];
        const FieldRef& dst = to.m_Fields[i];
        if (!src.pData || !dst.pData) continue;
        std::memmove(dst.pData, src.pData,
                     static_cast<size_t>(std::min(src.nCount, dst.nCount)) *
                         std::min(src.nSize, dst.nSize));
    }
    const size_t strings = std::min(from.m_Strings.size(), to.m_Strings.size());
    for (size_t i = 0; i < strings; ++i) *to.m_Strings[i] = *from.m_Strings[i];
    return true;
}

void cDataRecord::StripCarriageReturns()
{
    cStripVisitor visitor;
    Fields(visitor, g_DataVersion);
}

uint32_t cDataRecord::FieldCount(uint32_t version)
{
    cCountVisitor visitor;
    Fields(visitor, version);
    return visitor.m_nFields;
}

uint32_t cDataRecord::StringCount(uint32_t version)
{
    cCountVisitor visitor;
    Fields(visitor, version);
    return visitor.m_nStrings;
}

std::vector<FieldRef> cDataRecord::FieldRefs(uint32_t version)
{
    return Collect(*this, version).m_Fields;
}

std::unique_ptr<cDataRecord> cDataRecord::ReadCopy(cRecordReader& reader) const
{
    std::unique_ptr<cDataRecord> loaded = CloneRecord();
    {
        cNestGuard nest(reader);
        if (nest.Entered()) loaded->Load(reader);
    }
    if (!reader.Ok()) return nullptr;
    return loaded;
}

bool cDataRecord::LoadFromFile(const std::string& gamePath)
{
    cRecordReader reader;
    if (!reader.Open(gamePath)) {
        if (reader.Error() == RecordError::Truncated) {
            AppendReportLog("%s : %s", reader.Path().c_str(), RecordErrorText(reader.Error()));
        }
        return false;
    }
    // Entries the file names that the lists lack are repaired as it is read; the
    // author learns of each one, once, when the file is used.
    cRepairReport repairs(gamePath);
    std::unique_ptr<cDataRecord> loaded = ReadCopy(reader);
    if (!loaded) {
        AppendReportLog("%s : %s（%zu バイト目）", reader.Path().c_str(),
                        RecordErrorText(reader.Error()), reader.ErrorOffset());
        return false;
    }
    TakeRecord(std::move(*loaded));
    repairs.Write();
    return true;
}

bool cDataRecord::ReadsWhole(std::vector<uint8_t> bytes) const
{
    if (bytes.size() < 4) return false;
    cRecordReader reader = cRecordReader::FromBytes(std::move(bytes));
    if (reader.Version() > g_DataVersion) return false;
    // Never written: the file's repairs are told when it is used, not when it is
    // looked at.
    cRepairReport silent("");
    return ReadCopy(reader) != nullptr;
}

bool cDataRecord::SaveToFile(const std::string& gamePath)
{
    cRecordWriter writer;
    Save(writer);
    return writer.WriteToFile(gamePath);
}

std::string KeptFileName(const std::string& gamePath, int n)
{
    std::string tail = ".unreadable";
    if (n > 0) tail += "." + std::to_string(n);
    // Only the file's own name is shortened: its folder stays where it is.
    size_t nameStart = 0;
    for (size_t i = 0; i < gamePath.size(); i += SjisCharLength(gamePath, i))
        if (gamePath[i] == '\\' || gamePath[i] == '/') nameStart = i + 1;
    std::string stem = gamePath.substr(nameStart);
    // A name near the host's limit leaves no room for the tail; the copy is made under
    // a shorter one rather than not at all.
    FitFileComponent(stem, tail, kHostComponentLimit);
    return gamePath.substr(0, nameStart) + stem + tail;
}

bool cDataRecord::SaveToUserFile(const std::string& gamePath)
{
    std::vector<uint8_t> old;
    const ReadResult found = ReadGameFile(gamePath, old);
    if (found == ReadResult::Error) {
        AppendReportLog("%s を読み込めないため書き込みませんでした", gamePath.c_str());
        return false;
    }
    std::string kept;
    if (found == ReadResult::Ok && !ReadsWhole(old)) {
        for (int n = 0; n < kMaxKeptCopies && kept.empty(); ++n) {
            const std::string name = KeptFileName(gamePath, n);
            if (CreateGameFileExclusive(name, old.data(), old.size())) {
                kept = name;
            } else if (errno != EEXIST) {
                // Another number is no cure: each kept name already fits the limit of
                // one name, so what fails (a whole path too long among it) stays.
                break;
            }
        }
        if (kept.empty()) {
            AppendReportLog("%s は読み込めず、残すこともできないため書き込みませんでした", gamePath.c_str());
            return false;
        }
    }
    if (!SaveToFile(gamePath)) {
        if (!kept.empty()) RemoveGameFile(kept);
        return false;
    }
    if (!kept.empty()) SayKeptUnreadable(gamePath, kept);
    return true;
}

void ReportLoadFailure(const std::string& gamePath)
{
    if (g_DataFileTooNew) {
        AppendReportLogBox("%s の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。",
                           gamePath.c_str());
    } else {
        AppendReportLogBox("%s の読み込みに失敗しました！", gamePath.c_str());
    }
}

} // namespace tv
