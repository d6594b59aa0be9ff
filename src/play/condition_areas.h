#pragma once
// Where the characters' distance conditions reach, drawn over the play screen for
// designing and testing stages: lines or a circle per condition, in one of eight
// colour groups whose four shades pulse every 8 frames.
#include "graphics/dd.h"

namespace tv {

class cStageWorld;

// The colour counter of the whole program, 0..31.
extern int g_nConditionColour;

// Once per frame after the objects; the counter stands still while held.
void DrawConditionAreas(cStageWorld& w, DDSURFACEDATA* pSurface, int bHold);

} // namespace tv
