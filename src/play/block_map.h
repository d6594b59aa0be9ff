#pragma once
// The live block map: one cell per 32 x 32-dot block of the stage and of the 10-block
// border band around it, each naming the block placed there, and the collision
// questions put to it: what a cell answers to a group, the samplers that pick the
// decisive cell along a side, the side tests with their push-out, the view-edge tests
// and the occupancy test.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/checked_access.h"
#include "play/scroll.h"
#include "records/block_def.h"
#include "records/compat_switches.h"

namespace tv {

class cObjBase;
class cStageData;

inline constexpr int BLOCK_PASS = 0;
inline constexpr int BLOCK_SOLID = 1;
inline constexpr int BLOCK_DEADLY = 2;

// Triggers fired on the object by the side tests.
inline constexpr int TRIGGER_HIT_BLOCK = 9;
inline constexpr int TRIGGER_HIT_BLOCK_SIDE = 10;
inline constexpr int TRIGGER_HIT_BLOCK_LEFT = 11;
inline constexpr int TRIGGER_HIT_BLOCK_RIGHT = 12;
inline constexpr int TRIGGER_HIT_BLOCK_UPDOWN = 13;
inline constexpr int TRIGGER_HIT_BLOCK_TOP = 14;
inline constexpr int TRIGGER_HIT_BLOCK_BOTTOM = 15;

class cBlockMap;

// One cell of the map: which of the map's block definitions lies there, and the latch
// of that block's condition list (once it held, it stays held). Only the map makes and
// changes cells; anyone may copy one and read it.
class BlockCell {
public:
    BlockCell() = default;
    bool Latched() const { return m_uLatch != 0; }

private:
    friend class cBlockMap;
    uint32_t m_uDef : 31 = 0;
    uint32_t m_uLatch : 1 = 0;
};
static_assert(sizeof(BlockCell) == 4, "a cell is four bytes: the map of the largest stage stays small");

// Names one cell of one map, where a body stands: it asks that cell, or is none.
// Made by the map.
class BlockCellRef {
public:
    BlockCellRef() = default;
    BlockCellRef(std::nullptr_t) {}
    explicit operator bool() const { return m_pMap != nullptr; }
    bool operator==(const BlockCellRef&) const = default;
    // The cell's answer to a group (as cBlockMap::Answer) and its definition.
    int Answer(int nGroup) const;
    const cBlockDef& Def() const;
    int Index() const { return m_nIndex; }

private:
    friend class cBlockMap;
    BlockCellRef(cBlockMap* pMap, int nIndex) : m_pMap(pMap), m_nIndex(nIndex) {}
    cBlockMap* m_pMap = nullptr;
    int m_nIndex = -1;
};

// What the map asks of the game around it: whether a block's condition list holds
// (evaluated for the hero; bLatched: the cell's latch), and the triggers the block
// tests fire on the object they test. Given to the map when it is made.
class cBlockReactions {
public:
    virtual ~cBlockReactions() = default;
    virtual bool BlockConditionsHold(const cBlockDef& def, bool bLatched) = 0;
    virtual void FireTrigger(cObjBase& obj, int nTrigger) = 0;
};

// The most a stage's map may take, cells and block definitions together. The largest
// map the geometry accepts (2^26 cells) takes a quarter of it in cells.
inline constexpr size_t kBlockMapBudget = size_t(512) << 20;

// The live block map: one cell per block of the stage and its border band, each an
// index into the map's own list of the distinct block definitions placed or summoned,
// plus the cell's latch. Cells change only through SetCell and the latching of a
// condition list that held, and both bump the map's serial: an answer worked out from
// the cells holds while the serial stays the same.
class cBlockMap {
public:
    explicit cBlockMap(cBlockReactions& reactions);
    cBlockMap(const cBlockMap&) = delete;
    cBlockMap& operator=(const cBlockMap&) = delete;

    // Empties the map and sizes it for the stage ((height + 20) rows of the X axis's
    // pitch), then puts each placement into its cell. Placements outside the map are
    // skipped. False, after the out-of-memory box and a close request, when it can't
    // be sized: a width or height beyond the largest stage, more cells than the
    // largest stage has, cells and definitions beyond nBudget bytes, or too little
    // memory. The map is empty then.
    bool Build(const cStageData& stage, const ScrollAxis& x, const ScrollAxis& y,
               size_t nBudget = kBlockMapBudget);

