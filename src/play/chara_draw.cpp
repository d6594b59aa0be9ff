// Character drawing and display effects.
#include "play/chara_draw.h"

#include <climits>

#include "graphics/dd_blt.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_helpers.h"
#include "graphics/dd_pixel_effects.h"
#include "graphics/dd_rotate.h"
#include "graphics/dd_tint.h"
#include "graphics/slots.h"
#include "play/motion.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/scene_manager.h"

namespace tv {

// Looks through the heroes first, so a hero wins if a placed character has the same id. The
// pointer refers to the world's own element and is good only while that character stays in its
// list; an unknown id gives null.
cCharaBase* FindCharaById(cStageWorld& world, int nId)
{
    for (cHero& h : world.m_Heroes)
        if (h.Id() == nId) return &h;
    for (cChara& c : world.m_CharaList)
        if (c.Id() == nId) return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Animations

int cCharaBase::UpdateAnime(int bPaused)
{
    if (!bPaused) {
        m_Anim.Step();
        for (auto it = m_AttachedAnimes.begin(); it != m_AttachedAnimes.end();) {
            if (it->m_bPaused) {
                ++it;
                continue;
            }
            if (it->m_Player.Step() == ANIMCODE_END) {
                it = m_AttachedAnimes.erase(it);
                continue;
            }
            it->m_nFramesLeft = WrapSub(it->m_nFramesLeft, 1);
            ++it;
        }
    }
    // Picks which attached animation shows. Without priority the first one in the list is taken;
    // one with priority beats it, and among those the smallest count wins. Once two counts at or
    // below 0 have met, settled turns the rule round and the count nearest 0 wins. Priority counts
    // 10, 3, 0, -4, -2 in list order move the choice each time and end on -2.
    int best = INT_MAX;
    AttachedAnime* chosen = nullptr;
    bool settled = false;
    for (AttachedAnime& a : m_AttachedAnimes) {
        if (a.m_bPaused) continue;
        const int c = a.m_nFramesLeft;
        if (settled) {
            if (c <= 0 && best <= 0 && c > best) {
                chosen = &a;
                best = c;
            }
        } else if (a.m_bPriority) {
            if (c <= 0 && best <= 0) {
                chosen = &a;
                best = c;
                settled = true;
            } else if (c < best) {
                chosen = &a;
                best = c;
            }
        } else if (!chosen) {
            chosen = &a;
            best = INT_MAX;
        }
    }
    return chosen ? chosen->m_Player.GetFrame() : m_Anim.GetFrame();
}

// An animation is dropped only when its count has run at least m_nKept below zero; else it is
// paused where it is and ResumeAttachedAnimes can carry on from there. With m_nKept 10, a count of
// -10 gives -1 and is erased, while -9 gives 0 and is paused.
void cCharaBase::EndAttachedAnimes(int nKey)
{
    for (auto it = m_AttachedAnimes.begin(); it != m_AttachedAnimes.end();) {
        if (it->m_nFlowKey == nKey && WrapSub(WrapAdd(it->m_nFramesLeft, it->m_nKept), 1) < 0) {
            it = m_AttachedAnimes.erase(it);
            continue;
        }
        if (it->m_nFlowKey == nKey) it->m_bPaused = 1;
        ++it;
    }
}

void cCharaBase::ResumeAttachedAnimes(int nKey)
{
    for (AttachedAnime& a : m_AttachedAnimes)
        if (a.m_nFlowKey == nKey) a.m_bPaused = 0;
}

// ---------------------------------------------------------------------------
// Graphic

int cCharaBase::GetDrawGraphic(cCharaDrawSource& src)
{
    const cAnimeSet& set = CheckedAt(g_Database.m_AnimeSetList, m_nAnimeSet, "animation set");
    int graphic = m_Def.m_wGraphicIndex;
    // The offsets add up: a graphic 10 with offsets C 20, B 40 and A 80 gives 150 for a flying,
    // invincible block character.
    if (m_Def.m_byFlying) graphic = WrapAdd(graphic, set.m_nSheetOffsetC);
    if (m_Def.m_byBlockChara) graphic = WrapAdd(graphic, set.m_nSheetOffsetB);
    // Cleared before the early return, so a character that is not invincible carries no old blend
    // pair over. m_byInvincible is the definition's status; the timed m_nInvincible plays no part
    // here.
    src.m_bBlend = 0;
    if (!m_Def.m_byInvincible) return graphic;
    graphic = WrapAdd(graphic, set.m_nSheetOffsetA);
    const int kind = static_cast<int8_t>(m_Def.m_byInvincibleTint);
    const cStageWorld* w = World();
    if (lpDTCon && w && w->m_Compat.m_bCompat287 && kind > 0 && kind < kBlendColours && w->m_Display.m_pBlendColours) {
        src.m_bBlend = 1;
        src.m_Blend[0] = w->m_Display.m_pBlendColours[kind][0];
        src.m_Blend[1] = w->m_Display.m_pBlendColours[kind][1];
    }
    return graphic;
}

namespace {

// Where a character's cell is drawn, and from what: the cell itself, or the cell drawn
// at the character's size into the work surface when sizes differ.
struct cEffectCanvas {
    int x = 0, y = 0, w = 0, h = 0;   // screen rectangle
    DDSURFACEDATA* pSrc = nullptr;
    int sx = 0, sy = 0;
    int cw = 32, ch = 32;              // the source cell
    int nScale = 1;                    // giant scale
    const int* pBlend = nullptr;       // blend pair for the final blit, or null
};

// bSoftware: the effect works on locked pixels, so its source is the system copy.
cEffectCanvas Canvas(const cCharaBase& c, const cCharaDrawSource& src, bool bSoftware)
{
    cEffectCanvas k;
    k.x = c.m_ScreenRect.m_nLeft;
    k.y = c.m_ScreenRect.m_nTop;
    k.w = c.m_ScreenRect.m_nRight - c.m_ScreenRect.m_nLeft + 1;
    k.h = c.m_ScreenRect.m_nBottom - c.m_ScreenRect.m_nTop + 1;
    k.nScale = c.GiantScale() > 0 ? c.GiantScale() : 1;
    // A cell is 32 dots per unit, so 2 units give 64; a unit count of 0 falls back to one.
    const int units = src.m_Src.byCellUnits > 0 ? src.m_Src.byCellUnits : 1;
    k.cw = k.ch = 32 * units;
    k.pSrc = bSoftware ? src.m_Src.lpSysNormal : src.m_Src.lpVidNormal;
    if (!k.pSrc) k.pSrc = src.m_Src.lpNormal;
    k.sx = src.m_Src.nSrcX;
    k.sy = src.m_Src.nSrcY;
    k.pBlend = src.m_bBlend ? src.m_Blend : nullptr;
    return k;
}

// Sizes differ: the cell is stretched into the work surface first (with the blend),
// and the effect reads from there.
void StageScaled(cEffectCanvas& k, const cCharaDrawSource& src)
{
    if (k.w == k.cw && k.h == k.ch) return;
    DDSURFACEDATA* work = LargeWorkSurface();
    DDSURFACEDATA* from = src.m_Src.lpNormal ? src.m_Src.lpNormal : k.pSrc;
    DDFillRectPal(work, 0, 0, k.w, k.h, 0);
    if (k.pBlend) {
        DDBltStretchBlend(work, 0, 0, k.w, k.h, from, k.sx, k.sy, k.cw, k.ch, 1, k.pBlend);
    } else {
        DDBlt(work, 0, 0, k.w, k.h, from, k.sx, k.sy, k.cw, k.ch, 1);
    }
    // From here the canvas describes the stretched picture: a 32-dot cell of a character drawn 64
    // wide becomes a 64-dot cell at 0,0, so the effect copies without scaling. The blend is
    // already in the pixels, and leaving pBlend set would apply it twice.
    k.pSrc = work;
    k.sx = k.sy = 0;
    k.cw = k.w;
    k.ch = k.h;
    k.pBlend = nullptr;
}

const cCharaEffectDef& EffectDef(const cCharaBase& c)
{
    return c.m_Effect.m_pDef ? *c.m_Effect.m_pDef : CheckedAt(g_Database.m_CharaEffectList, c.m_Effect.m_nIndex, "character effect");
}

int P(const cCharaBase& c, int i) { return EffectDef(c).m_nParam[i]; }
int Value(const cCharaBase& c) { return DoubleToInt(c.m_Effect.m_dValue); }

bool SoftwarePath(const cCharaBase& c)
{
    const cStageWorld* w = c.World();
    return !lpDTCon || (w && w->m_Display.m_bPlainCharaDraw);
}

// Advances the effect by one frame unless paused. The result goes back through the handler to
// Draw, DrawDeath and RunEffectHidden, which take 1 as the end of the effect and set its index to
// 0.
int Finish(cCharaBase& c, int bPaused) { return bPaused ? 0 : c.m_Effect.Step(); }

void PlainBlit(DDSURFACEDATA* dst, const cEffectCanvas& k, const cCharaDrawSource& src)
{
    if (k.w == k.cw && k.h == k.ch) {
        if (k.pBlend) {
            DDBltBlend(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, 1, k.pBlend);
        } else {
            DDBltFast(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, 1);
        }
        return;
    }
    DDSURFACEDATA* from = src.m_Src.lpNormal ? src.m_Src.lpNormal : k.pSrc;
    if (k.pBlend) {
        DDBltStretchBlend(dst, k.x, k.y, k.w, k.h, from, k.sx, k.sy, k.cw, k.ch, 1, k.pBlend);
    } else {
        DDBlt(dst, k.x, k.y, k.w, k.h, from, k.sx, k.sy, k.cw, k.ch, 1);
    }
}

// Effects on work surfaces draw at once, outside the sprite batch.
struct cBatchPause {
    // Tied to a scope: the handlers create it before StageScaled, which already draws to the work
    // surface, and the batch resumes when the block ends.
    cBatchPause() { DDSuspendBatch(); }
    ~cBatchPause() { DDResumeBatch(); }
};

int EffectNone(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int, int bDraw)
{
    if (bDraw) PlainBlit(dst, Canvas(c, src, false), src);
    return 0;
}

int EffectQuarters(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        DDBltQuarters(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, Value(c), 1);
    }
    // Outside the bDraw test, as in the other handlers with a running value, so the effect of a
    // hidden character goes on at the same pace.
    return Finish(c, bPaused);
}

int Stripes(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw, int bVertical)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        StageScaled(k, src);
        // At least one stripe, which also keeps the division below from failing on 0. The stripe
        // size rounds up so that the stripes cover the whole cell: 32 dots in 5 stripes give (32 +
        // 4) / 5 = 7.
        const int n = P(c, 3) > 0 ? P(c, 3) : 1;
        const int size = bVertical ? k.w : k.h;
        DDBltStripes(dst, k.x, k.y, k.w, k.h, (size + n - 1) / n, Value(c), k.pSrc, k.sx, k.sy, 1, bVertical);
    }
    return Finish(c, bPaused);
}
int EffectStripesH(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, int p, int b) { return Stripes(c, d, s, p, b, 0); }
int EffectStripesV(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, int p, int b) { return Stripes(c, d, s, p, b, 1); }

