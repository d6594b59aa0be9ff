// Summoned characters, items and blocks.
#include "play/summons.h"

#include <algorithm>

#include "play/block_map.h"
#include "play/stage_world.h"
#include "records/stage_data.h"
#include "records/common_palette.h"
#include "records/move_shot.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"

namespace tv {
namespace {

// Null for a negative index or one past the end, so an unset or stale palette number gives no
// definition instead of a read outside the list.
template <typename T>
const T* PaletteEntry(const std::vector<T>& list, int16_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

// Edges count as touching, so the rectangles passed in must hold their last covered position, not
// the one after it.
bool Overlaps(const cObjBase& o, double x1, double y1, double x2, double y2)
{
    return o.m_dX <= x2 && x1 <= o.m_dX2 && o.m_dY <= y2 && y1 <= o.m_dY2;
}

} // namespace

// Palette 0 is the common one and any other value means the stage's own; the character and item
// lookups below choose the same way. The pointer refers into the palette itself, so it holds only
// while that list is unchanged.
const cBlockDef* SummonBlockDef(const cStageWorld& w, const cEdShot& part)
{
    return PaletteEntry(part.m_bySummonPalette == 0 ? g_CommonPalette.m_vBlocks : w.m_Stage.m_PaletteBlocks,
                        part.m_wSummonIndex);
}

const cCharaDef* SummonCharaDef(const cStageWorld& w, const cEdShot& part)
{
    return PaletteEntry(part.m_bySummonPalette == 0 ? g_CommonPalette.m_vCharas : w.m_Stage.m_PaletteCharas,
                        part.m_wSummonIndex);
}

const cItemDef* SummonItemDef(const cStageWorld& w, const cEdShot& part)
{
    return PaletteEntry(part.m_bySummonPalette == 0 ? g_CommonPalette.m_vItems : w.m_Stage.m_PaletteItems,
                        part.m_wSummonIndex);
}

// Makes clone count + 1 characters, as i runs from 0 to n inclusive. Each is added to the world
// first and then tested, and one that finds no place is erased again without stopping the rest.
void SummonChara(cStageWorld& w, double x, double y, int nGroup, uint32_t nFacing, const cEdShot& part,
                 const cCharaDef& def, cCharaBase* pOwner)
{
    cCharaDef work = def;
    const int n = def.m_byCloneCount;
    for (int i = 0; i <= n; ++i) {
        work = def;
        work.m_byDirection = static_cast<uint8_t>(nFacing);
        work.m_byGroup = static_cast<uint8_t>(nGroup);
        if (part.m_byNoScore) work.m_nScore = 0;
        cChara& c = w.AddChara();
        c.Setup(w.m_nNextCharaId, work, nullptr, x + 16, y + 16, static_cast<int16_t>(i), pOwner);
        // The right and bottom edges are inclusive: a width of 32 at x 100 ends at 131.
        c.m_dX = x + c.m_nDispOffX;
        c.m_dY = y + c.m_nDispOffY;
        c.m_dX2 = c.m_dX + c.m_nW - 1;
        c.m_dY2 = c.m_dY + c.m_nH - 1;
        // On false PlaceClone has already erased the character, so c is dangling here and must not
        // be touched or erased again.
        if (!w.PlaceClone(c, def, i, static_cast<int>(nFacing))) continue;
        const double x0 = c.m_dX, y0 = c.m_dY;
        // Each try starts again from x0 and y0, so the nudges don't add up: from (100, 64) it
        // tests (100, 64), (100, 63), (99, 64) and (99, 63).
        static constexpr double kSpots[4][2] = {{0, 0}, {0, -1}, {-1, 0}, {-1, -1}};
        bool bFree = false;
        for (const auto& spot : kSpots) {
            c.m_dX = x0 + spot[0];
            c.m_dY = y0 + spot[1];
            c.ClampMoveX();
            c.ClampMoveY();
            c.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
            if (!w.IsPlaceOccupied(c)) {
                bFree = true;
                break;
            }
        }
        if (!bFree) {
            w.EraseChara(std::prev(w.m_CharaList.end()));
            continue;
        }
        c.InitLinks(pOwner);
        // Counted in sub-steps, six frames per unit: a life of 10 at 4 sub-steps a frame gives
        // 240, which is 60 frames.
        if (part.m_byLifeLimit) c.m_nLife = WrapMul(WrapMul(part.m_wLife, w.m_nSubSteps), 6);
        c.m_bCreditParent = part.m_byAttackTriggers;
        c.m_nCreditFlowId = part.m_byAttackFlowId;
        w.ListInGroup(c, c.Group());
        // Only a character that stays uses up a definition id; a dropped one leaves its number to
        // the next.
        w.m_nNextCharaId = WrapAdd(w.m_nNextCharaId, 1);
    }
}

void SummonItem(cStageWorld& w, double x, double y, const cEdShot& part, const cItemDef& def)
{
    cItemDef work = def;
    cItem item;
    item.Setup(w, w.m_nNextItemId, work, 0);
    item.m_dX = x + item.m_nDispOffX + def.m_wOffsetX;
    item.m_dY = y + item.m_nDispOffY + def.m_wOffsetY;
    item.m_dX2 = item.m_dX + item.m_nW - 1;
    item.m_dY2 = item.m_dY + item.m_nH - 1;
    // Tested before the clamps, so an item outside the stage is dropped rather than pulled in. It
    // is still a local here and leaves nothing to undo.
    if (!item.IsInStage(w.m_ScrollX, w.m_ScrollY, true)) return;
    item.ClampX(2, w.m_ScrollX);
    item.ClampY(2, w.m_ScrollY);
    if (part.m_byLifeLimit) item.m_nLife = WrapMul(WrapMul(part.m_wLife, w.m_nSubSteps), 6);
    // The list takes a copy, so everything set on the item must be set before this.
    w.m_Items.push_back(item);
    w.m_nNextItemId = WrapAdd(w.m_nNextItemId, 1);
}

// Answers 1 when the block at nIndex must not stay. The block has to be in the map already,
// because its answer to each object's group decides who counts.
int CellOccupied(cStageWorld& w, int nIndex, int cx, int cy, const cEdShot& part)
{
    cBlockMap& map = w.m_BlockMap;
    const double x1 = cx * 32.0, y1 = cy * 32.0;
    // Stops 0.1 short of the next cell: column 3 spans 96 to 127.9, so an object starting at 128
    // does not touch it.
    const double x2 = cx * 32.0 + 32 - 0.1, y2 = cy * 32.0 + 32 - 0.1;
    auto meets = [&](cCharaBase& o) {
        if (map.Answer(nIndex, o.Group()) != BLOCK_SOLID && map.Answer(nIndex, o.Group()) != BLOCK_DEADLY)
            return false;
        if (!w.m_Compat.m_bCompat837 && o.FliesThroughBlocks()) return false;
        return Overlaps(o, x1, y1, x2, y2);
    };
    for (cHero& h : w.m_Heroes) {
        if (h.Dead() || !meets(h)) continue;
        // Set even when the block is then refused, and also when no flag forbids it.
        h.m_nGraceSteps = 2;
        if (part.m_byNoBlockOnHero) return 1;
    }
    for (cChara& c : w.m_CharaList) {
        if (c.Dead() || !c.m_bAppear || !meets(c)) continue;
        c.m_nGraceSteps = 2;
        if (part.m_byNoBlockOnChara) return 1;
    }
    return 0;
}

void SummonBlock(cStageWorld& w, double x, double y, const cEdShot& part, const cBlockDef& def)
{
    const ScrollAxis& ax = w.m_ScrollX;
    const ScrollAxis& ay = w.m_ScrollY;
    // A cell outside the map changes nothing; one beside a row would otherwise index
    // the next or the previous row.
    const int cx = DoubleToInt(x + 16.5) >> 5;
    // Half a cell is added to pick the nearest row: y 40 gives 56.5 and row 1, y 50 gives 66.5 and
    // row 2.
    const int cy = DoubleToInt(y + 16.5) >> 5;
    if (cx < 0 || cx >= ax.m_nCells || cy < 0 || cy >= ay.m_nCells) return;
    // Rows lie 1 << m_nShift cells apart: with a shift of 5, column 3 of row 2 is 67.
    const int64_t index = cx + (static_cast<int64_t>(cy) << ax.m_nShift);
    cBlockMap& map = w.m_BlockMap;
    if (index < 0 || index >= static_cast<int64_t>(map.size())) return;
    const int i = static_cast<int>(index);
    const cBlockDef& here = map.Def(i);
    const bool bLive = here.m_wGraphicIndex != 0 && map.ConditionsHold(i);
    // With m_bCompat637 the cell's mark alone refuses the summon; otherwise it counts only while
    // the block there is live.
    if (w.m_Compat.m_bCompat637 ? here.m_byNoSummon != 0 : (bLive && here.m_byNoSummon != 0)) return;
    const cBlockDef& empty = CheckedAt(g_CommonPalette.m_vBlocks, 0, "block");
    // Places the block; false when it was taken back.
    auto place = [&]() {
        // With neither flag set CellOccupied cannot refuse, and it is called just for the grace
        // steps it hands out.
        if (!part.m_byNoBlockOnHero && !part.m_byNoBlockOnChara) {
            map.SetCell(i, map.CellOf(def));
            CellOccupied(w, i, cx, cy, part);
            return true;
        }
        const BlockCell saved = map.Cell(i);
        map.SetCell(i, map.CellOf(def));
        if (CellOccupied(w, i, cx, cy, part) == 1) {
            map.SetCell(i, saved);
            return false;
        }
        return true;
    };
    switch (part.m_byBlockMode) {
    case 0: place(); break;
    case 1: map.SetCell(i, map.CellOf(empty)); break;
    case 2: {
        auto& done = w.m_ReplacedCells;
        // Mode 2 switches a cell once: a listed cell is left alone. A placement that was taken
        // back is not listed, so a later summon may try again.
        if (std::find(done.begin(), done.end(), i) != done.end()) break;
        if (bLive) {
            map.SetCell(i, map.CellOf(empty));
            done.push_back(i);
        } else if (place()) {
            done.push_back(i);
        }
        break;
    }
    default: break;
    }
}

} // namespace tv
