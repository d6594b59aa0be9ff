#include "flow/status_commands.h"

#include <vector>

#include "flow/expression.h"
#include "flow/status_ops.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/cond.h"
#include "records/flow_command.h"
#include "kernel/checked_access.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"

namespace tv {

namespace {

constexpr int kStatusOpParams = 18;
constexpr int kStatusOp2Params = 5;
constexpr int kGiantMin = 1;   // the scales a definition and the command store: 1 normal
constexpr int kGiantMax = 10;

cStageWorld* WorldOf(cCharaBase* chara)
{
    if (chara && chara->m_pWorld) return chara->m_pWorld;
    return CurrentWorld();
}

// The command's int parameters, missing ones read as 0 (commands stored with fewer
// parameters than the type has).
struct cParams {
    explicit cParams(const cFlowCommand& command, int count) : m_Values(command.m_vParams)
    {
        if (m_Values.size() < static_cast<size_t>(count)) m_Values.resize(static_cast<size_t>(count), 0);
    }
    int32_t operator[](int n) const { return m_Values[static_cast<size_t>(n)]; }
    std::vector<int32_t> m_Values;
};

bool IsHero(const cCharaBase& chara) { return AsHero(&chara) != nullptr; }

// Self for 0, the character of target slot 1-4, null for an empty slot or another number.
cCharaBase* Subject(cCharaBase* self, int who)
{
    if (who == STATUSWHO_SELF) return self;
    if (who >= 1 && who <= TARGET_SLOTS && self) return self->m_Targets[static_cast<size_t>(who - 1)];
    return nullptr;
}

// The common (kind 0) or stage (kind 1) variables; null for any other kind.
std::vector<int32_t>* Variables(cStageWorld& world, int kind)
{
    if (kind == 0) return &world.Progress().GameVars();
    if (kind == 1) return &world.m_StageVars;
    return nullptr;
}

void RecomputeFriction(cStageWorld& world, cCharaBase& chara)
{
    chara.m_dFriction = FrictionFromStop(static_cast<uint16_t>(chara.m_Def.m_wStop), world.m_dSubSteps);
}

// A character status as the operations read it; s8 and s16 fields sign-extended.
// The character variable is read at varIndex through the checked access.
int32_t ReadCharaStatus(cCharaBase& c, int status, int varIndex)
{
    const cCharaDef& d = c.m_Def;
    switch (status) {
    case CHARAST_VAR: return CheckedAt(c.m_CharaVars, varIndex, "character variable");
    case CHARAST_HP: return c.m_nHp;
    case CHARAST_SP: return c.m_nSp;
    case CHARAST_MHP: return d.m_nMaxHp;
    case CHARAST_MSP: return d.m_nMaxSp;
    case CHARAST_ID: return SignedByte(d.m_byCharaId);
    case CHARAST_Z: return SignedByte(d.m_byZ);
    case CHARAST_MARK: return d.m_wMarkNo;
    case CHARAST_SIGHT: return SignedByte(d.m_bySight);
    case CHARAST_POWER: return d.m_nPower;
    case CHARAST_IMPACT: return d.m_byImpact;
    case CHARAST_DEFENCE: return d.m_nDefence;
    case CHARAST_RESIST: return SignedByte(d.m_byImpactResist);
    case CHARAST_STOP: return d.m_wStop;
    case CHARAST_KILL_SCORE: return d.m_nScore;
    default: return 0;
    }
}

// Writes an s8 or s16 status (the low bits) or an int status of the definition.
void WriteDefStatus(cCharaBase& c, int status, int32_t value)
{
    cCharaDef& d = c.m_Def;
    switch (status) {
    case CHARAST_ID: d.m_byCharaId = static_cast<uint8_t>(value); break;
    case CHARAST_Z: d.m_byZ = static_cast<uint8_t>(value); break;
    case CHARAST_MARK: d.m_wMarkNo = static_cast<int16_t>(value); break;
    case CHARAST_SIGHT: d.m_bySight = static_cast<uint8_t>(value); break;
    case CHARAST_POWER: d.m_nPower = value; break;
    case CHARAST_IMPACT: d.m_byImpact = static_cast<int8_t>(value); break;
    case CHARAST_DEFENCE: d.m_nDefence = value; break;
    case CHARAST_RESIST: d.m_byImpactResist = static_cast<uint8_t>(value); break;
    case CHARAST_STOP: d.m_wStop = static_cast<int16_t>(value); break;
    case CHARAST_KILL_SCORE: d.m_nScore = value; break;
    default: break;
    }
}

// A system status as read by a value source or a condition: the timer reads 0 while
// it is stopped; the scroll speeds are the stage's settings (kept while scrolling is
// off); lives are read as stored (999999 unlimited).
int32_t ReadSystemStatus(cStageWorld& world, int status)
{
    switch (status) {
    case SYSST_TIME: return world.m_bTimeStopped ? 0 : world.m_nTime;
    case SYSST_SCROLL_X: return world.m_ScrollX.m_nAutoSpeed;
    case SYSST_SCROLL_Y: return world.m_ScrollY.m_nAutoSpeed;
    case SYSST_SCORE: return world.Progress().StageScore();
    case SYSST_LIVES: return world.Progress().Lives();
    default: return 0;
    }
}

// Where a value comes from, as the operation and the condition store it.
struct cValueSource {
    int m_nSource;
    int32_t m_nConstant;
    int32_t m_nRandMin, m_nRandMax;
    int m_nVarKind;
    int m_nVarIndex;   // variable index, or the character variable of status 0
    int m_nWho;
    int m_nWhat;
};

// The value of a source. False when the source names a status of an empty target
// slot, or the sight of a character that is not the hero: the operation does nothing
// and the condition is false.
bool ReadValue(cStageWorld& world, cCharaBase* self, const cValueSource& s, int32_t& v)
{
    switch (s.m_nSource) {
    case STATUSSRC_CONSTANT: v = s.m_nConstant; return true;
    case STATUSSRC_RANDOM: v = RandBetween(s.m_nRandMin, s.m_nRandMax); return true;
    case STATUSSRC_STATUS: {
        if (s.m_nWho == STATUSWHO_SYSTEM) {
            v = s.m_nWhat == SYSST_LIVES ? ReadLives(ReadSystemStatus(world, SYSST_LIVES), world.m_bUnlimitedLivesReadZero)
                                         : ReadSystemStatus(world, s.m_nWhat);
            return true;
        }
        cCharaBase* subject = Subject(self, s.m_nWho);
        if (!subject) return false;
        if (s.m_nWhat == CHARAST_SIGHT && !IsHero(*subject)) return false;
        if (s.m_nWhat == CHARAST_STOP) RecomputeFriction(world, *subject);
        v = ReadCharaStatus(*subject, s.m_nWhat, s.m_nVarIndex);
        return true;
    }
    case STATUSSRC_VARIABLE: {
        std::vector<int32_t>* vars = Variables(world, s.m_nVarKind);
        v = vars ? CheckedAt(*vars, s.m_nVarIndex, VarKindName(s.m_nVarKind)) : 0;
        return true;
    }
    default: v = 0; return true;
    }
}

// The percent-of-current-value flag: the operand becomes that percentage of the
// value it changes.
int32_t OfCurrent(bool percent, int32_t v, int32_t current) { return percent ? PercentInt(v, current) : v; }

// The percent flag reaches the timer and the scroll speeds only; score and lives take
// the operand as it is.
void OperateOnSystem(cStageWorld& world, const cParams& p, int32_t v)
{
    const int op = p[5];
    const bool percent = p[14] != 0;
    switch (p[4]) {
    case SYSST_TIME:
        world.m_nTime = ApplyIntOp(world.m_nTime, OfCurrent(percent, v, world.m_nTime), op, 0, 999);
        break;
    case SYSST_SCROLL_X:
    case SYSST_SCROLL_Y: {
        ScrollAxis& axis = p[4] == SYSST_SCROLL_X ? world.m_ScrollX : world.m_ScrollY;
        const int32_t speed = ApplyIntOp(axis.m_nAutoSpeed, OfCurrent(percent, v, axis.m_nAutoSpeed), op, -480, 480);
        axis.SetAutoScroll(axis.m_bAutoScroll, speed, world.m_dSubSteps);
        break;
    }
    case SYSST_SCORE: {
        cPlayProgress& progress = world.Progress();
        progress.SetStageScore(ApplyIntOp(progress.StageScore(), v, op, 0, 999999));
        break;
    }
    case SYSST_LIVES: {
        cPlayProgress& progress = world.Progress();
        if (progress.Lives() == kUnlimitedLives) break;   // unlimited stays unlimited
        progress.SetLives(ApplyIntOp(progress.Lives(), v, op, 0, 99));
        break;
    }
    default: break;
    }
}

// HP or SP: the operator on a copy, by the calculation mode (0 the value, 1 a
// percentage of the maximum, 2 of the current points), then applied as a change.
int32_t ChangedPoints(int32_t points, int32_t maximum, int mode, int32_t v, int op)
{
    switch (mode) {
    case 0: return ApplyIntOp(points, v, op, 0, 999999);
    case 1: return ApplyIntOp(points, PercentInt(v, maximum), op, 0, 999999);
    case 2: return ApplyIntOp(points, PercentInt(v, points), op, 0, 999999);
    default: return points;
    }
}

void OperateOnChara(cStageWorld& world, cCharaBase& self, cCharaBase& subject, const cParams& p, int32_t v)
{
    const int status = p[4];
    const int op = p[5];
    const bool percent = p[14] != 0;
    const bool other = &subject != &self;
    cCharaDef& def = subject.m_Def;
    switch (status) {
    case CHARAST_VAR: {
        int32_t& var = CheckedAt(subject.m_CharaVars, p[2], "character variable");
        var = ApplyIntOp(var, OfCurrent(percent, v, var), op, -999999, 999999);
        break;
    }
    case CHARAST_HP: {
        const int32_t old = subject.m_nHp;
        const int32_t now = ChangedPoints(old, def.m_nMaxHp, p[15], v, op);
        subject.ChangeHp(WrapSub(now, old), 1, p[16]);
        if (other && subject.m_nHp < 1) world.m_bKillCheck = 1;
        break;
    }
    case CHARAST_SP: {
        const int32_t old = subject.m_nSp;
        const int32_t now = ChangedPoints(old, def.m_nMaxSp, p[15], v, op);
        subject.ChangeSp(WrapSub(now, old), p[16]);
        break;
    }
    case CHARAST_MHP:
        def.m_nMaxHp = ApplyIntOp(def.m_nMaxHp, OfCurrent(percent, v, def.m_nMaxHp), op, 0, 999999);
        if (subject.m_nHp > def.m_nMaxHp) subject.m_nHp = def.m_nMaxHp;
        if (other && subject.m_nHp < 1) world.m_bKillCheck = 1;
        break;
    case CHARAST_MSP:
        def.m_nMaxSp = ApplyIntOp(def.m_nMaxSp, OfCurrent(percent, v, def.m_nMaxSp), op, 0, 999999);
        if (subject.m_nSp > def.m_nMaxSp) subject.m_nSp = def.m_nMaxSp;
        break;
    case CHARAST_SIGHT:
        // Only the hero has a sight; it is drawn through the sight mask.
        if (!IsHero(subject)) break;
        [[fallthrough]];
    case CHARAST_ID:
    case CHARAST_Z:
    case CHARAST_IMPACT:
    case CHARAST_RESIST: {
        const StatusBounds b = CharaStatusBounds(status);
        const int32_t field = ReadCharaStatus(subject, status, 0);
        int32_t operand = CutToWidth(v, 1);
        // The sight takes the operand as it is, whatever the percent flag says.
        if (percent && status != CHARAST_SIGHT) operand = PercentByte(operand, field);
        WriteDefStatus(subject, status, ApplyByteOp(field, operand, op, b.m_nLow, b.m_nHigh));
        if (status == CHARAST_SIGHT) {
            subject.m_nSightDots = HblToDot(static_cast<int8_t>(def.m_bySight));
            world.m_bSightMaskStale = 1;
        }
        break;
    }
    case CHARAST_MARK:
    case CHARAST_STOP: {
        const StatusBounds b = CharaStatusBounds(status);
        const int32_t field = ReadCharaStatus(subject, status, 0);
        int32_t operand = CutToWidth(v, 2);
        if (percent) operand = PercentShort(operand, field);
        WriteDefStatus(subject, status, ApplyShortOp(field, operand, op, b.m_nLow, b.m_nHigh));
        if (status == CHARAST_STOP) RecomputeFriction(world, subject);
        break;
    }
    case CHARAST_POWER:
    case CHARAST_DEFENCE:
    case CHARAST_KILL_SCORE: {
        const StatusBounds b = CharaStatusBounds(status);
        const int32_t field = ReadCharaStatus(subject, status, 0);
        WriteDefStatus(subject, status, ApplyIntOp(field, OfCurrent(percent, v, field), op, b.m_nLow, b.m_nHigh));
        break;
    }
    default: break;
    }
}

} // namespace

int CmdStatusOperation(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld* world = WorldOf(&chara);
    if (!world) return 0;
    const cParams p(command, kStatusOpParams);
    int32_t v = 0;
    if (!ReadValue(*world, &chara, {p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13]}, v)) return 0;

