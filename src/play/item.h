#pragma once
// The item object: a pick-up standing in the stage, carried by a character, or built
// for a moment to hand an item to the hero. Only its data is declared so far; set-up,
// placement and drawing come with the item code.
#include <cstdint>

#include "play/obj_base.h"
#include "records/item_def.h"

namespace tv {

class cItem : public cObjBase {
public:
    cItemDef m_Def;          // copy of the item definition
    int32_t m_bHeld = 0;     // carried by a placed character
    int32_t m_nObjectId = 0; // stage-wide identity (cStageWorld::NewObjectId)
};

} // namespace tv
