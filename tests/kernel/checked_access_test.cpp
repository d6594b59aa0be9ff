#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/scripted_message_box.h"
#include "kernel/band_workers.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "base/message_box.h"
#include "base/sjis.h"
#include "kernel/log.h"
#include "kernel/run_end.h"
#include "support/temp_dir.h"

namespace tv {

struct SurfaceLike {
    int m_nWidth = 0;
    double m_dScale = 0;
    char m_szName[20] = {};
};

class CheckedAccessTest : public test::cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        SetErrorLog(1, "EC_Game.txt");
    }
    void TearDown() override
    {
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        // The dummy keeps what a test wrote into it for the rest of the process.
        ListDummy<SurfaceLike>() = SurfaceLike{};
        cGameRootFixture::TearDown();
    }
    // The line must be in both logs.
    void ExpectLogged(const std::string& lines)
    {
        EXPECT_EQ(lines, m_Dir.ReadFile("Report_Game.txt"));
        EXPECT_EQ(lines, m_Dir.ReadFile("EC_Game.txt"));
    }
};

// The reason an access ends the run with (Shift-JIS), as the box shows it and the logs
// keep it.
std::string Reason(const char* list, int entry)
{
    const std::string n = std::string(list) + " " + std::to_string(entry);
    return "存在しない項目を参照したため終了します：" + n + "\nThe game refers to " + n + ", which does not exist.";
}

std::string LoggedReason(const char* list, int entry) { return SjisToUtf8Lossy(Reason(list, entry)) + "\n"; }

TEST_F(CheckedAccessTest, InRangeAccessIsSilent)
{
    std::vector<int> v{10, 20, 30};
    std::list<int> l{1, 2, 3};
    EXPECT_EQ(30, CheckedAt(v, 2, "test list"));
    EXPECT_EQ(3, CheckedListAt(l, 2, "test list"));
    CheckedListAt(l, 1, "test list") = 7;
    EXPECT_EQ(7, *std::next(l.begin()));
    EXPECT_FALSE(IsCloseRequested());
    EXPECT_FALSE(m_Dir.Exists("EC_Game.txt"));
}

TEST_F(CheckedAccessTest, BadVectorIndexLogsClosesAndGivesElementZero)
{
    std::vector<int> v{10, 20, 30};
    struct Case { int index; const char* line; };
    const Case cases[] = {
        {-1, "err V[-1] ( 3 , 4 )\n"},
        {3, "err V[3] ( 3 , 4 )\n"},
        {INT_MAX, "err V[2147483647] ( 3 , 4 )\n"},
        {INT_MIN, "err V[-2147483648] ( 3 , 4 )\n"},
    };
    std::string lines;
    for (const Case& c : cases) {
        int& e = CheckedAt(v, c.index, "test list");
        EXPECT_EQ(&v[0], &e);
        lines += c.line + LoggedReason("test list", c.index);
    }
    CheckedAt(v, -1, "test list") = 99;
    lines += "err V[-1] ( 3 , 4 )\n" + LoggedReason("test list", -1);
    EXPECT_EQ(99, v[0]);
    ExpectLogged(lines);
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(CheckedAccessTest, EmptyVectorThrowsAfterTheLogLines)
{
    std::vector<SurfaceLike> v;
    try {
        CheckedAt(v, 0, "test list");
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("invalid vector<T> subscript", e.what());
    }
    ExpectLogged("err V[0] ( 0 , " + std::to_string(sizeof(SurfaceLike)) + " )\n" + LoggedReason("test list", 0));
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(CheckedAccessTest, BadListIndexSharesOneDummyPerType)
{
    std::list<SurfaceLike> l(3);
    std::list<SurfaceLike> empty;
    SurfaceLike& d1 = CheckedListAt(l, 3, "test list");
    EXPECT_EQ(0, d1.m_nWidth);   // zero-filled
    EXPECT_EQ(0.0, d1.m_dScale);
    d1.m_nWidth = 640;
    SurfaceLike& d2 = CheckedListAt(empty, 0, "test list");   // never throws
    EXPECT_EQ(&d1, &d2);
    EXPECT_EQ(640, d2.m_nWidth);
    for (auto& s : l) EXPECT_EQ(0, s.m_nWidth);
    const std::string size = std::to_string(sizeof(SurfaceLike));
    ExpectLogged("err L[3] ( 3 , " + size + " )\n" + LoggedReason("test list", 3) + "err L[0] ( 0 , " + size +
                 " )\n" + LoggedReason("test list", 0));
    EXPECT_TRUE(IsFatalCloseRequested());

    std::list<int> ints;
    EXPECT_NE(static_cast<void*>(&CheckedListAt(ints, -1, "test list")), static_cast<void*>(&d1));
}

// The player reads which list and which entry the game asked for, in a box and on
// stderr (the box service writes every message there), once: the faults met before
// the close is handled only add their lines to the logs. The entry is the number the
// player knows, where it differs from the slot (a user sound, a character bitmap).
TEST_F(CheckedAccessTest, FirstBadAccessShowsOneBoxNamingTheListAndTheEntry)
{
    auto boxes = std::make_shared<cScriptedMessageBox>();
    SetMessageBoxBackend(boxes);
    std::vector<int> table(20, 0);
    testing::internal::CaptureStderr();
    CheckedAt(table, 33, "sound", 17);
    CheckedAt(table, 40, "game variable");
    const std::string err = testing::internal::GetCapturedStderr();
    SetMessageBoxBackend(nullptr);
    ASSERT_EQ(1u, boxes->Count());
    EXPECT_EQ(Reason("sound", 17), boxes->Texts()[0]);
    EXPECT_EQ("エラー", boxes->Captions()[0]);
    EXPECT_NE(std::string::npos, err.find("The game refers to sound 17, which does not exist.")) << err;
    EXPECT_EQ(std::string::npos, err.find("game variable")) << err;
    // Both are in the report log, each after its access's own line.
    const std::string report = m_Dir.ReadFile("Report_Game.txt");
    EXPECT_EQ("err V[33] ( 20 , 4 )\n" + LoggedReason("sound", 17) + "err V[40] ( 20 , 4 )\n" +
                  LoggedReason("game variable", 40),
              report);
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_TRUE(HasRunFailed());
}

// A bad access while a band of a frame is drawn keeps its box for the close: the
// band's thread may not wait for anyone (the frame's other bands wait for it).
TEST_F(CheckedAccessTest, BadAccessInABandShowsItsBoxAtTheClose)
{
    auto boxes = std::make_shared<cScriptedMessageBox>();
    SetMessageBoxBackend(boxes);
    std::vector<int> table(4, 0);
    cBandWorkers workers(3);
    workers.Run([&](int band) {
        if (band == 2) CheckedAt(table, 9, "character bitmap", 3);
    });
    EXPECT_EQ(0u, boxes->Count());
    EXPECT_TRUE(IsFatalCloseRequested());
    ExplainFailedRunIfSilent();
    ExplainFailedRunIfSilent();   // once
    SetMessageBoxBackend(nullptr);
    ASSERT_EQ(1u, boxes->Count());
    EXPECT_EQ(Reason("character bitmap", 3), boxes->Texts()[0]);
}

TEST_F(CheckedAccessTest, FillVector)
{
    std::vector<int> ints(4, 1);
    std::vector<char> chars(3, 'a');
    std::vector<int> none;
    FillVector(ints, -7);
    FillVector(chars, 'z');
    FillVector(none, 5);
    EXPECT_EQ(std::vector<int>(4, -7), ints);
    EXPECT_EQ(std::vector<char>(3, 'z'), chars);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(IsCloseRequested());
}

} // namespace tv
