#pragma once
// The item hand-over: what happens when the hero takes an item (from the stage, from
// a dying character that held it, or handed over by a command). The stage world
// reaches it through cStageWorld::m_ApplyItem, which stage building connects.

namespace tv {

class cHero;
class cItem;
class cStageWorld;

// 0 when the item gives nothing (no graphic, not takeable, not appearing); otherwise
// the item's message and sound, then the result of its commands run on the hero
// (1 the stage is over, 2 the hero died, 0 play goes on).
int HandOverItem(cStageWorld& w, cItem* pItem, cHero& hero);

// Connects HandOverItem to w unless something else (a test) already did.
void ConnectItemHandOver(cStageWorld& w);

} // namespace tv
