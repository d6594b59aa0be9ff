/*
 * Builds the grid of block cells from a stage's placements and moves bodies out of the blocks they
 * run into. A cell holds the number of a shared definition and a latch, so equal blocks are stored
 * once. The tests pick the strongest cell along one edge of a body, then push it out, set its hit
 * flags and start its triggers, or return 2 when the contact is fatal. Asking a cell for its
 * answer can evaluate conditions and latch it, so the number and order of the questions matter.
 * The map must be built before bodies are tested.
 */
#include "play/block_map.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "play/obj_base.h"
#include "play/scroll.h"
#include "records/record_stream.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/close_request.h"
#include "kernel/log.h"

namespace tv {

namespace {

// A stage of the largest accepted size still fits; beyond this the map is refused.
constexpr size_t kMaxBlockCells = size_t(1) << 26;

// The element size that a bad cell index reports: a cell's size when each cell held a
// whole definition, which is what the report-log line has always said.
struct sWholeDefCell {
    cBlockDef m_Def;
    uint8_t m_byLatch;
};

// The stored bytes of a definition without its cell position: two placements of the
// same block are one definition.
std::string DefKey(const cBlockDef& def)
{
    // The inherit flags and conditions are appended to the saved body, so blocks that differ only
    // there stay apart. A field that neither part writes would not: the definition listed first
    // would then stand for both.
    cBlockDef copy = def;
    cRecordWriter writer;
    copy.SaveBody(writer);
    SaveSwitchesAndConds(writer, copy.m_vInheritFlags, copy.m_vConds);
    const std::vector<uint8_t>& bytes = writer.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

// What a listed definition takes beside its cells: itself, what it holds and its key.
size_t DefBytes(const cBlockDef& def, const std::string& key)
{
    constexpr size_t kListEntry = 64;   // the deque's and the hash table's share
    // Capacities and not sizes, since the memory budget has to cover what is allocated.
    return sizeof(cBlockDef) + def.m_vConds.capacity() * sizeof(cCond) + def.m_vInheritFlags.capacity() +
           def.m_strName.capacity() + key.capacity() + kListEntry;
}

} // namespace

int BlockCellRef::Answer(int nGroup) const
{
    // The reference keeps the map and a cell number, so each call reads the cell as it is now,
    // even after SetCell has replaced it.
    return m_pMap->Answer(m_nIndex, nGroup);
}

const cBlockDef& BlockCellRef::Def() const
{
    return m_pMap->Def(m_nIndex);
}

cBlockMap::cBlockMap(cBlockReactions& reactions) : m_Reactions(reactions) {}

void cBlockMap::Clear()
{
    // The serial also goes up in SetCell and when a cell latches, so a change of the cells can be
    // noticed by comparing it.
    ++m_uSerial;
    // Swapped with an empty vector, because clear() would keep the memory, and Build comes here
    // when memory has run out.
    std::vector<BlockCell>().swap(m_Cells);
    m_Defs.clear();
    std::vector<sAnswer>().swap(m_Answers);
    m_DefIndex.clear();
    m_nDefBytes = 0;
}

uint32_t cBlockMap::Intern(const cBlockDef& def)
{
    std::string key = DefKey(def);
    // A hundred placements of one block give one definition and one number; only the first adds to
    // the lists.
    if (auto it = m_DefIndex.find(key); it != m_DefIndex.end()) return it->second;
    const uint32_t index = static_cast<uint32_t>(m_Defs.size());
    m_nDefBytes += DefBytes(def, key);
    m_Defs.push_back(def);
    // m_Answers runs parallel to m_Defs under the same number, so both must grow together. The hit
    // byte is kept as signed: 255 becomes -1.
    m_Answers.push_back({!def.m_vConds.empty(), static_cast<int>(def.m_byPassGroup), static_cast<int8_t>(def.m_byHit)});
    m_DefIndex.emplace(std::move(key), index);
    return index;
}

size_t cBlockMap::BadIndex(int nIndex) const
{
    ReportBadVectorIndex(nIndex, m_Cells.size(), sizeof(sWholeDefCell), "block map cell", nIndex);
    // After the report the first cell stands in for the bad one, so play goes on; only an empty
    // map has nothing to offer and throws.
    if (!m_Cells.empty()) return 0;
    throw std::out_of_range("invalid vector<T> subscript");
}

BlockCellRef cBlockMap::Ref(int nIndex)
{
    return BlockCellRef(this, static_cast<int>(CheckedIndex(nIndex)));
}

bool cBlockMap::CellConditionsHold(size_t i)
{
    const cBlockDef& def = DefOf(m_Cells[i]);
    // The latch is handed over too, so the conditions are judged knowing whether this cell has
    // held before.
    if (!m_Reactions.BlockConditionsHold(def, m_Cells[i].Latched())) return false;
    // Once per cell: a list that held stays held.
    if (!def.m_vConds.empty() && !m_Cells[i].Latched()) {
        // Belongs to the cell and not to the definition: another cell with the same block still
        // has to meet its conditions itself.
        m_Cells[i].m_uLatch = 1;
        ++m_uSerial;
    }
    return true;
}

BlockCell cBlockMap::CellOf(const cBlockDef& def)
{
    // Only prepares a cell and lists its definition; SetCell puts it in place. Its number is good
    // until the next Clear, after which it may mean another definition.
    BlockCell cell;
    cell.m_uDef = Intern(def);
    return cell;
}

void cBlockMap::SetCell(int nIndex, BlockCell cell)
{
    // A bad index or an unknown definition is ignored without a report.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Cells.size() || cell.m_uDef >= m_Defs.size()) return;
    // The latch is replaced along with the definition, so conditions are judged by the new cell's
    // latch.
    m_Cells[static_cast<size_t>(nIndex)] = cell;
    ++m_uSerial;
}

bool cBlockMap::Build(const cStageData& stage, const ScrollAxis& x, const ScrollAxis& y, size_t nBudget)
{
    Clear();
    // A negative count becomes 0 here; cast straight to size_t it would turn into a huge size.
    const size_t rows = y.m_nCells > 0 ? static_cast<size_t>(y.m_nCells) : 0;
    const size_t pitch = x.m_nPitch > 0 ? static_cast<size_t>(x.m_nPitch) : 0;
    cBlockDef empty;
    empty.m_wGraphicIndex = 0;
    empty.m_byHit = 0;
    empty.m_byNoSummon = 0;
    // The stage's own width and height are outside input. One beyond the largest the
    // axes accept gets the box as well, never a map cut down to that size.
    const bool bTooLarge = stage.m_nStageW > kMaxStageBlocks || stage.m_nStageH > kMaxStageBlocks;
    // Placements in the border band around the stage are kept (a stage may put blocks
    // there); only those outside the whole map are dropped, with one report line.
    int dropped = 0;
    int firstX = 0, firstY = 0;
    try {
        // Thrown by hand so that a refused size takes the same way out as a failed allocation. The
        // cell limit is tested before the count is multiplied by the cell size.
        if (bTooLarge || rows * pitch > kMaxBlockCells || rows * pitch * sizeof(BlockCell) > nBudget)
            throw std::bad_alloc();
        Intern(empty);   // definition 0, every cell's until a placement takes it
        m_Cells.assign(rows * pitch, BlockCell());
        for (const cBlockDef& block : stage.m_Blocks) {
            // Placements count from the stage's corner and cells from the corner of the border:
            // with a border of 2, a block at 5 lies in column 7.
            const int column = x.m_nBorder + block.m_wX;
            const int row = y.m_nBorder + block.m_wY;
            if (column < 0 || column >= x.m_nCells || row < 0 || row >= y.m_nCells) {
                if (dropped++ == 0) {
                    firstX = block.m_wX;
                    firstY = block.m_wY;
                }
                continue;
            }
            // Rows are 1 << m_nShift cells apart. With a shift of 5, column 7 in row 3 is cell 7 +
            // 96 = 103.
            const size_t index = static_cast<size_t>(column) + (static_cast<size_t>(row) << x.m_nShift);
            // When two placements share a cell, the later one in the list wins.
            m_Cells[index].m_uDef = Intern(block);
            // What the definitions take is known only as they are listed, so the budget is checked
            // again after each placement.
            if (Bytes() > nBudget) throw std::bad_alloc();
        }
    } catch (const std::bad_alloc&) {
        // Leaves no half-built map behind.
        Clear();
        ErrorBoxF("メモリ不足により、ステージの初期設定に失敗しました！");
        RequestClose(true);
        return false;
    }
    if (dropped > 0)
        AppendReportLog("%d block placements lie outside the map and were dropped (the first at %d, %d)", dropped,
                        firstX, firstY);
    return true;
}

void PushOntoBlockTop(cObjBase& obj)
{
    // Puts the bottom edge on the last pixel row above the block: at 100, 100 & 31 is 4, so it
    // moves up by 5 to 95, just over the block starting at 96. A fraction is kept.
    obj.m_dY -= (Trunc(obj.m_dY2) & 31) + 1;
}

void PushBelowBlock(cObjBase& obj)
{
    // Puts the top edge on the first row under the block: at 100 it moves down by 28 to 128, just
    // below the block that covers 96 to 127.
    obj.m_dY += 32 - (Trunc(obj.m_dY) & 31);
}

cBlockWorld::cBlockWorld(cBlockMap& map, const ScrollAxis& x, const ScrollAxis& y,
                         int nSubSteps, int nFallDelay, const cCompatSwitches& compat)
    : m_Map(map), m_X(x), m_Y(y), m_nSubSteps(nSubSteps), m_nFallDelay(nFallDelay), m_Compat(compat)
{
}

namespace {

int ClampTo(int v, int lo, int hi)
{
    if (v < lo) return lo;
    return v > hi ? hi : v;
}

// Sample i of a walk from start in steps, kept at or below hi; hit sizes come from
// data, so the walk is widened against overflow.
int SampleAt(int start, int i, int step, int hi)
{
    // For example 3 steps of 1,000,000,000 from 0 make 3,000,000,000, which an int cannot hold; in
    // 64 bits it is compared properly and becomes hi.
    const int64_t v = static_cast<int64_t>(start) + static_cast<int64_t>(i) * step;
    if (v > hi) return hi;
    return v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

bool Gated(const cObjBase& obj)
{
    // Asked first in the block tests, which then return 0 without searching, pushing or firing
    // anything.
    return obj.FliesThroughBlocks();
}

bool DeadlyFlier(const cObjBase& obj)
{
    // A flier in this mode gets result 2 from blocks that would merely stop another body.
    return obj.m_bFlying && obj.m_cBlockMode == 2;
}

} // namespace

// The strongest answer wins, among equals the sample nearest the centre, and at equal distance the
// earlier one. Samples at 10, 41 and 72 around centre 41 with the same answer give the cell of 41.
// Each sample is answered exactly once, and sample 0 is taken whatever nCount is.
template <typename Sample>
int cBlockWorld::PickAlongRow(int nRow, int nCount, int nCentre, int nGroup, Sample sample)
{
    const int cy = ClampCellY(nRow);
    const int first = sample(0);
    int best = ClampedCellIndex(ClampCellX(first >> 5), cy);
    int bestAnswer = Answer(best, nGroup);
    int bestDist = std::abs(first - nCentre);
    for (int i = 1; i < nCount; ++i) {
        const int x = sample(i);
        const int cell = ClampedCellIndex(ClampCellX(x >> 5), cy);
        const int answer = Answer(cell, nGroup);
        const int dist = std::abs(x - nCentre);
        if (answer > bestAnswer || (answer == bestAnswer && dist < bestDist)) {
            best = cell;
            bestAnswer = answer;
            bestDist = dist;
        }
    }
    return best;
}

int cBlockWorld::FindBlockInSpan(cBlockBody& body, int x1, int y1, int x2, int y2)
{
    return FindBlockInSpan(body.Obj(), body.GiantScale(), x1, y1, x2, y2);
}

// Searches one edge: a single column when x1 equals x2, else a single row. The scale gives the
// number of samples, scale 1 making two and scale 2 three. With no samples, or a span that is
// neither column nor row, the result is cell 0.
int cBlockWorld::FindBlockInSpan(const cObjBase& obj, int nScale, int x1, int y1, int x2, int y2)
{
    const int maxX = m_X.m_nExtent - 1;
    const int maxY = m_Y.m_nExtent - 1;
    x1 = ClampTo(x1, 0, maxX);
    x2 = ClampTo(x2, 0, maxX);
    y1 = ClampTo(y1, 0, maxY);
    // Only the lower limit is applied here; the upper one follows at the row test. With an extent
    // of 480, a row at 500 has y1 at 479 and y2 at 500, and still counts as one row there.
    if (y2 < 0) y2 = 0;
    const int n = nScale + 1;
    if (n <= 0) return 0;
    // The samples are answered one after the other from the first, as a block's
    // condition list may draw or latch at each answer; the first sets the best, which
    // the others must beat. The span's fixed cell coordinate is clamped once.
    if (x1 == x2) {
        // One less than the height, so that the second sample lies on the last pixel: height 32
        // from 64 gives 64 and 95. How far the column reaches follows from this and the scale, not
        // from y2.
        const int step = obj.m_nBaseH - 1;
        const int cx = ClampCellX(x1 >> 5);
        int best = ClampedCellIndex(cx, ClampCellY(SampleAt(y1, 0, step, maxY) >> 5));
        int bestAnswer = Answer(best, obj.Group());
        for (int i = 1; i < n; ++i) {
            const int sample = SampleAt(y1, i, step, maxY);
            const int cell = ClampedCellIndex(cx, ClampCellY(sample >> 5));
            const int answer = Answer(cell, obj.Group());
            // Strictly greater: among equal answers the topmost sample stays, with no regard to
            // the centre.
            if (answer > bestAnswer) {
                best = cell;
                bestAnswer = answer;
            }
        }
        return best;
    }
    if (y1 == (y2 > maxY ? maxY : y2)) {
        const int step = obj.m_nBaseW - 1;
        return PickAlongRow(y1 >> 5, n, (x1 + x2) >> 1, obj.Group(),
                            [&](int i) { return SampleAt(x1, i, step, maxX); });
    }
    return 0;
}

int cBlockWorld::FindBlockAlongBottom(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    const int scale = body.GiantScale();
    // Makes the count odd so that one sample lies in the middle: scales 1 and 2 give 3, scale 3
    // gives 5. Scale 0 gives 1, too few for a search.
    const int count = (scale & 1) ? scale + 2 : scale + 1;
    if (count < 2) return 0;
    const int maxX = m_X.m_nExtent - 1;
    // Rounded down: width 33 with 3 samples gives a step of 16. The last sample therefore takes
    // the right edge itself instead of two steps from the left.
    const int step = obj.m_nW / (count - 1);
    const int left = Trunc(obj.m_dX);
    const int right = Trunc(obj.m_dX2);
    // The hero is kept inside the map, so the first sample is clamped only as a guard.
    return PickAlongRow(Trunc(obj.m_dY2) >> 5, count, WrapAdd(left, right) >> 1, obj.Group(), [&](int i) {
        if (i == 0) return ClampTo(left, 0, maxX);
        return i == count - 1 ? ClampTo(right, INT32_MIN, maxX) : SampleAt(left, i, step, maxX);
    });
}

int cBlockWorld::StrongestCornerBlock(int cx1, int cy1, int cx2, int cy2, int nGroup)
{
    // A rectangle inside one cell names it four times, and it is answered each time. Among equal
    // answers the earlier corner stays, starting at the top left.
    const int cells[4] = {CellIndex(cx1, cy1), CellIndex(cx2, cy1), CellIndex(cx1, cy2),
                          CellIndex(cx2, cy2)};
    int best = cells[0];
    int bestAnswer = Answer(best, nGroup);
    for (int i = 1; i < 4; ++i) {
        const int answer = Answer(cells[i], nGroup);
        if (answer > bestAnswer) {
            best = cells[i];
            bestAnswer = answer;
        }
    }
    return best;
}

int cBlockWorld::TouchesBlock(const cObjBase& obj)
{
    const IntRect& r = obj.m_CellRect;
    const int cell = StrongestCornerBlock(r.m_nLeft, r.m_nTop, r.m_nRight, r.m_nBottom, obj.Group());
    // Asks the winning cell once more; solid and deadly count alike here.
    return Answer(cell, obj.Group()) != 0 ? 1 : 0;
}

int cBlockWorld::BlockTestLeft(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    // The left edge is a single column, so the search runs down it. The push that follows moves
    // only right.
    const int cell = FindBlockInSpan(obj, body.GiantScale(),
                                     Trunc(obj.m_dX), Trunc(obj.m_dY), Trunc(obj.m_dX), Trunc(obj.m_dY2));
    const int a = Answer(cell, obj.Group());
    if (a == BLOCK_PASS) return 0;
    // A character treats a deadly block as solid.
    if (a == BLOCK_DEADLY && obj.m_nKind != 1) return 2;
    // Comes after the deadly test, so a character flying in this mode also gets 2.
    if (DeadlyFlier(obj)) return 2;
    body.m_bHitLeft = 1;
    obj.m_dCarryVX = 0;
    // Moves the left edge to the next cell: at 70, 70 & 31 is 6, so it moves by 26 to 96.
    obj.m_dX += 32 - (Trunc(obj.m_dX) & 31);
    body.ClampMoveX();
    body.m_nWallSide = 0;
    // Fired last, when position, hit flag and wall side are already set, so the flows see the body
    // outside the block.
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK);
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK_SIDE);
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK_LEFT);
    return 0;
}

