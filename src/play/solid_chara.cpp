#include "play/solid_chara.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "play/block_map.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/pair_index.h"
#include "play/stage_world.h"
#include "play/world_changes.h"
#include "records/compat_switches.h"

namespace tv {

namespace {

SolidBox BoxOf(const cObjBase& o) { return {o.m_dX, o.m_dY, o.m_dX2, o.m_dY2}; }

SolidBox SavedBoxOf(const cCharaBase& o)
{
    return {o.m_SavedPos[0], o.m_SavedPos[1], o.m_SavedPos[2], o.m_SavedPos[3]};
}

bool Overlaps(const SolidBox& a, const SolidBox& b)
{
    return a.m_dX <= b.m_dX2 && b.m_dX <= a.m_dX2 && a.m_dY <= b.m_dY2 && b.m_dY <= a.m_dY2;
}

bool Contains(const SolidBox& b, double x, double y)
{
    return b.m_dX <= x && x <= b.m_dX2 && b.m_dY <= y && y <= b.m_dY2;
}

// Overlap width of a and c along x: 0 when their columns do not meet.
double OverlapX(const SolidBox& a, const SolidBox& c)
{
    if (!(a.m_dX <= c.m_dX2 && c.m_dX <= a.m_dX2)) return 0;
    if (a.m_dX2 >= c.m_dX && c.m_dX > a.m_dX) return a.m_dX2 - c.m_dX + 1;
    return c.m_dX2 - a.m_dX + 1;
}

double OverlapY(const SolidBox& a, const SolidBox& c)
{
    if (!(a.m_dY <= c.m_dY2 && c.m_dY <= a.m_dY2)) return 0;
    if (a.m_dY2 >= c.m_dY && c.m_dY > a.m_dY) return a.m_dY2 - c.m_dY + 1;
    return c.m_dY2 - a.m_dY + 1;
}

// Side segments of a box, each without its corners.
SolidBox TopEdge(const SolidBox& b) { return {b.m_dX + 1, b.m_dY, b.m_dX2 - 1, b.m_dY}; }
SolidBox BottomEdge(const SolidBox& b) { return {b.m_dX + 1, b.m_dY2, b.m_dX2 - 1, b.m_dY2}; }
SolidBox LeftEdge(const SolidBox& b) { return {b.m_dX, b.m_dY + 1, b.m_dX, b.m_dY2 - 1}; }
SolidBox RightEdge(const SolidBox& b) { return {b.m_dX2, b.m_dY + 1, b.m_dX2, b.m_dY2 - 1}; }

// One push target of the pass: the coordinate, the speed of the solid that set it
// (on the target's axis) and that solid.
struct PushTarget {
    bool m_bSet = false;
    double m_dPos = 0;
    double m_dSpeed = 0;
    const cChara* m_pBy = nullptr;

