#pragma once
// The live block map: one cell per 32 x 32-dot block of the stage and of the 10-block
// border band around it, each a copy of the block placed there, and the collision
// questions put to it: what a cell answers to a group, the samplers that pick the
// decisive cell along a side, the side tests with their push-out, the view-edge tests
// and the occupancy test.
#include <cstdint>
#include <vector>

#include "kernel/checked_access.h"
#include "play/scroll.h"
#include "play/world_ref.h"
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

struct BlockCell {
    cBlockDef m_Def;
    uint8_t m_byLatch = 0;   // the condition list held once and stays held

    // 0 pass, 1 solid, 2 deadly (compared as signed bytes) for an object of group g.
    int CheckConditions(int nGroup)
    {
        if (!m_Def.m_vConds.empty() && !ConditionsHold()) return BLOCK_PASS;
        if (static_cast<int>(m_Def.m_byPassGroup) == nGroup) return BLOCK_PASS;
        return static_cast<int8_t>(m_Def.m_byHit);
    }

private:
    bool ConditionsHold();
};

// Bumped by every write to a block map's cells (building a map, a summoned, cleared or
// switched block): an answer worked out from cells without conditions holds while it
// stays the same.
inline uint64_t g_uBlockMapSerial = 1;

// The block map of the current stage world (an empty stand-in without one).
std::vector<BlockCell>& CurrentBlockMap();
inline constexpr cWorldRef<std::vector<BlockCell>, CurrentBlockMap> g_BlockMap{};

// What the block tests ask of the game around the map: whether a block's condition
// list holds (evaluated for the hero with the cell's latch), and the triggers they
// fire on the object they test. The current stage world connects its own while it is
// current (cCurrentWorldScope); tests connect a recorder. While nothing is connected
// the first use logs once, no condition list holds and triggers go nowhere.
class cBlockReactions {
public:
    virtual ~cBlockReactions() = default;
    virtual bool BlockConditionsHold(BlockCell& cell) = 0;
    virtual void FireTrigger(cObjBase& obj, int nTrigger) = 0;
};
void ConnectBlockReactions(cBlockReactions* pReactions);
cBlockReactions* ConnectedBlockReactions();
// The connected reactions, or the logging stand-in.
cBlockReactions& BlockReactions();
void FireBlockTrigger(cObjBase& obj, int nTrigger);

// Empties the map and sizes it for the stage ((height + 20) rows of the X axis's
// pitch), then copies each placement into its cell. Placements outside the stage are
// skipped. False, after the out-of-memory box and a close request, when it can't be
// sized: a width or height beyond the largest stage, a map too large for memory.
bool BuildBlockMap(std::vector<BlockCell>& map, const cStageData& stage, const ScrollAxis& x,
                   const ScrollAxis& y);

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
    BlockCell* m_pFloorBlock = nullptr;    // standing block
    BlockCell* m_pFloorCell = nullptr;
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
    cBlockWorld(std::vector<BlockCell>& map, const ScrollAxis& x, const ScrollAxis& y,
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
    BlockCell& Cell(int nIndex) { return CheckedAt(m_Map, nIndex); }
    int Answer(int nIndex, int nGroup) { return Cell(nIndex).CheckConditions(nGroup); }
    // A cell of the map without conditions: asking it changes nothing and its answer
    // follows from its definition alone.
    bool IsPlainCell(int nIndex) const
    {
        return nIndex >= 0 && static_cast<size_t>(nIndex) < m_Map.size() &&
               m_Map[static_cast<size_t>(nIndex)].m_Def.m_vConds.empty();
    }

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

    std::vector<BlockCell>& m_Map;
    const ScrollAxis& m_X;
    const ScrollAxis& m_Y;
    int m_nSubSteps;
    int m_nFallDelay;
    const cCompatSwitches& m_Compat;
};

} // namespace tv
