#pragma once
// The numberings of stored choices: each table is a constant list of texts (the
// names the editor offers) whose position is the stored value. Texts are Shift-JIS.
#include <cstdint>
#include <span>

namespace tv {

struct CommandKindEntry {
    const char* m_strName;
    int32_t m_nParamCount;   // integer parameters of the command type
};

struct StatusDesc {
    const char* m_strName;
    int32_t m_nMin;
    int32_t m_nMax;
    int32_t m_nOpMin;
    int32_t m_nOpMax;
    int32_t m_nFlagA;
    int32_t m_nFlagB;   // 1 only for the two statuses that have a maximum
    int32_t m_nFlagC;   // 0 only for the character ID, Z and mark number
};

struct StateDesc {
    const char* m_strName;
    int32_t m_nMin;
    int32_t m_nMax;
    int32_t m_nDefault;
    std::span<const char* const> m_Choices;
};

using NameTable = std::span<const char* const>;

// Command set 0 (character commands) and set 1 (item commands).
extern const std::span<const CommandKindEntry> CommandKindNames;
extern const std::span<const CommandKindEntry> FlowCommandKindNames;

// Parameter count of a command type in its set (0 character, 1 item); -1 when the
// set or type is outside the tables.
int CommandParamCount(int set, int type);

extern const NameTable TriggerNames;

// Conditions.
extern const NameTable CondKindNames;
extern const NameTable CondListModeNames;
extern const NameTable DistanceSubjectNames;
extern const NameTable DistanceShapeNames;
extern const NameTable DistanceSenseNames;
extern const NameTable CondDisplayNames;
extern const NameTable CompareNames;
extern const NameTable CompareTwoWayNames;
extern const NameTable StatusTestNames;

// Value sources and owners.
extern const NameTable OwnerWithSystemNames;
extern const NameTable HeroOwnerWithSystemNames;
extern const NameTable OwnerNames;
extern const NameTable HeroOwnerNames;
extern const NameTable LeftOperandKindNames;
extern const NameTable RightSourceNames;
extern const NameTable VarKindNames;
extern const NameTable VarKindWithCharaNames;
extern const NameTable CharaVarNames;
extern const NameTable CalcModeNames;
extern const NameTable OperatorNames;

extern const std::span<const StatusDesc> StatusNames;
extern const std::span<const StatusDesc> SystemValueNames;
extern const std::span<const StateDesc> StateNames;

// Flows.
extern const NameTable FlowIdStoredNames;
extern const NameTable FlowIdAllNames;
extern const NameTable FlowIdNames;
extern const NameTable FlowChangeModeNames;
extern const NameTable FlowSwitchNames;
extern const NameTable FlowOperationNames;
extern const NameTable FlowScopeNames;
extern const NameTable FlowSubjectNames;

extern const NameTable ColourNames;

// Key conditions.
extern const NameTable KeyStateNames;
extern const NameTable KeyModeNames;

// Command parameters.
extern const NameTable StageClearDestNames;
extern const NameTable StageClearFacingNames;
extern const NameTable MessagePositionNames;
extern const NameTable DisplayDurationNames;
extern const NameTable PicturePositionNames;
extern const NameTable TargetWhomNames;
extern const NameTable TargetRangeNames;
extern const NameTable TargetNoneNames;
extern const NameTable VanishScopeNames;
extern const NameTable VanishRangeNames;
extern const NameTable EffectRunModeNames;
extern const NameTable ShowHideNames;
extern const NameTable SummonPaletteNames;
extern const NameTable SummonPaletteSingleNames;

} // namespace tv