    void TakeMax(double pos, double speed, const cChara* by)
    {
        if (!m_bSet || pos > m_dPos) Take(pos, speed, by);
    }
    void TakeMin(double pos, double speed, const cChara* by)
    {
        if (!m_bSet || pos < m_dPos) Take(pos, speed, by);
    }
    void Take(double pos, double speed, const cChara* by)
    {
        m_bSet = true;
        m_dPos = pos;
        m_dSpeed = speed;
        m_pBy = by;
    }
};

bool SameBox(const SolidBox& a, const SolidBox& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Gone(const cChara& c) { return c.Dead() || !c.m_bAppear; }

// A solid c (its box cb) over a segment of the object's left side pushes it right, to
// `after` dots beyond the solid's right edge; over one of its right side, left, to its
// width w and `before` dots short of the solid's left edge. The targets keep the
// speed given (the solid's along the axis, or 0).
bool TouchLeft(cCharaBase& obj, const SolidBox& seg, const SolidBox& cb, double after, double speed,
               const cChara* c, PushTarget& right)
{
    if (!Overlaps(seg, cb)) return false;
    obj.m_bHitLeft = 1;
    right.TakeMax(cb.m_dX2 + after, speed, c);
    return true;
}

bool TouchRight(cCharaBase& obj, const SolidBox& seg, const SolidBox& cb, int w, double before, double speed,
                const cChara* c, PushTarget& left)
{
    if (!Overlaps(seg, cb)) return false;
    obj.m_bHitRight = 1;
    left.TakeMin(cb.m_dX - w - before, speed, c);
    return true;
}

// Over a segment of the object's top: pushed below the solid; over one of its bottom:
// onto the solid, its height h above the solid's top.
void TouchTop(cCharaBase& obj, const SolidBox& seg, const SolidBox& cb, double speed, const cChara* c,
              PushTarget& down)
{
    if (!Overlaps(seg, cb)) return;
    obj.m_bHitTop = 1;
    down.TakeMax(cb.m_dY2 + 1, speed, c);
}

void TouchBottom(cCharaBase& obj, const SolidBox& seg, const SolidBox& cb, int h, double speed, const cChara* c,
                 PushTarget& land)
{
    if (!Overlaps(seg, cb)) return;
    obj.m_bHitBottom = 1;
    land.TakeMin(cb.m_dY - h, speed, c);
}

// Onto a sideways target: x and its clamp, and pushed, unless what pushed it is the
// carrier it rides (bAnySolid: whatever solid pushed).
void PushSideways(cCharaBase& obj, const PushTarget& t, bool bAnySolid)
{
    obj.m_dX = t.m_dPos;
    obj.ClampMoveX();
    if (bAnySolid || !(obj.m_bRiding && t.m_pBy->Id() == obj.m_nCarrierId)) obj.m_bPushed = 1;
}

void PlaceY(cCharaBase& obj, double dY)
{
    obj.m_dY = dY;
    obj.ClampMoveY();
}

// A flier's push onto target t (bForward: towards larger coordinates), kept unless the
// solid moves away from the flier along the axis while the flier does not move off it:
// then that side's hit goes, and false asks the caller to resolve the other axis.
bool TakeFlierTarget(cCharaBase& obj, const PushTarget& t, int bVertical, bool bForward)
{
    if (!t.m_bSet) return true;
    const double v = bVertical ? obj.m_dVY : obj.m_dVX;
    const bool bTake = bForward ? (t.m_dSpeed >= 0 || v < 0) : !(t.m_dSpeed > 0 && v <= 0);
    if (bTake) {
        if (bVertical) PlaceY(obj, t.m_dPos);
        else PushSideways(obj, t, true);
        return true;
    }
    if (bVertical) (bForward ? obj.m_bHitTop : obj.m_bHitBottom) = 0;
    else (bForward ? obj.m_bHitLeft : obj.m_bHitRight) = 0;
    return false;
}


} // namespace

// What the passes look up in a character list, kept while the list has the same
// members with the same ids and definitions (the world's CharaSet): every character pass
// of every sub-step asks, and walking the whole list each time grows with its square.
struct cListLookups {
    const cCharaList* m_pList = nullptr;
    uint64_t m_uSerial = 0;
    std::vector<cChara*> m_SolidKinds;   // the solid characters, in list order
    struct cById {
        int32_t m_nId;
        int m_nOrder;
        cChara* m_p;
        bool operator<(const cById& o) const { return std::tie(m_nId, m_nOrder) < std::tie(o.m_nId, o.m_nOrder); }
    };
    std::vector<cById> m_ById;           // by id, then list order

    void Refresh(cCharaList& list, uint64_t uCharaSet)
    {
        if (m_pList == &list && m_uSerial == uCharaSet) return;
        m_pList = &list;
        m_uSerial = uCharaSet;
        m_SolidKinds.clear();
        m_ById.clear();
        int order = 0;
        for (cChara& c : list) {
            if (c.m_Def.m_byBlockChara) m_SolidKinds.push_back(&c);
            m_ById.push_back({c.Id(), order++, &c});
        }
        std::sort(m_ById.begin(), m_ById.end());
    }
};

// The solids of the passes looked up along x, kept from pass to pass: the members (the
// list's live solids in list order), their boxes when last indexed and x buckets over
// those boxes. The first object's pass of a sub-step checks members and boxes against
// the characters, as anything may have run since; a later object's pass checks them
// again only when a character came or went, a flow started or a character was resized
// or died since (the world's changes), and the boxes
// again after a flow started within it (a trigger's flow may move solids at once); it
// indexes them anew only when they differ, so the pass visits the solids that can meet the object in list
// order without testing every solid, and a solid that moved is met where it is.
struct cSolidIndex {
    uint64_t m_uTakes = 0;   // Take calls, so that a pass sees another pass's Take
    std::vector<cChara*> m_Members;
    std::vector<SolidBox> m_Boxes;
    cXBuckets m_Buckets;
    std::vector<int> m_Found;
    std::vector<cChara*> m_Near;

