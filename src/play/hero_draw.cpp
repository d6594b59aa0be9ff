// The hero's hit-area boxes (a debug display of the stage) and its sight mask.
#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/slots.h"
#include "play/hero.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/stage_data.h"

namespace tv {

namespace {

constexpr int kMaskSlot = 65;
constexpr int kHoleSlot = 66;

// Colour counters stand still in 8-bit mode when the palette itself cycles.
bool CountersCycle(const cStageWorld* w) { return !(g_nDDBpp == 8 && w && w->m_Display.m_bPaletteCycle); }

} // namespace

// Rebuilds m_Parts from nothing, so each counter restarts at 0 and the positions stay 0 until
// DrawWithParts works them out. Without a world every mode stays 0 and none of the boxes shows.
void cHero::BuildParts()
{
    const cStageWorld* w = World();
    struct Setting {
        int nKind, nMode, nColour, nW, nH;
    };
    int modes[4] = {0, 0, 0, 0}, colours[4] = {0, 0, 0, 0};
    if (w) {
        const cStageData& s = w->m_Stage;
        modes[0] = s.m_nShowBlockArea;
        modes[1] = s.m_nShowCharaArea;
        modes[2] = s.m_nShowItemArea;
        modes[3] = s.m_nShowShotArea;
        colours[0] = s.m_nBlockAreaColor;
        colours[1] = s.m_nCharaAreaColor;
        colours[2] = s.m_nItemAreaColor;
        colours[3] = s.m_nShotAreaColor;
    }
    const Setting boxes[4] = {
        {0, modes[0], colours[0], m_nW, m_nH},
        {2, modes[2], colours[2], m_ItemRect.m_nW, m_ItemRect.m_nH},
        {1, modes[1], colours[1], BodyRect().m_nW, BodyRect().m_nH},
        {3, modes[3], colours[3], ShotRect().m_nW, ShotRect().m_nH},
    };
    m_Parts.clear();
    for (const Setting& b : boxes) {
        HeroPartBox p;
        p.m_nKind = b.nKind;
        p.m_nMode = b.nMode;
        // The setting is cut to 0..7 and picks a run of four palette entries: 3 gives 208 + 12 =
        // 220, and the counter then moves the drawn colour through 220..223.
        p.m_nColour = 208 + 4 * (b.nColour & 7);
        p.m_nW = b.nW;
        p.m_nH = b.nH;
        m_Parts.push_back(p);
    }
    // Smaller boxes over larger ones; equal ones in the order above.
    std::stable_sort(m_Parts.begin(), m_Parts.end(), [](const HeroPartBox& a, const HeroPartBox& b) {
        // The areas are multiplied in 64 bits so that large boxes cannot overflow. The strict
        // comparison leaves equal areas in their listed order.
        return static_cast<int64_t>(a.m_nW) * a.m_nH > static_cast<int64_t>(b.m_nW) * b.m_nH;
    });
}

void cHero::DrawWithParts(DDSURFACEDATA* pSurface, int bPaused)
{
    Draw(pSurface, bPaused);
    const bool cycle = CountersCycle(World());
    for (HeroPartBox& p : m_Parts) {
        if (p.m_nMode == 0) continue;
        int x = m_ScreenRect.m_nLeft + m_nDispOffX, y = m_ScreenRect.m_nTop + m_nDispOffY;
        // Kind 0 has no rectangle of its own and sits at the corner of the displayed body; the
        // others are offsets from that corner.
        const HitRect* r = p.m_nKind == 1 ? &BodyRect() : p.m_nKind == 2 ? &m_ItemRect : p.m_nKind == 3 ? &ShotRect() : nullptr;
        if (r) {
            x += r->m_nOffX;
            y += r->m_nOffY;
        }
        p.m_nX = x;
        p.m_nY = y;
        const int colour = p.m_nColour + (cycle ? p.m_nCounter >> 3 : 0);
        if (p.m_nMode == 1) {
            DDFillRectPal(pSurface, x, y, p.m_nW, p.m_nH, static_cast<uint32_t>(colour));
        } else if (p.m_nMode == 2) {
            DDDrawFrame(pSurface, x, y, p.m_nW, p.m_nH, 1, colour);
        }
        // The colour changes every 8 unpaused draws. A box with mode 0 never gets here, so its
        // counter stands still.
        if (!bPaused) p.m_nCounter = p.m_nCounter + 1 >= 32 ? 0 : p.m_nCounter + 1;
    }
}

void cHero::DrawSightMask(DDSURFACEDATA* pSurface)
{
    const int kind = static_cast<int8_t>(m_Def.m_bySightShape);
    if (!pSurface || kind == 0) return;
    DDSURFACEDATA* mask = &g_SurfaceSlots[kMaskSlot];
    cStageWorld* w = World();
    if (w && w->m_bSightMaskStale) {
        // Cleared before the build, so a failed build is not repeated on each draw but waits until
        // the flag is set again.
        w->m_bSightMaskStale = 0;
        if (!CreateSightMask(mask, &g_SurfaceSlots[kHoleSlot], m_nSightDots, kind, w->m_Display.m_bFullColour)) return;
    }
    if (mask->nWidth <= 0) return;
    int cx = m_ScreenRect.m_nLeft + (m_nDispW >> 1);
    const int cy = m_ScreenRect.m_nTop + (m_nDispH >> 1);
    // These two shapes look ahead: 100 sight dots and a 32-dot picture move the centre 84 dots to
    // the facing side.
    if (kind == 2 || kind == 4) {
        const int ahead = m_nSightDots - (m_nDispW >> 1);
        cx += m_nDir != 0 ? ahead : -ahead;
    }
    // Picks the part of the mask whose middle falls on the hero: a 1280-dot mask and cx = 100 give
    // sx = 540. The inner max keeps the clamp range valid for a mask narrower than the view.
    const int sx = std::clamp(mask->nWidth / 2 - cx, 0, std::max(0, mask->nWidth - 640));
    const int sy = std::clamp(mask->nHeight / 2 - cy, 0, std::max(0, mask->nHeight - 480));
    DDBltFast(pSurface, 0, 0, 640, 480, mask, sx, sy, 1);
}

} // namespace tv
