/*
 * Checks how records go to and from whole files, and what stays on disk and in memory when that
 * fails. Tests serialise a record to bytes, put valid or damaged bytes into a temporary game
 * folder, load them and compare by serialising again. A load leaves its results in
 * g_DataFileVersion and g_DataFileTooNew, and ReportLoadFailure words its message by the second,
 * so a report must follow the load it speaks of. Two guard classes lower the file size limit and
 * divert stderr to act out a disk that takes no more data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "base/sjis.h"
#include "base/user_file_name.h"
#include "records/data_record.h"
#include "records/record_test_util.h"
#include "records/test_records.h"
#include "kernel/log.h"
#include "shell/window_pos.h"
#include "support/logged_fixture.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

// Stored as field count, value, string count and text behind the version word. Value 3 with text
// "ab" gives the words 870, 1, 3, 1, 3 and then a, b and a zero byte, 23 bytes.
class cNamedRec : public cTypedRecord<cNamedRec> {
public:
    int32_t m_nValue = 0;
    std::string m_strText;
    void Fields(cFieldVisitor& v, uint32_t) override
    {
        v.I32(m_nValue);
        v.Str(m_strText);
    }
};

class RecordFileTest : public test::cLoggedGameRootFixture {
protected:
    // The path cache is dropped after the write, so a lookup remembered from before the file
    // existed is not used for the next load.
    void Write(const std::string& rel, const Bytes& bytes)
    {
        m_Dir.WriteFile(rel, ToString(bytes));
        InvalidatePathCache();
    }
};

cNode SampleTree()
{
    cNode root;
    root.m_nValue = 1;
    root.m_Children.resize(2);
    root.m_Children[1].m_nValue = 3;
    root.m_Children[1].m_Ints = {4, 5};
    root.m_pExtra.Make().m_nValue = 6;
    return root;
}

TEST_F(RecordFileTest, SaveAndLoadWholeFile)
{
    cNode tree = SampleTree();
    // SaveToFile does not create folders, so the folder must be there first.
    ASSERT_TRUE(CreateGameDirectory("user"));
    ASSERT_TRUE(tree.SaveToFile("user\\Tree.dat"));
    EXPECT_EQ(ToString(WriteAtCurrent(tree)), m_Dir.ReadFile("user/Tree.dat"));

    cNode loaded;
    ASSERT_TRUE(loaded.LoadFromFile("USER\\tree.DAT"));   // names resolve case-insensitively
    EXPECT_EQ(WriteAtCurrent(tree), WriteAtCurrent(loaded));
    EXPECT_EQ(870u, g_DataFileVersion.load());
    EXPECT_EQ(0u, g_DataFileTooNew.load());
}

TEST_F(RecordFileTest, NewerFileIsRefusedUntouchedAndReportedOnTwoLines)
{
    // 871 is one above the current 870 and the rest is well formed for cNamedRec, so the version
    // alone causes the refusal.
    Write("New.dat", cByteBuilder().U32(871).U32(1).I32(5).U32(1).Str("new").Get());
    cNamedRec rec;
    rec.m_nValue = 1;
    rec.m_strText = "old";
    EXPECT_FALSE(rec.LoadFromFile("New.dat"));
    EXPECT_EQ(1, rec.m_nValue);
    EXPECT_EQ("old", rec.m_strText);
    EXPECT_EQ(871u, g_DataFileVersion.load());
    EXPECT_EQ(1u, g_DataFileTooNew.load());

    // The message shows the name passed here, not the name that was loaded, and gets its second
    // line because the flag is still 1.
    ReportLoadFailure("data\\New.dat");
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ("data\\New.dat の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。",
              m_pBoxes->Boxes()[0].m_strText);
    EXPECT_EQ("エラー", m_pBoxes->Boxes()[0].m_strCaption);

    // A later file that is not newer clears the flag: one line only.
    Write("Old.dat", cByteBuilder().U32(870).U32(1).I32(5).Get());   // truncated: no strings
    EXPECT_FALSE(rec.LoadFromFile("Old.dat"));
    EXPECT_EQ(0u, g_DataFileTooNew.load());
    ReportLoadFailure("Old.dat");
    ASSERT_EQ(2u, m_pBoxes->Count());
    EXPECT_EQ("Old.dat の読み込みに失敗しました！", m_pBoxes->Boxes()[1].m_strText);
}

TEST_F(RecordFileTest, MissingFileFails)
{
    cNamedRec rec;
    EXPECT_FALSE(rec.LoadFromFile("nothing.dat"));
    EXPECT_FALSE(rec.LoadFromFile(""));
}

// Every corrupt file fails, and the record keeps exactly what it held.
TEST_F(RecordFileTest, CorruptFilesFailCleanlyAndKeepTheRecord)
{
    enum Kind { WINDOW, NAMED, NODE };
    struct Case {
        const char* name;
        Kind kind;
        Bytes bytes;
        RecordError error;
    };
    // Eight levels past the limit, so the reader meets the limit before it comes to the end of the
    // bytes.
    const Bytes deep = WriteAtCurrent(*std::make_unique<cNode>(MakeChain(kMaxRecordDepth + 8)));
    // A count that cannot be right is BadCount, while a string length or a word running past the
    // end is Truncated. The three bytes are the start of 870 (0x0366), so even the version word is
    // cut; a length of 10 with just "abc" behind it is seven bytes short. At four bytes a value,
    // 0x40000000 values make 2^32 bytes, which a 32-bit product would turn into 0.
    const Case cases[] = {
        {"three bytes", NAMED, {0x66, 0x03, 0x00}, RecordError::Truncated},
        {"more fields than registered", WINDOW,
         cByteBuilder().U32(870).U32(6).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).U32(0).Get(),
         RecordError::BadCount},
        {"huge field count", WINDOW, cByteBuilder().U32(870).U32(0xFFFFFFFF).Get(), RecordError::BadCount},
        {"strings where none are registered", WINDOW,
         cByteBuilder().U32(870).U32(0).U32(1).Str("x").Get(), RecordError::BadCount},
        {"huge string count", NAMED, cByteBuilder().U32(870).U32(0).U32(0xFFFFFFFF).Get(),
         RecordError::BadCount},
        {"huge string length", NAMED, cByteBuilder().U32(870).U32(0).U32(1).U32(0xFFFFFFF0).Text("ab").Get(),
         RecordError::Truncated},
        {"string longer than the file", NAMED, cByteBuilder().U32(870).U32(0).U32(1).U32(10).Text("abc").Get(),
         RecordError::Truncated},
        {"huge list count", NODE, cByteBuilder().U32(870).U32(0).U32(0).U32(0x7FFFFFFF).Get(),
         RecordError::BadCount},
        {"huge int list count", NODE, cByteBuilder().U32(870).U32(0).U32(0).U32(0).U32(0).U32(0x40000000).Get(),
         RecordError::BadCount},
        {"nesting deeper than any real file", NODE, deep, RecordError::TooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cDataRecord> rec;
        switch (c.kind) {
        case WINDOW: {
            auto w = std::make_unique<cWindowPos>();
            w->Set(11, 12, 13, 14, 1);
            rec = std::move(w);
            break;
        }
        case NAMED: {
            auto n = std::make_unique<cNamedRec>();
            n->m_nValue = 21;
            n->m_strText = "kept";
            rec = std::move(n);
            break;
        }
        case NODE: rec = std::make_unique<cNode>(SampleTree()); break;
        }
        const Bytes before = WriteAtCurrent(*rec);
        Write("Case.dat", c.bytes);
        EXPECT_FALSE(rec->LoadFromFile("Case.dat"));
        EXPECT_EQ(before, WriteAtCurrent(*rec));

        // Load is called on the record itself here, so this pass comes after the comparison above.
        cRecordReader reader;
        if (reader.Open("Case.dat")) {
            cNestGuard top(reader);
            rec->Load(reader);
        }
        EXPECT_EQ(c.error, reader.Error());
    }
}

TEST_F(RecordFileTest, EveryTruncationFailsAndKeepsTheRecord)
{
    cVersionedRec versioned;
    versioned.m_nA = 5;
    versioned.m_strName = "name";
    versioned.m_strNote = "note";
    cNode tree = SampleTree();
    cDataRecord* sources[] = {&versioned, &tree};
    for (cDataRecord* source : sources) {
        const Bytes full = WriteAtCurrent(*source);
        // Starts at 0 to take in an empty file and cuts inside the version word, and stops before
        // the full size, which is a valid file.
        for (size_t length = 0; length < full.size(); ++length) {
            SCOPED_TRACE(length);
            Write("Cut.dat", Bytes(full.begin(), full.begin() + static_cast<long>(length)));
            cVersionedRec versionedTarget;
            // -1 is not the source's value (5 here, 1 for the tree), so a load that stored just
            // the first field would be caught.
            versionedTarget.m_nA = -1;
            cNode treeTarget;
            treeTarget.m_nValue = -1;
            cDataRecord& target = source == &tree ? static_cast<cDataRecord&>(treeTarget)
                                                  : static_cast<cDataRecord&>(versionedTarget);
            const Bytes before = WriteAtCurrent(target);
            EXPECT_FALSE(target.LoadFromFile("Cut.dat"));
            EXPECT_EQ(before, WriteAtCurrent(target));
        }
    }
}

TEST_F(RecordFileTest, SaveThatCannotWriteReturnsFalse)
{
    cNamedRec rec;
    rec.m_nValue = 3;
    EXPECT_FALSE(rec.SaveToFile("missing_folder\\A.dat"));
    EXPECT_FALSE(m_Dir.Exists("missing_folder"));

    std::filesystem::create_directories(m_Dir.Path() / "Dir.dat" / "inside");
    EXPECT_FALSE(rec.SaveToFile("Dir.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.Path() / "Dir.dat" / "inside"));
    EXPECT_FALSE(rec.SaveToFile(""));
}

std::string Repeat(const std::string& text, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
}

// The name a copy is kept under fits the host's limit of one file name: only the
// file's own name is cut, at a character, as little as the tail needs.
TEST(KeptFileName, FitsTheHostLimitCuttingOnlyTheFileNameAtACharacter)
{
    const std::string free = "user_data\\free\\";
    const std::string ascii250(250, 's');
    const std::string ascii255(255, 't');
    // "表" is 0x95 0x5C: its trail byte is a backslash, which must not start a name.
    const std::string hyou83 = Repeat("表", 83) + "rkg";   // 252 bytes on disk
    const std::string a85 = Repeat("あ", 85);               // 255 bytes on disk
    struct Case {
        std::string folder;
        std::string name;
        int n;
        std::string keptName;   // what stands where the file's own name stood
    };
    // The tail ".unreadable" takes 11 bytes, so 255 - 11 = 244 remain for the name;
    // ".unreadable.1" takes 13 and leaves 242, ".unreadable.999" takes 15 and leaves 240. With
    // characters of three bytes on disk, 244 holds 81 of them (243 bytes), or one letter and 81
    // (exactly 244), and 242 holds 80. A name that fits with its tail stays whole.
    const Case cases[] = {
        {free, "stage.rkg", 0, "stage.rkg.unreadable"},
        {free, "stage.rkg", 3, "stage.rkg.unreadable.3"},
        {"", "Option.dat", 0, "Option.dat.unreadable"},
        {free, ascii250, 0, ascii250.substr(0, 244) + ".unreadable"},
        {free, ascii250, 1, ascii250.substr(0, 242) + ".unreadable.1"},
        {free, ascii255, 0, ascii255.substr(0, 244) + ".unreadable"},
        {free, ascii255, 999, ascii255.substr(0, 240) + ".unreadable.999"},
        {free, a85, 0, Repeat("あ", 81) + ".unreadable"},
        {free, "b" + Repeat("あ", 84), 0, "b" + Repeat("あ", 81) + ".unreadable"},
        {free, hyou83, 0, Repeat("表", 81) + ".unreadable"},
        {"user_data\\表示\\", ascii250, 0, ascii250.substr(0, 244) + ".unreadable"},
        {"user_data\\表\\", hyou83, 2, Repeat("表", 80) + ".unreadable.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + c.name + " #" + std::to_string(c.n));
        const std::string kept = KeptFileName(c.folder + c.name, c.n);
        // The folder comes through unchanged, even where its last character ends in a backslash
        // byte just before the separator.
        EXPECT_EQ(kept, c.folder + c.keptName);
        EXPECT_LE(HostNameBytes(c.keptName), kHostComponentLimit);
        EXPECT_TRUE(SjisToUtf8(c.keptName)) << "no double-byte character cut in half";
    }
    // The numbered copies of one file never share a name.
    for (const std::string& name : {std::string("stage.rkg"), ascii250, ascii255, a85, hyou83}) {
        std::vector<std::string> kept;
        // Twelve copies cross from one digit to two: for 255 letters, number 9 keeps 242 of them
        // and number 10 keeps 241.
        for (int n = 0; n < 12; ++n) {
            kept.push_back(KeptFileName(free + name, n));
            EXPECT_LE(HostNameBytes(kept.back().substr(free.size())), kHostComponentLimit) << n;
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end()) << name;
    }
}

// Two damaged files whose names differ only past the cut: each keeps its bytes, the
// second copy under the next number, neither over the other.
TEST_F(RecordFileTest, LongNamesThatShareAKeptNameEachKeepTheirOwnCopy)
{
    // The names differ from byte 247 on, but with the tail just 244 bytes are kept, so both lead
    // to the same kept name.
    const std::string stem(246, 'n');
    const std::string first = stem + "one.dat";   // 253 bytes
    const std::string second = stem + "two.dat";
    Write(first, Bytes{1, 2, 3, 4, 5});
    Write(second, Bytes{6, 7, 8, 9, 10});
    cNamedRec rec;
    rec.m_nValue = 4;
    // The five bytes are no readable record, so the old content is kept under another name when
    // the new record takes its place.
    ASSERT_TRUE(rec.SaveToUserFile(first));
    // Number 0 is taken by the first file's copy, so this one goes to number 1.
    ASSERT_TRUE(rec.SaveToUserFile(second));
    ASSERT_EQ(KeptFileName(first, 0), KeptFileName(second, 0));
    EXPECT_EQ(m_Dir.ReadFile(KeptFileName(first, 0)), std::string("\x01\x02\x03\x04\x05"));
    EXPECT_EQ(m_Dir.ReadFile(KeptFileName(second, 1)), std::string("\x06\x07\x08\x09\x0a"));
    for (const std::string& name : {first, second}) {
        cNamedRec stored;
        ASSERT_TRUE(stored.LoadFromFile(name)) << name;
        EXPECT_EQ(stored.m_nValue, 4);
    }
    const std::string line = second + " は読み込めないため " + KeptFileName(second, 1) + " として残しました";
    EXPECT_NE(Report().find(SjisToUtf8Lossy(line)), std::string::npos) << Report();
}

// Lowers the process's file size limit for its lifetime, so writes past it fail
// (root included).
class cFileSizeLimit {
public:
    explicit cFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        // A write past the limit raises SIGXFSZ, which ends the process by default; with it
        // ignored, the write fails with EFBIG instead.
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        // Just the soft limit is lowered, because an unprivileged process could not raise the hard
        // limit again afterwards.
        limit.rlim_cur = bytes;
        m_bOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~cFileSizeLimit()
    {
        // The limit goes back first, so the old signal action is not in force while the low limit
        // still is.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    bool Ok() const { return m_bOk; }

private:
    rlimit m_Old{};
    void (*m_OldHandler)(int) = nullptr;
    bool m_bOk = false;
};

TEST_F(RecordFileTest, FailedSaveLeavesThePreviousFileByteIdentical)
{
    cNamedRec rec;
    rec.m_nValue = 1;
    rec.m_strText = "first";
    ASSERT_TRUE(rec.SaveToFile("Keep.dat"));
    const std::string before = m_Dir.ReadFile("Keep.dat");

    rec.m_nValue = 2;
    // The image is now 4021 bytes: five words, 4000 letters and a zero byte. That is far over the
    // limit of 64, while the first save took 26.
    rec.m_strText = std::string(4000, 'x');
    bool saved = true;
    {
        cFileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        saved = rec.SaveToFile("Keep.dat");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(before, m_Dir.ReadFile("Keep.dat"));
}

// A full disk: the save fails, and so does the report-log line that says so; stderr
// says it once per file, so that a player who runs the game from a terminal learns that
// the option or the save is not kept.
// stderr into a pipe for its lifetime (the test framework's capture writes to a file,
// which a file size limit stops too). Holds far more than a few lines.
class cStderrPipe {
public:
    // Text already buffered goes to the old stderr first. The spare write end is closed so that
    // descriptor 2 is the one writer left; when pipe() fails, m_nSaved stays -1 and Take gives an
    // empty string.
    cStderrPipe()
    {
        std::fflush(stderr);
        if (pipe(m_Fds) != 0) return;
        m_nSaved = dup(2);
        dup2(m_Fds[1], 2);
        close(m_Fds[1]);
    }
    ~cStderrPipe() { Take(); }
    // Works once: m_nSaved turns -1, so a later call, such as the destructor's after a test took
    // the text, gives an empty string and leaves the descriptors alone.
    std::string Take()
    {
        std::string text;
        if (m_nSaved < 0) return text;
        std::fflush(stderr);
        // Putting the old stderr back closes the pipe's last write end. Without that, the read
        // loop would wait for more instead of seeing the end.
        dup2(m_nSaved, 2);
        close(m_nSaved);
        m_nSaved = -1;
        char buf[4096];
        for (ssize_t n; (n = read(m_Fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(m_Fds[0]);
        return text;
    }

private:
    int m_Fds[2] = {-1, -1};
    int m_nSaved = -1;
};

TEST_F(RecordFileTest, FilesThatCannotBeWrittenAreSaidOnceEachOnStderr)
{
    cNamedRec rec;
    rec.m_nValue = 2;
    cStderrPipe capture;
    {
        cFileSizeLimit limit(0);
        ASSERT_TRUE(limit.Ok());
        // Option.dat comes twice to show that its second failure adds no line. The report log
        // fails on each pass too, yet is named once, after the first file.
        for (const char* name : {"Option.dat", "Option.dat", "Save.dat"}) {
            EXPECT_FALSE(rec.SaveToFile(name));
            EXPECT_EQ(0, AppendReportLog("%s の書き込みに失敗しました！", name));
        }
    }
    const std::string err = capture.Take();
    const std::string reason = std::string(" (") + std::strerror(EFBIG) + ")\n";
    EXPECT_EQ("trelvane: cannot write Option.dat" + reason + "trelvane: cannot write Report_Game.txt" + reason +
                  "trelvane: cannot write Save.dat" + reason,
              err);
    EXPECT_EQ("", Report());
    EXPECT_FALSE(m_Dir.Exists("Option.dat"));
}

} // namespace
} // namespace tv::test