    if (p[0] == 1) {   // a variable
        std::vector<int32_t>* vars = Variables(*world, p[1]);
        if (!vars) return 0;
        int32_t& var = CheckedAt(*vars, p[2], VarKindName(p[1]));
        var = ApplyIntOp(var, OfCurrent(p[14] != 0, v, var), p[5], -999999, 999999);
        return 0;
    }
    if (p[0] != 0) return 0;
    if (p[3] == STATUSWHO_SYSTEM) {
        OperateOnSystem(*world, p, v);
        return 0;
    }
    cCharaBase* subject = Subject(&chara, p[3]);
    if (!subject) return 0;
    if (p[17] && subject->m_Def.m_byInvincible != 0) return 0;
    OperateOnChara(*world, chara, *subject, p, v);
    return 0;
}

int CmdStatusOperation2(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld* world = WorldOf(&chara);
    if (!world) return 0;
    const cParams p(command, kStatusOp2Params);
    const int32_t value = p[2];
    if (p[0] == STATUSWHO_SYSTEM) {
        if (p[1] == 0 || p[1] == 1) {
            ScrollAxis& axis = p[1] == 0 ? world->m_ScrollX : world->m_ScrollY;
            axis.SetAutoScroll(value, axis.m_nAutoSpeed, world->m_dSubSteps);
        }
        return 0;
    }
    cCharaBase* subject = Subject(&chara, p[0]);
    if (!subject) return 0;
    cCharaDef& def = subject->m_Def;
    cHero* hero = AsHero(subject);
    switch (p[1]) {
    case 0:   // vanish
        if (hero) subject->m_nHp = 0;
        else subject->m_bVanish = 1;
        if (subject != &chara) world->m_bKillCheck = 1;
        break;
    case 1: def.m_byTransparent = static_cast<uint8_t>(value); break;
    case 2: def.m_byFixedFacing = static_cast<uint8_t>(value); break;
    case 3:
        if (hero) hero->ChangeMoveKind(static_cast<int8_t>(value), 1, p[3], p[4]);
        break;
    case 4: def.m_byInvincible = static_cast<uint8_t>(value); break;
    case 5: {
        // Scales are 1 (normal size) to 10; a stored value outside them is taken at
        // the nearer end rather than giving an object of no or negative size.
        const int scale = Clamp32(value, kGiantMin, kGiantMax);
        const int old = subject->GiantScale();
        if (!world->m_Compat.m_bCompat831 && scale != old) subject->m_nGraceSteps = 2;
        subject->SetGiant(scale, old, 0, world->m_ScrollX, world->m_ScrollY);
        def.m_byGiant = static_cast<uint8_t>(scale);
        if (hero) hero->BuildParts();
        break;
    }
    case 6:
        def.m_byScrollSync = static_cast<uint8_t>(value);
        subject->m_bFollowView = value & 255;
        break;
    default: break;
    }
    return 0;
}

