#pragma once
// Character drawing: the animation choice among the base and the attached
// animations, the graphic variant, the display-effect handlers, the death display,
// the mark and the HP and SP change gauges; and the lookup of a character by its id.
#include "graphics/dd.h"
#include "graphics/graphic_source.h"

namespace tv {

class cCharaBase;
class cStageWorld;

// The cell to draw from, filled per draw: the graphic lookup's surfaces and position,
// the blend pair of an invincible character under the render device.
struct cCharaDrawSource {
    GRAPHICSOURCE m_Src;
    int m_bBlend = 0;
    int m_Blend[2] = {0, 0};   // {diffuse ARGB, colour operation}
};

// Effect kinds 0..16 of CharaEffect.dat.
inline constexpr int kCharaEffectKinds = 17;

// One display-effect handler: draws (when bDraw) and, unless paused, steps the effect;
// 1 when the effect has ended.
using CharaEffectHandler = int (*)(cCharaBase& c, DDSURFACEDATA* pSurface, const cCharaDrawSource& src, int bPaused,
                                   int bDraw);
extern const CharaEffectHandler CharaEffectTable[kCharaEffectKinds];

// The hero (in order) or else the first placed character with definition id nId; null
// when none.
cCharaBase* FindCharaById(cStageWorld& world, int nId);

} // namespace tv
