#pragma once
// Summons: characters, items and blocks put into the stage by a character's summon
// commands at the points of the placement machine (play/shot_fire.h). Summoned
// blocks may refuse a cell a hero or character stands in; every summoned block gives
// the objects it overlaps a short grace against being crushed.
#include <cstdint>

namespace tv {

class cBlockDef;
class cCharaBase;
class cCharaDef;
class cEdShot;
class cItemDef;
class cStageWorld;

// The definition a summon part names: the common palette when its palette byte is 1,
// else the stage's; null when the index lies beyond the list.
const cBlockDef* SummonBlockDef(const cStageWorld& w, const cEdShot& part);
const cCharaDef* SummonCharaDef(const cStageWorld& w, const cEdShot& part);
const cItemDef* SummonItemDef(const cStageWorld& w, const cEdShot& part);

// The definition and its clones with their top-left at (x, y); each is kept only
// inside the map and where one of four spots (here, 1 dot up, 1 dot left, both) is
// free; kept ones take consecutive ids and join their group list.
void SummonChara(cStageWorld& w, double x, double y, int nGroup, uint32_t nFacing,
                 const cEdShot& part, const cCharaDef& def, cCharaBase* pOwner);
// One item with its top-left at (x, y), when inside the map.
void SummonItem(cStageWorld& w, double x, double y, const cEdShot& part, const cItemDef& def);
// Changes the cell holding the block's centre by the part's block mode (0 place,
// 1 clear, 2 switch once); cells are kept inside the map.
void SummonBlock(cStageWorld& w, double x, double y, const cEdShot& part, const cBlockDef& def);
// Grace for every living hero and appearing character the cell holds for whom the
// block is solid; 1 when one of them refuses the block.
int CellOccupied(cStageWorld& w, int nIndex, int cx, int cy, const cEdShot& part);

} // namespace tv
