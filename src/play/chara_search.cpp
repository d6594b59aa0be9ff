/*
 * Picks one character out of a group or a list of links, or answers null when none fits. Each
 * search puts its candidates through CharaFilter, which turns away the dead and whatever fails the
 * tests switched on in it. The group search takes the first match, the link search the last one in
 * the list, and the nearest search compares distances between centres. FindNearestToCentre builds
 * its own filter and hands over to FindNearestChara, which turns its mode into an on-screen
 * condition.
 */
#include "play/chara_search.h"

#include "play/chara.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

bool CompareVar(int32_t v, int op, int32_t c)
{
    switch (op) {
    case 0: return v == c;
    case 1: return v != c;
    case 2: return v >= c;
    case 3: return v <= c;
    case 4: return v > c;
    case 5: return v < c;
    // A divisor of 0 passes here and fails in case 7, so the two stay exact opposites and no
    // division by 0 is tried.
    case 6: return c == 0 || MagnitudeDivisible(v, c);
    case 7: return c != 0 && !MagnitudeDivisible(v, c);
    default: return false;
    }
}

} // namespace

bool CharaFilter::Passes(const cCharaBase& c) const
{
    if (c.Dead()) return false;
    if (m_bKind && c.m_Def.m_byKind != m_nKind) return false;
    if (m_bSkipId && c.Id() == m_nSkipId) return false;
    if (m_bSkipInvincible1 && c.m_Def.m_byInvincible == 1) return false;
    if (m_bSkipInvincible2 && c.m_Def.m_byInvincible == 2) return false;
    if (m_bSkipSolid && c.m_Def.m_byBlockChara) return false;
    if (m_bVarTest) {
        // A variable the character does not have fails the test, whatever the operator. The sign
        // is checked before the cast, which would turn a negative index into a huge one.
        if (m_nVar < 0 || static_cast<size_t>(m_nVar) >= c.m_CharaVars.size()) return false;
        if (!CompareVar(c.m_CharaVars[m_nVar], m_nOp, m_nValue)) return false;
    }
    return true;
}

void ObjCentre(const cObjBase& o, int32_t& x, int32_t& y)
{
    x = WrapAdd(o.m_ScreenRect.m_nLeft, o.m_nDispW >> 1);
    y = WrapAdd(o.m_ScreenRect.m_nTop, o.m_nDispH >> 1);
}

cCharaBase* FindCharaInGroup(const std::list<cCharaBase*>& group, const CharaFilter& filter)
{
    for (cCharaBase* c : group)
        if (c && filter.Passes(*c)) return c;
    return nullptr;
}

cCharaBase* FindLinkedChara(const std::vector<TargetLink>& links, int nSlot, int nGroup,
                            int bAnyGroup, const CharaFilter& filter)
{
    // Walks from the end, so the link added last wins.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if (it->m_nSlot != nSlot || !it->m_pChara) continue;
        const cCharaBase& c = *it->m_pChara;
        if (!filter.Passes(c)) continue;
        if (!bAnyGroup && c.Group() != nGroup) continue;
        return it->m_pChara;
    }
    return nullptr;
}

namespace {

cCharaBase* Nearest(double x, double y, const std::list<cCharaBase*>& group, const CharaFilter& filter,
                    int nOnScreen)
{
    cCharaBase* best = nullptr;
    double bestD = 0;
    for (cCharaBase* c : group) {
        if (!c || !c->m_bAppear || !filter.Passes(*c)) continue;
        if (nOnScreen == 1 && !c->m_bOnScreen) continue;
        // Any nOnScreen other than 0 or 1 takes both kinds.
        if (nOnScreen == 0 && c->m_bOnScreen) continue;
        int32_t cx = 0, cy = 0;
        ObjCentre(*c, cx, cy);
        // Adds the two axis distances: 30 across and 40 down count as 70.
        const double d = PlayFabs(cx - x) + PlayFabs(cy - y);
        // A tie keeps the character that comes earlier in the group.
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

} // namespace

cCharaBase* FindNearestChara(double x, double y, const std::list<cCharaBase*>& group, int nMode,
                             const CharaFilter& filter)
{
    switch (nMode) {
    case 0:
        // A character on screen wins even when one off screen is nearer; the second pass runs only
        // when the first finds nobody.
        if (cCharaBase* c = Nearest(x, y, group, filter, 1)) return c;
        return Nearest(x, y, group, filter, 0);
    case 1: return Nearest(x, y, group, filter, -1);
    case 2: return Nearest(x, y, group, filter, 1);
    default: return nullptr;
    }
}

cCharaBase* FindNearestToCentre(const cObjBase& from, const std::list<cCharaBase*>& group, int bHitOnScreenOnly)
{
    int32_t x = 0, y = 0;
    ObjCentre(from, x, y);
    CharaFilter filter;
    // Characters with invincibility 1 can still be found. The object itself is not excluded, so if
    // it is in the group it can be its own nearest.
    filter.m_bSkipInvincible2 = 1;
    return FindNearestChara(x, y, group, bHitOnScreenOnly ? 2 : 0, filter);
}

} // namespace tv