int Wave(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw, int bVertical)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        StageScaled(k, src);
        DDBltWave(dst, k.x, k.y, k.w, k.h, P(c, 3), c.m_Effect.m_dValue, c.m_Effect.m_nPhase, P(c, 4), k.pSrc, k.sx,
                  k.sy, 1, bVertical);
    }
    // The phase runs 0 to 359 and starts over, apart from the effect's value, and stands still
    // while paused.
    if (!bPaused) c.m_Effect.m_nPhase = c.m_Effect.m_nPhase + 1 >= 360 ? 0 : c.m_Effect.m_nPhase + 1;
    return Finish(c, bPaused);
}
int EffectWaveH(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, int p, int b) { return Wave(c, d, s, p, b, 0); }
int EffectWaveV(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, int p, int b) { return Wave(c, d, s, p, b, 1); }

// The blink phase flips every p1 frames (the phase counter counts them).
void BlinkStep(cCharaBase& c, int bPaused)
{
    if (bPaused) return;
    c.m_Effect.m_nPhase += 1;
    // With p1 = 3 the counter goes 1, 2, 3 and m_nAux flips on the third frame; at 0 or below it
    // flips on every frame.
    if (c.m_Effect.m_nPhase >= P(c, 1)) {
        c.m_Effect.m_nPhase = 0;
        c.m_Effect.m_nAux = c.m_Effect.m_nAux ? 0 : 1;
    }
}

