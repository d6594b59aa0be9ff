/*
 * Plays small animation tables through cAnimPattern and checks the frames it answers. A table is
 * made of triples: frame, duration and a flag that forbids breaking off. A negative frame ends the
 * list and says what follows: -1 holds the last frame, -2 loops, -3 jumps to the animation in the
 * second value, and -4 is answered itself. SetTable comes first, SetAnim chooses an animation, and
 * each Step counts one tick and answers the frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/anim_pattern.h"
#include "kernel/close_request.h"

namespace tv {
namespace {

struct StepCase {
    const char* pName;
    std::vector<std::vector<int>> vAnims;  // triples, each ending with a negative frame
    int nStart;
    std::vector<int> vExpected;            // answers of consecutive Step calls
};

// The outer list ends with a null pointer and each inner one with its negative frame, so no
// lengths are passed. The pointers reach into anims, which is enough because SetTable copies the
// triples.
cAnimPattern Make(const std::vector<std::vector<int>>& anims)
{
    std::vector<const int*> lists;
    for (const auto& a : anims) lists.push_back(a.data());
    lists.push_back(nullptr);
    cAnimPattern pattern;
    pattern.SetTable(lists.data());
    return pattern;
}

TEST(AnimPatternTest, StepAnswersFramesByTable)
{
    // Step counts before it answers, so a freshly started frame of duration 5 shows only 4 times,
    // while the next one, entered by a Step, shows all 5. A first frame of duration 0 or 1 is not
    // answered at all until the loop returns to it.
    const std::vector<StepCase> cases = {
        {"loop", {{3, 5, 0, 4, 5, 0, -2, 0, 0}}, 0, {3, 3, 3, 3, 4, 4, 4, 4, 4, 3}},
        {"hold", {{7, 2, 0, -1, 0, 0}}, 0, {7, 7, 7, 7, 7}},
        {"durations 0 and 1 show once", {{1, 0, 0, 2, 1, 0, 3, 2, 0, -2, 0, 0}}, 0,
         {2, 3, 3, 1, 2, 3}},
        {"jump starts the target at its first step",
         {{0, 1, 0, -2, 0, 0}, {5, 1, 0, -3, 2, 0}, {9, 3, 0, 8, 3, 0, -1, 0, 0}}, 1,
         {9, 9, 9, 8, 8, 8, 8}},
        // The end marker is answered and keeps being answered; the player never runs
        // past the table.
        {"end marker stays", {{4, 2, 0, -4, 0, 0}}, 0, {4, -4, -4, -4}},
        {"animation of only the end marker", {{-4, 0, 0}}, 0, {-4, -4, -4}},
        {"animation of only a loop code", {{-2, 0, 1}}, 0, {-2, -2, -2}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // Close requests are shared by the whole program, so one left by an earlier case would
        // spoil the check below.
        ResetCloseRequestsForTest();
        cAnimPattern pattern = Make(c.vAnims);
        ASSERT_EQ(1, pattern.SetAnim(c.nStart, 1));
        std::vector<int> answers;
        for (size_t i = 0; i < c.vExpected.size(); ++i) answers.push_back(pattern.Step());
        EXPECT_EQ(c.vExpected, answers);
        EXPECT_FALSE(IsCloseRequested());
    }
}

TEST(AnimPatternTest, SetTableCopiesTriplesAndLowFlagByte)
{
    const int a[] = {1, 2, 0x101, 3, 4, 0x200, -7, 9, 1};
    const int b[] = {-1, 0, 0};
    const int* lists[] = {a, b, nullptr};
    cAnimPattern pattern;
    pattern.SetTable(lists);
    ASSERT_EQ(2u, pattern.Table().size());
    // Only the low byte of the flag is kept: 0x101 becomes 1 and 0x200 becomes 0. The ending
    // triple is stored too, with its other values.
    const std::vector<AnimStep> first = {{1, 2, 1}, {3, 4, 0}, {-7, 9, 1}};
    EXPECT_EQ(first, pattern.Table()[0]);
    EXPECT_EQ((std::vector<AnimStep>{{-1, 0, 0}}), pattern.Table()[1]);

    // The cast picks the pointer overload; a null table leaves the one already set in place.
    pattern.SetTable(static_cast<const int* const*>(nullptr));
    EXPECT_EQ(2u, pattern.Table().size());
}

TEST(AnimPatternTest, NoBreakRefusesUnforcedStarts)
{
    const std::vector<std::vector<int>> anims = {{1, 3, 1, 2, 3, 0, -2, 0, 0}, {5, 1, 0, -2, 0, 0}};
    cAnimPattern pattern = Make(anims);
    pattern.SetAnim(0, 1);
    EXPECT_EQ(1, pattern.Step());
    // The first step has flag 1, so both unforced calls answer 0 and leave the animation and its
    // tick untouched.
    EXPECT_EQ(0, pattern.SetAnim(1, 0));
    EXPECT_EQ(0, pattern.ChangeAnim(1, 0));
    EXPECT_EQ(0, pattern.Anim());
    EXPECT_EQ(1, pattern.Tick());
    EXPECT_EQ(1, pattern.SetAnim(1, 1));
    EXPECT_EQ(5, pattern.GetFrame());

    // A breakable step lets an unforced start through.
    pattern.SetAnim(0, 1);
    pattern.Step();
    pattern.Step();
    // The third Step reaches duration 3 and moves on to the second triple, whose flag is 0.
    pattern.Step();
    EXPECT_EQ(1, pattern.StepIndex());
    EXPECT_EQ(1, pattern.SetAnim(1, 0));
}

TEST(AnimPatternTest, ChangeAnimKeepsTheCurrentAnimation)
{
    cAnimPattern pattern = Make({{1, 5, 0, 2, 5, 0, -2, 0, 0}, {6, 1, 0, -2, 0, 0}});
    pattern.SetAnim(0, 1);
    // Five Steps end the first triple and the sixth counts one tick in the second. ChangeAnim to
    // the same animation keeps that place, where a restart would give 0 and 0.
    for (int i = 0; i < 6; ++i) pattern.Step();
    EXPECT_EQ(1, pattern.ChangeAnim(0, 0));
    EXPECT_EQ(1, pattern.StepIndex());
    EXPECT_EQ(1, pattern.Tick());
    EXPECT_EQ(1, pattern.ChangeAnim(1, 0));
    EXPECT_EQ(1, pattern.Anim());
    EXPECT_EQ(0, pattern.StepIndex());
}

TEST(AnimPatternTest, EmptyTablesAnswerZero)
{
    cAnimPattern pattern;
    EXPECT_EQ(0, pattern.Step());
    EXPECT_EQ(0, pattern.GetFrame());
    // Without a table any animation number is accepted, and Step goes on answering 0.
    EXPECT_EQ(1, pattern.SetAnim(3, 0));

    pattern.SetTable(std::vector<AnimStepTable>{AnimStepTable{}});
    EXPECT_EQ(0, pattern.Step());
    EXPECT_EQ(0, pattern.GetFrame());

    pattern.SetTable(std::vector<AnimStepTable>{{{4, 1, 0}, {-2, 0, 0}}});
    pattern.Step();
    pattern.Clear();
    EXPECT_TRUE(pattern.Table().empty());
    EXPECT_EQ(0, pattern.Anim());
    EXPECT_EQ(0, pattern.StepIndex());
    EXPECT_EQ(0, pattern.Step());
}

TEST(AnimPatternTest, AnimationOutsideTheTableClosesWithoutReadingOutside)
{
    ResetCloseRequestsForTest();
    cAnimPattern pattern = Make({{4, 2, 0, -2, 0, 0}});
    pattern.SetAnim(3, 1);
    // Animation 3 does not exist in a table of one, so the answer comes from animation 0 and a
    // fatal close is requested.
    EXPECT_EQ(4, pattern.Step());
    EXPECT_TRUE(IsFatalCloseRequested());
    ResetCloseRequestsForTest();
}

} // namespace
} // namespace tv
