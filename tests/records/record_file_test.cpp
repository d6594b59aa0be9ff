#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "records/data_record.h"
#include "records/record_test_util.h"
#include "records/test_records.h"
#include "kernel/log.h"
#include "shell/window_pos.h"
#include "support/logged_fixture.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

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
    Write("New.dat", cByteBuilder().U32(871).U32(1).I32(5).U32(1).Str("new").Get());
    cNamedRec rec;
    rec.m_nValue = 1;
    rec.m_strText = "old";
    EXPECT_FALSE(rec.LoadFromFile("New.dat"));
    EXPECT_EQ(1, rec.m_nValue);
    EXPECT_EQ("old", rec.m_strText);
    EXPECT_EQ(871u, g_DataFileVersion.load());
    EXPECT_EQ(1u, g_DataFileTooNew.load());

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
    const Bytes deep = WriteAtCurrent(*std::make_unique<cNode>(MakeChain(kMaxRecordDepth + 8)));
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
        for (size_t length = 0; length < full.size(); ++length) {
            SCOPED_TRACE(length);
            Write("Cut.dat", Bytes(full.begin(), full.begin() + static_cast<long>(length)));
            cVersionedRec versionedTarget;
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

// Lowers the process's file size limit for its lifetime, so writes past it fail
// (root included).
class cFileSizeLimit {
public:
    explicit cFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        limit.rlim_cur = bytes;
        m_bOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~cFileSizeLimit()
    {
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
    cStderrPipe()
    {
        std::fflush(stderr);
        if (pipe(m_Fds) != 0) return;
        m_nSaved = dup(2);
        dup2(m_Fds[1], 2);
        close(m_Fds[1]);
    }
    ~cStderrPipe() { Take(); }
    std::string Take()
    {
        std::string text;
        if (m_nSaved < 0) return text;
        std::fflush(stderr);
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