int EffectBlink(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw && c.m_Effect.m_nAux == 1) PlainBlit(dst, Canvas(c, src, false), src);
    BlinkStep(c, bPaused);
    return Finish(c, bPaused);
}

int EffectRotate(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        StageScaled(k, src);
        // The pair reaches DDRotate through shared drawing state, so it must be reset afterwards
        // or later draws could take the same blend. After StageScaled it is set only when no
        // stretching took place.
        if (k.pBlend) {
            DDSetDiffuse(static_cast<uint32_t>(k.pBlend[0]));
            DDSetColorOp(static_cast<uint32_t>(k.pBlend[1]));
        }
        DDRotate(dst, k.x + k.w / 2, k.y + k.h / 2, k.w, k.h, k.w / 2, k.h / 2, Value(c), k.pSrc, k.sx, k.sy, 1);
        if (k.pBlend) {
            DDResetDiffuse();
            DDResetColorOp();
        }
    }
    return Finish(c, bPaused);
}

// Rotation with margin. The render back end draws it as the plain rotation. The blit
// back end turns the cell at its own size into a square of the work surface sqrt(2)
// times the cell wide, so no corner is cut, and stretches that square to the drawn size
// around the graphic centre: a large character costs the rotation of its cell only.
int EffectRotateMargin(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (lpDTCon) return EffectRotate(c, dst, src, bPaused, bDraw);
    if (bDraw) {
        cBatchPause pause;
        // StageScaled is not used here, since the work surface has to hold the turned cell. No
        // blend pair is lost: GetDrawGraphic sets one only with lpDTCon.
        const cEffectCanvas k = Canvas(c, src, false);
        DDSURFACEDATA* work = LargeWorkSurface();
        // For a 32-dot cell side is 45; drawn 64 wide, out is 45 * 64 / 32 = 90 and the square
        // starts 13 dots left of the rectangle (32 - 45). Multiplying before dividing keeps sizes
        // right that are no whole multiple of the cell: at 48 wide out is 67.
        const int side = DoubleToInt(g_dSqrt2 * k.cw);
        const int out = side * k.w / k.cw;
        DDFillRectPal(work, 0, 0, side, side, 0);
        DDRotate(work, side / 2, side / 2, k.cw, k.ch, k.cw / 2, k.ch / 2, Value(c), k.pSrc, k.sx, k.sy, 1);
        DDBlt(dst, k.x + k.w / 2 - out / 2, k.y + k.h / 2 - out / 2, out, out, work, 0, 0, side, side, 1);
    }
    return Finish(c, bPaused);
}

