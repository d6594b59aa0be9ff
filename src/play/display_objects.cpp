// Message windows, icons and marks; effect animations; shown pictures.
#include "play/display_objects.h"

#include <algorithm>
#include <vector>

#include "graphics/dd_blt.h"
#include "graphics/dd_surface.h"
#include "graphics/font.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "play/chara_base.h"
#include "play/chara_draw.h"
#include "play/message_vars.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"

namespace tv {

namespace {

// Measuring, rendering and the opening window share this font slot. Measuring with another font
// would give surfaces that do not fit the text.
constexpr int kMessageFont = 1;

int ScrollDots(const ScrollAxis& axis) { return DoubleToInt(axis.m_dPos); }

// Screen positions that follow the stage: stored as stage dots at the first draw, then
// drawn back at stored - (scroll - 0.5).
void KeepInStage(int& x, int& y, int& bKept, int& keptX, int& keptY, const cStageWorld& w)
{
    // A position of 100 at scroll 50 is kept as about 150. When the scroll reaches 80 it is drawn
    // near 70, so the object moves with the stage. The half dots balance the conversion to whole
    // dots in both directions.
    const double sx = w.m_ScrollX.m_dPos, sy = w.m_ScrollY.m_dPos;
    if (!bKept) {
        keptX = DoubleToInt(x + sx + 0.5);
        keptY = DoubleToInt(y + sy + 0.5);
        bKept = 1;
    }
    x = DoubleToInt(keptX - (sx - 0.5));
    y = DoubleToInt(keptY - (sy - 0.5));
}

// The first call stores the position the caller has worked out; later calls overwrite the caller's
// new value with it. An object placed on a character thus stays where that character was at the
// first draw.
void KeepOnScreen(int& x, int& y, int& bKept, int& keptX, int& keptY)
{
    if (!bKept) {
        keptX = x;
        keptY = y;
        bKept = 1;
    }
    x = keptX;
    y = keptY;
}

} // namespace

// ---------------------------------------------------------------------------
// Messages

bool cMessageObj::Init(const cMessageParams& p, cStageWorld& world)
{
    m_nType = p.nType;
    m_Template = p.strText;
    // The template keeps its variables unexpanded, because Draw expands it afresh at each refresh;
    // an expanded text could not be updated again.
    m_Text = p.strText;
    m_nIconKind = p.nIconKind;
    m_nIconIndex = p.nIconIndex;
    m_nIconSub = p.nIconSub;
    m_nPosMode = p.nPosMode;
    m_nCellX = p.nCellX;
    m_nCellY = p.nCellY;
    m_nOffX = p.nOffX;
    m_nOffY = p.nOffY;
    m_bClamp = p.bClamp;
    m_bFixed = p.bFixed;
    m_nLifeMode = p.nLifeMode;
    m_nFrames = p.nFrames;
    m_bCountWhilePaused = p.bCountWhilePaused;
    m_nCharaId = p.nCharaId;
    m_bExpand = p.bExpand;
    m_bRefresh = p.bRefresh;
    m_nRefreshFrames = p.nRefreshFrames;
    m_bWindow = p.bWindow;
    m_bHasId = p.bHasId;
    m_nId = p.nId;
    // An object can be initialised again with its surface reused, so the kept position and the
    // opening progress must start over.
    m_bPosKept = 0;
    m_dOpening = 0.0;
    // Expansion has to come before the layout, since the size must fit the text with its values
    // filled in.
    if (m_bExpand) ExpandMessageVars(m_Text, world.Progress().GameVars(), world.m_StageVars);
    if (m_nType == MESSAGE_TEXT) {
        LayOutText(m_Text, m_nWidth, m_nHeight, m_nTextX, m_nTextY);
    } else {
        m_nWidth = m_nHeight = 16;
    }
    m_bOpening = m_nLifeMode == 0 && !p.bNoOpening ? 1 : 0;
    if (m_nType != MESSAGE_TEXT) return true;
    // Passing the pool's size as the index selects the appending branch of AllocSurface. A reuse
    // request without a surface ends up there too.
    const bool made = p.bReuseSurface && m_pSurface ? RemakeSurface()
                                                    : AllocSurface(static_cast<int>(Off_Msg.m_Surfaces.size()));
    if (!made) return false;
    Render(m_pSurface);
    return true;
}

void cMessageObj::MeasureText(const std::string& text, int& w, int& h)
{
    int x = 0, y = 0;
    LayOutText(text, w, h, x, y);
}

void cMessageObj::LayOutText(const std::string& text, int& w, int& h, int& x, int& y)
{
    // The size of what the font draws: its grid when it has one (with or without the
    // glyph atlases), each line's own width without, and any glyph reaching past its
    // cell. Measured any other way, the last characters of a line would be cut off.
    const gfx::cGfxRect box = g_Fonts[kMessageFont].GetDrawnBox(text.c_str());
    // With a box from 0 to 40 the text starts at 1 and the width is 42. If a glyph reaches 3 dots
    // to the left, it starts at 3 and the width is 44. An empty box still gives 2 x 2, so neither
    // size can be zero.
    x = std::max(1, -box.m_nLeft);
    y = std::max(1, -box.m_nTop);
    w = x + std::max(0, box.m_nRight) + 1;
    h = y + std::max(0, box.m_nBottom) + 1;
}

// The band is 0 without a window, and a negative frame size counts as 0, so the surface is never
// smaller than the text box.
int cMessageObj::FrameBand() const { return m_bWindow ? std::max(0, g_Fonts[kMessageFont].m_nFrameSize) : 0; }

namespace {

// System memory under the blit device when less than a fifth of the video memory is
// free.
int MessageMemory()
{
    if (lpDTCon) return 0;
    int free = 0, total = 0;
    GetVideoMemoryMB(free, total);
    // With 320 MB in total, 60 free gives 300 < 320 and selects system memory, while 64 free does
    // not. The 64-bit product cannot overflow. If both figures stay 0, the answer is 0.
    return static_cast<int64_t>(free) * 5 < total ? 1 : 0;
}

} // namespace

// An index outside the pool appends a new record; one inside takes over the record at that place
// and makes its surface anew in this message's size. Either way the surface still has to be
// rendered.
bool cMessageObj::AllocSurface(int index)
{
    const int memory = MessageMemory();
    if (index < 0 || static_cast<size_t>(index) >= Off_Msg.m_Surfaces.size()) {
        const bool ok =
            DDAddSurfaceToList(Off_Msg.m_Surfaces, Off_Msg.m_Infos, SurfaceWidth(), SurfaceHeight(), 1, memory, 0, 0);
        m_pSurface = &Off_Msg.m_Surfaces.back();
        m_nSurfaceInfo = static_cast<int>(Off_Msg.m_Surfaces.size()) - 1;
        if (!ok) RequestClose(true);
        return ok;
    }
    m_pSurface = &*std::next(Off_Msg.m_Surfaces.begin(), index);
    m_nSurfaceInfo = index;
    return RemakeSurface();
}

// Replaces the surface inside its existing record. The old contents are lost, so Init and Draw
// call Render afterwards.
bool cMessageObj::RemakeSurface()
{
    // The record keeps its place in the pool, so every other message's record stays.
    DDReleaseSurface(m_pSurface);
    const bool ok = DDCreateSurface(m_pSurface, SurfaceWidth(), SurfaceHeight(), 1, MessageMemory(), 0, 0, 0);
    // The info list runs parallel to the surface list, so both iterators advance together until
    // the record with this address is met. Its stored size must follow the new surface.
    auto info = Off_Msg.m_Infos.begin();
    for (auto it = Off_Msg.m_Surfaces.begin(); it != Off_Msg.m_Surfaces.end() && info != Off_Msg.m_Infos.end();
         ++it, ++info) {
        if (&*it == m_pSurface) {
            info->nWidth = SurfaceWidth();
            info->nHeight = SurfaceHeight();
        }
    }
    if (!ok) RequestClose(true);
    return ok;
}

void cMessageObj::ReleaseSurface()
{
    // The pointer is cleared after the removal, so a second call does nothing.
    if (!m_pSurface) return;
    DDRemoveSurfaceFromList(Off_Msg.m_Surfaces, Off_Msg.m_Infos, m_pSurface);
    m_pSurface = nullptr;
}

void cMessageObj::Render(DDSURFACEDATA* lpSD)
{
    if (!lpSD) return;
    if (lpDTCon || g_nDDBpp != 8) DDFillPal(lpSD, 0);
    Font& font = g_Fonts[kMessageFont];
    // A window: the window picture and its frame around the box, the text inside it as
    // without a window, so the frame and the last characters stay on the surface.
    const int band = FrameBand();
    if (m_bWindow) font.DrawWindow(lpSD, band, band, m_nWidth, m_nHeight);
    font.Draw(lpSD, band + m_nTextX, band + m_nTextY, m_Text.c_str());
}

// Works out the top left corner of the text box, not of the window frame, which Draw places
// outside it. The order is: raw position by mode, then the kept position, then the clamp.
bool cMessageObj::ScreenPosition(cStageWorld& world, int& x, int& y)
{
    const int w = m_nWidth, h = m_nHeight;
    const int sx = ScrollDots(world.m_ScrollX), sy = ScrollDots(world.m_ScrollY);
    x = y = 0;
    switch (m_nPosMode) {
    case 0:
        // Centres the box on the 640 x 480 screen: a width of 100 with no offset starts at 270.
        x = m_nOffX - w / 2 + 320;
        y = m_nOffY - h / 2 + 240;
        break;
    case 1: case 2: case 3: case 4: case 5: case 6: {
        const cCharaBase* c = FindCharaById(world, m_nCharaId);
        if (!c) return false;
        // Centres the box on the character's display rectangle: 200 on screen, 32 wide with no
        // display offset, and a box of 100 give 200 + 16 - 50 = 166.
        x = DoubleToInt(c->m_dX - sx) + c->m_nDispW / 2 - c->m_nDispOffX - w / 2 + m_nOffX;
        const int top = DoubleToInt(c->m_dY - sy);
        // Modes 2 and 5 place the box below the character, 3 and 6 at its middle, 1 and 4 above
        // it.
        if (m_nPosMode == 2 || m_nPosMode == 5) {
            y = top + c->m_nDispH - c->m_nDispOffY + 1 + m_nOffY;
        } else if (m_nPosMode == 3 || m_nPosMode == 6) {
            y = top + c->m_nDispH / 2 - c->m_nDispOffY - h / 2 + m_nOffY;
        } else {
            y = top - c->m_nDispOffY - h + m_nOffY;
        }
        break;
    }
    case 7:
        x = m_nOffX + m_nCellX * 32;
        y = m_nOffY + m_nCellY * 32;
        break;
    case 8:
        // Stage cells are counted without the border, so the border is added before the scroll is
        // taken off: cell 3 with border 1 at scroll 40 lands at 4 * 32 - 40 = 88.
        x = (m_nCellX + world.m_ScrollX.m_nBorder) * 32 + m_nOffX - sx;
        y = (m_nCellY + world.m_ScrollY.m_nBorder) * 32 + m_nOffY - sy;
        break;
    default: break;
    }
    // Modes 0 and 7 are screen positions and need a stored stage position to move with the stage.
    // The others already follow the stage or a character and need a stored position only to stand
    // still.
    if (m_nPosMode == 0 || m_nPosMode == 7) {
        if (!m_bFixed) KeepInStage(x, y, m_bPosKept, m_nKeptX, m_nKeptY, world);
    } else if (m_bFixed) {
        KeepOnScreen(x, y, m_bPosKept, m_nKeptX, m_nKeptY);
    }
    // The clamp comes after the kept position was stored, so it never changes what is remembered.
    // A box 100 wide at x 600 is moved to 540. The top limit is 20, not 0.
    if (m_bClamp) {
        if (x < 0) x = 0;
        if (x + w > 638) x = 640 - w;
        if (y <= 19) y = 20;
        if (y + h > 478) y = 480 - h;
    }

    return true;
}

int cMessageObj::Draw(DDSURFACEDATA* lpDstSD, int hold, cStageWorld& world)
{
    const bool text = m_nType == MESSAGE_TEXT;
    if (m_nLifeMode == 2 && (!hold || m_bCountWhilePaused)) {
        // The count is lowered before the test, so a message of 3 frames is drawn three times and
        // ends on the fourth call. While held it stands still unless it counts during pauses.
        m_nFrames -= 1;
        if (m_nFrames < 0) {
            if (text) ReleaseSurface();
            return 1;
        }
    }
    // The test for a positive interval must stand before the remainder, which would otherwise
    // divide by zero.
    if (text && m_bRefresh && m_nRefreshFrames > 0 && world.m_nFrames % m_nRefreshFrames == 0 && m_bExpand) {
        std::string expanded = m_Template;
        ExpandMessageVars(expanded, world.Progress().GameVars(), world.m_StageVars);
        // Only a changed text is laid out and rendered again, and only a changed size costs a new
        // surface. A new text of the same size is drawn over the cleared or refilled old surface.
        if (expanded != m_Text) {
            m_Text = expanded;
            int w = 0, h = 0;
            LayOutText(m_Text, w, h, m_nTextX, m_nTextY);
            if (w != m_nWidth || h != m_nHeight) {
                m_nWidth = w;
                m_nHeight = h;
                if (m_pSurface && !RemakeSurface()) return 0;
            }
            Render(m_pSurface);
        }
    }

    int x = 0, y = 0;
    if (!ScreenPosition(world, x, y)) {
        // Icons and marks have no place without their character either.
        if (text) ReleaseSurface();
        return 1;
    }
    const int w = m_nWidth, h = m_nHeight;

    if (text) {
        // A lost surface no longer holds its picture, so it is rendered again before it is used,
        // and only then is the flag reset.
        if (m_pSurface && m_pSurface->bLost) {
            Render(m_pSurface);
            m_pSurface->bLost = 0;
        }
        // An empty text draws nothing but returns 0, so the message stays in its list until its
        // timer or its character ends it.
        if (m_Text.empty()) return 0;
        if (m_bOpening) {
            m_dOpening += 1.0;
            // Draws 1 to 9 show the window growing from 10 to 90 percent around the box's centre;
            // the tenth shows the finished message. At half size a box of 100 at x 200 starts at
            // 225 and is 50 wide. Without a window these nine draws show nothing. The hold flag
            // does not stop the opening.
            if (m_dOpening < 10.0) {
                if (m_bWindow) {
                    const double s = m_dOpening * 0.1;
                    g_Fonts[kMessageFont].DrawWindow(lpDstSD, DoubleToInt(x + w / 2 - s * w / 2),
                                                     DoubleToInt(y + h / 2 - s * h / 2), DoubleToInt(s * w),
                                                     DoubleToInt(s * h));
                }
                return 0;
            }
            m_bOpening = 0;
        }
        const int band = FrameBand();
        // The surface includes the frame band, so it is placed that much further left and up,
        // which puts the text box itself at x, y.
        DDBltFast(lpDstSD, x - band, y - band, SurfaceWidth(), SurfaceHeight(), m_pSurface, 0, 0, 1);
        return 0;
    }
    // Icons and marks rise by one dot every 4 frames as their count falls: no shift at 29, one dot
    // at 26, seven dots at 0. Counts above 30 give a negative shift, so a longer-lived icon starts
    // below its place.
    y -= (30 - m_nFrames) >> 2;
    if (m_nType == MESSAGE_ICON) {
        DrawIcon16(lpDstSD, x, y, m_nIconKind, m_nIconIndex, m_nIconSub);
    } else if (m_nType == MESSAGE_MARK) {
        DDBltFast(lpDstSD, x, y, 16, 16, &g_SurfaceSlots[49], 0, 48, 1);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Effects

namespace {

// The bits above the low 16 are cut off, so 0x10005 gives effect 5.
int EffectIndex(int nEffect) { return SignedShort(static_cast<uint16_t>(nEffect & 0xFFFF)); }

DDSURFACEDATA* EffectSurface(int index, int copy)
{
    // Each effect owns two neighbouring surfaces, and effects count from 1: effect 1 has entries 0
    // and 1, effect 3 has 4 and 5. Index 0 leads to a negative entry and so to null, which Draw
    // skips.
    const int i = 2 * index - 2 + copy;
    return i >= 0 && static_cast<size_t>(i) < g_EffectSurfaces.size() ? &g_EffectSurfaces[static_cast<size_t>(i)]
                                                                       : nullptr;
}

} // namespace

cEffectObj::cEffectObj(int nEffect, double dX, double dY, int nW, int nH, int bRunWhileHeld)
    : m_nEffect(nEffect), m_dX(dX), m_dY(dY), m_nW(nW), m_nH(nH), m_bRunWhileHeld(bRunWhileHeld)
{
    const cEffectDef& def = CheckedAt(g_Database.m_EffectList, EffectIndex(nEffect), "effect");
    // A width other than the definition's cell width makes Draw stretch the frames instead of
    // copying them.
    m_bScaled = def.m_nCellW != nW ? 1 : 0;
    SetFrames(nEffect);
}

void cEffectObj::MakeHitSpark(int nEffect, double vLeft, double vTop, double vRight, double vBottom, double rLeft,
                              double rTop, double rRight, double rBottom, int nScale)
{
    m_nEffect = nEffect;
    const cEffectDef& def = CheckedAt(g_Database.m_EffectList, EffectIndex(nEffect), "effect");
    int j = 1;
    // A spark is enlarged only when its definition allows it and the scale is above 1. The scale
    // then also widens the random shift below: at 3 it is up to 12 dots.
    if (def.m_bScalable && nScale > 1) {
        m_bScaled = 1;
        m_nW = WrapMul(nScale, def.m_nCellW);
        m_nH = WrapMul(nScale, def.m_nCellH);
        j = nScale;
    } else {
        m_nW = def.m_nCellW;
        m_nH = def.m_nCellH;
    }
    // The overlap runs from the greater left edge to the smaller right one. A victim at 100..131
    // and a shot at 120..140 overlap in 120..131, with the middle at 126, so a spark 32 wide
    // starts at 110 before the random shift.
    double left = vLeft > rLeft ? vLeft : rLeft;
    double right = vRight < rRight ? vRight : rRight;
    double top = vTop > rTop ? vTop : rTop;
    double bottom = vBottom < rBottom ? vBottom : rBottom;
    if (left > right || top > bottom) left = right = top = bottom = 0.0;
    m_dX = left + DoubleToInt(right - left + 1) / 2 - m_nW / 2;
    m_dY = top + DoubleToInt(bottom - top + 1) / 2 - m_nH / 2;
    m_dX += RandBetween(WrapMul(-4, j), WrapMul(4, j));
    m_dY += RandBetween(WrapMul(-4, j), WrapMul(4, j));
    SetFrames(nEffect);
}

void cEffectObj::SetFrames(int nEffect)
{
    m_Anim.Clear();
    // The table list has a single entry, this effect's, so animation 0 is the one to start. The
    // cache is read with the same index as the effect list, so the two must stay in step.
    m_Anim.SetTable(std::vector<AnimStepTable>{CheckedAt(g_EffectCache, EffectIndex(nEffect), "effect")});
    m_Anim.SetAnim(0, 1);
}

int cEffectObj::Draw(DDSURFACEDATA* lpDstSD, int hold, cStageWorld& world)
{
    const int index = EffectIndex(m_nEffect);
    const cEffectDef& def = CheckedAt(g_Database.m_EffectList, index, "effect");
    if (def.m_Frames.empty()) return 1;
    int frame = 0;
    // Step moves the animation on and reports its end, while GetFrame reads the current frame
    // without advancing, so a held effect stays visible.
    if (!hold || m_bRunWhileHeld) {
        frame = m_Anim.Step();
        if (frame == ANIMCODE_END) return 1;
    } else {
        frame = m_Anim.GetFrame();
    }
    const int x = DoubleToInt(m_dX - world.m_ScrollX.m_dPos);
    const int y = DoubleToInt(m_dY - world.m_ScrollY.m_dPos);
    if (m_bScaled) {
        // Stretching normally reads the second copy of the effect; the first is used only by the
        // blit back end when it can stretch in video memory. The frames lie side by side, so frame
        // 4 of 32 dots starts at 128.
        DDSURFACEDATA* src = EffectSurface(index, !lpDTCon && g_bDDVideoStretch ? 0 : 1);
        if (src) DDBlt(lpDstSD, x, y, m_nW, m_nH, src, WrapMul(frame, def.m_nCellW), 0, def.m_nCellW, def.m_nCellH, 1);
    } else if (DDSURFACEDATA* src = EffectSurface(index, 0)) {
        DDBltFast(lpDstSD, x, y, m_nW, m_nH, src, WrapMul(frame, m_nW), 0, 1);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pictures

void cPictureObj::Init(int nPicture, int nKind, int nX, int nY, int nOffX, int nOffY, int nPicW, int nPicH,
                       int bFixed, int nLayer, int nPercent, int nLifeMode, int nFrames, int bCountWhilePaused,
                       int nCharaId, int nValue1, int nValue2)
{
    m_nPicture = nPicture;
    m_nPosKind = nKind;
    m_nX = nX;
    m_nY = nY;
    m_nOffX = nOffX;
    m_nOffY = nOffY;
    m_nW = PercentOf(nPicW, nPercent);
    m_nH = PercentOf(nPicH, nPercent);
    // At exactly 100 percent Draw copies the picture directly; otherwise it stretches the whole
    // picture to the computed size.
    m_bScaled = nPercent != 100 ? 1 : 0;
    m_bFixed = bFixed;
    m_nLayer = nLayer;
    m_nLifeMode = nLifeMode;
    m_nFrames = nFrames;
    m_bCountWhilePaused = bCountWhilePaused;
    m_nCharaId = nCharaId;
    m_nValue1 = nValue1;
    m_nValue2 = nValue2;
    m_bPosKept = 0;
}

void cPictureObj::GetAnchor(int& x, int& y)
{
    // Assumes a current world: only drawing (which has one) asks.
    if (cStageWorld* world = CurrentWorld()) {
        // The anchor members change only when the character is found, which is how the last centre
        // survives its disappearance.
        if (const cCharaBase* c = FindCharaById(*world, m_nCharaId)) {
            m_dAnchorX = c->m_dX + c->m_nW / 2;
            m_dAnchorY = c->m_dY + c->m_nH / 2;
        }
    }
    // The result is the picture's top left corner: a centre of 316 and a width of 100 give 266
    // before the offset.
    x = DoubleToInt(m_dAnchorX - m_nW / 2) + m_nOffX;
    y = DoubleToInt(m_dAnchorY - m_nH / 2) + m_nOffY;
}

int cPictureObj::Draw(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpPictureSD, int hold, cStageWorld& world)
{
    if (m_nLifeMode == 2 && (!hold || m_bCountWhilePaused)) {
        m_nFrames -= 1;
        if (m_nFrames < 0) return 1;
    }
    const int sx = ScrollDots(world.m_ScrollX), sy = ScrollDots(world.m_ScrollY);
    int x = 0, y = 0;
    switch (m_nPosKind) {
    case 0:
        x = m_nOffX - m_nW / 2 + 320;
        y = m_nOffY - m_nH / 2 + 240;
        break;
    case 3:
        x = m_nOffX + m_nX * 32;
        y = m_nOffY + m_nY * 32;
        break;
    case 4:
        x = (m_nX + world.m_ScrollX.m_nBorder) * 32 + m_nOffX - sx;
        y = (m_nY + world.m_ScrollY.m_nBorder) * 32 + m_nOffY - sy;
        break;
    default:
        // With m_bCompat833 set, kinds 1 and 2 follow the character, since m_nX and m_nY are
        // replaced on every draw. Otherwise the stored values are used as they are, as stage dots.
        if ((m_nPosKind == 1 || m_nPosKind == 2) && world.m_Compat.m_bCompat833) GetAnchor(m_nX, m_nY);
        x = m_nX - sx;
        y = m_nY - sy;
        break;
    }
    // Kinds 0 and 3 are screen positions and are stored only to move with the stage; the others
    // are stored only to stay fixed on the screen.
    if (m_nPosKind == 0 || m_nPosKind == 3) {
        if (!m_bFixed) KeepInStage(x, y, m_bPosKept, m_nKeptX, m_nKeptY, world);
    } else if (m_bFixed) {
        KeepOnScreen(x, y, m_bPosKept, m_nKeptX, m_nKeptY);
    }
    // A missing picture is skipped only here, after the timer has counted and the position has
    // been kept, so the object still ages and ends on time.
    if (!lpPictureSD) return 0;
    if (m_bScaled) {
        DDBlt(lpDstSD, x, y, m_nW, m_nH, lpPictureSD, 0, 0, lpPictureSD->nWidth, lpPictureSD->nHeight, 1);
    } else {
        DDBltFast(lpDstSD, x, y, m_nW, m_nH, lpPictureSD, 0, 0, 1);
    }
    return 0;
}

} // namespace tv
