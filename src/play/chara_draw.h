#pragma once
// Character drawing: the animation choice among the base and the attached
// animations, the graphic variant, the display-effect handlers, the death display,
// the mark and the HP and SP change gauges; and the lookup of a character by its id.
#include "graphics/dd.h"

namespace tv {

class cCharaBase;
class cStageWorld;

// The hero (in order) or else the first placed character with definition id nId; null
// when none.
cCharaBase* FindCharaById(cStageWorld& world, int nId);

} // namespace tv