int cBlockWorld::BlockTestRight(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    const int cell = FindBlockInSpan(obj, body.GiantScale(),
                                     Trunc(obj.m_dX2), Trunc(obj.m_dY), Trunc(obj.m_dX2), Trunc(obj.m_dY2));
    const int a = Answer(cell, obj.Group());
    if (a == BLOCK_PASS) return 0;
    if (a == BLOCK_DEADLY && obj.m_nKind != 1) return 2;
    if (DeadlyFlier(obj)) return 2;
    body.m_bHitRight = 1;
    obj.m_dCarryVX = 0;
    // Puts the right edge on the last pixel before the block: at 70 it moves back by 7 to 63.
    obj.m_dX -= (Trunc(obj.m_dX2) & 31) + 1;
    body.ClampMoveX();
    body.m_nWallSide = 1;
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK);
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK_SIDE);
    m_Map.Reactions().FireTrigger(obj, TRIGGER_HIT_BLOCK_RIGHT);
    return 0;
}

int cBlockWorld::BlockTestX(cBlockBody& body)
{
    const cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    // The side it moves towards is tested first, because that push changes the position the other
    // test then reads. A body at rest is tested on the left first.
    const bool rightFirst = (obj.m_bFlying && obj.m_cBlockMode == 1) || obj.m_dVX > 0;
    if (rightFirst) {
        if (BlockTestRight(body) == 2) return 2;
        return BlockTestLeft(body) == 2 ? 2 : 0;
    }
    if (BlockTestLeft(body) == 2) return 2;
    return BlockTestRight(body) == 2 ? 2 : 0;
}

