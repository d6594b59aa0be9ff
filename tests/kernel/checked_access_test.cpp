#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/scripted_message_box.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "support/temp_dir.h"

namespace tv {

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
        cGameRootFixture::TearDown();
    }
    // The line must be in both logs.
    void ExpectLogged(const std::string& lines)
    {
        EXPECT_EQ(lines, m_Dir.ReadFile("Report_Game.txt"));
        EXPECT_EQ(lines, m_Dir.ReadFile("EC_Game.txt"));
    }
};

struct SurfaceLike {
    int m_nWidth = 0;
    double m_dScale = 0;
    char m_szName[20] = {};
};

TEST_F(CheckedAccessTest, InRangeAccessIsSilent)
{
    std::vector<int> v{10, 20, 30};
    std::list<int> l{1, 2, 3};
    EXPECT_EQ(30, CheckedAt(v, 2));
    EXPECT_EQ(3, CheckedListAt(l, 2));
    CheckedListAt(l, 1) = 7;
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
        int& e = CheckedAt(v, c.index);
        EXPECT_EQ(&v[0], &e);
        lines += c.line;
    }
    CheckedAt(v, -1) = 99;
    lines += "err V[-1] ( 3 , 4 )\n";
    EXPECT_EQ(99, v[0]);
    ExpectLogged(lines);
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(CheckedAccessTest, EmptyVectorThrowsAfterTheLogLines)
{
    std::vector<SurfaceLike> v;
    try {
        CheckedAt(v, 0);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("invalid vector<T> subscript", e.what());
    }
    ExpectLogged("err V[0] ( 0 , " + std::to_string(sizeof(SurfaceLike)) + " )\n");
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(CheckedAccessTest, BadListIndexSharesOneDummyPerType)
{
    std::list<SurfaceLike> l(3);
    std::list<SurfaceLike> empty;
    SurfaceLike& d1 = CheckedListAt(l, 3);
    EXPECT_EQ(0, d1.m_nWidth);   // zero-filled
    EXPECT_EQ(0.0, d1.m_dScale);
    d1.m_nWidth = 640;
    SurfaceLike& d2 = CheckedListAt(empty, 0);   // never throws
    EXPECT_EQ(&d1, &d2);
    EXPECT_EQ(640, d2.m_nWidth);
    for (auto& s : l) EXPECT_EQ(0, s.m_nWidth);
    const std::string size = std::to_string(sizeof(SurfaceLike));
    ExpectLogged("err L[3] ( 3 , " + size + " )\nerr L[0] ( 0 , " + size + " )\n");
    EXPECT_TRUE(IsFatalCloseRequested());

    std::list<int> ints;
    EXPECT_NE(static_cast<void*>(&CheckedListAt(ints, -1)), static_cast<void*>(&d1));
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