int EffectFlip(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        DDSURFACEDATA* scaled = src.m_Src.lpNormal ? src.m_Src.lpNormal : k.pSrc;
        DDBltFlip(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, scaled, k.sx, k.sy, k.cw, k.ch, 1, Value(c), 0);
    }
    return Finish(c, bPaused);
}

int EffectCircle(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        StageScaled(k, src);
        DDBltCircle(dst, k.x + k.w / 2, k.y + k.h / 2, k.w / 2, k.h / 2, Value(c), P(c, 3), k.pSrc, k.sx + k.w / 2,
                    k.sy + k.h / 2, 1);
    }
    return Finish(c, bPaused);
}

int EffectZoom(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, false);
        // Value 32 is the normal size. At 48 with giant scale 2, e is 32: a 64-dot picture grows
        // to 96 and moves 16 up and left, which keeps its centre. Smaller values make e negative
        // and shrink it.
        const int e = WrapMul(WrapSub(Value(c), 32), k.nScale);
        StageScaled(k, src);
        DDSURFACEDATA* from = k.pSrc;
        DDBlt(dst, k.x - e / 2, k.y - e / 2, WrapAdd(k.w, e), WrapAdd(k.h, e), from, k.sx, k.sy, k.cw, k.ch, 1);
    }
    return Finish(c, bPaused);
}