    void Take(const std::vector<cChara*>& kinds)
    {
        ++m_uTakes;
        size_t n = 0;
        bool bSame = true;
        for (cChara* c : kinds) {
            if (Gone(*c)) continue;
            if (n >= m_Members.size() || m_Members[n] != c || !SameBox(m_Boxes[n], BoxOf(*c))) {
                bSame = false;
                break;
            }
            ++n;
        }
        if (bSame && n == m_Members.size()) return;
        m_Members.clear();
        for (cChara* c : kinds)
            if (!Gone(*c)) m_Members.push_back(c);
        Index();
    }

    // The same members, whatever became of them since: boxes only.
    void CheckBoxes()
    {
        for (size_t n = 0; n < m_Members.size(); ++n) {
            if (!SameBox(m_Boxes[n], BoxOf(*m_Members[n]))) {
                Index();
                return;
            }
        }
    }

    void Index()
    {
        m_Boxes.clear();
        m_Buckets.Clear();
        for (const cChara* c : m_Members) {
            m_Boxes.push_back(BoxOf(*c));
            m_Buckets.Add(m_Boxes.back().m_dX, m_Boxes.back().m_dX2);
        }
        m_Buckets.Finish();
    }
};

struct cSolidCache::cState {
    cListLookups m_Lookups;
    cSolidIndex m_Solids;
};

cSolidCache::cSolidCache() : m_pState(std::make_unique<cState>()) {}

cSolidCache::~cSolidCache() = default;

cSolidPass::cSolidPass(cStageWorld& w, cBlockWorld& blocks)
    : m_Charas(w.m_CharaList), m_pHero(w.FirstHero()), m_Blocks(blocks), m_Sw(w.m_Compat),
      m_nSubSteps(w.m_nSubSteps), m_nSubStepTotal(w.m_nSubStepTotal), m_Changes(w.m_Changes), m_C(*w.m_SolidCache.m_pState)
{
}

cSolidPass::~cSolidPass() = default;

void cSolidPass::CollectSolids(const cCharaBase& obj)
{
    cSolidIndex& s = m_C.m_Solids;
    // Looking at every solid for every object would grow with the square of the stage.
    const cWorldChanges& ch = m_Changes;
    if (!m_bLooked || m_nLookedSubStep != m_nSubStepTotal || m_uLookedSet != ch.CharaSet() ||
        m_uLookedStarts != ch.FlowStarts() || m_uLookedResizes != ch.ResizesAndDeaths() || m_uLookedTake != s.m_uTakes) {
        cListLookups& l = m_C.m_Lookups;
        l.Refresh(m_Charas, ch.CharaSet());
        s.Take(l.m_SolidKinds);
        m_bLooked = true;
        m_nLookedSubStep = m_nSubStepTotal;
        m_uLookedSet = ch.CharaSet();
        m_uLookedStarts = ch.FlowStarts();
        m_uLookedResizes = ch.ResizesAndDeaths();
        m_uLookedTake = s.m_uTakes;
    }
    m_nExcludedId = obj.Id();
    m_uFlowStarts = ch.FlowStarts();
}

const std::vector<cChara*>& cSolidPass::Near(double left, double right)
{
    cSolidIndex& s = m_C.m_Solids;
    if (m_uFlowStarts != m_Changes.FlowStarts()) {
        s.CheckBoxes();
        m_uFlowStarts = m_Changes.FlowStarts();
    }
    s.m_Near.clear();
    // A stage without solids asks this of every walker several times a sub-step.
    if (s.m_Members.empty()) return s.m_Near;
    s.m_Buckets.Query(left, right, -1, s.m_Found);
    for (int n : s.m_Found) {
        cChara* c = s.m_Members[static_cast<size_t>(n)];
        if (c->Id() != m_nExcludedId) s.m_Near.push_back(c);
    }
    return s.m_Near;
}

cChara* cSolidPass::FindById(int nId)
{
    cListLookups& l = m_C.m_Lookups;
    l.Refresh(m_Charas, m_Changes.CharaSet());
    const auto it = std::lower_bound(l.m_ById.begin(), l.m_ById.end(), cListLookups::cById{nId, -1, nullptr});
    return it != l.m_ById.end() && it->m_nId == nId ? it->m_p : nullptr;
}

void cSolidPass::FireRidden(cChara& carrier, cCharaBase& rider)
{
    carrier.StartFlowsByTrigger(rider.m_nKind == 0 ? TRIGGER_RIDDEN_BY_HERO : TRIGGER_RIDDEN_BY_CHARA,
                                &rider, 0);
}

bool cSolidPass::CandidateTouchesBlock(cCharaBase& obj, double dY)
{
    // The candidate's far edge and cells follow its new top, so a refusal means the
    // object would really stand in a block there. Cells as the clamps compute them.
    cObjBase probe(obj.Group());
    probe.m_nKind = obj.m_nKind;
    probe.m_dX = obj.m_dX;
    probe.m_dX2 = obj.m_dX2;
    probe.m_dY = dY;
    probe.m_dY2 = dY + obj.m_nH - 1;
    probe.m_CellRect.m_nLeft = obj.m_CellRect.m_nLeft;
    probe.m_CellRect.m_nRight = obj.m_CellRect.m_nRight;
    probe.m_CellRect.m_nTop = Trunc(probe.m_dY) >> 5;
    probe.m_CellRect.m_nBottom = Trunc(probe.m_dY2) >> 5;
    return m_Blocks.TouchesBlock(probe) != 0;
}

int cSolidPass::OverlapsSolidExcept(cCharaBase& obj, const SolidBox& box, int nExcludedId)
{
    if (obj.FliesThroughBlocks()) return 0;
    for (cChara* c : Near(box.m_dX, box.m_dX2)) {
        if (c->Id() == nExcludedId) continue;
        if (Overlaps(box, BoxOf(*c))) return 1;
    }
    return 0;
}

int cSolidPass::IsCrushedBySolids(cCharaBase& obj, const SolidBox& start)
{
    if (obj.FliesThroughBlocks()) return 0;
    // No solids: no corner lies in one.
    if (m_C.m_Solids.m_Members.empty()) return 0;
    const SolidBox now = BoxOf(obj);
    const double cornersNow[4][2] = {{now.m_dX, now.m_dY}, {now.m_dX2, now.m_dY},
                                     {now.m_dX, now.m_dY2 - 1}, {now.m_dX2, now.m_dY2 - 1}};
    const double cornersStart[4][2] = {{start.m_dX, start.m_dY}, {start.m_dX2, start.m_dY},
                                       {start.m_dX, start.m_dY2 - 1}, {start.m_dX2, start.m_dY2 - 1}};
    // Every corner's x lies between the least and the greatest of the four edges.
    const std::vector<cChara*>& near = Near(std::min({now.m_dX, now.m_dX2, start.m_dX, start.m_dX2}),
                                            std::max({now.m_dX, now.m_dX2, start.m_dX, start.m_dX2}));
    for (int k = 0; k < 4; ++k) {
        bool inside = false;
        for (cChara* c : near) {
            const SolidBox cb = BoxOf(*c);
            if (Contains(cb, cornersNow[k][0], cornersNow[k][1]) ||
                Contains(cb, cornersStart[k][0], cornersStart[k][1])) {
                inside = true;
                break;
            }
        }
        if (!inside) return 0;
    }
    return 1;
}

void cSolidPass::ResolveSolidAxis(cCharaBase& obj, int bVertical)
{
    const SolidBox b = BoxOf(obj);
    // Towards larger coordinates (below or to the right of the solid) and towards smaller.
    PushTarget forward, back;
    for (cChara* c : Near(b.m_dX, b.m_dX2)) {
        const SolidBox cb = BoxOf(*c);
        if (!Overlaps(b, cb)) continue;
        if (bVertical) {
            TouchTop(obj, TopEdge(b), cb, 0, c, forward);
            TouchBottom(obj, SolidBox{b.m_dX, b.m_dY2, b.m_dX2, b.m_dY2}, cb, obj.m_nH, 0, c, back);
        } else {
            TouchLeft(obj, LeftEdge(b), cb, 1, 0, c, forward);
            TouchRight(obj, SolidBox{b.m_dX2, b.m_dY, b.m_dX2, b.m_dY2}, cb, obj.m_nW, 0, 0, c, back);
        }
    }
    for (const PushTarget* t : {&forward, &back}) {
        if (!t->m_bSet) continue;
        if (bVertical) PlaceY(obj, t->m_dPos);
        else PushSideways(obj, *t, false);
    }
}

void cSolidPass::PushBelow(cCharaBase& obj, double dY, double dVY)
{
    obj.m_dCarryVY = 0;
    obj.m_bJumpRising = obj.m_bJumping = obj.m_bJumpBlocked = 1;
    if (!m_Sw.m_bCompat808) obj.m_dImpactY = 0;
    obj.m_dVY = dVY;
    PlaceY(obj, dY);
}

void cSolidPass::PushBelow(cCharaBase& obj, const cChara& c)
{
    PushBelow(obj, c.m_dY2 + 1, c.m_dVY);
}

void cSolidPass::SeparateFromBlocks(cCharaBase& obj, int bWhich, double dx, double dy)
{
    if (!bWhich) return;
    for (int i = 0; i < 15 && m_Blocks.TouchesBlock(obj); ++i) {
        if (dx != 0) {
            obj.m_dX += dx;
            obj.ClampMoveX();
        } else {
            obj.m_dY += dy;
            obj.ClampMoveY();
        }
    }
}

int cSolidPass::SolidCharaPass(cCharaBase& obj)
{
    if (obj.FliesThroughBlocks()) return 0;
    CollectSolids(obj);
    const SolidBox start = BoxOf(obj);
    return obj.m_bFlying ? FlierPass(obj, start) : WalkerPass(obj, start);
}

int cSolidPass::FlierPass(cCharaBase& obj, const SolidBox& b)
{
    // The object stands still while its solids are gone through.
    PushTarget right, left, down, land;
    bool touched = false;
    for (cChara* c : Near(b.m_dX, b.m_dX2)) {
        const SolidBox cb = BoxOf(*c);
        if (!Overlaps(b, cb)) continue;
        touched = true;
        if (OverlapX(b, cb) > OverlapY(b, cb)) {
            TouchTop(obj, TopEdge(b), cb, c->m_dVY, c, down);
            TouchBottom(obj, BottomEdge(b), cb, obj.m_nH, c->m_dVY, c, land);
        } else {
            TouchLeft(obj, LeftEdge(b), cb, 1, c->m_dVX, c, right);
            TouchRight(obj, RightEdge(b), cb, obj.m_nW, 0, c->m_dVX, c, left);
        }
    }
    if (touched) obj.FireTrigger(TRIGGER_TOUCH_SOLID_CHARA);
    if (obj.m_cBlockMode == 2) return (right.m_bSet || left.m_bSet || down.m_bSet || land.m_bSet) ? 2 : 0;
    if (right.m_bSet || left.m_bSet) obj.m_dCarryVX = 0;
    if (down.m_bSet || land.m_bSet) obj.m_dCarryVY = 0;
    if (!TakeFlierTarget(obj, right, 0, true)) ResolveSolidAxis(obj, 1);
    if (!TakeFlierTarget(obj, left, 0, false)) ResolveSolidAxis(obj, 1);
    if (!TakeFlierTarget(obj, down, 1, true)) ResolveSolidAxis(obj, 0);
    if (!TakeFlierTarget(obj, land, 1, false)) ResolveSolidAxis(obj, 0);
    return 0;
}

int cSolidPass::WalkerPass(cCharaBase& obj, const SolidBox& start)
{
    const SolidBox& b = start;
    const int w = obj.m_nW;
    const int h = obj.m_nH;
    PushTarget right, left, down, land;
    bool touched = false;
    const SolidBox upper{b.m_dX, b.m_dY, b.m_dX2, b.m_dY + (h / 2)};
    const SolidBox foot{b.m_dX + 1, b.m_dY2 - (h / 3), b.m_dX2 - 1, b.m_dY2};
    const SolidBox prev = SavedBoxOf(obj);
    const double fastFall = 2.0 / m_nSubSteps;
    const double underMargin = 0.4 / m_nSubSteps;
    const cChara* pCarrier = nullptr;

    for (cChara* c : Near(b.m_dX, b.m_dX2)) {
        const SolidBox cb = BoxOf(*c);
        if (!Overlaps(b, cb)) continue;
        touched = true;
        bool landOn = false;
        if (Overlaps(upper, cb)) {
            const SolidBox cprev = SavedBoxOf(*c);
            const double ox = OverlapX(upper, cb);
            const double oy = OverlapY(upper, cb);
            const double pox = OverlapX(prev, cb);
            const double ppox = OverlapX(prev, cprev);
            if (obj.m_dVY > fastFall && ppox != 0 && prev.m_dY < cprev.m_dY &&
                (prev.m_dY2 < cprev.m_dY2 || m_Sw.m_bCompat839)) {
                landOn = true;
            } else if ((ox - oy > underMargin && b.m_dY2 > cb.m_dY2 &&
                        (m_Sw.m_bCompat839 || b.m_dY > cb.m_dY)) ||
                       (ppox != 0 && prev.m_dY > cprev.m_dY && pox == 0)) {
                if (c->m_dVY > 0) obj.m_bHitTop = 1;
                down.TakeMin(cb.m_dY2 + 1, c->m_dVY, c);
                if (obj.m_bRiding && obj.m_dVY < 0) obj.m_bHitBottom = 1;
                continue;
            } else {
                const SolidBox leftLine{b.m_dX, b.m_dY, b.m_dX, b.m_dY + (h / 2)};
                const SolidBox rightLine{b.m_dX2, b.m_dY, b.m_dX2, b.m_dY + (h / 2)};
                auto tryLeft = [&] { return TouchLeft(obj, leftLine, cb, 1.5, c->m_dVX, c, right); };
                auto tryRight = [&] { return TouchRight(obj, rightLine, cb, w, 0.5, c->m_dVX, c, left); };
                if (obj.m_dVX >= 0) {
                    if (!tryRight()) tryLeft();
                } else {
                    if (!tryLeft()) tryRight();
                }
                continue;
            }
        } else {
            const double ox = OverlapX(b, cb);
            const double oy = OverlapY(b, cb);
            if (ox < oy) {
                TouchRight(obj, SolidBox{b.m_dX2, b.m_dY, b.m_dX2, b.m_dY2}, cb, w, 0.5, c->m_dVX, c, left);
                TouchLeft(obj, SolidBox{b.m_dX, b.m_dY, b.m_dX, b.m_dY2}, cb, 1.5, c->m_dVX, c, right);
                continue;
            }
            landOn = Overlaps(foot, cb);
        }
        if (!landOn) continue;
        if (c->m_dVY < 0) obj.m_bHitBottom = 1;
        if (land.m_bSet && land.m_dPos <= cb.m_dY - h) continue;
        land.Take(cb.m_dY - h, c->m_dVY, c);
        obj.m_nCarrierId = c->Id();
        obj.m_RideOrigin = {cb.m_dX, cb.m_dY, cb.m_dX2, cb.m_dY2};
        pCarrier = c;
    }

    auto firstOverUpper = [&]() -> const cChara* {
        const SolidBox nb = BoxOf(obj);
        const SolidBox u{nb.m_dX, nb.m_dY, nb.m_dX2, nb.m_dY + (h / 2)};
        for (cChara* c : Near(u.m_dX, u.m_dX2))
            if (Overlaps(u, BoxOf(*c))) return c;
        return nullptr;
    };

    bool landed = false;
    bool squeezed = false;
    if (right.m_bSet && left.m_bSet && !land.m_bSet && !down.m_bSet) {
        // Squeezed sideways with nothing above or below: pushed under a solid.
        if (const cChara* c = firstOverUpper()) PushBelow(obj, *c);
        obj.m_bHitLeft = obj.m_bHitRight = 0;
        right.m_bSet = left.m_bSet = false;
        squeezed = true;
    }
    if (!squeezed) {
        // A landing needs at most one side target: pressed from both sides the object
        // does not land (it is crushed below).
        if (land.m_bSet && !(right.m_bSet && left.m_bSet)) {
            if (land.m_dSpeed > 0 && CandidateTouchesBlock(obj, land.m_dPos)) {
                obj.m_bRiding = 0;
            } else {
                obj.m_dCarryVY = 0;
                landed = true;
                if (!obj.m_bRiding) {
                    obj.m_bRiding = 1;
                    if (pCarrier) FireRidden(*const_cast<cChara*>(pCarrier), obj);
                }
                PlaceY(obj, land.m_dPos);
                obj.m_dVY = 0;
                obj.m_nNoGroundSteps = 0;
                obj.m_bJumpRising = obj.m_bJumping = 0;
                obj.m_bImpacted = 0;
                obj.m_bAirborne = 0;
                if (obj.m_nKind == 1) obj.m_bJumpBlocked = 0;
                else if (m_pHero) m_pHero->m_bNoJumpFloor = 0;
            }
        } else if (!land.m_bSet && down.m_bSet) {
            bool push = true;
            if (down.m_dSpeed < 0) {
                SolidBox cand = BoxOf(obj);
                cand.m_dY = down.m_dPos;
                cand.m_dY2 = down.m_dPos + h - 1;
                push = !CandidateTouchesBlock(obj, down.m_dPos) &&
                       !OverlapsSolidExcept(obj, cand, down.m_pBy->Id());
            }
            if (push) {
                PushBelow(obj, down.m_dPos, down.m_dSpeed);
                m_Blocks.BlockTestBothY(obj);
            }
        }
        for (PushTarget* t : {&right, &left}) {
            if (!t->m_bSet) continue;
            obj.m_dCarryVX = 0;
            PushSideways(obj, *t, false);
        }
        if (right.m_bSet && left.m_bSet && !land.m_bSet) {
            obj.m_dX = start.m_dX;
            obj.ClampMoveX();
            if (const cChara* c = firstOverUpper()) {
                if (c->m_dVY > 0) obj.m_bHitTop = 1;
                PushBelow(obj, *c);
            }
            obj.m_bHitLeft = obj.m_bHitRight = 0;
        }
    }

    if (touched || obj.m_bRiding) {
        obj.FireTrigger(TRIGGER_TOUCH_SOLID_CHARA);
        if (obj.m_bRiding) {
            if (obj.m_nKind == 0 && m_pHero) m_pHero->m_bNoJumpFloor = 0;
            obj.FireTrigger(TRIGGER_ON_SOLID_CHARA);
        }
    }

    if ((obj.m_bHitLeft && obj.m_bHitRight) || (obj.m_bHitTop && obj.m_bHitBottom) ||
        IsCrushedBySolids(obj, start))
        return 2;

    if (m_Sw.m_bCompat818a) {
        SeparateFromBlocks(obj, obj.m_bHitLeft, -0.1, 0);
        SeparateFromBlocks(obj, obj.m_bHitRight, 0.1, 0);
        SeparateFromBlocks(obj, obj.m_bHitTop, 0, -0.1);
        SeparateFromBlocks(obj, obj.m_bHitBottom, 0, 0.1);
    } else {
        SeparateFromBlocks(obj, right.m_bSet, -0.1, 0);
        SeparateFromBlocks(obj, left.m_bSet, 0.1, 0);
        SeparateFromBlocks(obj, down.m_bSet, 0, -0.1);
        SeparateFromBlocks(obj, land.m_bSet, 0, 0.1);
    }

    if (obj.m_bRiding && !landed) {
        bool carried = false;
        if (obj.m_dImpactY >= 0) {
            // A carrier that has gone (life out, vanished, out of the area, killed)
            // carries no more: the rider stands on another solid below or falls.
            cChara* c = IsStillOnCarrier(obj) ? FindById(obj.m_nCarrierId) : FindCarrierBelow(obj);
            if (c) {
                carried = true;
                obj.m_nNoGroundSteps = 0;
                obj.m_bImpacted = 0;
                obj.m_nCarrierId = c->Id();
                obj.m_RideOrigin = {c->m_dX, c->m_dY, c->m_dX2, c->m_dY2};
            }
        }
        if (!carried) obj.EndRide(1);
    }
    return 0;
}

namespace {

SolidBox StripBelow(const cObjBase& o) { return {o.m_dX, o.m_dY2, o.m_dX2, o.m_dY2 + 5}; }

} // namespace

int cSolidPass::IsStillOnCarrier(cCharaBase& obj)
{
    const SolidBox strip = StripBelow(obj);
    for (cChara* c : Near(strip.m_dX, strip.m_dX2))
        if (c->Id() == obj.m_nCarrierId && Overlaps(strip, BoxOf(*c))) return 1;
    return 0;
}

cChara* cSolidPass::FindCarrierBelow(cCharaBase& obj)
{
    const SolidBox strip = StripBelow(obj);
    for (cChara* c : Near(strip.m_dX, strip.m_dX2))
        if (Overlaps(strip, BoxOf(*c))) return c;
    return nullptr;
}

int cSolidPass::CarryRider(cCharaBase& obj)
{
    if (obj.m_bFlying) return 0;
    cChara* carrier = FindById(obj.m_nCarrierId);
    if (!carrier) return 0;
    obj.m_dVX += carrier->m_dX - obj.m_RideOrigin[0];
    if (carrier->m_bFlying || !m_Sw.m_bCompat845d || carrier->m_bAirborne)
        obj.m_dVY = carrier->m_dY - obj.m_RideOrigin[1];
    FireRidden(*carrier, obj);
    return 0;
}

} // namespace tv