int cBlockWorld::BlockTestBothX(cBlockBody& body)
{
    if (Gated(body.Obj())) return 0;
    // Right before left whatever the speed, unlike BlockTestX.
    if (BlockTestRight(body) == 2) return 2;
    return BlockTestLeft(body) == 2 ? 2 : 0;
}

int cBlockWorld::BlockTestUp(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    const int cell = FindBlockInSpan(obj, body.GiantScale(),
                                     Trunc(obj.m_dX), Trunc(obj.m_dY), Trunc(obj.m_dX2), Trunc(obj.m_dY));
    const int a = Answer(cell, obj.Group());
    if (a == BLOCK_PASS) return 0;
    if (a == BLOCK_DEADLY && obj.m_nKind != 1) return 2;
    if (DeadlyFlier(obj)) return 2;
    // Moving the body out is left to HitCeiling, whereas the side tests do it themselves.
    body.HitCeiling();
    return 0;
}

// Positive m_dVY means downwards. Flying bodies, and all bodies under the compatibility switch,
// land whatever their speed.
bool cBlockWorld::MayLand(const cObjBase& obj) const
{
    // A walker rising through a solid floor from below passes it.
    return m_Compat.m_bCompat677 || obj.m_bFlying || obj.m_dVY >= 0;
}

int cBlockWorld::BlockTestDown(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    const int cell = FindBlockInSpan(obj, body.GiantScale(),
                                     Trunc(obj.m_dX), Trunc(obj.m_dY2), Trunc(obj.m_dX2), Trunc(obj.m_dY2));
    body.m_pFloorBlock = m_Map.Ref(cell);
    const int a = body.m_pFloorBlock.Answer(obj.Group());
    if (a == BLOCK_PASS) {
        body.m_pFloorBlock = nullptr;
        body.m_nNoGroundSteps += 1;
        // An exact comparison, so the fall begins once: with a delay of 3, at the third step
        // without ground and not again at the fourth. A riding hero does not begin to fall here.
        if (body.m_nNoGroundSteps == m_nFallDelay) {
            if (obj.m_nKind == 0) {
                if (!body.m_bRiding) {
                    body.OnHeroFallDelay();
                    body.m_bAirborne = 1;
                }
            } else {
                body.m_bAirborne = 1;
            }
        }
        return 0;
    }
    if (a == BLOCK_SOLID) {
        if (DeadlyFlier(obj)) return 2;
        if (MayLand(obj)) {
            // The hero's floor is searched again with a sample in the middle, so among equal
            // blocks it stands on the one nearest its centre.
            if (obj.m_nKind == 0) body.m_pFloorBlock = m_Map.Ref(FindBlockAlongBottom(body));
            body.m_pFloorCell = body.m_pFloorBlock;
            body.LandOnBlock();
        }
        return 0;
    }
    if (a == BLOCK_DEADLY) {
        // Recorded before the fatal return, so the cell that killed the body is known afterwards.
        body.m_pFloorCell = body.m_pFloorBlock;
        if (obj.m_nKind != 1) return 2;
        if (DeadlyFlier(obj)) return 2;
        if (MayLand(obj)) body.LandOnBlock();
    }
    return 0;
}