int EffectLens(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        const int dx = WrapMul(P(c, 3), k.nScale), dy = WrapMul(P(c, 4), k.nScale);
        const int m = P(c, 3) < 0 ? -P(c, 3) : P(c, 3);
        const int n = P(c, 4) < 0 ? -P(c, 4) : P(c, 4);
        // The radius has to reach the corner farthest from the shifted centre. Shifts of -6 and 4
        // at scale 1 on a 32-dot cell give sqrt(2) * (6 + 16), about 31; the larger shift is used
        // for both axes.
        const int r = DoubleToInt(g_dSqrt2 * (static_cast<double>(m > n ? m : n) * k.nScale + k.w / 2));
        DDLens(dst, k.x + k.w / 2 + dx, k.y + k.h / 2 + dy, r, Value(c), k.pSrc, k.sx + k.w / 2 + dx,
               k.sy + k.h / 2 + dy, 1, 0, k.pBlend);
    }
    return Finish(c, bPaused);
}

int EffectTint(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        DDBltTint(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, 1, g_PalOut, g_BlendTable, P(c, 3) & 0xFF, Value(c),
                  k.pBlend);
    }
    return Finish(c, bPaused);
}

int EffectHalfBlink(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw && c.m_Effect.m_nAux == 0) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        DDBltHalf(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, 1, g_BlendTable);
    }
    BlinkStep(c, bPaused);
    return Finish(c, bPaused);
}

int EffectMosaic(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        DDMosaic(dst, k.x, k.y, k.w, k.h, Value(c), k.pSrc, k.sx, k.sy, 1, k.pBlend);
    }
    return Finish(c, bPaused);
}

int EffectBlur(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    if (bDraw) {
        cBatchPause pause;
        cEffectCanvas k = Canvas(c, src, SoftwarePath(c));
        StageScaled(k, src);
        // 8-bit pixels are palette indexes, which can't be averaged into a blur, so a tint stands
        // in. The blend is null because no pair exists without lpDTCon.
        if (!lpDTCon && g_nDDBpp == 8) {
            DDBltTint(dst, k.x, k.y, k.w, k.h, k.pSrc, k.sx, k.sy, 1, g_PalOut, g_BlendTable, 31, Value(c), nullptr);
        } else {
            DDBlur(dst, k.x, k.y, k.w, k.h, Value(c), Value(c), k.pSrc, k.sx, k.sy, 1, k.pBlend);
        }
    }
    return Finish(c, bPaused);
}

// The handler of the running effect's kind; index 0 and unknown kinds draw plainly.
int RunHandler(cCharaBase& c, DDSURFACEDATA* dst, const cCharaDrawSource& src, int bPaused, int bDraw)
{
    int kind = 0;
    if (c.m_Effect.m_nIndex != 0) kind = CheckedAt(g_Database.m_CharaEffectList, c.m_Effect.m_nIndex, "character effect").m_nKind;
    // The kind indexes CharaEffectTable, so a number outside it is turned into 0 before the call.
    if (kind < 0 || kind >= kCharaEffectKinds) kind = 0;
    return CharaEffectTable[kind](c, dst, src, bPaused, bDraw);
}

