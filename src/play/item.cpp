// Item objects: set-up, placement on the grid, drawing and the giant scale.
#include "play/item.h"

#include "graphics/dd_blt.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "play/stage_world.h"
#include "records/stage_data.h"
#include "kernel/int32.h"

namespace tv {
namespace {

// The table is built on the first call and then shared, so items do not each carry their own copy.
const cAnimPattern::SharedTable& ItemPatterns()
{
    static const cAnimPattern::SharedTable k = std::make_shared<const std::vector<AnimStepTable>>(
        std::vector<AnimStepTable>{{{0, 15, 1}, {1, 15, 1}, {ANIMCODE_LOOP, 0, 0}}});
    return k;
}

} // namespace

void cItem::Setup(cStageWorld& w, int nId, cItemDef& def, int bHeld)
{
    if (def.m_byGiant == 0) def.m_byGiant = 1;
    m_Def = def;
    const int nW = w.m_Stage.m_nItemW > 0 ? w.m_Stage.m_nItemW : 32;
    const int nH = w.m_Stage.m_nItemH > 0 ? w.m_Stage.m_nItemH : 32;
    // The offsets centre the item in a 32-dot cell: a width of 20 gives 16 - 10 = 6, leaving 6
    // dots on either side.
    cObjBase::Setup(nId, 0, 0, 0, m_Def.m_wGraphicIndex, ItemPatterns(), 0, 16 - nW / 2, 16 - nH / 2, nW, nH, 32,
                    32, 0, MOVEKIND_FLY_THROUGH, 0);
    m_nGraphicKind = m_Def.m_byGraphicKind;
    m_nObjectId = w.NewObjectId();
    m_bFollowView = 0;
    m_bHeld = bHeld;
    if (bHeld) m_bAppear = 1;
    else SetGiant(static_cast<int8_t>(m_Def.m_byGiant), 1, 1, w.m_ScrollX, w.m_ScrollY);
    // Expands the item's own copy of the list, after m_Def was filled from def.
    w.Flows().ExpandAllLoops(m_Def.m_vCommands);
}

void cItem::PlaceAtCell(cStageWorld& w, int cx, int cy)
{
    // With a border of 2 cells and an offset of 6, cell 3 gives (3 + 2) * 32 + 6 + 0.5 = 166.5.
    m_dX = (cx + w.m_ScrollX.m_nBorder) * 32 + m_nBaseDispOffX + 0.5;
    m_dY = m_nBaseDispOffY + (cy + w.m_ScrollY.m_nBorder) * 32;
    // Keep the centre of the scaled item where the scale-1 item's centre would be.
    const int scale = static_cast<int8_t>(m_Def.m_byGiant);
    // At scale 3 with a base width of 20 the corner moves left by 2 * 10 = 20 dots.
    if (scale > 1) {
        m_dX -= (scale - 1) * (m_nBaseW >> 1);
        m_dY -= (scale - 1) * (m_nBaseH >> 1);
    }
    // The far edges are the last dots inside, hence the - 1, and are taken after the scale shift
    // so that they match the final corner.
    m_dX2 = m_dX + m_nW - 1;
    m_dY2 = m_dY + m_nH - 1;
    ClampX(2, w.m_ScrollX);
    ClampY(2, w.m_ScrollY);
}

void cItem::Draw(DDSURFACEDATA* pSurface, int bHold, const ScrollAxis& x, const ScrollAxis& y)
{
    // Where the item stands in the view now: nothing else keeps a standing item's
    // rectangle up to date while the view scrolls.
    UpdateScreenRect(x, y);
    if (m_Def.m_byHidden) return;
    // Comes before the surface check, so a visible item keeps animating even when there is nothing
    // to draw on.
    const int nFrame = bHold ? m_Anim.GetFrame() : m_Anim.Step();
    if (!pSurface) return;
    GRAPHICSOURCE src;
    GetGraphicSource(&src, 2, m_nGraphicKind, m_nGraphic, m_Def.m_wGraphicFrame, nullptr, nFrame);
    DDSURFACEDATA* pic = src.lpVidNormal ? src.lpVidNormal : src.lpNormal;
    const int nScale = static_cast<int8_t>(m_Def.m_byGiant);
    const int nSrcScale = src.bCellSizeSet && src.byCellUnits > 0 ? src.byCellUnits : 1;
    // A bitmap with its own cell size is stretched only when that differs from the item's scale:
    // scale 2 with 2-unit cells is a plain copy. Otherwise scales above 1 stretch.
    const bool bScaled = src.bCellSizeSet ? nScale != nSrcScale : nScale > 1;
    const int left = m_ScreenRect.m_nLeft, top = m_ScreenRect.m_nTop;
    if (pic) {
        if (bScaled)
            DDBlt(pSurface, left, top, m_nDispW, m_nDispH, pic, src.nSrcX, src.nSrcY, m_nBaseDispW * nSrcScale,
                  m_nBaseDispH * nSrcScale, 1);
        else
            DDBltFast(pSurface, left, top, m_nDispW, m_nDispH, pic, src.nSrcX, src.nSrcY, 1);
    }
    if (m_Def.m_byMarkShow == 1 && m_Def.m_wMark >= 0) {
        const int n = m_Def.m_wMark;
        // Marks run down the sheet, 15 to a column: mark 17 is column 1, row 2, so sx = 32 and sy
        // = 64.
        const int sx = n / 15 * 32, sy = n % 15 * 32;
        if (nScale > 1) {
            if (g_lpSDMark) DDBlt(pSurface, left, top, m_nDispW, m_nDispH, g_lpSDMark, sx, sy, 32, 32, 1);
        } else {
            DDBltFast(pSurface, left, top, 32, 32, &g_SurfaceSlots[43], sx, sy, 1);
        }
    }
}

void cItem::AdjustYForGiant(int nNew, int nOld, int /*bFoot*/, const ScrollAxis& y)
{
    if (nNew == nOld) return;
    // Going from scale 1 to 2 with a base height of 20 and an offset of 6 raises the item 26 dots;
    // shrinking back lowers it by the same amount.
    m_dY -= (nNew - nOld) * (m_nBaseH + m_nBaseDispOffY);
    ClampY(2, y);
}

} // namespace tv