bool CheckStatusCond(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    int32_t v = 0;
    const cValueSource source{cond.m_byRightSource, cond.m_nValue, cond.m_nRandMin, cond.m_nRandMax,
                              cond.m_byRightVarKind, cond.m_wRightIndex, cond.m_byRightWho, cond.m_byRightWhat};
    if (!ReadValue(world, chara, source, v)) return false;
    const bool percent = cond.m_byPercent != 0;
    const int op = cond.m_byOp;

    if (cond.m_byLeftKind == 1) {   // a variable has no maximum: a percentage of it is 0
        std::vector<int32_t>* vars = Variables(world, cond.m_byLeftVarKind);
        if (!vars) return false;
        return CompareStatusValues(CheckedAt(*vars, cond.m_wIndex, VarKindName(cond.m_byLeftVarKind)), percent ? 0 : v, op);
    }
    if (cond.m_byLeftKind != 0) return false;

    if (cond.m_byLeftWho == STATUSWHO_SYSTEM) {
        const int status = cond.m_byLeftWhat;
        if (status >= SYSST_COUNT) return false;
        int32_t value = ReadSystemStatus(world, status);
        if (status == SYSST_LIVES && value == kUnlimitedLives) {
            if (world.m_bUnlimitedLivesReadZero) return false;
            value = 100;
        }
        const StatusBounds b = SystemStatusBounds(status);
        return CompareStatusInt(value, 0, v, percent, op, b.m_nLow, b.m_nHigh);
    }

    cCharaBase* subject = Subject(chara, cond.m_byLeftWho);
    if (!subject) return false;
    const int status = cond.m_byLeftWhat;
    if (status >= CHARAST_COUNT) return false;
    const StatusBounds b = CharaStatusBounds(status);
    const int32_t value = ReadCharaStatus(*subject, status, cond.m_wIndex);
    if (b.m_nWidth < 4) return CompareStatusShort(b.m_nWidth, value, 0, v, percent, op, b.m_nLow, b.m_nHigh);
    const int32_t base = status == CHARAST_HP ? subject->m_Def.m_nMaxHp : status == CHARAST_SP ? subject->m_Def.m_nMaxSp : 0;
    return CompareStatusInt(value, base, v, percent, op, b.m_nLow, b.m_nHigh);
}

} // namespace tv