// The character's screen rectangle, with the held screen positions.
void RefreshRect(cCharaBase& c)
{
    // Must come first: it computes the rectangle anew and would overwrite the held position. A
    // held axis moves the rectangle without resizing it: 100 to 131 held at 40 becomes 40 to 71.
    c.RefreshScreenRect();
    IntRect& r = c.m_ScreenRect;
    if (c.m_bHoldScreenX) {
        const int width = r.m_nRight - r.m_nLeft;
        r.m_nLeft = c.m_nHeldScreenX;
        r.m_nRight = r.m_nLeft + width;
    }
    if (c.m_bHoldScreenY) {
        const int height = r.m_nBottom - r.m_nTop;
        r.m_nTop = c.m_nHeldScreenY;
        r.m_nBottom = r.m_nTop + height;
    }
}

void FillSource(cCharaBase& c, cCharaDrawSource& src, int cell)
{
    const int graphic = c.GetDrawGraphic(src);
    const int facing = c.m_nDir != 0 ? 1 : 0;
    GetGraphicSource(&src.m_Src, 1, static_cast<int8_t>(c.m_Def.m_byGraphicKind), c.m_nGraphic, graphic, &facing,
                     cell);
}

} // namespace

// The position is the effect's m_nKind, so entries can't be reordered: 7 is the rotation with
// margin, 8 the plain one. A kind without an entry would be a null pointer.
const CharaEffectHandler CharaEffectTable[kCharaEffectKinds] = {
    EffectNone,  EffectQuarters,     EffectStripesH,  EffectStripesV, EffectWaveH,  EffectWaveV,
    EffectBlink, EffectRotateMargin, EffectRotate,    EffectFlip,     EffectCircle, EffectZoom,
    EffectLens,  EffectTint,         EffectHalfBlink, EffectMosaic,   EffectBlur,
};

// ---------------------------------------------------------------------------
// Drawing

int cCharaBase::RunEffectHidden(int bPaused)
{
    // No handler touches the surface or the source when bDraw is 0, so null and an empty source
    // will do. With no effect running the answer is 1 as well.
    cCharaDrawSource src;
    if (RunHandler(*this, nullptr, src, bPaused, 0) == 1) m_Effect.m_nIndex = 0;
    return m_Effect.m_nIndex == 0 ? 1 : 0;
}

void cCharaBase::Draw(DDSURFACEDATA* pSurface, int bPaused)
{
    // Comes before the hidden test so that animations go on while the character isn't seen.
    const int cell = UpdateAnime(bPaused);
    if (m_bHiddenNow || m_Def.m_byTransparent) {
        RunEffectHidden(bPaused);
        return;
    }
    RefreshRect(*this);
    cCharaDrawSource src;
    FillSource(*this, src, cell);
    if (RunHandler(*this, pSurface, src, bPaused, 1) == 1) m_Effect.m_nIndex = 0;
    if (m_Def.m_byMarkShow == 1) {
        const int mark = m_Def.m_wMarkNo;
        DDSURFACEDATA* marks = g_lpSDMark ? g_lpSDMark : &g_SurfaceSlots[43];
        // Marks lie in columns of 15: mark 17 is column 1, row 2, at 32, 64.
        const int mx = 32 * (mark / 15), my = 32 * (mark % 15);
        const int w = m_ScreenRect.m_nRight - m_ScreenRect.m_nLeft + 1;
        const int h = m_ScreenRect.m_nBottom - m_ScreenRect.m_nTop + 1;
        if (GiantScale() > 1) {
            DDBlt(pSurface, m_ScreenRect.m_nLeft, m_ScreenRect.m_nTop, w, h, marks, mx, my, 32, 32, 1);
        } else {
            DDBltFast(pSurface, m_ScreenRect.m_nLeft, m_ScreenRect.m_nTop, 32, 32, marks, mx, my, 1);
        }
    }
}