int cBlockWorld::BlockTestY(cBlockBody& body)
{
    const cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    // Forgets the floor of the previous test; without this it would remain when the ceiling test
    // returns early.
    body.m_pFloorBlock = nullptr;
    const bool downFirst = (obj.m_bFlying && obj.m_cBlockMode == 1) || obj.m_dVY > 0;
    if (downFirst) {
        if (BlockTestDown(body) == 2) return 2;
        return BlockTestUp(body) == 2 ? 2 : 0;
    }
    if (BlockTestUp(body) == 2) return 2;
    return BlockTestDown(body) == 2 ? 2 : 0;
}

// Floor first and then ceiling, whatever the speed. Finding no floor here does not count towards
// the fall delay, as it does in BlockTestDown.
int cBlockWorld::BlockTestBothY(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    if (Gated(obj)) return 0;
    int cell = FindBlockInSpan(obj, body.GiantScale(),
                               Trunc(obj.m_dX), Trunc(obj.m_dY2), Trunc(obj.m_dX2), Trunc(obj.m_dY2));
    const int a = Answer(cell, obj.Group());
    if (a == BLOCK_SOLID) {
        if (DeadlyFlier(obj)) return 2;
        if (!MayLand(obj)) return 0;   // the ceiling is not tested either
        if (obj.m_nKind == 0) cell = FindBlockAlongBottom(body);
        body.m_pFloorBlock = body.m_pFloorCell = m_Map.Ref(cell);
        body.LandOnBlock();
    } else if (a == BLOCK_DEADLY) {
        // The hero's own cell is chosen before the fatal return, so the recorded floor is the
        // block nearest its centre.
        if (obj.m_nKind == 0) cell = FindBlockAlongBottom(body);
        body.m_pFloorBlock = body.m_pFloorCell = m_Map.Ref(cell);
        if (obj.m_nKind != 1) return 2;
        if (DeadlyFlier(obj)) return 2;
        if (!MayLand(obj)) return 0;
        body.LandOnBlock();
    }
    return BlockTestUp(body);
}

