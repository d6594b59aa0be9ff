/*
 * Answers whether the condition lists of flows, characters, items and blocks hold. Each owner
 * check hands its list, mode and latch to Latching, which skips the evaluation when it can and
 * otherwise goes through CheckCondList and CheckCond to the kind's function in CondKindTable.
 * Flows and characters are judged with their own character, items and blocks with the first hero.
 * The distance test also refreshes screen rectangles, so an evaluation is not purely a read.
 */
#include "flow/conditions.h"

#include "flow/expression.h"
#include "flow/status_commands.h"
#include "flow/status_ops.h"
#include "play/motion.h"
#include "play/stage_world.h"
#include "records/cond.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

// The left-hand subject that means the world's scrolling and not a character.
constexpr int kSubjectSystem = 5;

// Subject 1-4: the character in that target slot (null when empty); 0: self.
cCharaBase* Subject(cCharaBase* self, int who, bool& bEmptySlot)
{
    // Any number outside the slots gives self, not only 0.
    bEmptySlot = false;
    if (who >= 1 && who <= TARGET_SLOTS) {
        cCharaBase* t = self ? self->m_Targets[static_cast<size_t>(who - 1)] : nullptr;
        bEmptySlot = t == nullptr;
        return t;
    }
    return self;
}

// True without testing for an empty list, or when the latch option is on and the owner's flag is
// already up. A list that holds raises the flag even with the option off, but is then tested again
// at the next call. Nothing here lowers the flag, and an empty list leaves it untouched.
template <class Owner>
bool Latching(cStageWorld& w, const std::vector<cCond>& conds, int mode, int latch, Owner& latched,
              cCharaBase* chara)
{
    if (conds.empty() || (latch && latched)) return true;
    if (!CheckCondList(w, conds, mode, chara)) return false;
    latched = 1;
    return true;
}

} // namespace

bool CompareValues(int32_t value, int32_t constant, int op)
{
    return CompareStatusValues(value, constant, op);
}

// Indexed by the kind byte. CheckVariableCond stands in three places and picks its variable vector
// from the kind again.
const std::array<CondFn, kCondKinds> CondKindTable = {
    nullptr,             // 0: empty, never holds
    CheckVariableCond,   // 1 common variable
    CheckVariableCond,   // 2 stage variable
    CheckVariableCond,   // 3 character variable
    CheckStatusCond,     // 4 status condition
    CheckStatusCond2,
    CheckStatusCond3,
    CheckDistanceCond,
};

// Kind 0 and kinds beyond the table are false, so one such entry fails a mode 0 list, while a mode
// 1 list passes over it.
bool CheckCond(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    if (cond.m_byKind >= kCondKinds) return false;
    CondFn fn = CondKindTable[cond.m_byKind];
    return fn && fn(world, cond, chara);
}

// Mode 0 needs every condition, mode 1 any one, and other modes never hold. Both stop at the first
// condition that decides, so later ones are not evaluated.
bool CheckCondList(cStageWorld& world, const std::vector<cCond>& conds, int nMode, cCharaBase* chara)
{
    if (nMode == 0) {
        for (const cCond& c : conds)
            if (!CheckCond(world, c, chara)) return false;
        return true;
    }
    if (nMode == 1) {
        for (const cCond& c : conds)
            if (CheckCond(world, c, chara)) return true;
        return false;
    }
    return false;
}

bool CheckFlowConds(cFlowState& flow, cCharaBase& chara)
{
    cStageWorld* w = chara.m_pWorld ? chara.m_pWorld : CurrentWorld();
    // Comes before the list is looked at, so without a world even an empty list fails.
    if (!flow.m_pFlow || !w) return false;
    const cFlow& f = *flow.m_pFlow;
    return Latching(*w, f.m_vConds, f.m_byCondMode, f.m_byCondLatch, flow.m_bCondLatched, &chara);
}

bool CheckCharaConds(cChara& chara)
{
    cStageWorld* w = chara.m_pWorld ? chara.m_pWorld : CurrentWorld();
    if (!w) return false;
    const cCharaDef& d = chara.m_Def;
    // m_bActive serves as the latch flag, so conditions that hold also mark the character active;
    // an empty list gives true without doing so.
    return Latching(*w, d.m_vConds, d.m_byCondMode, d.m_byCondLatch, chara.m_bActive, &chara);
}