    size_t size() const { return m_Cells.size(); }
    bool empty() const { return m_Cells.empty(); }
    // Cells and definitions, in bytes (what the budget counts).
    size_t Bytes() const { return m_Cells.size() * sizeof(BlockCell) + m_nDefBytes; }
    uint64_t Serial() const { return m_uSerial; }
    cBlockReactions& Reactions() { return m_Reactions; }

    // Read-only access. An index outside the map is reported as checked access does
    // and reads cell 0.
    const BlockCell& Cell(int nIndex) const { return CheckedCell(nIndex); }
    const cBlockDef& Def(int nIndex) const { return DefOf(CheckedCell(nIndex)); }
    const cBlockDef& DefOf(const BlockCell& cell) const { return m_Defs[cell.m_uDef]; }
    // The cell for a body to stand on (an index outside the map is reported once and
    // names cell 0).
    BlockCellRef Ref(int nIndex);

    // The answer of a cell to an object of group g: 0 pass, 1 solid, 2 deadly
    // (compared as signed bytes). A block with conditions passes while they do not
    // hold. Asked for every corner of every shot and body each sub-step: kept inline.
    int Answer(int nIndex, int nGroup)
    {
        const size_t i = CheckedIndex(nIndex);
        const sAnswer& a = m_Answers[m_Cells[i].m_uDef];
        if (a.bConds && !CellConditionsHold(i)) return BLOCK_PASS;
        if (a.nPassGroup == nGroup) return BLOCK_PASS;
        return a.nHit;
    }
    // Whether the block's condition list holds (asked also of a block without one);
    // latches the cell when a list held. An index outside the map asks cell 0 (and may
    // latch it), as checked access hands out element 0.
    bool ConditionsHold(int nIndex) { return CellConditionsHold(CheckedIndex(nIndex)); }
    // A cell of the map without conditions: asking it changes nothing and its answer
    // follows from its definition alone.
    bool IsPlainCell(int nIndex) const
    {
        return nIndex >= 0 && static_cast<size_t>(nIndex) < m_Cells.size() &&
               !m_Answers[m_Cells[static_cast<size_t>(nIndex)].m_uDef].bConds;
    }

    // A cell holding def, not latched, to put with SetCell (the definition joins the
    // map's list unless an equal one is there).
    BlockCell CellOf(const cBlockDef& def);
    // The one way to change a cell: it becomes cell (one CellOf made, or one read
    // from this map) and the serial moves on. An index outside the map changes nothing.
    void SetCell(int nIndex, BlockCell cell);

private:
    // What an answer needs of a definition, kept beside it.
    struct sAnswer {
        bool bConds = false;
        int nPassGroup = -1;
        int nHit = 0;
    };
    // nIndex when it lies in the map; else the bad index is reported as checked access
    // does and the answer is 0 (an empty map throws).
    size_t CheckedIndex(int nIndex) const
    {
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < m_Cells.size()) return static_cast<size_t>(nIndex);
        return BadIndex(nIndex);
    }
    const BlockCell& CheckedCell(int nIndex) const { return m_Cells[CheckedIndex(nIndex)]; }
    size_t BadIndex(int nIndex) const;
    // The condition list's answer for cell i; the one place a latch is set, and a latch
    // set moves the serial on as SetCell does.
    bool CellConditionsHold(size_t i);
    // The index of def in the list, added when new.
    uint32_t Intern(const cBlockDef& def);
    void Clear();

    cBlockReactions& m_Reactions;
    std::vector<BlockCell> m_Cells;
    std::deque<cBlockDef> m_Defs;        // a definition never moves once listed
    std::vector<sAnswer> m_Answers;      // one per definition
    std::unordered_map<std::string, uint32_t> m_DefIndex;   // by the definition's stored bytes
    size_t m_nDefBytes = 0;
    uint64_t m_uSerial = 1;
};

// Vertical push-outs shared with the characters' landing and ceiling handling.
// The foot onto the top of the block it entered / the head below the block above.
void PushOntoBlockTop(cObjBase& obj);
void PushBelowBlock(cObjBase& obj);

// What the block tests need of a hero or character besides its base: the contact
// state they write, its giant scale and its own reactions.
class cBlockBody {
public:
    virtual cObjBase& Obj() = 0;
    virtual int GiantScale() const = 0;             // the signed scale byte
    // The object's own clamp; the edge code is the object's (the block tests ignore it).
    virtual int ClampMoveX() = 0;
    virtual int ClampMoveY() = 0;
    // Speeds, flags, the push onto the block top or below the block, triggers.
    virtual void LandOnBlock() = 0;
    virtual void HitCeiling() = 0;
    // The hero's own screen rectangle.
    virtual void RefreshScreenRect() = 0;
    // The hero has gone without ground for the fall delay (and rides nothing).
    virtual void OnHeroFallDelay() {}