void cBlockWorld::StickToFloor(cBlockBody& body)
{
    cObjBase& obj = body.Obj();
    // With this switch there is no search for a floor: a body that is not rising just gains 1 of
    // downward speed per call.
    if (m_Compat.m_bCompat793) {
        if (obj.m_dVY >= 0) obj.m_dVY += 1;
        return;
    }
    // Guards the divisions below.
    if (m_nSubSteps <= 0) return;
    // Only for a body that is hardly falling: with 4 sub-steps, from 0 to 0.25. A rising, riding
    // or airborne body must not be pulled down.
    if (!(obj.m_dVY >= 0 && obj.m_dVY <= 1.0 / m_nSubSteps) || body.m_bRiding || body.m_bAirborne) return;
    // Looks 4 pixels below the feet, at the place where the body will be after its sideways move.
    const int row = Trunc(obj.m_dY2) + 4;
    const int cell = FindBlockInSpan(obj, body.GiantScale(),
                                     Trunc(obj.m_dX + obj.m_dVX), row, Trunc(obj.m_dX2 + obj.m_dVX), row);
    // The speed is shared out over the sub-steps: with 4 it is 1.75, which adds up to 7.
    if (Answer(cell, obj.Group()) != 0) obj.m_dVY = 7.0 / m_nSubSteps;
}