int cCharaBase::DrawDeath(DDSURFACEDATA* pSurface, int bPaused)
{
    RefreshRect(*this);
    cCharaDrawSource src;
    FillSource(*this, src, 0);
    if (m_nKind == 0) {   // the hero
        if (m_Effect.m_nIndex == 0) return 1;
        if (RunHandler(*this, pSurface, src, bPaused, 1) == 1) {
            m_Effect.m_nIndex = 0;
            return 1;
        }
        return 0;
    }
    // For the others the end of the effect is not the end of the display: the frame count starts
    // after it. At a frame rate of 60 the 61st unpaused call answers 1.
    if (m_Effect.m_nIndex != 0) {
        if (RunHandler(*this, pSurface, src, bPaused, 1) == 1) m_Effect.m_nIndex = 0;
        return 0;
    }
    if (bPaused) return 0;
    m_nDeathFrames = WrapAdd(m_nDeathFrames, 1);
    return m_nDeathFrames > g_SceneManager.m_nFrameRate.load() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Gauges

namespace {

void DrawGauge(cCharaBase& c, DDSURFACEDATA* dst, ChangeDisplay& d, int which, int bPaused)
{
    if (d.m_nFrames <= 0 || c.Dead()) return;
    const int w = c.m_ScreenRect.m_nRight - c.m_ScreenRect.m_nLeft + 1;
    // Centres the 50-dot gauge: left 100 and width 32 give 91. HP lies 3 dots above the
    // rectangle's top and SP 7 above, so the two do not overlap.
    const int x = c.m_ScreenRect.m_nLeft + w / 2 - 25;
    const int y = c.m_ScreenRect.m_nTop + (which == 0 ? 4 : 0) - 7;
    DDSURFACEDATA* pic = &g_SurfaceSlots[49];
    const int col = which == 0 ? 0 : 64;
    // Two layouts of the picture: the strips start at 208 and lie 2 apart, or at 128 and 16 apart.
    // From row on they are background, normal, low, loss and gain, so a tall picture has its gain
    // strip at 216.
    const bool tall = pic->nHeight > 208;
    const int row = tall ? 208 : 128;
    const int g = tall ? 2 : 16;
    int low = 0;
    if (const cStageWorld* world = c.World()) {
        low = which == 0 ? IsStatusLow(world->m_Display, 2, c.m_nHp, c.m_Def.m_nMaxHp)
                         : IsStatusLow(world->m_Display, 3, c.m_nSp, c.m_Def.m_nMaxSp);
    }
    DDBltFast(dst, x, y, 50, 2, pic, col, row, 1);
    DDBltFast(dst, x, y, d.m_nGauge, 2, pic, col, row + (low ? 2 * g : g), 1);
    // A gain covers the last part of the filled length, a loss the part right after it: with
    // m_nGauge 30, +10 covers 20 to 29 and -10 covers 30 to 39.
    if (d.m_dChange >= 0) {
        const int cw = DoubleToInt(d.m_dChange);
        DDBltFast(dst, x + d.m_nGauge - cw, y, cw, 2, pic, col, row + 4 * g, 1);
    } else {
        const int cw = DoubleToInt(-d.m_dChange);
        DDBltFast(dst, x + d.m_nGauge, y, cw, 2, pic, col, row + 3 * g, 1);
    }
    if (bPaused) return;
    d.m_nFrames -= 1;
    // Starting from 120 frames the change shrinks by m_dStep 60 times, at counts 119 down to 60,
    // and so reaches 0 from either sign. Setting 0 afterwards removes any rounding rest while the
    // gauge stays up for the remaining frames.
    if (d.m_nFrames >= 60) {
        d.m_dChange -= d.m_dStep;
    } else {
        d.m_dChange = 0;
    }
}

} // namespace

void cCharaBase::DrawHpGauge(DDSURFACEDATA* pSurface, int bPaused) { DrawGauge(*this, pSurface, m_HpDelta, 0, bPaused); }
void cCharaBase::DrawSpGauge(DDSURFACEDATA* pSurface, int bPaused) { DrawGauge(*this, pSurface, m_SpDelta, 1, bPaused); }

} // namespace tv
