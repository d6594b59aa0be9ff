// The whole-screen effects: each handler copies the finished frame to a work surface,
// clears the back buffer and draws the copy back transformed, then steps the effect.
// The wave and the strips make the copy and draw each row back from it in one pass
// over the frame where the surfaces allow it (the same pixels in both surfaces).
#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/dd_move_slices.h"
#include "graphics/dd_pixel_effects.h"
#include "graphics/dd_rotate.h"
#include "graphics/slots.h"
#include "play/motion.h"
#include "play/play_screen.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"

namespace tv {

namespace {

DDSURFACEDATA* Back() { return &g_sdBackBuffer; }
DDSURFACEDATA* Work() { return &g_SurfaceSlots[67]; }
DDSURFACEDATA* WorkSystem() { return &g_SurfaceSlots[68]; }
// A set g_lpSDWork takes precedence over slot 67. Only the zoom draws through this choice; the
// other effects name their work surface directly.
DDSURFACEDATA* WorkSelected() { return g_lpSDWork ? g_lpSDWork : Work(); }

cScreenEffectState& State(cStageWorld& w) { return w.m_Screen.m_ScreenEffect; }

// The definition attached to the state wins over the database entry at m_nIndex, so the index is
// only looked up, with its range checked, when m_pDef is null.
const cScrEffectDef& Def(cStageWorld& w)
{
    const cScreenEffectState& s = State(w);
    return s.m_pDef ? *s.m_pDef : CheckedAt(g_Database.m_ScrEffectList, s.m_nIndex, "screen effect");
}

int P(cStageWorld& w, int i) { return Def(w).m_nParam[i]; }

// Copy the frame, clear the screen (unless bFill is 0) and set plain copying.
void Begin(DDSURFACEDATA* work, bool bFill)
{
    // The copy must come before the fill, since afterwards the back buffer no longer holds the
    // frame.
    DDBltFast(work, 0, 0, 640, 480, Back(), 0, 0, 0);
    if (bFill) DDFillPal(Back(), 16);
    DDSetAlphaOp(D3DTOP_DISABLE);
}

// The frame's slices moved in one pass, as Begin and the slice blits from the work
// surface would leave both; false when only those can.
bool SlicesInOnePass(const DDSLICE* slices, int count, int bVertical)
{
    // Nothing has been drawn when this returns false, so the caller can still take the Begin route
    // on an intact frame. The count is tested first so that an oversized list never reaches the
    // move.
    if (count > kDDMaxSlices || !DDMoveSlices(Back(), Work(), slices, count, bVertical, 16)) return false;
    DDSetAlphaOp(D3DTOP_DISABLE);
    return true;
}

// Closes a handler: it undoes the alpha setting made by Begin or SlicesInOnePass, then steps the
// value from start towards end. A held frame returns 0 before the step, so an effect can neither
// advance nor finish while held.
int End(cStageWorld& w, int bHold, int start, int end)
{
    DDResetAlphaOp();
    if (bHold) return 0;
    cScreenEffectState& s = State(w);
    return s.Step(start, end, s.m_dRate);
}

// The hero's screen centre (the screen's without a hero).
void HeroCentre(cStageWorld& w, int& cx, int& cy)
{
    cx = 320;
    cy = 240;
    if (const cHero* h = w.FirstHero()) {
        cx = h->m_ScreenRect.m_nLeft + h->m_nDispW / 2;
        cy = h->m_ScreenRect.m_nTop + h->m_nDispH / 2;
    }
}

int EffectNone(cStageWorld&, int)
{
    if (lpDTCon && lpDTCon->bVirBackBuffer) DDUseVirBackBuffer(0);
    return 0;
}

// The frame is drawn at the offset stored by the previous call, and the offset for the next call
// is worked out afterwards. Each offset runs from its start parameter (p1, p2) to its end (p3, p4)
// as the value goes from 0 to p0.
int EffectMove(cStageWorld& w, int bHold)
{
    cScreenEffectState& s = State(w);
    Begin(Work(), true);
    DDBltFast(Back(), s.m_nA, s.m_nB, 640, 480, Work(), 0, 0, 0);
    const int t = P(w, 0);
    s.m_nA = DoubleToInt(DivOrKeep(WrapSub(P(w, 3), P(w, 1)), t) * s.m_dValue + P(w, 1));
    s.m_nB = DoubleToInt(s.m_dValue * WrapSub(P(w, 4), P(w, 2)) / t + P(w, 2));
    return End(w, bHold, 0, t);
}

// The offset runs to +p1 and back to -p1, 4 x p2 strokes over the time.
void ShakeStep(cStageWorld& w)
{
    cScreenEffectState& s = State(w);
    // One full swing from 0 to +p1, to -p1 and back covers 4 x p1 dots, and p2 swings are spread
    // over p0 x 6 steps. With p0 = 10, p1 = 15 and p2 = 2 that is 120 / 60 = 2 dots a step.
    const double c = static_cast<double>(WrapMul(WrapMul(4, P(w, 1)), P(w, 2))) / WrapMul(P(w, 0), 6);
    const double amplitude = P(w, 1);
    // m_nA holds the direction: 1 while the offset falls, 0 while it rises. Reaching an end pins
    // the offset to the amplitude exactly, so overshoot does not build up from stroke to stroke.
    if (s.m_nA) {
        s.m_dAux -= c;
        if (s.m_dAux <= -amplitude) {
            s.m_dAux = -amplitude;
            s.m_nA = 0;
        }
    } else {
        s.m_dAux += c;
        if (s.m_dAux >= amplitude) {
            s.m_dAux = amplitude;
            s.m_nA = 1;
        }
    }
}

int EffectShakeX(cStageWorld& w, int bHold)
{
    const double d = State(w).m_dAux;
    // The screen is not cleared as a whole here. The shifted copy covers all but the band it moved
    // away from, and the two fills below blacken just that band, one dot wider than the shift to
    // cover its fraction.
    Begin(Work(), false);
    if (d > 0) DDFillRectPal(Back(), 0, 0, DoubleToInt(d + 1), 480, 16);
    if (d < 0) DDFillRectPal(Back(), DoubleToInt(d + 640), 0, DoubleToInt(1 - d), 480, 16);
    DDBltFast(Back(), DoubleToInt(d), 0, 640, 480, Work(), 0, 0, 0);
    // The offset has its own stepping apart from the value in End, so it needs its own hold test.
    if (!bHold) ShakeStep(w);
    return End(w, bHold, 0, P(w, 0));
}

int EffectShakeY(cStageWorld& w, int bHold)
{
    const double d = State(w).m_dAux;
    Begin(Work(), true);
    DDBltFast(Back(), 0, DoubleToInt(d), 640, 480, Work(), 0, 0, 0);
    if (!bHold) ShakeStep(w);
    return End(w, bHold, 0, P(w, 0));
}

int Strips(cStageWorld& w, int bHold, int bVertical)
{
    // A strip count of 0 or less is taken as 1, which also keeps the division below valid.
    const int n = P(w, 3) > 0 ? P(w, 3) : 1;
    const int size = bVertical ? 640 : 480;
    // The stripe size is rounded up so that n stripes always reach across the screen: 480 rows in
    // 7 strips give 486 / 7 = 69 rows each, and 7 x 69 = 483.
    const int stripe = (size + n - 1) / n, offset = DoubleToInt(State(w).m_dValue);
    DDSLICE slices[kDDMaxSlices];
    const int count = DDStripeSlices(size, stripe, offset, slices, kDDMaxSlices);
    if (!SlicesInOnePass(slices, count, bVertical)) {
        Begin(Work(), true);
        DDBltStripes(Back(), 0, 0, 640, 480, stripe, offset, Work(), 0, 0, 0, bVertical);
    }
    return End(w, bHold, P(w, 1), P(w, 2));
}
int EffectStripsX(cStageWorld& w, int h) { return Strips(w, h, 0); }
int EffectStripsY(cStageWorld& w, int h) { return Strips(w, h, 1); }

int Wave(cStageWorld& w, int bHold, int bVertical)
{
    cScreenEffectState& s = State(w);
    DDSLICE slices[kDDMaxSlices];
    // The slices are built from the same parameters, value and phase that DDBltWave gets below, so
    // either route shows the same wave.
    const int count = DDWaveSlices(bVertical ? 640 : 480, P(w, 3), s.m_dValue, s.m_nA, P(w, 4), slices, kDDMaxSlices);
    if (!SlicesInOnePass(slices, count, bVertical)) {
        Begin(Work(), true);
        DDBltWave(Back(), 0, 0, 640, 480, P(w, 3), s.m_dValue, s.m_nA, P(w, 4), Work(), 0, 0, 0, bVertical);
    }
    // The phase m_nA runs from 0 to 359 and wraps, one step for each frame that is not held.
    if (!bHold) s.m_nA = s.m_nA + 1 >= 360 ? 0 : s.m_nA + 1;
    return End(w, bHold, P(w, 1), P(w, 2));
}
int EffectWaveX(cStageWorld& w, int h) { return Wave(w, h, 0); }
int EffectWaveY(cStageWorld& w, int h) { return Wave(w, h, 1); }

int EffectBlink(cStageWorld& w, int bHold)
{
    // No copy: while hidden, the background layers cover everything drawn between them.
    cScreenEffectState& s = State(w);
    // m_nB is 0 in the hidden phase. The layers are drawn before the hold test, so a held frame
    // stays hidden if it was hidden.
    if (s.m_nB == 0) {
        DrawBackgrounds(w, Back(), 0);
        DrawBackgrounds(w, Back(), 1);
    }
    if (bHold) return 0;
    // Each phase lasts the interval plus one frame, hidden and shown alike.
    if (s.m_nA >= P(w, 1)) {
        // The counter runs from 0 to p1 inclusive: with p1 = 3 the calls see 0, 1, 2 and 3, and
        // the fourth one switches the phase.
        s.m_nA = 0;
        s.m_nB = s.m_nB ? 0 : 1;
    } else {
        s.m_nA += 1;
    }
    // Stepped directly instead of through End, because this effect never changed the alpha
    // setting.
    return s.Step(0, P(w, 0), s.m_dRate);
}

int EffectRotate(cStageWorld& w, int bHold)
{
    Begin(WorkSystem(), true);
    DDRotate(Back(), 320, 240, 640, 480, 320, 240, DoubleToInt(State(w).m_dValue), WorkSystem(), 0, 0, 0);
    return End(w, bHold, P(w, 1), P(w, 2));
}

int EffectCircle(cStageWorld& w, int bHold)
{
    int cx = 0, cy = 0;
    HeroCentre(w, cx, cy);
    Begin(Work(), true);
    // The half sizes reach from the centre to the farther screen edge, so the shape can cover the
    // whole screen wherever the hero stands. A centre at x = 200 gives 640 - 200 = 440.
    DDBltCircle(Back(), cx, cy, cx >= 320 ? cx : 640 - cx, cy >= 240 ? cy : 480 - cy,
                DoubleToInt(State(w).m_dValue), P(w, 3), Work(), cx, cy, 0);
    return End(w, bHold, P(w, 1), P(w, 2));
}

int EffectZoom(cStageWorld& w, int bHold)
{
    // The factor is 1 / 640, so the value is the width in dots at which the full screen is shown:
    // 640 is normal size, 1280 is double and 320 is half.
    const double z = State(w).m_dValue * 0.0015625;
    DDSURFACEDATA* work = WorkSelected();
    if (z >= 1) {
        int cx = 0, cy = 0;
        HeroCentre(w, cx, cy);
        Begin(work, false);
        // Enlarging shows a smaller part of the frame: at z = 2 a 320 x 240 window around the hero
        // fills the screen. The window is pushed back inside the frame below, so no source dot
        // lies outside it.
        const int ww = DoubleToInt(640 / z), wh = DoubleToInt(480 / z);
        int left = cx - ww / 2, top = cy - wh / 2;
        if (left < 0) left = 0;
        if (left + ww > 639) left = 640 - ww;
        if (top < 0) top = 0;
        if (top + wh > 479) top = 480 - wh;
        DDBlt(Back(), 0, 0, 640, 480, work, left, top, ww, wh, 0);
    } else {
        Begin(work, true);
        // Shrinking leaves a margin, hence the cleared screen, and centres the picture: z = 0.5
        // draws 320 x 240 at (160, 120).
        DDBlt(Back(), DoubleToInt((640 - 640 * z) / 2), DoubleToInt((480 - 480 * z) / 2), DoubleToInt(640 * z),
              DoubleToInt(480 * z), work, 0, 0, 640, 480, 0);
    }
    return End(w, bHold, P(w, 1), P(w, 2));
}

int EffectLens(cStageWorld& w, int bHold)
{
    int cx = 0, cy = 0;
    HeroCentre(w, cx, cy);
    const int ex = WrapAdd(cx, P(w, 3)), ey = WrapAdd(cy, P(w, 4));
    const int mx = ex >= 320 ? ex : 640 - ex, my = ey >= 240 ? ey : 480 - ey;
    // The larger distance to an edge times the square root of 2 is at least the distance to the
    // farthest corner, so the radius takes in the whole screen. From (320, 240) it is about 452,
    // and the corner is 400 away.
    const double r = g_dSqrt2 * (mx > my ? mx : my);
    Begin(WorkSystem(), true);
    DDLens(Back(), ex, ey, DoubleToInt(r), DoubleToInt(State(w).m_dValue), WorkSystem(), ex, ey, 0, 0, nullptr);
    return End(w, bHold, P(w, 1), P(w, 2));
}

int EffectMosaic(cStageWorld& w, int bHold)
{
    Begin(WorkSystem(), true);
    DDMosaic(Back(), 0, 0, 640, 480, DoubleToInt(State(w).m_dValue), WorkSystem(), 0, 0, 0, nullptr);
    return End(w, bHold, P(w, 1), P(w, 2));
}

} // namespace

// The position in this table is the effect's m_nKind, so entries must not be reordered.
const ScreenEffectHandler ScreenEffectTable[kScreenEffectKinds] = {
    EffectNone,  EffectMove,   EffectShakeX, EffectShakeY, EffectStripsX, EffectStripsY, EffectWaveX,
    EffectWaveY, EffectBlink,  EffectRotate, EffectCircle, EffectZoom,    EffectLens,    EffectMosaic,
};

void BeginScreenEffectFrame(cStageWorld& w)
{
    if (State(w).m_nIndex != 0 && lpDTCon) DDUseVirBackBuffer(1);
}

void RunScreenEffect(cStageWorld& w, int bHold)
{
    cScreenEffectState& s = State(w);
    if (s.m_nIndex == 0) return;
    // A kind outside the table runs EffectNone. That returns 0, so the effect stays active until
    // something else resets the index.
    int kind = Def(w).m_nKind;
    if (kind < 0 || kind >= kScreenEffectKinds) kind = 0;
    // A handler returns 1 when its value has finished. Index 0 then marks that no effect is
    // running, and the virtual back buffer is switched off again.
    if (ScreenEffectTable[kind](w, bHold) == 1) {
        s.m_nIndex = 0;
        DDUseVirBackBuffer(0);
    }
}

} // namespace tv