void cBlockWorld::ViewEdgeX(cBlockBody& hero)
{
    cObjBase& obj = hero.Obj();
    // On an axis with an auto-scroll speed the camera never follows, also while the
    // view rests at its limit: the view's edges then keep the hero inside the picture.
    if (!m_X.HasAutoSpeed() && !obj.m_bFlying) return;
    hero.RefreshScreenRect();
    // The display offset moves both limits inwards: a left edge at -3 with an offset of 4 still
    // counts as inside.
    if (obj.m_ScreenRect.m_nLeft + obj.m_nDispOffX < 0) {
        hero.m_bHitLeft = 1;
        obj.m_dX = m_X.m_dPos;
        hero.ClampMoveX();
    } else if (obj.m_ScreenRect.m_nRight - obj.m_nDispOffX + 1 >= 640) {
        hero.m_bHitRight = 1;
        // Worked from the view's position: at 100 with a width of 32 the hero is set to 100 + 640
        // - 32 - 1 = 707.
        obj.m_dX = m_X.m_dPos + 640 - obj.m_nW - 1;
        hero.ClampMoveX();
    }
}

int cBlockWorld::ViewEdgeY(cBlockBody& hero)
{
    cObjBase& obj = hero.Obj();
    if (!m_Y.HasAutoSpeed() && !obj.m_bFlying) return 0;
    // This test does not refresh the screen rectangle itself, so it has to be current when called.
    if (obj.m_ScreenRect.m_nTop + obj.m_nDispOffY < 0) {
        hero.m_bHitTop = 1;
        obj.m_dY = m_Y.m_dPos;
        hero.ClampMoveY();
        return 0;
    }
    if (obj.m_ScreenRect.m_nBottom - obj.m_nDispOffY + 1 >= 480) {
        hero.m_bHitBottom = 1;
        obj.m_dY = m_Y.m_dPos + 480 - obj.m_nH - 1;
        hero.ClampMoveY();
        return obj.m_bFlying ? 0 : 2;   // crushed against the bottom of the view
    }
    return 0;
}

int cBlockWorld::IsPlaceOccupied(cBlockBody& body, const std::vector<const cObjBase*>& others)
{
    const cObjBase& obj = body.Obj();
    // A body that flies through blocks finds its place free even when another object stands there.
    if (Gated(obj)) return 0;
    if (TouchesBlock(obj)) return 1;
    // The body itself must not be in the list, since it would meet its own box. Null entries are
    // skipped, and boxes that only share an edge count as occupied.
    for (const cObjBase* other : others) {
        if (!other) continue;
        if (other->m_dX <= obj.m_dX2 && obj.m_dX <= other->m_dX2 && other->m_dY <= obj.m_dY2 &&
            obj.m_dY <= other->m_dY2)
            return 1;
    }
    return 0;
}

} // namespace tv