bool CheckItemConds(cStageWorld& world, cItem& item)
{
    const cItemDef& d = item.m_Def;
    // An item is judged through the first hero. Without one, character variable and distance
    // conditions are false, while common and stage variables still compare.
    return Latching(world, d.m_vConds, d.m_byCondMode, d.m_byCondLatch, item.m_bActive, world.FirstHero());
}

bool CheckBlockConds(cStageWorld& world, const cBlockDef& def, bool bLatched)
{
    // The block map keeps the latch and sets it from the answer.
    bool latched = bLatched;
    return Latching(world, def.m_vConds, def.m_byCondMode, def.m_byCondLatch, latched, world.FirstHero());
}

bool CheckVariableCond(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    int32_t v = 0;
    switch (cond.m_byKind) {
    case 1: v = CheckedAt(world.Progress().GameVars(), cond.m_wIndex, VarKindName(EXPRVAR_COMMON)); break;
    case 2: v = CheckedAt(world.m_StageVars, cond.m_wIndex, VarKindName(EXPRVAR_STAGE)); break;
    case 3:
        if (!chara) return false;
        v = CheckedAt(chara->m_CharaVars, cond.m_wIndex, "character variable");
        break;
    default: return false;
    }
    return CompareValues(v, cond.m_nValue, cond.m_byOp);
}

bool CheckStatusCond2(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    int32_t v = 0;
    if (cond.m_byLeftWho == kSubjectSystem) {
        if (cond.m_byLeftWhat == 0) v = world.m_ScrollX.m_bAutoScroll;
        else if (cond.m_byLeftWhat == 1) v = world.m_ScrollY.m_bAutoScroll;
        else return false;
    } else {
        bool empty = false;
        cCharaBase* s = Subject(chara, cond.m_byLeftWho, empty);
        if (!s) return false;
        const cCharaDef& d = s->m_Def;
        switch (cond.m_byLeftWhat) {
        case 1: v = d.m_byTransparent; break;
        case 2: v = d.m_byFixedFacing; break;
        case 3: v = d.m_byFlying; break;
        case 4: v = d.m_byInvincible; break;
        case 5: v = d.m_byGiant; break;
        case 6: v = d.m_byScrollSync; break;
        default: return false;
        }
    }
    // m_wIndex is the constant to compare with here, not an index as in CheckVariableCond.
    return CompareValues(v, cond.m_wIndex, cond.m_byOp);
}

bool CheckStatusCond3(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    const bool negate = cond.m_byOp == 1;
    const int who = cond.m_byLeftWho;
    // Asks whether the target exists and is alive. An empty slot is a plain false that operator 1
    // can turn round, so the negated form holds for an empty slot as well as a dead target.
    // Subjects outside the slots count as true.
    if (cond.m_byLeftWhat == 4) {
        bool r = true;
        if (who >= 1 && who <= TARGET_SLOTS) {
            bool empty = false;
            cCharaBase* t = Subject(chara, who, empty);
            r = t && !t->Dead();
        }
        return r != negate;
    }
    bool empty = false;
    cCharaBase* s = (who >= 1 && who <= TARGET_SLOTS) ? Subject(chara, who, empty) : chara;
    // Returns before the negation, so a missing character is false under either operator.
    if (!s) return false;
    bool r = false;
    switch (cond.m_byLeftWhat) {
    case 0: r = s->m_nDir == 0; break;
    case 1: r = s->m_nDir == 1; break;
    // Riding counts as grounded even while the jump or airborne flag is set; flying rules it out
    // in every case.
    case 2: r = !s->m_bFlying && (s->m_bRiding || (!s->m_bJumping && !s->m_bAirborne)); break;
    case 3:
        // The hero's visibility is worked out from the current scroll, other characters' is the
        // flag stored earlier.
        if (AsHero(s)) r = s->IsOnScreen(world.m_ScrollX, world.m_ScrollY);
        else r = s->m_bOnScreen != 0;
        break;
    default: r = false;
    }
    return r != negate;
}

