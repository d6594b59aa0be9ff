/*
 * Runs status commands and status conditions against a small game world and checks the fields,
 * variables and world flags they leave behind. Named parameters are packed into a command by cOp
 * or Op2, then Run or Run2 passes it to the executor, with m_pSelf as the executing character
 * unless a test names another. Conditions take a similar path from StatusCond to CheckStatusCond.
 * The tests share one fixture layout: a hero, an executing character, another character, and
 * target slots that lead to the last two. The final flow test also drives the same executors
 * through running frames and through the command table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/conditions.h"
#include "flow/status_commands.h"
#include "flow/status_ops.h"
#include "play/units.h"
#include "records/cond.h"
#include "records/flow.h"
#include "records/flow_command.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv {
namespace {

// The parameters of "ステータスの操作", by name.
struct cOp {
    // Defaults are zero throughout, so a test names just the parameters that matter to it. A zero
    // op acts as "set" and a zero source as "constant".
    int target = 0;       // p0: 0 status, 1 variable
    int varKind = 0;      // p1
    int index = 0;        // p2: variable or character-variable index
    // Targets are counted from 1: who = 1 reads m_Targets[0], which the fixture fills with
    // m_pOther, and who = 2 reads m_Targets[1], the hero.
    int who = 0;          // p3: 0 self, 1-4 targets, 5 system
    int status = 0;       // p4
    int op = 0;           // p5
    int source = 0;       // p6
    int constant = 0;     // p7
    int randMin = 0, randMax = 0;   // p8, p9
    int valueVarKind = 0;   // p10
    int valueIndex = 0;     // p11
    int valueWho = 0;       // p12
    int valueStatus = 0;    // p13
    // Turns the operand into a percentage of the current value before the operator is applied.
    // Adding 50 to a timer of 200 adds 100 and gives 300.
    int percent = 0;        // p14
    // HP has its own percentage choice: 1 takes the operand as a percentage of the maximum, 2 as a
    // percentage of the current points. With a maximum of 200, setting 50 in mode 1 gives 100;
    // subtracting 10 in mode 2 then gives 90.
    int hpMode = 0;         // p15
    int show = 0;           // p16
    int skipInvincible = 0; // p17

    cFlowCommand Command() const
    {
        cFlowCommand c;
        c.m_byType = 22;
        // The executor reads parameters by position, so this order must stay p0 to p17. A swapped
        // pair would still compile, because the values are plain ints.
        c.m_vParams = {target, varKind, index, who, status, op, source, constant, randMin, randMax,
                       valueVarKind, valueIndex, valueWho, valueStatus, percent, hpMode, show, skipInvincible};
        return c;
    }
};

// Packs the second status operation: p0 is the subject, p1 the flag to change and p2 its new
// value. With subject 5 the flag picks a scroll axis instead, 0 for horizontal and 1 for vertical.
cFlowCommand Op2(int who, int flag, int value, int p3 = 0, int p4 = 0)
{
    cFlowCommand c;
    c.m_byType = 23;
    c.m_vParams = {who, flag, value, p3, p4};
    return c;
}

class StatusCommandTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        // A fixed seed keeps the random value source repeatable from run to run.
        SeedRandom(1);
        m_T.Build();
        cCharaDef heroDef = test::cTestWorld::CharaDef();
        heroDef.m_byKind = 0;
        heroDef.m_nMaxHp = 500;
        heroDef.m_nMaxSp = 50;
        m_pHero = &m_T.AddHero(heroDef, 2, 9);
        cCharaDef def = test::cTestWorld::CharaDef();
        def.m_nMaxHp = 200;
        def.m_nMaxSp = 40;
        m_pSelf = &m_T.AddChara(def, 5, 9);
        m_pOther = &m_T.AddChara(def, 8, 9);
        // HP starts below the maximum (300 of 500, 100 of 200), so a change in either direction
        // shows, and a percentage of the maximum differs from one of the current points.
        m_pHero->m_nHp = 300;
        m_pSelf->m_nHp = 100;
        m_pOther->m_nHp = 100;
        // Slots 1 and 2 are filled and slots 3 and 4 stay empty, which gives the tests both valid
        // targets and missing ones.
        m_pSelf->m_Targets = {m_pOther, m_pHero, nullptr, nullptr};
        // Cleared after the set-up so that a 1 seen later comes from the command under test.
        World().m_bKillCheck = 0;
    }
    void TearDown() override
    {
        // A close request fails the test unless the test announced it. The check comes before the
        // base class tears down.
        if (!m_bCloseExpected) {
            EXPECT_FALSE(IsCloseRequested());
        }
        cLoggedGameRootFixture::TearDown();
    }

    cStageWorld& World() { return m_T.World(); }
    std::vector<int32_t>& GameVars() { return m_T.Progress().m_Vars; }
    void Run(const cOp& op, cCharaBase* chara = nullptr)
    {
        // The command is built anew for each run, so nothing an executor does to it can carry over
        // into the next one.
        cFlowCommand c = op.Command();
        CmdStatusOperation(chara ? *chara : *m_pSelf, c);
    }
    void Run2(const cFlowCommand& command, cCharaBase* chara = nullptr)
    {
        cFlowCommand c = command;
        CmdStatusOperation2(chara ? *chara : *m_pSelf, c);
    }

    test::cTestWorld m_T;
    // These point at characters that m_T created in SetUp; the fixture doesn't delete them itself.
    cHero* m_pHero = nullptr;
    cChara* m_pSelf = nullptr;
    cChara* m_pOther = nullptr;
    bool m_bCloseExpected = false;
};

TEST_F(StatusCommandTest, VariablesWithTheOperators)
{
    GameVars()[7] = 10;
    Run({.target = 1, .varKind = 0, .index = 7, .op = STATUSOP_ADD, .constant = 5});
    EXPECT_EQ(15, GameVars()[7]);
    // Variable kind 1 is the stage variables, and 999 is their last valid index. The value is cut
    // to the limit of 999999.
    Run({.target = 1, .varKind = 1, .index = 999, .op = STATUSOP_SET, .constant = 2000000});
    EXPECT_EQ(999999, World().m_StageVars[999]);
    // The product 2999997000 doesn't fit a 32-bit int and would wrap negative. The result must
    // still be the high bound, so clamping the wrapped number alone would give the wrong end.
    Run({.target = 1, .varKind = 1, .index = 999, .op = STATUSOP_MUL, .constant = 3000});
    EXPECT_EQ(999999, World().m_StageVars[999]);
    // Percent of the current value: 50 % of 15, rounded half away from zero.
    Run({.target = 1, .varKind = 0, .index = 7, .op = STATUSOP_SET, .constant = 50, .percent = 1});
    EXPECT_EQ(8, GameVars()[7]);
    // Division by zero leaves the variable as it was.
    Run({.target = 1, .varKind = 0, .index = 7, .op = STATUSOP_DIV, .constant = 0});
    EXPECT_EQ(8, GameVars()[7]);
    Run({.target = 1, .varKind = 2, .index = 7, .op = STATUSOP_SET, .constant = 1});   // no such kind
    EXPECT_EQ(8, GameVars()[7]);
    // Raw INT_MIN in a variable: divide by -1 is defined.
    GameVars()[3] = INT_MIN;
    // The true quotient is one more than INT_MAX. It wraps back to INT_MIN and is then clamped to
    // -999999.
    Run({.target = 1, .index = 3, .op = STATUSOP_DIV, .constant = -1});
    EXPECT_EQ(-999999, GameVars()[3]);
}

TEST_F(StatusCommandTest, BadVariableIndexGoesThroughTheCheckedAccess)
{
    // Set before the command runs, because TearDown would otherwise fail the test for the close
    // request it provokes.
    m_bCloseExpected = true;
    // Index 1000 is one past the end. The access reports the error and asks the game to close, yet
    // the command carries on and writes its 4.
    Run({.target = 1, .varKind = 1, .index = 1000, .op = STATUSOP_SET, .constant = 4});
    EXPECT_EQ(4, World().m_StageVars[0]);   // element 0 stands in
    EXPECT_NE(std::string::npos, Report().find("err V[1000] ( 1000 ,"));
    EXPECT_TRUE(IsCloseRequested());
}

TEST_F(StatusCommandTest, ValueSources)
{
    m_pOther->m_Def.m_nPower = 70;
    m_pOther->m_CharaVars[3] = 33;
    World().m_StageVars[4] = 44;
    // Unlimited lives are stored as a special value, which a value source reads as 100.
    m_T.Progress().m_nLives = kUnlimitedLives;
    struct Case { cOp m_Op; int m_nWant; } cases[] = {
        {{.source = STATUSSRC_STATUS, .valueWho = 1, .valueStatus = CHARAST_POWER}, 70},
        {{.source = STATUSSRC_STATUS, .valueIndex = 3, .valueWho = 1, .valueStatus = CHARAST_VAR}, 33},
        {{.source = STATUSSRC_STATUS, .valueWho = 2, .valueStatus = CHARAST_HP}, 300},
        {{.source = STATUSSRC_STATUS, .valueWho = 5, .valueStatus = SYSST_LIVES}, 100},
        {{.source = STATUSSRC_VARIABLE, .valueVarKind = 1, .valueIndex = 4}, 44},
        {{.source = STATUSSRC_VARIABLE, .valueVarKind = 7, .valueIndex = 4}, 0},
        {{.source = 9, .constant = 5}, 0},
    };
    for (const Case& c : cases) {
        cOp op = c.m_Op;
        op.target = 1;
        op.index = 1;
        // The -1 proves that a write took place: the unknown variable kind and the unknown source
        // both expect 0, which an untouched variable could not show.
        GameVars()[1] = -1;
        Run(op);
        EXPECT_EQ(c.m_nWant, GameVars()[1]) << "source " << op.source << " status " << op.valueStatus;
    }
    // Random: between the bounds in either order, one draw per run.
    for (int i = 0; i < 50; ++i) {
        // The bounds are passed in reverse, with the minimum at 6 and the maximum at 1.
        Run({.target = 1, .index = 2, .source = STATUSSRC_RANDOM, .randMin = 6, .randMax = 1});
        EXPECT_GE(GameVars()[2], 1);
        EXPECT_LE(GameVars()[2], 6);
    }
    // The span of this range doesn't fit a 32-bit int. No result is checked; the run just has to
    // complete.
    Run({.target = 1, .index = 2, .source = STATUSSRC_RANDOM, .randMin = INT_MIN, .randMax = INT_MAX});
}

// Unlike an unknown source, which writes 0, a value that can't be read ends the command before the
// target is touched. The variable therefore keeps its 5.
TEST_F(StatusCommandTest, SourcesThatEndTheCommand)
{
    GameVars()[1] = 5;
    // An empty target slot.
    Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 3, .valueStatus = CHARAST_HP});
    // The sight of a character that is not the hero.
    Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 1, .valueStatus = CHARAST_SIGHT});
    EXPECT_EQ(5, GameVars()[1]);
    m_pHero->m_Def.m_bySight = 12;
    Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 2, .valueStatus = CHARAST_SIGHT});
    EXPECT_EQ(12, GameVars()[1]);
    // Reading the stop value recomputes the friction from it.
    m_pOther->m_Def.m_wStop = 50;
    // An impossible friction makes the recomputation visible. The read has this side effect on the
    // character it reads, not on the one executing.
    m_pOther->m_dFriction = -1;
    Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 1, .valueStatus = CHARAST_STOP});
    EXPECT_EQ(FrictionFromStop(50, World().m_dSubSteps), m_pOther->m_dFriction);
}

TEST_F(StatusCommandTest, SystemStatuses)
{
    cStageWorld& w = World();
    w.m_nTime = 100;
    // 100 + 5000 is cut to the timer's limit of 999.
    Run({.who = 5, .status = SYSST_TIME, .op = STATUSOP_ADD, .constant = 5000});
    EXPECT_EQ(999, w.m_nTime);
    // Half of 999 is 499.5, which rounds up to 500.
    Run({.who = 5, .status = SYSST_TIME, .op = STATUSOP_SET, .constant = 50, .percent = 1});
    EXPECT_EQ(500, w.m_nTime);
    // A stopped timer reads 0 as a value, but the operation works on the timer itself.
    w.m_bTimeStopped = 1;
    // The stopped timer still holds 500, as the subtraction below shows by leaving 499.
    Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 5, .valueStatus = SYSST_TIME});
    EXPECT_EQ(0, GameVars()[1]);
    Run({.who = 5, .status = SYSST_TIME, .op = STATUSOP_SUB, .constant = 1});
    EXPECT_EQ(499, w.m_nTime);

    // Scroll speeds: the setting changes and scrolling restarts with the axis's switch.
    w.m_ScrollX.SetAutoScroll(1, 20, w.m_dSubSteps);
    // 20 * 100 = 2000 is cut to 480. The setting is an integer, while the speed actually used is a
    // tenth of it divided among the sub-steps of a frame, so both must change together.
    Run({.who = 5, .status = SYSST_SCROLL_X, .op = STATUSOP_MUL, .constant = 100});
    EXPECT_EQ(480, w.m_ScrollX.m_nAutoSpeed);
    EXPECT_DOUBLE_EQ(480 * 0.1 / w.m_dSubSteps, w.m_ScrollX.m_dAutoSpeed);
    // The vertical axis was never switched on, so the new setting is stored but the running speed
    // stays 0.
    Run({.who = 5, .status = SYSST_SCROLL_Y, .op = STATUSOP_SET, .constant = -7});
    EXPECT_EQ(-7, w.m_ScrollY.m_nAutoSpeed);
    EXPECT_EQ(0, w.m_ScrollY.m_bAutoScroll);   // off stays off
    EXPECT_EQ(0.0, w.m_ScrollY.m_dAutoSpeed);

    m_T.Progress().m_nStageScore = 10;
    Run({.who = 5, .status = SYSST_SCORE, .op = STATUSOP_SUB, .constant = 50});
    EXPECT_EQ(0, m_T.Progress().m_nStageScore);
    m_T.Progress().m_nLives = 3;
    Run({.who = 5, .status = SYSST_LIVES, .op = STATUSOP_ADD, .constant = 200});
    EXPECT_EQ(99, m_T.Progress().m_nLives);
    m_T.Progress().m_nLives = kUnlimitedLives;
    // Unlimited lives resist even a plain set. Without that exception the command would turn them
    // into an ordinary count of 1.
    Run({.who = 5, .status = SYSST_LIVES, .op = STATUSOP_SET, .constant = 1});
    EXPECT_EQ(kUnlimitedLives, m_T.Progress().m_nLives);
}

// The percent flag makes the operand a percentage of the timer and of the scroll
// speeds; score, lives and the hero's sight take the operand as it is.
TEST_F(StatusCommandTest, PercentFlagOnSystemStatusesAndTheSight)
{
    cStageWorld& w = World();
    struct Case {
        const char* name;
        int who, status;
        int start;
        int want;   // after "add 50" with the percent flag
    };
    // Time and score both start at 200 to show the difference: 50 percent of 200 is 100, so time
    // reaches 300, while score takes the plain 50 and reaches 250.
    const Case cases[] = {
        {"time", 5, SYSST_TIME, 200, 300},
        {"horizontal scroll speed", 5, SYSST_SCROLL_X, 20, 30},
        {"score", 5, SYSST_SCORE, 200, 250},
        {"lives", 5, SYSST_LIVES, 20, 70},
        {"hero's sight", 2, CHARAST_SIGHT, 20, 40},   // 20 + 50, clamped to 40
    };
    for (const Case& c : cases) {
        // Picks the field the case is about and reads it when called, after the command has run.
        auto value = [&]() -> int32_t {
            switch (c.status) {
            case SYSST_TIME: return w.m_nTime;
            case SYSST_SCROLL_X: return w.m_ScrollX.m_nAutoSpeed;
            case SYSST_SCORE: return m_T.Progress().m_nStageScore;
            case SYSST_LIVES: return m_T.Progress().m_nLives;
            default: return m_pHero->m_Def.m_bySight;
            }
        };
        // The fields are all reset on each pass, whichever one is tested. The largest start, 200,
        // still fits the 8-bit sight.
        w.m_nTime = c.start;
        w.m_ScrollX.SetAutoScroll(1, c.start, w.m_dSubSteps);
        m_T.Progress().m_nStageScore = c.start;
        m_T.Progress().m_nLives = c.start;
        m_pHero->m_Def.m_bySight = static_cast<uint8_t>(c.start);
        Run({.who = c.who, .status = c.status, .op = STATUSOP_ADD, .constant = 50, .percent = 1});
        EXPECT_EQ(c.want, value()) << c.name;
    }
}

// One operation on one character status: the starting value, the operator and operand, and the
// value expected when the status is read back.
struct cFieldCase {
    int m_nStatus;
    int m_nStart;
    int m_nOp;
    int m_nOperand;
    int m_nWant;
};

// Definition statuses per width and bounds on another character.
TEST_F(StatusCommandTest, CharacterStatusesPerWidth)
{
    const cFieldCase cases[] = {
        {CHARAST_ID, 50, STATUSOP_ADD, 200, 0},     // 200 is -56 in 8 bits
        {CHARAST_ID, 99, STATUSOP_ADD, 100, 0},     // 199 wraps to -57 in 8 bits
        {CHARAST_ID, 10, STATUSOP_ADD, 30, 40},
        {CHARAST_Z, 3, STATUSOP_ADD, 10, 7},
        {CHARAST_MARK, 100, STATUSOP_ADD, 100, 119},
        {CHARAST_IMPACT, 5, STATUSOP_MUL, -10, -20},
        {CHARAST_RESIST, 5, STATUSOP_SUB, 10, 0},
        {CHARAST_STOP, 100, STATUSOP_SET, 50, 50},
        {CHARAST_POWER, 999999, STATUSOP_MUL, 3000, 999999},
        {CHARAST_DEFENCE, 10, STATUSOP_SUB, 100, 0},
        {CHARAST_KILL_SCORE, 10, STATUSOP_SET, -2000000, -999999},
    };
    for (const cFieldCase& c : cases) {
        cCharaDef& d = m_pOther->m_Def;
        // The start value goes straight into the field, past the clamping of the status operation,
        // so it has to fit the field's own type.
        switch (c.m_nStatus) {
        case CHARAST_ID: d.m_byCharaId = static_cast<uint8_t>(c.m_nStart); break;
        case CHARAST_Z: d.m_byZ = static_cast<uint8_t>(c.m_nStart); break;
        case CHARAST_MARK: d.m_wMarkNo = static_cast<int16_t>(c.m_nStart); break;
        case CHARAST_IMPACT: d.m_byImpact = static_cast<int8_t>(c.m_nStart); break;
        case CHARAST_RESIST: d.m_byImpactResist = static_cast<uint8_t>(c.m_nStart); break;
        case CHARAST_STOP: d.m_wStop = static_cast<int16_t>(c.m_nStart); break;
        case CHARAST_POWER: d.m_nPower = c.m_nStart; break;
        case CHARAST_DEFENCE: d.m_nDefence = c.m_nStart; break;
        case CHARAST_KILL_SCORE: d.m_nScore = c.m_nStart; break;
        }
        // For example, layer 3 + 10 = 13 is cut to 7, and impact 5 * -10 = -50 is cut to -20.
        Run({.who = 1, .status = c.m_nStatus, .op = c.m_nOp, .constant = c.m_nOperand});
        // Read back as a value source.
        Run({.target = 1, .index = 1, .source = STATUSSRC_STATUS, .valueWho = 1, .valueStatus = c.m_nStatus});
        EXPECT_EQ(c.m_nWant, GameVars()[1]) << "status " << c.m_nStatus;
    }
    // The stop case left 50 behind and the cases after it don't touch that field, so the friction
    // must still match it.
    EXPECT_EQ(FrictionFromStop(50, World().m_dSubSteps), m_pOther->m_dFriction);
    // Percent of the current value on an 8-bit field: 50 % of 40 = 20.
    m_pOther->m_Def.m_byCharaId = 40;
    Run({.who = 1, .status = CHARAST_ID, .op = STATUSOP_SET, .constant = 50, .percent = 1});
    EXPECT_EQ(20, m_pOther->m_Def.m_byCharaId);
    // The character variable named by p2.
    Run({.index = 8, .who = 0, .status = CHARAST_VAR, .op = STATUSOP_SET, .constant = 12});
    EXPECT_EQ(12, m_pSelf->m_CharaVars[8]);
}

TEST_F(StatusCommandTest, SightIsTheHerosOnly)
{
    m_pOther->m_Def.m_bySight = 3;
    // A character that isn't the hero is ignored: its sight stays 3 and the mask isn't marked as
    // stale.
    Run({.who = 1, .status = CHARAST_SIGHT, .op = STATUSOP_SET, .constant = 10});
    EXPECT_EQ(3, m_pOther->m_Def.m_bySight);
    EXPECT_EQ(0, World().m_bSightMaskStale);
    // For the hero, 100 is cut to 40. The sight in dots is derived from the new value, and the
    // mask is marked for rebuilding; leaving either out would let the picture disagree with the
    // definition.
    Run({.who = 2, .status = CHARAST_SIGHT, .op = STATUSOP_SET, .constant = 100});
    EXPECT_EQ(40, m_pHero->m_Def.m_bySight);
    EXPECT_EQ(HblToDot(40), m_pHero->m_nSightDots);
    EXPECT_EQ(1, World().m_bSightMaskStale);
}

TEST_F(StatusCommandTest, MaximumHpLowersHpAndChecksKills)
{
    // Lowering the maximum from 200 to 60 pulls the current 100 HP down with it. The character is
    // still alive, so no kill check is requested.
    Run({.who = 1, .status = CHARAST_MHP, .op = STATUSOP_SET, .constant = 60});
    EXPECT_EQ(60, m_pOther->m_Def.m_nMaxHp);
    EXPECT_EQ(60, m_pOther->m_nHp);
    EXPECT_EQ(0, World().m_bKillCheck);
    // A maximum of 0 is allowed here and takes HP with it.
    Run({.who = 1, .status = CHARAST_MHP, .op = STATUSOP_SET, .constant = -5});
    EXPECT_EQ(0, m_pOther->m_nHp);
    EXPECT_EQ(1, World().m_bKillCheck);
    World().m_bKillCheck = 0;
    // The executing character also drops to 0 HP, but no kill check is requested for it.
    Run({.who = 0, .status = CHARAST_MHP, .op = STATUSOP_SET, .constant = 0});
    EXPECT_EQ(0, m_pSelf->m_nHp);
    EXPECT_EQ(0, World().m_bKillCheck);   // the executing character is not kill-checked
    Run({.who = 2, .status = CHARAST_MSP, .op = STATUSOP_SET, .constant = 10});
    // SP is put above the maximum of 10 by hand. The next command lowers the maximum to 5 and must
    // bring SP down to 5 too.
    m_pHero->m_nSp = 50;
    Run({.who = 2, .status = CHARAST_MSP, .op = STATUSOP_SUB, .constant = 5});
    EXPECT_EQ(5, m_pHero->m_nSp);
}

TEST_F(StatusCommandTest, HpChangesGoThroughTheCharacter)
{
    m_pOther->m_nHp = 100;
    Run({.who = 1, .status = CHARAST_HP, .op = STATUSOP_SUB, .constant = 30});
    EXPECT_EQ(70, m_pOther->m_nHp);
    // Percent of the maximum: 50 % of 200.
    Run({.who = 1, .status = CHARAST_HP, .op = STATUSOP_SET, .constant = 50, .hpMode = 1});
    EXPECT_EQ(100, m_pOther->m_nHp);
    // Percent of the current points: 10 % of 100.
    Run({.who = 1, .status = CHARAST_HP, .op = STATUSOP_SUB, .constant = 10, .hpMode = 2});
    EXPECT_EQ(90, m_pOther->m_nHp);
    EXPECT_EQ(0, World().m_bKillCheck);
    // Reaching 0 HP requests a kill check for another character. The same command on the executing
    // character, below, empties its HP without one.
    Run({.who = 1, .status = CHARAST_HP, .op = STATUSOP_SET, .constant = 0});
    EXPECT_EQ(0, m_pOther->m_nHp);
    EXPECT_EQ(1, World().m_bKillCheck);
    World().m_bKillCheck = 0;
    Run({.who = 0, .status = CHARAST_HP, .op = STATUSOP_SET, .constant = 0});
    EXPECT_EQ(0, m_pSelf->m_nHp);
    EXPECT_EQ(0, World().m_bKillCheck);
    m_pHero->m_nSp = 10;
    // 10 + 100 is cut to the hero's maximum SP of 50.
    Run({.who = 2, .status = CHARAST_SP, .op = STATUSOP_ADD, .constant = 100});
    EXPECT_EQ(50, m_pHero->m_nSp);
    EXPECT_EQ(0, World().m_bKillCheck);
}

TEST_F(StatusCommandTest, InvincibleTargetsCanBeSkipped)
{
    m_pOther->m_Def.m_byInvincible = 2;
    m_pOther->m_Def.m_nPower = 5;
    // With the skip flag set, the invincible target keeps its power of 5. The same command without
    // the flag changes it to 9.
    Run({.who = 1, .status = CHARAST_POWER, .op = STATUSOP_SET, .constant = 9, .skipInvincible = 1});
    EXPECT_EQ(5, m_pOther->m_Def.m_nPower);
    Run({.who = 1, .status = CHARAST_POWER, .op = STATUSOP_SET, .constant = 9});
    EXPECT_EQ(9, m_pOther->m_Def.m_nPower);
    Run({.who = 3, .status = CHARAST_POWER, .op = STATUSOP_SET, .constant = 1});   // empty slot
    Run({.who = 6, .status = CHARAST_POWER, .op = STATUSOP_SET, .constant = 1});   // no such subject
    // The two commands above would have written 1, so a 9 shows that neither fell back to this
    // character.
    EXPECT_EQ(9, m_pOther->m_Def.m_nPower);
}

TEST_F(StatusCommandTest, ShortCommandsReadMissingParametersAsZero)
{
    cFlowCommand c;
    c.m_byType = 22;
    // The operator, source and constant lie beyond the end of this list. Read as zero, they mean
    // "set", "constant" and 0.
    c.m_vParams = {1, 0, 5};   // set common variable 5 to the constant 0
    GameVars()[5] = 9;
    CmdStatusOperation(*m_pSelf, c);
    EXPECT_EQ(0, GameVars()[5]);
    // With no parameters at all, subject and flag are both 0, which makes the executing character
    // vanish.
    c.m_vParams.clear();
    CmdStatusOperation2(*m_pSelf, c);   // vanish of self
    EXPECT_EQ(1, m_pSelf->m_bVanish);
}

TEST_F(StatusCommandTest, SecondOperationFlags)
{
    // Vanishing another character requests a kill check; the executing character vanishing,
    // further down, does not.
    Run2(Op2(1, 0, 0));
    EXPECT_EQ(1, m_pOther->m_bVanish);
    EXPECT_EQ(1, World().m_bKillCheck);
    World().m_bKillCheck = 0;
    Run2(Op2(2, 0, 0));   // the hero loses its HP instead
    EXPECT_EQ(0, m_pHero->m_nHp);
    EXPECT_EQ(0, m_pHero->m_bVanish);
    EXPECT_EQ(1, World().m_bKillCheck);
    World().m_bKillCheck = 0;
    Run2(Op2(0, 0, 0));
    EXPECT_EQ(1, m_pSelf->m_bVanish);
    EXPECT_EQ(0, World().m_bKillCheck);

    Run2(Op2(1, 1, 1));
    EXPECT_EQ(1, m_pOther->m_Def.m_byTransparent);
    Run2(Op2(1, 2, 0));
    EXPECT_EQ(0, m_pOther->m_Def.m_byFixedFacing);
    Run2(Op2(1, 4, 2));
    EXPECT_EQ(2, m_pOther->m_Def.m_byInvincible);
    // One flag drives two fields: the definition's scroll setting and the character's own follow
    // state. The value 0x101 must arrive as 1 in both.
    Run2(Op2(1, 6, 0x101));
    EXPECT_EQ(1, m_pOther->m_Def.m_byScrollSync);
    EXPECT_EQ(1, m_pOther->m_bFollowView);
    Run2(Op2(3, 1, 1));   // empty slot: nothing
    Run2(Op2(1, 9, 1));   // unknown flag: nothing
}

TEST_F(StatusCommandTest, GiantScaleWithResizeGrace)
{
    // A change of scale gives two steps of grace. The counter is reset by hand afterwards, so the
    // next run shows whether it was granted again.
    Run2(Op2(1, 5, 3));
    EXPECT_EQ(3, m_pOther->m_Def.m_byGiant);
    EXPECT_EQ(2, m_pOther->m_nGraceSteps);
    m_pOther->m_nGraceSteps = 0;
    Run2(Op2(1, 5, 3));   // the same scale: no grace
    EXPECT_EQ(0, m_pOther->m_nGraceSteps);
    Run2(Op2(1, 5, 0));   // below the scales: normal size
    EXPECT_EQ(1, m_pOther->m_Def.m_byGiant);
    // Scales run from 1 to 10, so 300 ends at 10.
    Run2(Op2(1, 5, 300));
    EXPECT_EQ(10, m_pOther->m_Def.m_byGiant);
    // With the old behaviour switch there is no grace.
    World().m_Compat.m_bCompat831 = 1;
    m_pOther->m_nGraceSteps = 0;
    // The scale still changes, from 10 to 2; the compatibility switch suppresses just the grace.
    Run2(Op2(1, 5, 2));
    EXPECT_EQ(0, m_pOther->m_nGraceSteps);
    EXPECT_EQ(2, m_pOther->m_Def.m_byGiant);
}

TEST_F(StatusCommandTest, SystemAutoScrollSwitches)
{
    cStageWorld& w = World();
    // Stores a speed of 30 with scrolling off, so that switching it on has a setting to start
    // from.
    w.m_ScrollX.SetAutoScroll(0, 30, w.m_dSubSteps);
    Run2(Op2(5, 0, 1));
    EXPECT_EQ(1, w.m_ScrollX.m_bAutoScroll);
    EXPECT_DOUBLE_EQ(30 * 0.1 / w.m_dSubSteps, w.m_ScrollX.m_dAutoSpeed);
    // Switching off clears the running speed but not the setting, which lets a later switch-on
    // resume at 30.
    Run2(Op2(5, 0, 0));
    EXPECT_EQ(0.0, w.m_ScrollX.m_dAutoSpeed);
    EXPECT_EQ(30, w.m_ScrollX.m_nAutoSpeed);   // the speed is kept while off
    Run2(Op2(5, 1, 1));
    EXPECT_EQ(1, w.m_ScrollY.m_bAutoScroll);
}

// ---- the status condition ----

cCond StatusCond(int who, int what, int op, int value, int percent = 0)
{
    cCond c;
    c.m_byKind = 4;
    // Left kind 0 tests a status and 1 tests a variable. Tests on variables change this field and
    // fill in the variable kind and index themselves.
    c.m_byLeftKind = 0;
    c.m_byLeftWho = static_cast<uint8_t>(who);
    c.m_byLeftWhat = static_cast<uint8_t>(what);
    // The right side is a constant by default; tests of other value sources overwrite this
    // afterwards.
    c.m_byRightSource = STATUSSRC_CONSTANT;
    c.m_nValue = value;
    c.m_byOp = static_cast<uint8_t>(op);
    c.m_byPercent = static_cast<uint8_t>(percent);
    return c;
}

TEST_F(StatusCommandTest, ConditionOnStatuses)
{
    m_pOther->m_nHp = 100;   // maximum 200
    // Operator 0 asks for equality, 2 for at least, 4 for more than and 5 for less than. In the
    // third case 49 percent of the maximum 200 is 98, and 100 is more than that.
    struct Case { cCond m_Cond; int m_nWant; } cases[] = {
        {StatusCond(1, CHARAST_HP, 0, 100), 1},
        {StatusCond(1, CHARAST_HP, 0, 50, 1), 1},       // half the maximum
        {StatusCond(1, CHARAST_HP, 4, 49, 1), 1},
        {StatusCond(1, CHARAST_POWER, 0, 50, 1), 1},    // no maximum: compared with 0
        {StatusCond(3, CHARAST_HP, 2, 0), 0},           // empty slot
        {StatusCond(2, CHARAST_HP, 0, 300), 1},         // the hero in slot 2
        {StatusCond(0, CHARAST_ID, 0, 256), 1},         // 256 is 0 in 8 bits
        {StatusCond(0, CHARAST_Z, 0, 8), 0},            // 8 is clamped to 7; the layer is 3
        {StatusCond(0, CHARAST_Z, 0, 3), 1},
        {StatusCond(0, 15, 0, 0), 0},                   // no such status
        {StatusCond(5, SYSST_TIME, 0, 0), 1},
        {StatusCond(5, SYSST_SCORE, 5, 1), 1},
        {StatusCond(5, 9, 0, 0), 0},
    };
    for (const Case& c : cases) {
        const cCond& cond = c.m_Cond;
        EXPECT_EQ(c.m_nWant, CheckStatusCond(World(), cond, m_pSelf))
            << "who " << int(cond.m_byLeftWho) << " what " << int(cond.m_byLeftWhat) << " value " << c.m_Cond.m_nValue;
    }
}

TEST_F(StatusCommandTest, ConditionValueSourcesAndVariables)
{
    cCond cond = StatusCond(0, CHARAST_HP, 0, 0);
    cond.m_byRightSource = STATUSSRC_STATUS;
    cond.m_byRightWho = 1;
    cond.m_byRightWhat = CHARAST_HP;
    EXPECT_EQ(1, CheckStatusCond(World(), cond, m_pSelf));   // both 100
    // A value that can't be read makes the condition false, much as it ends a status operation
    // early.
    cond.m_byRightWho = 4;   // an empty value slot: false
    EXPECT_EQ(0, CheckStatusCond(World(), cond, m_pSelf));
    cond.m_byRightWho = 1;
    cond.m_byRightWhat = CHARAST_SIGHT;   // a character's sight as a value: false
    EXPECT_EQ(0, CheckStatusCond(World(), cond, m_pSelf));

    // Variables: common or stage; a percentage of a variable is 0.
    cCond var = StatusCond(0, 0, 0, 12);
    var.m_byLeftKind = 1;
    var.m_byLeftVarKind = 1;
    var.m_wIndex = 20;
    World().m_StageVars[20] = 12;
    EXPECT_EQ(1, CheckStatusCond(World(), var, m_pSelf));
    // The right side becomes 0 in percent mode, so a variable holding 12 no longer matches, and
    // one holding 0 does.
    var.m_byPercent = 1;
    EXPECT_EQ(0, CheckStatusCond(World(), var, m_pSelf));
    World().m_StageVars[20] = 0;
    EXPECT_EQ(1, CheckStatusCond(World(), var, m_pSelf));
    // An unknown variable kind fails the condition outright. Were it read as 0, it would equal the
    // right side, which is 0 here, and pass.
    var.m_byLeftVarKind = 2;
    EXPECT_EQ(0, CheckStatusCond(World(), var, m_pSelf));
    // Without a character "self" is false; system and variable tests still answer.
    cCond self = StatusCond(0, CHARAST_HP, 2, 0);
    // Any HP of 0 or more would satisfy this test, so the false result comes from the missing
    // character.
    EXPECT_EQ(0, CheckStatusCond(World(), self, nullptr));
    cCond time = StatusCond(5, SYSST_TIME, 0, 0);
    EXPECT_EQ(1, CheckStatusCond(World(), time, nullptr));
}

TEST_F(StatusCommandTest, ConditionOnUnlimitedLives)
{
    m_T.Progress().m_nLives = kUnlimitedLives;
    cCond lives = StatusCond(5, SYSST_LIVES, 0, 100);
    EXPECT_EQ(1, CheckStatusCond(World(), lives, m_pSelf));
    // With this switch on, unlimited lives match neither 100 nor 0, while a real count of 0 still
    // matches. The special value must therefore be told apart before the comparison, not just
    // converted to 0.
    World().m_bUnlimitedLivesReadZero = 1;
    EXPECT_EQ(0, CheckStatusCond(World(), lives, m_pSelf));
    lives.m_nValue = 0;
    EXPECT_EQ(0, CheckStatusCond(World(), lives, m_pSelf));   // not even as 0
    m_T.Progress().m_nLives = 0;
    EXPECT_EQ(1, CheckStatusCond(World(), lives, m_pSelf));
}

// Through the flow runtime: a flow's status operation runs from the command table, and
// a flow gated by a status condition starts once the condition holds.
TEST_F(StatusCommandTest, FlowsRunTheCommandsAndTestTheCondition)
{
    // Flow a sets stage variable 3 to 7, and flow b waits for that 7 before it adds 1 to variable
    // 4. Variable 4 thus records whether b ever started.
    cOp set{.target = 1, .varKind = 1, .index = 3, .op = STATUSOP_SET, .constant = 7};
    cFlow a;
    a.m_vCommands = {set.Command()};
    cOp mark{.target = 1, .varKind = 1, .index = 4, .op = STATUSOP_ADD, .constant = 1};
    cFlow b;
    b.m_vCommands = {mark.Command()};
    cCond cond = StatusCond(0, 0, 0, 7);
    cond.m_byLeftKind = 1;
    cond.m_byLeftVarKind = 1;
    cond.m_wIndex = 3;
    b.m_vConds = {cond};
    // Checked before the frames run, so the later true result has to come from flow a.
    EXPECT_FALSE(CheckCond(World(), cond, nullptr));

    cCharaDef def = test::cTestWorld::CharaDef();
    def.m_vFlows = {a, b};
    cChara& c = m_T.AddChara(def, 11, 9);
    ASSERT_EQ(2u, c.m_FlowStates.size());
    m_T.RunFrames(3);
    EXPECT_EQ(7, World().m_StageVars[3]);
    // A lower bound, because b may run more than once within the three frames while its condition
    // holds.
    EXPECT_GE(World().m_StageVars[4], 1);
    EXPECT_TRUE(CheckCond(World(), cond, nullptr));

    // The item command set reaches the same executors (types 7 and 8).
    cFlowCommand item = set.Command();
    item.m_byKind = 1;
    item.m_byType = 7;
    // Position 7 is the constant. Changing it from 7 to 9 tells this write apart from the one flow
    // a already made.
    item.m_vParams[7] = 9;
    // ASSERT stops the test here if the entry is empty; EXPECT would go on and call a null
    // function pointer.
    ASSERT_NE(nullptr, FlowCommandTable[7]);
    FlowCommandTable[7](*m_pHero, item);
    EXPECT_EQ(9, World().m_StageVars[3]);
    ASSERT_NE(nullptr, FlowCommandTable[8]);
    // The entry is called directly by its index, so the command keeps the type Op2 gave it.
    // Subject 0 is the hero here, since the hero is passed as the executing character.
    cFlowCommand transparent = Op2(0, 1, 1);
    FlowCommandTable[8](*m_pHero, transparent);
    EXPECT_EQ(1, m_pHero->m_Def.m_byTransparent);
}

} // namespace
} // namespace tv
