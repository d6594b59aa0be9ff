/*
 * Shows the reach of distance conditions as pairs of screen-wide or screen-high lines, or as
 * circles. DrawConditionAreas advances the shared colour counter and then walks the character
 * groups twice, first for the characters' own conditions and then for those of their flows. Each
 * distance condition goes to DrawDistanceArea, which reads the display options from the
 * condition's fields, works out distance and colour, and measures from the character's screen
 * rectangle.
 */
#include "play/condition_areas.h"

#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/dd_surface.h"
#include "graphics/slots.h"
#include "kernel/app_flags.h"
#include "kernel/int32.h"
#include "play/motion.h"
#include "play/stage_world.h"

namespace tv {

int g_nConditionColour = 0;

namespace {

constexpr int kDistanceCond = 7;

// Fields of a distance condition that say how its area is shown.
int DisplayMode(const cCond& c) { return static_cast<int8_t>(c.m_byLeftKind); }
int ColourIndex(const cCond& c) { return static_cast<int8_t>(c.m_byLeftVarKind); }
int DrawWhenAbsent(const cCond& c) { return static_cast<int8_t>(c.m_byRightSource); }
int DrawWhenHidden(const cCond& c) { return static_cast<int8_t>(c.m_byRightWho); }

// False only on an 8-bit display whose world has palette cycling switched on. The counter then
// stands still and each group keeps its first shade. A null world counts as cycling.
bool CountersCycle(const cStageWorld* w) { return !(g_nDDBpp == 8 && w && w->m_Display.m_bPaletteCycle); }

// The blit back end draws a circle of radius 65 or more as the radius-64 circle of a
// cleared 129 x 129 work square, stretched to 2 x radius around the centre with the
// transparent colour.
constexpr int kWorkCircleRadius = 64;

void DrawCircleArea(DDSURFACEDATA* s, int cx, int cy, int radius, int colour)
{
    if (lpDTCon || radius <= kWorkCircleRadius) {
        DDCircle(s, cx, cy, radius, colour);
        return;
    }
    DDSURFACEDATA* work = LargeWorkSurface();
    const int side = 2 * kWorkCircleRadius + 1;
    // Without the clear, whatever the work surface held before would be stretched onto the screen
    // together with the circle.
    DDFillRectPal(work, 0, 0, side, side, 0);
    DDCircle(work, kWorkCircleRadius, kWorkCircleRadius, kWorkCircleRadius, colour);
    // For radius 100 the 129 x 129 square becomes 200 x 200, placed 100 dots left of and above the
    // centre.
    DDBlt(s, cx - radius, cy - radius, 2 * radius, 2 * radius, work, 0, 0, side, side, 1);
}

} // namespace

// Returns 0 when the display options or the character's state suppress the area, otherwise 1, even
// for a shape outside 0 to 6, which draws nothing.
int cCharaBase::DrawDistanceArea(DDSURFACEDATA* s, const cCond& cond, int nCounter)
{
    const int mode = DisplayMode(cond);
    if (mode == 0) return 0;
    // Mode 2 shows the area only in a run started from the editor; other non-zero modes show it in
    // any run.
    if (mode == 2 && !g_bFromEditor.load()) return 0;
    // Present is appearing: the activation pass sets it for the hero and for every
    // character whose appearance conditions hold.
    if (DrawWhenAbsent(cond)) {
        // All spans below are measured from m_ScreenRect, so it is brought up to date for a
        // character that has not appeared.
        if (!m_bAppear) RefreshScreenRect();
    } else if (!m_bAppear) {
        return 0;
    }
    if (!DrawWhenHidden(cond) && (m_bHiddenNow || m_Def.m_byTransparent)) return 0;
    // m_nValue counts units of 16 dots and m_wRightIndex adds single dots: 5 and 3 give 83.
    const int distance = WrapAdd(WrapMul(cond.m_nValue, 16), cond.m_wRightIndex);
    const cStageWorld* w = World();
    // Eight groups of four shades fill palette entries 208 to 239. Group 2 at counter 17 gives 208
    // + 8 + 2 = 218. The mask keeps the group in 0..7 for any field value.
    const int colour = 208 + 4 * (ColourIndex(cond) & 7) + (CountersCycle(w) ? nCounter >> 3 : 0);
    const IntRect& r = m_ScreenRect;
    const int width = r.m_nRight - r.m_nLeft + 1, height = r.m_nBottom - r.m_nTop + 1;
    const bool right = m_nDir != 0;
    int lo = 0, hi = 0;
    switch (cond.m_byShape) {
    case 0: case 1: case 2: {
        // Front and behind follow the facing.
        int left = distance, rightSide = distance;
        // The conditional picks which variable is set to 0: facing right, shape 1 keeps the reach
        // to the right and drops the one to the left. Shape 2 does the opposite.
        if (cond.m_byShape == 1) (right ? left : rightSide) = 0;
        if (cond.m_byShape == 2) (right ? rightSide : left) = 0;
        JudgeSpan(r.m_nLeft, width, left, rightSide, 0, lo, hi);
        DDFillRectPal(s, lo, 0, 1, 480, static_cast<uint32_t>(colour));
        DDFillRectPal(s, hi, 0, 1, 480, static_cast<uint32_t>(colour));
        break;
    }
    case 3: case 4: case 5: {
        int up = distance, down = distance;
        if (cond.m_byShape == 4) (right ? up : down) = 0;   // below facing right, above facing left
        if (cond.m_byShape == 5) (right ? down : up) = 0;
        JudgeSpan(r.m_nTop, height, up, down, 0, lo, hi);
        DDFillRectPal(s, 0, lo, 640, 1, static_cast<uint32_t>(colour));
        DDFillRectPal(s, 0, hi, 640, 1, static_cast<uint32_t>(colour));
        break;
    }
    case 6: DrawCircleArea(s, r.m_nLeft + width / 2, r.m_nTop + height / 2, distance, colour); break;
    default: break;
    }
    return 1;
}

void DrawConditionAreas(cStageWorld& w, DDSURFACEDATA* s, int bHold)
{
    // The wrap from 31 to 0 keeps the counter shifted right by 3 within the four shades of a
    // group.
    if (!bHold && CountersCycle(&w)) g_nConditionColour = g_nConditionColour + 1 >= 32 ? 0 : g_nConditionColour + 1;
    const int counter = g_nConditionColour;
    auto eligible = [](const cCharaBase& c) { return !c.Dead() && c.m_bOnScreen; };
    DDBeginFillBatch();
    for (const std::list<cCharaBase*>& group : w.m_CharaGroups) {
        for (cCharaBase* c : group) {
            // Once a latched character is active its own conditions are no longer shown; the
            // second walk still visits its flows.
            if (!c || !eligible(*c) || (c->m_Def.m_byCondLatch && c->m_bActive)) continue;
            for (const cCond& cond : c->m_Def.m_vConds)
                if (cond.m_byKind == kDistanceCond) c->DrawDistanceArea(s, cond, counter);
        }
    }
    DDEndFillBatch();
    // The second walk starts after the first batch has ended, so flow areas are drawn later than
    // the characters' own, over all groups.
    DDBeginFillBatch();
    for (const std::list<cCharaBase*>& group : w.m_CharaGroups) {
        for (cCharaBase* c : group) {
            if (!c || !eligible(*c)) continue;
            for (const cFlow& flow : c->Flows()) {
                if (flow.m_byCondLatch && c->m_bActive) continue;
                for (const cCond& cond : flow.m_vConds)
                    if (cond.m_byKind == kDistanceCond) c->DrawDistanceArea(s, cond, counter);
            }
        }
    }
    DDEndFillBatch();
}

} // namespace tv
