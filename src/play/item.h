#pragma once
// The item object: a pick-up standing in the stage, carried by a character, or built
// for a moment to hand an item to the hero. Set-up from the definition, grid
// placement and the giant-scale slots; the pick-up is the item pass's
// (play/attack_pass.h).
#include <cstdint>
#include <vector>

#include "play/obj_base.h"
#include "records/item_def.h"

namespace tv {

class cStageWorld;
struct DDSURFACEDATA;

class cItem : public cObjBase {
public:
    using cObjBase::Setup;
    // Scale 0 in def becomes 1 (in def itself). Held items count as appearing and are
    // never giant-scaled. The item's commands have their loops expanded.
    void Setup(cStageWorld& w, int nId, cItemDef& def, int bHeld);
    // Cell coordinates of the stage proper (border excluded); the X position keeps a
    // half dot.
    void PlaceAtCell(cStageWorld& w, int cx, int cy);
    // The item picture (scaled when giant or when its bitmap's cell scale differs) and
    // its mark at the screen rectangle, which it takes from its position and the view
    // first; the animation advances unless the play screen is held. A hidden item
    // draws nothing and keeps its animation.
    void Draw(DDSURFACEDATA* pSurface, int bHold, const ScrollAxis& x, const ScrollAxis& y);

    void AdjustYForGiant(int nNew, int nOld, int bFoot, const ScrollAxis& y) override;

    cItemDef m_Def;          // copy of the item definition
    int32_t m_bHeld = 0;     // carried by a placed character
    int32_t m_nObjectId = 0; // stage-wide identity (cStageWorld::NewObjectId)
};

} // namespace tv