bool CheckDistanceCond(cStageWorld& world, const cCond& cond, cCharaBase* chara)
{
    if (!chara) return false;
    // 3 in m_nValue and 5 in m_wRightIndex give 3 x 16 + 5 = 53.
    const int32_t d = WrapAdd(WrapMul(cond.m_nValue, 16), cond.m_wRightIndex);
    cCharaBase* s = nullptr;
    // Subject 0 is the hero here, while Subject would return the character itself, so it is
    // handled first.
    if (cond.m_byLeftWho == 0) {
        s = world.FirstHero();
    } else if (cond.m_byLeftWho <= TARGET_SLOTS) {
        bool empty = false;
        s = Subject(chara, cond.m_byLeftWho, empty);
    }
    if (!s) return false;
    chara->UpdateScreenRect(world.m_ScrollX, world.m_ScrollY);
    // Under the old rule only the judging character's rectangle is refreshed and the other's is
    // used as last left. The compatibility flag or a replay version from 1 to 781 selects it;
    // version 0 does not. Refreshing both there could change how such a replay runs.
    const bool oldRule = world.m_Compat.m_bCompat782 || (world.m_nReplayVersion != 0 && world.m_nReplayVersion < 782);
    if (!oldRule) s->UpdateScreenRect(world.m_ScrollX, world.m_ScrollY);

    JudgeSubject subj;
    subj.m_bChara = s->m_nKind != 0;
    subj.m_nId = s->Id();
    subj.m_nHitHeight = DoubleToInt(s->m_dY2 - s->m_dY);
    subj.m_nDispH = s->m_nDispH;
    const bool left = chara->m_nDir == 0;
    const IntRect& me = chara->m_ScreenRect;
    const IntRect& t = s->m_ScreenRect;
    auto horiz = [&](int32_t cL, int32_t cR, int32_t whole) {
        return JudgeRange(me.m_nLeft, chara->m_nDispW, t.m_nLeft, t.m_nRight, s->m_nDispOffX, cL, cR, whole, 0,
                          subj, world.m_Compat) != 0;
    };
    auto vert = [&](int32_t cL, int32_t cR, int32_t whole) {
        return JudgeRange(me.m_nTop, chara->m_nDispH, t.m_nTop, t.m_nBottom, s->m_nDispOffY, cL, cR, whole, 1,
                          subj, world.m_Compat) != 0;
    };
    bool within = false;
    switch (cond.m_byShape) {
    case 0: within = horiz(d, d, 1); break;
    // The distance goes to the side chosen by m_nDir, and shape 2 swaps the sides: with 53 and
    // direction 0, shape 1 passes (53, 0) and shape 2 (0, 53).
    case 1: within = left ? horiz(d, 0, 0) : horiz(0, d, 0); break;
    case 2: within = left ? horiz(0, d, 0) : horiz(d, 0, 0); break;
    case 3: within = vert(d, d, 1); break;
    // The vertical pair is also chosen by m_nDir, so shapes 4 and 5 do not stand for fixed sides.
    case 4: within = left ? vert(d, 0, 0) : vert(0, d, 0); break;
    case 5: within = left ? vert(0, d, 0) : vert(d, 0, 0); break;
    case 6: {
        // Straight distance between the two centres in stage positions, without the rectangles or
        // JudgeRange. The limit itself is included: centres 30 and 40 apart are 50 away, within
        // 53. A negative distance never holds.
        const double ax = chara->m_dX + (chara->m_nW >> 1), ay = chara->m_dY + (chara->m_nH >> 1);
        const double bx = s->m_dX + (s->m_nW >> 1), by = s->m_dY + (s->m_nH >> 1);
        const double dx = ax - bx, dy = ay - by;
        within = d >= PlaySqrt(dx * dx + dy * dy);
        break;
    }
    default: within = false;
    }
    // Operator 1 turns the answer round, so an unknown shape holds under it, while the early
    // returns for a missing character stay false.
    return within != (cond.m_byOp == 1);
}

} // namespace tv
