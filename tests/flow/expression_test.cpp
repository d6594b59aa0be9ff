/*
 * Runs expression texts through EvalCode, or through cExprEvaluator where the value itself
 * matters, and checks the result, the variables and statuses left behind and the error boxes. The
 * evaluator reaches the game through cExprContext alone; here a fake context keeps three
 * characters, the variable lists and the system values in memory and records each side effect it
 * is asked for. The fixture gives every test the same starting numbers and random seed, so the
 * expected values can be worked out by hand. Within one test the state carries over from one
 * evaluation to the next unless the test resets it.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "flow/expression.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "support/logged_fixture.h"

namespace tv {
namespace {

// A character of the fake stage: its statuses, its target slots and whether it is the hero.
struct cFakeChara {
    // Indexed by the EXPRST_ constants; SetStatus stores what it is given, so any clamping seen in
    // a test was done by the evaluator.
    std::array<int, EXPRST_COUNT> m_Status{};
    std::array<int, 4> m_Targets{-1, -1, -1, -1};   // index into the context's characters
    bool m_bHero = false;
};

// A change of points the context was asked to show: the character's index and the signed amount.
// The defaulted comparison lets whole vectors of these be compared in one EXPECT_EQ.
struct cDelta {
    int m_nChara;
    int m_nDelta;
    bool operator==(const cDelta&) const = default;
};

// Stands in for the stage. It applies no rules of its own to values: reads and writes go straight
// to the arrays, and requests such as kill checks or scroll restarts are only counted or listed
// for the test to compare.
class cFakeExprContext : public cExprContext {
public:
    cFakeExprContext()
    {
        // The common list has one element more than the stage list, so 1000 is a valid index for C
        // but one past the end for S.
        m_CommonVars.assign(1001, 0);
        m_StageVars.assign(1000, 0);
        // In the order time, scrlx, scrly, score, life: 300 of time, no scrolling, a score of 1200
        // and 3 lives.
        m_System = {300, 0, 0, 1200, 3};
    }

    // The handle is the address of a fake character under another type. No cCharaBase lives there,
    // so it may be passed around and compared but not reached through; IndexOf turns it back.
    cCharaBase* Handle(int index) { return reinterpret_cast<cCharaBase*>(&m_Charas[index]); }
    int IndexOf(cCharaBase* chara) const
    {
        // Looks the handle up by address, so a null or foreign pointer matches nothing. That fails
        // the test, and index 0 is returned to let the run go on without reading outside the
        // array.
        for (int i = 0; i < static_cast<int>(m_Charas.size()); ++i)
            if (reinterpret_cast<const cFakeChara*>(chara) == &m_Charas[i]) return i;
        ADD_FAILURE() << "unknown character handle";
        return 0;
    }
    cFakeChara& Chara(cCharaBase* chara) { return m_Charas[IndexOf(chara)]; }

    cCharaBase* ResolveObject(int object, cCharaBase* self) override
    {
        // "pl." is character 1 whoever executes.
        if (object == EXPROBJ_PL) return Handle(1);
        // "tg." and "tg1." both mean slot 0; the numbered slots come from the distance to
        // EXPROBJ_TG1, which needs those constants to be consecutive. A slot holding -1 resolves
        // to nullptr, the empty target.
        int slot = object == EXPROBJ_TG ? 0 : object - EXPROBJ_TG1;
        int target = Chara(self).m_Targets[slot];
        return target < 0 ? nullptr : Handle(target);
    }
    bool IsHero(cCharaBase* chara) override { return Chara(chara).m_bHero; }
    int GetStatus(cCharaBase* chara, int status) override { return Chara(chara).m_Status[status]; }
    void SetStatus(cCharaBase* chara, int status, int value) override
    {
        Chara(chara).m_Status[status] = value;
    }
    std::vector<int>& CommonVars() override { return m_CommonVars; }
    std::vector<int>& StageVars() override { return m_StageVars; }
    int GetSystemValue(int index) override { return m_System[index]; }
    void SetSystemValue(int index, int value) override { m_System[index] = value; }
    bool Compat752() override { return m_bCompat752; }
    bool UnlimitedLivesReadZero() override { return m_bLivesReadZero; }
    // From here on the overrides record rather than act, so a test can check how often, in which
    // order and for whom the evaluator called.
    void ReportStatusWithoutObject(const std::string& status) override { m_NoObject.push_back(status); }
    void SetKillCheck() override { ++m_nKillChecks; }
    void RebuildHeroSight(cCharaBase* hero) override { m_SightRebuilds.push_back(IndexOf(hero)); }
    void RestartAutoScroll(int axis) override { m_ScrollRestarts.push_back(axis); }
    void ShowHpDelta(cCharaBase* chara, int delta) override { m_HpShown.push_back({IndexOf(chara), delta}); }
    void ShowSpDelta(cCharaBase* chara, int delta) override { m_SpShown.push_back({IndexOf(chara), delta}); }

    // 0 the executing character, 1 the hero, 2 another character.
    std::array<cFakeChara, 3> m_Charas;
    std::vector<int> m_CommonVars, m_StageVars;
    std::array<int, EXPRSYS_COUNT> m_System{};
    bool m_bCompat752 = false;
    bool m_bLivesReadZero = false;
    int m_nKillChecks = 0;
    std::vector<int> m_SightRebuilds, m_ScrollRestarts;
    std::vector<std::string> m_NoObject;
    std::vector<cDelta> m_HpShown, m_SpShown;
};

// Character 0 executes, character 1 is the hero and character 2 is a bystander reached through
// tg2. Common variables 1 and 2 start at 77 and 5, so an untouched C1 is easy to tell from an
// assigned one.
class ExpressionTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        // The random tests work from the exact draws that follow this seed.
        SeedRandom(1);
        // Current points start below their maximums, leaving room to see both a raise and a clamp:
        // hp 300 of 500, sp 20 of 50.
        for (cFakeChara& chara : m_Ctx.m_Charas) {
            chara.m_Status[EXPRST_HP] = 300;
            chara.m_Status[EXPRST_MHP] = 500;
            chara.m_Status[EXPRST_SP] = 20;
            chara.m_Status[EXPRST_MSP] = 50;
        }
        m_Ctx.m_Charas[1].m_bHero = true;
        m_Ctx.m_Charas[0].m_Targets = {1, 2, -1, -1};   // tg1 the hero, tg2 the other one
        m_Ctx.m_CommonVars[1] = 77;
        m_Ctx.m_CommonVars[2] = 5;
    }

    int Eval(const std::string& text) { return EvalCode(text, Self(), m_Ctx); }
    cCharaBase* Self() { return m_Ctx.Handle(0); }
    int& Status(int chara, int status) { return m_Ctx.m_Charas[chara].m_Status[status]; }
    // A box of the evaluator's own: its text, then the expression quoted.
    static std::string Said(const std::string& text, const std::string& expression)
    {
        return text + "\n式 (expression): \"" + expression + "\"";
    }
    std::string OnlyBox()
    {
        // With no box or several the expectation fails and an empty string comes back, so
        // Boxes()[0] is never read from an empty list.
        EXPECT_EQ(1u, m_pBoxes->Count());
        return m_pBoxes->Count() == 1 ? m_pBoxes->Boxes()[0].m_strText : std::string();
    }

    cFakeExprContext m_Ctx;
};

// Result and C1 are checked apart because a failing expression may already have assigned: "C1 = C2
// = 3" returns 0 and yet leaves 5 in C1.
struct cAssignCase {
    const char* m_pText;
    int m_nResult;   // EvalCode's result
    int m_nC1;       // common variable 1 afterwards (77 before)
    const char* m_pBox;   // the error box, or nullptr for none
};

TEST_F(ExpressionTest, ArithmeticPrecedenceParenthesesAndErrors)
{
    const cAssignCase cases[] = {
        {"C1 = 2 * 3 + 4", 1, 10, nullptr},
        {"C1 = 2 + 3 * 4", 1, 14, nullptr},
        {"C1 = 10 - 4 - 3", 1, 3, nullptr},               // left to right within a level
        {"C1 = 100 / 7 % 4", 1, 2, nullptr},
        {"C1 = -7 / 2", 1, -3, nullptr},                  // division truncates towards 0
        {"C1 = -7 % 3", 1, -1, nullptr},
        {"C1 = 7 % -3", 1, 1, nullptr},
        {"C1 = ( C2 + 1 ) * 2", 1, 12, nullptr},
        {"C1 = ((1 + 2) * (3 + 4)) - 1", 1, 20, nullptr},
        {"C1 = (((((((2)))))))", 1, 2, nullptr},
        {"C1 = ()", 1, 0, nullptr},
        {"C1 = C1 + 1", 1, 78, nullptr},                  // read before the assignment
        {"C1 = 2*3", 1, 2, nullptr},                      // no blanks: one token, read as 2
        {"C1=5", 1, 77, nullptr},                         // one token: the variable C1 itself
        {"C1 = abc(1,2)", 1, 0, nullptr},                 // not a function: a number, 0
        {"C1 = abc.5", 1, 5, nullptr},                    // unknown prefix after the first token
        {"C1 = 1.5", 1, 5, nullptr},
        {"C1 = 99999999999", 1, 999999, nullptr},         // conversion stops at the int limit, then clamped
        {"C1 = 2147483647 + 1", 1, -999999, nullptr},     // wraps, then clamped
        {"C1 = 65536 * 65536", 1, 0, nullptr},
        {"C1 = -2147483648 / -1", 1, -999999, nullptr},   // the quotient that wraps
        {"C1 = -2147483648 % -1", 1, 0, nullptr},
        {"C1 = 10 / 0", 0, 77, "0除算が行われました！(C1 = 10 / 0)"},
        {"C1 = 3 % 0", 0, 77, "0除算が行われました！(C1 = 3 % 0)"},
        {"C1 = C2 = 3", 0, 5, "代入先が不正です！"},        // C1 = C2 is done, then 5 = 3 fails
        {"7 = 3", 0, 77, "代入先が不正です！"},
        {"C1 = ( 2 + 3", 0, 77, "\")\"が見つかりません！"},
        {"C1 = rand(1,2", 0, 77, "関数 rand で\")\"が見つかりません！"},
        {"C1 = rand(1)", 0, 77, "関数 rand の引数が不正です！"},
        {"C1 = rand(1,2,3)", 0, 77, "関数 rand の引数が不正です！"},
        {"C1 = rand()", 0, 77, "関数 rand の引数が不正です！"},
        {"abc.hp = 1", 0, 77, "オブジェクト \"abc.\" が認識できません！"},
        {"C1 = 1 C2 = C2 / 0", 0, 77, "0除算が行われました！(C1 = 1 C2 = C2 / 0)"},  // "/" first
        {"C1 = 1 C2 = 3 = 4", 0, 1, "代入先が不正です！"},  // C1 stays assigned
    };
    for (const cAssignCase& c : cases) {
        SCOPED_TRACE(c.m_pText);
        // C1 and the boxes are reset for each row, C2 is not: a row that reads C2 counts on the
        // rows before it having left it at 5.
        m_Ctx.m_CommonVars[1] = 77;
        m_pBoxes->Clear();
        EXPECT_EQ(c.m_nResult, Eval(c.m_pText));
        EXPECT_EQ(c.m_nC1, m_Ctx.m_CommonVars[1]);
        if (c.m_pBox) EXPECT_EQ(Said(c.m_pBox, c.m_pText), OnlyBox());
        else EXPECT_EQ(0u, m_pBoxes->Count());
    }
    // An error in an expression costs that expression only; none of these rows asks the program to
    // close.
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(ExpressionTest, ValueOfTheLastOperationOrOperand)
{
    // EvalCode returns just success or failure, so the value is taken from ExpandParens. With no
    // operator between them, as in "5 3", the last operand counts; a text without tokens gives 0.
    cExprEvaluator evaluator(m_Ctx);
    EXPECT_EQ(14, evaluator.ExpandParens("2 + 3 * 4", Self()));
    EXPECT_EQ(3, evaluator.ExpandParens("5 3", Self()));
    EXPECT_EQ(0, evaluator.ExpandParens("", Self()));
    EXPECT_EQ(0, evaluator.ExpandParens("   ", Self()));
    EXPECT_EQ(999999, evaluator.ExpandParens("C3 = 5000000", Self()));   // the clamped value
    EXPECT_FALSE(evaluator.HasError());
}

TEST_F(ExpressionTest, OlderProjectsKeepTheRightOperandInTheTokenList)
{
    // With this flag the right operand of a finished operation stays in the list, so 2 * 3 + 4
    // assigns 6 where the newer rule gives 10.
    m_Ctx.m_bCompat752 = true;
    EXPECT_EQ(1, Eval("C1 = 2 * 3 + 4"));
    EXPECT_EQ(6, m_Ctx.m_CommonVars[1]);   // 2 * 3 -> 6 3 + 4 -> 6 7; then C1 = 6
    cExprEvaluator evaluator(m_Ctx);
    // The assignment is the last operation, so its 6 is the value, not the 7 left over in the
    // list.
    EXPECT_EQ(6, evaluator.ExpandParens("C3 = 2 * 3 + 4", Self()));
}

TEST_F(ExpressionTest, RandDrawsFromTheThreadGeneratorBetweenEitherBound)
{
    // State 1 draws 41, 18467, 6334, ...
    EXPECT_EQ(1, Eval("C1 = rand(1,100) + rand(100,1)"));
    // Each draw is taken modulo the 100 values in the range and added to the lower bound,
    // whichever side that stands on: 1 + 41 % 100 = 42 and 1 + 18467 % 100 = 68.
    EXPECT_EQ(42 + 68, m_Ctx.m_CommonVars[1]);
    // Draws 6334 for rand(5,5), 26500 for the inner rand (-> 2), 19169 for rand(2,10).
    EXPECT_EQ(1, Eval("C3 = rand(5,5) C4 = rand(rand(1,3),10)"));
    // Equal bounds still use up a draw; if they did not, the C4 result below would come from other
    // numbers.
    EXPECT_EQ(5, m_Ctx.m_CommonVars[3]);
    // 2 to 10 is nine values: 19169 % 9 = 8, so C4 is 10.
    EXPECT_EQ(2 + 19169 % 9, m_Ctx.m_CommonVars[4]);

    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(1, Eval("C5 = rand(3,-3)"));
        seen.insert(m_Ctx.m_CommonVars[5]);
    }
    // Comparing the whole set proves two things: no draw fell outside the bounds, and both ends
    // can be reached.
    EXPECT_EQ((std::set<int>{-3, -2, -1, 0, 1, 2, 3}), seen);
}

TEST_F(ExpressionTest, StatusesClampIntoTheirBoundsAndWidths)
{
    struct cCase {
        const char* m_pText;
        int m_nChara;
        int m_nStatus;
        int m_nExpected;
    };
    // Statuses are not reset between rows. Each row assigns outright, so its outcome depends on
    // the bounds and not on what an earlier row stored.
    const cCase cases[] = {
        {"hp = 99999", 0, EXPRST_HP, 500},   // up to the maximum read with the token
        {"hp = -5", 0, EXPRST_HP, 0},
        {"sp = 60", 0, EXPRST_SP, 50},
        {"v1 = 12345678", 0, EXPRST_V1, 999999},
        {"my.v8 = -3", 0, EXPRST_V8, -3},
        {"cid = 200", 0, EXPRST_CID, 99},
        {"z = 9", 0, EXPRST_Z, 7},
        {"mark = 500", 0, EXPRST_MARK, 119},
        {"sight = 99", 0, EXPRST_SIGHT, 40},
        {"power = -9999999", 0, EXPRST_POWER, -999999},
        {"imp = -50", 0, EXPRST_IMP, -20},
        {"def = -1", 0, EXPRST_DEF, 0},
        {"impd = 30", 0, EXPRST_IMPD, 20},
        {"stop = 1000", 0, EXPRST_STOP, 200},
        {"getsc = 1234", 0, EXPRST_GETSC, 1234},
        {"pl.v2 = 4", 1, EXPRST_V1 + 1, 4},
        {"tg2.def = 12", 2, EXPRST_DEF, 12},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.m_pText);
        EXPECT_EQ(1, Eval(c.m_pText));
        EXPECT_EQ(c.m_nExpected, Status(c.m_nChara, c.m_nStatus));
    }
    EXPECT_EQ(0u, m_pBoxes->Count());
    // The hp rows above touch only the executing character, and even the one that ends at 0 asks
    // for no kill check.
    EXPECT_EQ(0, m_Ctx.m_nKillChecks);
    EXPECT_TRUE(m_Ctx.m_SightRebuilds.empty());   // a character's sight is only stored
    EXPECT_EQ(1, Eval("pl.sight = 3"));
    EXPECT_EQ(3, Status(1, EXPRST_SIGHT));
    EXPECT_EQ((std::vector<int>{1}), m_Ctx.m_SightRebuilds);
}

TEST_F(ExpressionTest, ReadsOtherObjectsAndSystemValues)
{
    Status(2, EXPRST_MHP) = 640;
    Status(1, EXPRST_V1 + 2) = 9;
    EXPECT_EQ(1, Eval("C1 = tg2.mhp + pl.v3 * 2"));
    // 640 + 9 * 2 = 658: the multiplication goes first although its operand carries a prefix.
    EXPECT_EQ(658, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(1, Eval("C1 = time + score C2 = life"));
    EXPECT_EQ(1500, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(3, m_Ctx.m_CommonVars[2]);
    Status(0, EXPRST_V1) = 3;
    EXPECT_EQ(1, Eval("tg2.v1 = v1"));   // a prefix holds for one operand only
    // Had the prefix carried over to the right side, character 2 would have been given its own v1,
    // which is 0, in place of the executing character's 3.
    EXPECT_EQ(3, Status(2, EXPRST_V1));
    m_Ctx.m_StageVars[999] = -8;
    EXPECT_EQ(1, Eval("S3 = S999 - 1"));
    EXPECT_EQ(-9, m_Ctx.m_StageVars[3]);
}

TEST_F(ExpressionTest, MaximumsPullCurrentPointsAlong)
{
    // A maximum cannot go below 1, so msp = 0 stores 1, and sp falls from 20 to 1 with it; hp
    // falls from 300 to the new 200.
    EXPECT_EQ(1, Eval("mhp = 200 msp = 0"));
    EXPECT_EQ(200, Status(0, EXPRST_MHP));
    EXPECT_EQ(200, Status(0, EXPRST_HP));
    EXPECT_EQ(1, Status(0, EXPRST_MSP));
    EXPECT_EQ(1, Status(0, EXPRST_SP));
    Status(2, EXPRST_HP) = 0;
    EXPECT_EQ(1, Eval("tg2.mhp = 0"));
    EXPECT_EQ(1, Status(2, EXPRST_MHP));
    EXPECT_EQ(1, Status(2, EXPRST_HP));   // raised to at least 1

    Status(2, EXPRST_MHP) = -5;   // corrupt: the points still never go below 0
    EXPECT_EQ(1, Eval("tg2.hp = 7"));
    EXPECT_EQ(0, Status(2, EXPRST_HP));
}

TEST_F(ExpressionTest, HpAssignmentsCheckKillsOfOthersAndShowOwnChanges)
{
    EXPECT_EQ(1, Eval("tg2.hp = 0"));
    EXPECT_EQ(1, m_Ctx.m_nKillChecks);
    EXPECT_EQ(1, Eval("my.hp = 0 sp = 35"));   // the executing character: no kill check
    EXPECT_EQ(1, m_Ctx.m_nKillChecks);
    // One entry, for character 0: the earlier change to tg2 was not shown. The amounts are new
    // minus old, 0 - 300 and 35 - 20.
    EXPECT_EQ((std::vector<cDelta>{{0, -300}}), m_Ctx.m_HpShown);
    EXPECT_EQ((std::vector<cDelta>{{0, 15}}), m_Ctx.m_SpShown);

    // A failing expression keeps its assignments but shows no change.
    EXPECT_EQ(0, Eval("hp = 100 C2 = 3 = 4"));
    EXPECT_EQ(100, Status(0, EXPRST_HP));
    EXPECT_EQ(1u, m_Ctx.m_HpShown.size());
}

TEST_F(ExpressionTest, EmptyTargetSlotAbandonsSilently)
{
    m_Ctx.m_Charas[0].m_Targets = {-1, -1, -1, -1};
    EXPECT_EQ(0, Eval("C1 = 4 tg1.hp = 0"));
    EXPECT_EQ(0, Eval("tg.v1 = 1"));
    EXPECT_EQ(0, Eval("C1 = tg4.5"));   // any operand with that prefix
    // C1 keeps 77 although "C1 = 4" stands before the empty target: the expression is given up
    // before its first assignment is carried out.
    EXPECT_EQ(77, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(0u, m_pBoxes->Count());
    // A status of "sys." has no character: refused, and the context told which.
    EXPECT_EQ(0, Eval("C1 = 5 sys.hp = 1"));   // refused while the tokens are made
    EXPECT_EQ((std::vector<std::string>{"hp"}), m_Ctx.m_NoObject);
    EXPECT_EQ(77, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(1, Eval("C1 = sys.time"));
    EXPECT_EQ(300, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(0, EvalCode("C1 = v1", nullptr, m_Ctx));   // no executing character either
    EXPECT_EQ((std::vector<std::string>{"hp", "v1"}), m_Ctx.m_NoObject);
}

TEST_F(ExpressionTest, SystemValuesClampAndRestartScrolling)
{
    EXPECT_EQ(1, Eval("time = 5000 scrlx = -1000 scrly = 7 score = -1 life = 500"));
    // Time is held to 999, scrlx to -480, score to 0 and life to 99; scrly fits as it is.
    EXPECT_EQ((std::array<int, EXPRSYS_COUNT>{999, -480, 7, 0, 99}), m_Ctx.m_System);
    // Axis 0 is scrlx and 1 is scrly. Each assignment restarts its own axis, whether or not the
    // value was clamped.
    EXPECT_EQ((std::vector<int>{0, 1}), m_Ctx.m_ScrollRestarts);
}

TEST_F(ExpressionTest, UnlimitedLivesReadAsACountAndStayUnlimited)
{
    // 999999 marks unlimited lives. Reading it gives 100, or 0 when the context says so, and an
    // assignment leaves the mark in place.
    m_Ctx.m_System[EXPRSYS_LIFE] = 999999;
    EXPECT_EQ(1, Eval("C1 = life life = 5"));
    EXPECT_EQ(100, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(999999, m_Ctx.m_System[EXPRSYS_LIFE]);
    m_Ctx.m_bLivesReadZero = true;
    EXPECT_EQ(1, Eval("C1 = life"));
    EXPECT_EQ(0, m_Ctx.m_CommonVars[1]);
}

TEST_F(ExpressionTest, BadVariableIndexAndMissingOperandGoThroughTheCheckedAccess)
{
    m_Ctx.m_StageVars[0] = 11;
    // The read fetches element 0, which is 11, and the write then puts 6 there. Two bad accesses,
    // yet one box below.
    EXPECT_EQ(1, Eval("C1 = S1000 S1000 = 6"));   // reports, then uses element 0
    EXPECT_EQ(11, m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(6, m_Ctx.m_StageVars[0]);
    EXPECT_NE(std::string::npos, Report().find("err V[1000] ( 1000 , 4 )"));
    EXPECT_TRUE(IsFatalCloseRequested());

    // The first bad access of the run says in a box which one it was.
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_NE(std::string::npos,
              m_pBoxes->Texts()[0].find("The game refers to stage variable 1000, which does not exist."));

    // Clears the fatal request left by S1000, so that the next check can only be met by the
    // missing operand.
    ResetCloseRequestsForTest();
    m_pBoxes->Clear();
    m_Ctx.m_CommonVars[1] = 77;
    EXPECT_EQ(1, Eval("C1 = 5 +"));   // the missing right operand stands in as token 0 (C1)
    // The text makes tokens 0 to 3 and "+" asks for token 4. Token 0 is C1 with 77, hence 5 + 77 =
    // 82.
    EXPECT_EQ(82, m_Ctx.m_CommonVars[1]);
    EXPECT_TRUE(IsFatalCloseRequested());
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_NE(std::string::npos, m_pBoxes->Texts()[0].find("expression token 4, which does not exist."));
    m_pBoxes->Clear();
    EXPECT_EQ(0, Eval("= 5"));        // the "=" itself stands in on the left
    // The single box is the evaluator's own; the access at -1 shows up in the report log only.
    EXPECT_EQ(Said("代入先が不正です！", "= 5"), OnlyBox());
    EXPECT_NE(std::string::npos, Report().find("err V[-1] ( 2 , "));
}

TEST_F(ExpressionTest, HostileTextNeverCrashes)
{
    std::string sum = "C1 = 0";
    while (sum.size() + 4 <= kMaxExprText) sum += " + 1";
    EXPECT_EQ(1, Eval(sum));
    // "C1 = 0" takes 6 characters and each " + 1" takes 4, so the sum equals the number of terms
    // that fit. This text is as long as the limit allows, and one more term goes over it.
    EXPECT_EQ(static_cast<int>((kMaxExprText - 6) / 4), m_Ctx.m_CommonVars[1]);
    EXPECT_EQ(0, m_pBoxes->Count());

    EXPECT_EQ(0, Eval(sum + " + 1"));
    // Of a text too long to evaluate, its start is quoted.
    EXPECT_EQ("式が長すぎます！\n式 (expression): \"" + sum.substr(0, 80) + "\"...", OnlyBox());

    // Nesting of exactly kMaxExprDepth must still evaluate; the limit itself is allowed.
    std::string ok = "C1 = " + std::string(kMaxExprDepth, '(') + "7" + std::string(kMaxExprDepth, ')');
    m_pBoxes->Clear();
    EXPECT_EQ(1, Eval(ok));
    EXPECT_EQ(7, m_Ctx.m_CommonVars[1]);
    // Plain parentheses and nested function calls must both run into the depth limit. The texts
    // are 8000 and 8001 characters long, and the box expected is the one for depth, not for
    // length.
    for (const std::string& deep : {std::string(4000, '(') + std::string(4000, ')'),
                                    [] { std::string s; for (int i = 0; i < 1000; ++i) s += "rand(1,"; return s + "1" + std::string(1000, ')'); }()}) {
        m_pBoxes->Clear();
        EXPECT_EQ(0, Eval(deep));
        EXPECT_EQ(Said("括弧の入れ子が深すぎます！", deep), OnlyBox());
    }

    // Text after a NUL is not part of the expression.
    EXPECT_EQ(1, Eval(std::string("C1 = 3\0 C1 = 4", 14)));
    // The explicit length of 14 keeps the NUL and the second assignment inside the std::string; C1
    // is 3 because evaluation stops at the NUL.
    EXPECT_EQ(3, m_Ctx.m_CommonVars[1]);

    // Random text from the language's own pieces: every outcome is a result or an error.
    const char* pieces[] = {"C1", "S2", "hp", "mhp", "tg2.", "abc.", "pl.", ".", "(", ")", "rand(",
                            ",", "=", "+", "-", "*", "/", "%", "0", "-1", "2147483647", " ",
                            "life", "sight", "999999999999", "sys.", "%s", "\t"};
    // A generator of the test's own with a fixed start: the texts are the same on every run,
    // however many draws their rand( calls take.
    uint32_t state = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        int count = static_cast<int>((state >> 16) % 24);
        for (int i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            text += pieces[(state >> 16) % std::size(pieces)];
        }
        // Steps the generator even when no piece was picked. Without this a count of 0 would leave
        // the state unchanged, and every later text would be empty too.
        state = state * 1103515245u + 12345u;
        int result = Eval(text);
        ASSERT_TRUE(result == 0 || result == 1) << text;
        // State piles up over all 3000 texts, so the bounds must hold after any sequence of them.
        // ASSERT stops at the first text that breaks one and prints it.
        ASSERT_GE(Status(0, EXPRST_HP), 0) << text;
        ASSERT_LE(Status(0, EXPRST_SIGHT), 40) << text;
    }
}

} // namespace
} // namespace tv
