#pragma once
// The remaining choice lists of the stored data: definitions, movement and shot
// parts, summons. A text's position is the stored value unless a list says otherwise.
#include <cstdint>
#include <span>

#include "records/enum_tables.h"

namespace tv {

// One parameter slot of a formation or a flight; an empty name is an unused slot.
struct EffectParamDesc {
    const char* m_strName;
    int16_t m_nMin;
    int16_t m_nMax;
    int16_t m_nDefault;
};

using ParamRow = std::span<const EffectParamDesc, 3>;

// Blocks.
extern const NameTable OnOffNames;
extern const NameTable PaletteChoiceNames;
extern const NameTable InheritSourceNames;
extern const NameTable InheritSourceCommonNames;
extern const NameTable InheritSourceStageNames;
extern const NameTable InheritSourceNoneNames;
extern const NameTable GraphicKindNames;
extern const NameTable MarkShowNames;
extern const NameTable BlockHitNames;
// Stored value = position - 1 ("なし" is -1).
extern const NameTable PassGroupNames;
extern const NameTable FloorEffectNames;
extern const NameTable ItemSourceNames;
extern const NameTable ItemSourceCommonNames;

// Characters.
extern const NameTable CharaControlNames;
extern const NameTable PlayerNoNames;
extern const NameTable FlyingNames;
extern const NameTable InvincibleNames;
// Stored value = position + 1.
extern const NameTable GiantNames;
// Scales 2-10 in order.
extern const NameTable GiantScaleNames;
extern const NameTable SightShapeNames;
extern const NameTable HitRangeKindNames;
extern const NameTable ActiveRangeNames;
extern const NameTable ActivateModeNames;

// Items.
extern const NameTable TakeRuleNames;

// Movement parts.
extern const NameTable StraightDirModeNames;
extern const NameTable WarpDirModeNames;
extern const NameTable ShotDirectionNames;
extern const NameTable CoordModeNames;          // with the placement origin
extern const NameTable CoordModeShortNames;     // without it
extern const NameTable TargetSlotNames;
extern const NameTable TurnSenseNames;
extern const NameTable MoveAnimeNames;
extern const NameTable FacingChangeNames;
extern const NameTable StraightTimingNames;
extern const NameTable CircleTimingNames;
extern const NameTable JumpHeightNames;
extern const NameTable DistanceUnitNames;

// Shot parts.
extern const NameTable FormationNames;
extern const std::span<const EffectParamDesc[3]> FormationParamTable;   // 6 rows
extern const NameTable ReferenceObjectNames;
extern const NameTable FlightNames;
extern const std::span<const EffectParamDesc[3]> MotionParamTable;      // 10 rows
extern const NameTable BlockSummonNames;
extern const NameTable SummonGroupNames;

} // namespace tv