    int m_bHitLeft = 0, m_bHitRight = 0, m_bHitTop = 0, m_bHitBottom = 0;
    int m_nWallSide = -1;                  // 0 left, 1 right, -1 none
    BlockCellRef m_pFloorBlock;            // standing block
    BlockCellRef m_pFloorCell;
    int m_nNoGroundSteps = 0;
    int m_bAirborne = 0;
    int m_bRiding = 0;

protected:
    ~cBlockBody() = default;
};

// The map with the geometry of the two axes and the stage's sub-step settings.
class cBlockWorld {
public:
    // compat: the behaviour switches of the game being played (kept by reference).
    cBlockWorld(cBlockMap& map, const ScrollAxis& x, const ScrollAxis& y,
                int nSubSteps, int nFallDelay, const cCompatSwitches& compat);

    // Cell coordinates are kept inside the map, so a question beyond it reads the
    // border band.
    // Asked for every corner of every shot and body each sub-step: kept inline.
    int CellIndex(int cx, int cy) const { return ClampedCellIndex(ClampCellX(cx), ClampCellY(cy)); }
    int ClampCellX(int cx) const
    {
        if (cx < 0) cx = 0;
        if (cx >= m_X.m_nCells) cx = m_X.m_nCells - 1;
        return cx;
    }
    int ClampCellY(int cy) const
    {
        if (cy < 0) cy = 0;
        if (cy >= m_Y.m_nCells) cy = m_Y.m_nCells - 1;
        return cy;
    }
    // The index of a cell whose coordinates ClampCellX and ClampCellY gave.
    int ClampedCellIndex(int cx, int cy) const
    {
        if (cx < 0 || cy < 0) return 0;
        return cx + (cy << m_X.m_nShift);
    }
    int CellIndexAtDot(int x, int y) const { return CellIndex(x >> 5, y >> 5); }
    int Answer(int nIndex, int nGroup) { return m_Map.Answer(nIndex, nGroup); }
    bool IsPlainCell(int nIndex) const { return m_Map.IsPlainCell(nIndex); }
    // Moves on with every change of a cell (cBlockMap::Serial).
    uint64_t Serial() const { return m_Map.Serial(); }
    cBlockMap& Map() { return m_Map; }

    int FindBlockInSpan(cBlockBody& body, int x1, int y1, int x2, int y2);
    int FindBlockAlongBottom(cBlockBody& body);
    int StrongestCornerBlock(int cx1, int cy1, int cx2, int cy2, int nGroup);
    int TouchesBlock(const cObjBase& obj);

    int BlockTestLeft(cBlockBody& body);
    int BlockTestRight(cBlockBody& body);
    int BlockTestX(cBlockBody& body);
    int BlockTestBothX(cBlockBody& body);
    int BlockTestUp(cBlockBody& body);
    int BlockTestDown(cBlockBody& body);
    int BlockTestY(cBlockBody& body);
    int BlockTestBothY(cBlockBody& body);
    void StickToFloor(cBlockBody& body);
    void ViewEdgeX(cBlockBody& hero);
    int ViewEdgeY(cBlockBody& hero);
    // others: the solid, living, appearing characters of other ids.
    int IsPlaceOccupied(cBlockBody& body, const std::vector<const cObjBase*>& others);

private:
    // FindBlockInSpan for the body's object and giant scale, already looked up.
    int FindBlockInSpan(const cObjBase& obj, int nScale, int x1, int y1, int x2, int y2);
    // The decisive cell along row nRow of the samples sample(0) .. sample(nCount - 1),
    // each answered in turn: the strongest answer, the sample nearest nCentre among
    // equal ones, the first among equally near ones.
    template <typename Sample>
    int PickAlongRow(int nRow, int nCount, int nCentre, int nGroup, Sample sample);
    bool MayLand(const cObjBase& obj) const;

    cBlockMap& m_Map;
    const ScrollAxis& m_X;
    const ScrollAxis& m_Y;
    int m_nSubSteps;
    int m_nFallDelay;
    const cCompatSwitches& m_Compat;
};

} // namespace tv
