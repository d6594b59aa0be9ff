/*
 * Changes one numeric setting of a stored flow command, using a variable as the operand and an
 * entry that says which setting, which operator and which variable. The static field tables are
 * the single source: the getters, the setters, ArrangeParamTable and the range lookup are all
 * derived from them, so a setting is known by its command type and its position in that type's
 * table. ApplyArrange drives the work: it finds the target type, reads the old value, fetches the
 * operand, looks up the range, calculates, clamps and writes back. ArrangeRange fills
 * ArrangeParamTable on demand if it has not been built yet.
 */
#include "flow/arrange.h"

#include <cstring>
#include <span>
#include <utility>

#include "records/flow_command.h"
#include "records/load_repairs.h"
#include "records/move_shot.h"
#include "records/param_choices.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"

namespace tv {

// One row per command type, indexed by parameter number within the row. It stays empty until
// BuildArrangeParamTable runs, so code that reads it directly must build it first.
std::vector<std::vector<ArrangeParamDesc>> ArrangeParamTable;

namespace {

// Where an arrangeable parameter lives in the stored command, and whose range it takes.
enum RangeFrom : uint8_t { RANGE_TABLE, RANGE_FORMATION, RANGE_FLIGHT };

using FieldAt = void* (*)(cFlowCommand&);

// One row of a field table. The row's position is the parameter number that entries carry in
// entry[1], so inserting or reordering rows makes existing entries act on a different setting.
struct ArrangeField {
    const char* m_pName;
    int32_t m_nMin;
    int32_t m_nMax;
    FieldAt m_pAt;       // null when the command lacks the part or the parameter
    uint8_t m_nWidth;    // bytes: 1, 2 or 4
    // For the formation and flight ranges, m_nMin and m_nMax only reach ArrangeParamTable;
    // ArrangeRange replaces them with the limits of the command's own formation or flight.
    RangeFrom m_nRange = RANGE_TABLE;
    uint8_t m_nSlot = 0; // formation or flight parameter 0-2
};

// The member is a template argument, so each field gets its own plain function that fits FieldAt.
// The address loses its type here, which is why every row must carry the field's width as well.
template <auto M>
void* MoveAt(cFlowCommand& c) { return c.m_pMove ? &(c.m_pMove.Get()->*M) : nullptr; }
template <auto M>
void* ShotAt(cFlowCommand& c) { return c.m_pShot ? &(c.m_pShot.Get()->*M) : nullptr; }
// As ShotAt, for element K of an array member.
template <auto M, int K>
void* ShotSlotAt(cFlowCommand& c) { return c.m_pShot ? &(c.m_pShot.Get()->*M)[K] : nullptr; }
// The length is checked on each call because it belongs to the stored command: one saved with a
// shorter parameter list gives null instead of an address past the end.
template <size_t N>
void* ParamAt(cFlowCommand& c) { return N < c.m_vParams.size() ? &c.m_vParams[N] : nullptr; }

// These macros supply the trailing initialisers of an ArrangeField, from m_pAt onwards. Taking the
// width from sizeof keeps it in step with the member's declared type.
#define MOVE(m) MoveAt<&cEdMove::m>, sizeof(cEdMove::m)
#define SHOT(m) ShotAt<&cEdShot::m>, sizeof(cEdShot::m)
#define PARAM(n) ParamAt<n>, 4
// The slot number is used twice: as the array element to read and write, and as m_nSlot, which
// picks the matching column of the range table.
#define FORMATION(k) ShotSlotAt<&cEdShot::m_wFormationParam, k>, 2, RANGE_FORMATION, k
#define FLIGHT(k) ShotSlotAt<&cEdShot::m_wPatternParam, k>, 2, RANGE_FLIGHT, k

constexpr int32_t kIntMax = 2147483647;

constexpr ArrangeField s_Straight[] = {   // types 2 and 5
    {"目標X(bl)", -640, 640, MOVE(m_wTargetBlockX)},
    {"目標X(dot)", -640, 640, MOVE(m_wTargetDotX)},
    {"目標Y(bl)", -640, 640, MOVE(m_wTargetBlockY)},
    {"目標Y(dot)", -640, 640, MOVE(m_wTargetDotY)},
    {"角度", -7200, 7200, MOVE(m_wAngle)},
    {"分身値による増加角度", -7200, 7200, MOVE(m_wAnglePerClone)},
};
constexpr ArrangeField s_Homing[] = {   // type 6
    {"誘導性能の悪さ", 0, 10, MOVE(m_wRadius)},
    {"分身値による増加誘導性能の悪さ", 0, 10, MOVE(m_wRadiusPerClone)},
    {"目標X(bl)", -640, 640, MOVE(m_wTargetBlockX)},
    {"目標X(dot)", -640, 640, MOVE(m_wTargetDotX)},
    {"目標Y(bl)", -640, 640, MOVE(m_wTargetBlockY)},
    {"目標Y(dot)", -640, 640, MOVE(m_wTargetDotY)},
};
constexpr ArrangeField s_Shot[] = {   // type 11
    {"グラフィック", 1, 120, SHOT(m_wGraphic)},
    {"Z座標", 0, 7, SHOT(m_byZ)},
    {"フォーメーション固有1", 0, kIntMax, FORMATION(0)},
    {"フォーメーション固有2", 0, kIntMax, FORMATION(1)},
    {"フォーメーション固有3", 0, kIntMax, FORMATION(2)},
    {"発射数", 1, 127, SHOT(m_byCount)},
    {"発射数に対する分身数", 0, 20, SHOT(m_byClones)},
    {"角度のズレ", -7200, 7200, SHOT(m_wAngle)},
    {"分身値による角度のズレ", -7200, 7200, SHOT(m_wAngleStep)},
    {"分散角度", 0, 180, SHOT(m_wAngleRandom)},
    {"発射位置のズレX(dot)", -640, 640, SHOT(m_wOffsetX)},
    {"分身値による発射位置のズレX(dot)", -640, 640, SHOT(m_wOffsetStepX)},
    {"発射位置のズレY(dot)", -640, 640, SHOT(m_wOffsetY)},
    {"分身値による発射位置のズレY(dot)", -640, 640, SHOT(m_wOffsetStepY)},
    {"勢力", 0, 7, SHOT(m_byGroup)},
    {"移動タイプ固有1", 0, kIntMax, FLIGHT(0)},
    {"移動タイプ固有2", 0, kIntMax, FLIGHT(1)},
    {"移動タイプ固有3", 0, kIntMax, FLIGHT(2)},
    {"速度", -200, 200, SHOT(m_wSpeed)},
    {"分身値による増加速度", -200, 200, SHOT(m_wSpeedStep)},
    {"加速度", -200, 200, SHOT(m_wAccel)},
    {"分身値による増加加速度", -200, 200, SHOT(m_wAccelStep)},
    {"飛距離(hbl)", 0, 64, SHOT(m_wRange)},
    {"分身値による増加飛距離", -40, 40, SHOT(m_wRangeStep)},
    {"存在時間(1/10s)", 1, 999, SHOT(m_wLife)},
    {"分身値よる増加存在時間", -99, 99, SHOT(m_wLifeStep)},
    {"消滅値", 1, 9, SHOT(m_byVanish)},
    {"威力", -999999, 999999, SHOT(m_nPower)},
    {"衝撃", -20, 20, SHOT(m_byImpact)},
};
constexpr ArrangeField s_Sword[] = {   // type 12
    {"勢力", 0, 7, SHOT(m_byGroup)},
    {"Z座標", 0, 7, SHOT(m_byZ)},
    {"威力", -999999, 999999, SHOT(m_nPower)},
    {"衝撃", -20, 20, SHOT(m_byImpact)},
};
constexpr ArrangeField s_SummonBlock[] = {   // type 13
    {"フォーメーション固有1", 0, kIntMax, FORMATION(0)},
    {"フォーメーション固有2", 0, kIntMax, FORMATION(1)},
    {"フォーメーション固有3", 0, kIntMax, FORMATION(2)},
    {"数", 1, 127, SHOT(m_byCount)},
    {"召喚位置のズレX(dot)", -640, 640, SHOT(m_wOffsetX)},
    {"召喚位置のズレY(dot)", -640, 640, SHOT(m_wOffsetY)},
};
constexpr ArrangeField s_SummonChara[] = {   // type 14; the lifetime is kept in the range field
    {"存在時間(1/10s)", 1, 9999, SHOT(m_wRange)},
    {"勢力", 0, 7, SHOT(m_byGroup)},
    {"フォーメーション固有1", 0, kIntMax, FORMATION(0)},
    {"フォーメーション固有2", 0, kIntMax, FORMATION(1)},
    {"フォーメーション固有3", 0, kIntMax, FORMATION(2)},
    {"数", 1, 127, SHOT(m_byCount)},
    {"召喚位置のズレX(dot)", -640, 640, SHOT(m_wOffsetX)},
    {"召喚位置のズレY(dot)", -640, 640, SHOT(m_wOffsetY)},
};
// There is no group row here, so the numbers differ from the character table: parameter 1 is the
// group for type 14 but the first formation slot for type 15.
constexpr ArrangeField s_SummonItem[] = {   // type 15
    {"存在時間(1/10s)", 1, 9999, SHOT(m_wRange)},
    {"フォーメーション固有1", 0, kIntMax, FORMATION(0)},
    {"フォーメーション固有2", 0, kIntMax, FORMATION(1)},
    {"フォーメーション固有3", 0, kIntMax, FORMATION(2)},
    {"数", 1, 127, SHOT(m_byCount)},
    {"召喚位置のズレX(dot)", -640, 640, SHOT(m_wOffsetX)},
    {"召喚位置のズレY(dot)", -640, 640, SHOT(m_wOffsetY)},
};
// The PARAM index is the place in the command's list, not the parameter number: parameter 1 of
// this table lives in m_vParams[6], parameter 3 in m_vParams[3].
constexpr ArrangeField s_StageClear[] = {   // type 17
    {"次のステージの番号", 1, 99, PARAM(1)},
    {"次のステージの初期位置X(bl)", 0, 999, PARAM(6)},
    {"次のステージの初期位置Y(bl)", 0, 999, PARAM(7)},
    {"クリア後のワールドマップの位置X", 0, 999, PARAM(3)},
    {"クリア後のワールドマップの位置Y", 0, 999, PARAM(4)},
};
constexpr ArrangeField s_Message[] = {   // type 19
    {"メッセージID", 0, 999, PARAM(13)},
    {"座標X(bl)", 0, 20, PARAM(1)},
    {"座標Y(bl)", 0, 15, PARAM(2)},
    {"表示位置のズレX(dot)", -999, 999, PARAM(3)},
    {"表示位置のズレY(dot)", -999, 999, PARAM(4)},
};
// Unlike its neighbours, this type keeps its settings in the move part, so a command without that
// part has nothing to read or write.
constexpr ArrangeField s_Warp[] = {   // type 20
    {"距離(hbl)", 0, 64, MOVE(m_wDistance)},
    {"分身値による増加距離(hbl)", -40, 40, MOVE(m_wDistancePerClone)},
    {"目標X(bl)", -640, 640, MOVE(m_wTargetBlockX)},
    {"目標Y(bl)", -640, 640, MOVE(m_wTargetBlockY)},
    {"目標Xのズレ(dot)", -640, 640, MOVE(m_wTargetDotX)},
    {"目標Yのズレ(dot)", -640, 640, MOVE(m_wTargetDotY)},
};
constexpr ArrangeField s_SetTarget[] = {   // type 21
    {"対象勢力", 0, 7, PARAM(2)},
    {"対象キャラID", 0, 99, PARAM(10)},
    {"キャラ変数と比較する数値", -999999, 999999, PARAM(13)},
};
constexpr ArrangeField s_StatusOperation[] = {   // type 22
    {"乱数の最小値", -999999, 999999, PARAM(8)},
    {"乱数の最大値", -999999, 999999, PARAM(9)},
};
constexpr ArrangeField s_Vanish[] = {   // type 24
    {"対象勢力", 0, 7, PARAM(1)},
};
constexpr ArrangeField s_ChangeGraphic[] = {   // type 26
    {"グラフィック", 1, 119, PARAM(1)},
    {"ズレ", -999, 999, PARAM(2)},
};
constexpr ArrangeField s_PlayEffect[] = {   // type 29
    {"座標X(bl)", 0, 511, PARAM(2)},
    {"座標Y(bl)", 0, 511, PARAM(3)},
    {"表示位置のズレX(dot)", -999, 999, PARAM(4)},
    {"表示位置のズレY(dot)", -999, 999, PARAM(5)},
    {"表示倍率(%)", 1, 1000, PARAM(6)},
};
constexpr ArrangeField s_ShowPicture[] = {   // type 32
    {"ピクチャーID", 0, 999, PARAM(13)},
    {"座標X(bl)", 0, 511, PARAM(2)},
    {"座標Y(bl)", 0, 511, PARAM(3)},
    {"表示位置のズレX(dot)", -999, 999, PARAM(4)},
    {"表示位置のズレY(dot)", -999, 999, PARAM(5)},
    {"表示倍率(%)", 1, 1000, PARAM(7)},
};
constexpr ArrangeField s_ScreenColor[] = {   // type 33
    {"R", 0, 255, PARAM(0)},
    {"G", 0, 255, PARAM(1)},
    {"B", 0, 255, PARAM(2)},
    {"%", 0, 100, PARAM(3)},
};
constexpr ArrangeField s_ChangeBackground[] = {   // type 34
    {"背景番号", 1, 8, PARAM(0)},
};

#undef MOVE
#undef SHOT
#undef PARAM
#undef FORMATION
#undef FLIGHT

// The fields of each type; empty for types without arrangeable parameters.
constexpr std::span<const ArrangeField> FieldsOf(int type)
{
    // Evaluated at compile time to choose the accessors and again at run time to find a field. A
    // new table needs only a case here to reach all the derived tables.
    switch (type) {
    case 2: case 5: return s_Straight;
    case 6: return s_Homing;
    case 11: return s_Shot;
    case 12: return s_Sword;
    case 13: return s_SummonBlock;
    case 14: return s_SummonChara;
    case 15: return s_SummonItem;
    case 17: return s_StageClear;
    case 19: return s_Message;
    case 20: return s_Warp;
    case 21: return s_SetTarget;
    case 22: return s_StatusOperation;
    case 24: return s_Vanish;
    case 26: return s_ChangeGraphic;
    case 29: return s_PlayEffect;
    case 32: return s_ShowPicture;
    case 33: return s_ScreenColor;
    case 34: return s_ChangeBackground;
    default: return {};
    }
}

const ArrangeField* FieldOf(int type, int param)
{
    std::span<const ArrangeField> fields = FieldsOf(type);
    if (param < 0 || static_cast<size_t>(param) >= fields.size()) return nullptr;
    return &fields[static_cast<size_t>(param)];
}

// Every width is read as signed, so a stored byte 0xFF gives -1, as ranges such as -20 to 20 need.
// memcpy avoids any demand on the alignment or the declared type of the field.
int32_t ReadField(const void* at, int width)
{
    switch (width) {
    case 1: { int8_t v; std::memcpy(&v, at, 1); return v; }
    case 2: { int16_t v; std::memcpy(&v, at, 2); return v; }
    default: { int32_t v; std::memcpy(&v, at, 4); return v; }
    }
}

// Only the low bytes are kept, so the value must already fit the width: 300 written to a one-byte
// field would be stored as 44.
void WriteField(void* at, int width, int32_t value)
{
    switch (width) {
    case 1: { int8_t v = static_cast<int8_t>(value); std::memcpy(at, &v, 1); break; }
    case 2: { int16_t v = static_cast<int16_t>(value); std::memcpy(at, &v, 2); break; }
    default: std::memcpy(at, &value, 4); break;
    }
}

template <int T>
bool GetParam(int32_t& value, int param, const cFlowCommand& command)
{
    const ArrangeField* field = FieldOf(T, param);
    if (!field) return false;
    // The cast is needed only because one accessor serves both reading and writing; nothing is
    // modified through the pointer here.
    void* at = field->m_pAt(const_cast<cFlowCommand&>(command));
    if (!at) return false;
    value = ReadField(at, field->m_nWidth);
    return true;
}

// Writes the value as given, without a range check; ApplyArrange clamps before it calls this.
template <int T>
bool SetParam(int32_t value, int param, cFlowCommand& command)
{
    const ArrangeField* field = FieldOf(T, param);
    if (!field) return false;
    void* at = field->m_pAt(command);
    if (!at) return false;
    WriteField(at, field->m_nWidth, value);
    return true;
}

// The accessors of the movement types without arrangeable parameters.
bool GetNothing(int32_t&, int, const cFlowCommand&) { return false; }
bool SetNothing(int32_t, int, cFlowCommand&) { return false; }

// Types 3, 4 and 7 get a stub that fails, while other types without a table get null. The
// difference shows in ApplyArrange: null ends it at once, whereas a stub type with a usable
// operand goes on to ArrangeRange, which reports the parameter number as bad.
template <size_t... I>
constexpr std::array<ArrangeGetter, kArrangeTypeCount> MakeGetters(std::index_sequence<I...>)
{
    return {{(I == 3 || I == 4 || I == 7 ? &GetNothing
              : !FieldsOf(static_cast<int>(I)).empty() ? &GetParam<static_cast<int>(I)>
                                                      : nullptr)...}};
}

// The choice must match MakeGetters for every type, since ApplyArrange tests only the setter for
// null before it calls the getter.
template <size_t... I>
constexpr std::array<ArrangeSetter, kArrangeTypeCount> MakeSetters(std::index_sequence<I...>)
{
    return {{(I == 3 || I == 4 || I == 7 ? &SetNothing
              : !FieldsOf(static_cast<int>(I)).empty() ? &SetParam<static_cast<int>(I)>
                                                      : nullptr)...}};
}

// The operand an entry names: common and stage variables from index 1, character
// variables from 0. False (the entry is skipped) for any other index or source.
bool Operand(const std::vector<int>& entry, const cArrangeOperands& operands, int32_t& f)
{
    const std::vector<int>* vars = nullptr;
    int first = 1;
    switch (entry[3]) {
    case 0: vars = operands.m_pCommonVars; break;
    case 1: vars = operands.m_pStageVars; break;
    case 2: vars = operands.m_pCharaVars; first = 0; break;
    default: return false;
    }
    const int index = entry[4];
    // The test against first also rejects negative indexes before the cast to size_t. With 100
    // common variables the usable indexes are 1 to 99; with 100 character variables, 0 to 99.
    if (!vars || index < first || static_cast<size_t>(index) >= vars->size()) return false;
    f = (*vars)[static_cast<size_t>(index)];
    return true;
}

} // namespace

const std::array<ArrangeGetter, kArrangeTypeCount> ArrangeGetters =
    MakeGetters(std::make_index_sequence<kArrangeTypeCount>());
const std::array<ArrangeSetter, kArrangeTypeCount> ArrangeSetters =
    MakeSetters(std::make_index_sequence<kArrangeTypeCount>());

void BuildArrangeParamTable()
{
    // Resetting all rows first lets a repeated call rebuild the table instead of appending
    // duplicates.
    ArrangeParamTable.assign(kArrangeTypeCount, {});
    for (int type = 0; type < kArrangeTypeCount; ++type)
        for (const ArrangeField& field : FieldsOf(type))
            ArrangeParamTable[static_cast<size_t>(type)].push_back({field.m_pName, field.m_nMin, field.m_nMax});
}

// Kind 1 commands share the numbering by a shift of 15, so their types 2 to 24 become 17 to 39; a
// kind 1 command of type 4 uses the message table, 19. Kind 0 types pass through unchanged, so the
// caller must still check the result against kArrangeTypeCount.
int ArrangeTargetType(const cFlowCommand& command)
{
    if (command.m_byKind == 0) return command.m_byType;
    if (command.m_byKind == 1 && command.m_byType >= 2 && command.m_byType <= 24) return command.m_byType + 15;
    return -1;
}

// False means that the type or parameter number does not exist. True can still come with the range
// 0 to 0, when a formation or flight slot has no limits to offer.
bool ArrangeRange(const cFlowCommand& command, int type, int param, int32_t& lo, int32_t& hi)
{
    if (type < 0 || type >= kArrangeTypeCount) return false;
    if (ArrangeParamTable.size() != static_cast<size_t>(kArrangeTypeCount)) BuildArrangeParamTable();
    const std::vector<ArrangeParamDesc>& descs = ArrangeParamTable[static_cast<size_t>(type)];
    if (param < 0 || static_cast<size_t>(param) >= descs.size()) {
        ReportBadVectorIndex(param, descs.size(), sizeof(ArrangeParamDesc), "arrangement parameter", param);
        return false;
    }
    lo = descs[static_cast<size_t>(param)].m_nMin;
    hi = descs[static_cast<size_t>(param)].m_nMax;
    const ArrangeField* field = FieldOf(type, param);
    if (!field || field->m_nRange == RANGE_TABLE) return true;
    // Formation and flight parameters: the range of the stored formation's or flight's
    // parameter slot; a number outside those tables has no parameters.
    lo = hi = 0;
    if (!command.m_pShot) return true;
    const cEdShot& shot = *command.m_pShot;
    const bool formation = field->m_nRange == RANGE_FORMATION;
    const size_t row = formation ? shot.m_byFormation : shot.m_byPattern;
    const size_t rows = formation ? FormationParamTable.size() : MotionParamTable.size();
    // The range stays 0 to 0 here, so ApplyArrange will write 0 into the slot whatever the operand
    // is.
    if (row >= rows) return true;
    const EffectParamDesc& desc = formation ? FormationParamTable[row][field->m_nSlot] : MotionParamTable[row][field->m_nSlot];
    lo = desc.m_nMin;
    hi = desc.m_nMax;
    return true;
}

// Only the multiplication is given the bounds. The other results may lie outside lo to hi, and the
// caller has to clamp them.
int32_t ArrangeOperate(int32_t value, int op, int32_t operand, int32_t lo, int32_t hi)
{
    switch (op) {
    case 0: return operand;
    case 1: return WrapAdd(value, operand);
    case 2: return WrapSub(value, operand);
    case 3: return MulToBound(value, operand, lo, hi);
    case 4: return DivOrKeep(value, operand);
    case 5: return ModOrKeep(value, operand);
    // The operand goes first here, the reverse of the other operators.
    case 6: return PercentOf(operand, value);
    default: return value;
    }
}

// The entry holds the target type, parameter number, operator, variable source and variable index,
// in that order. For example, {11, 5, 1, 0, 3} adds common variable 3 to a shot's count: 120 plus
// 20 gives 140, which is clamped to 127 and stored. Returns true only when a value was written.
bool ApplyArrange(cFlowCommand& command, const std::vector<int>& entry, const cArrangeOperands& operands)
{
    const int type = ArrangeTargetType(command);
    if (type < 0 || type >= kArrangeTypeCount || entry.size() < 5) return false;
    if (entry[0] != type || !ArrangeSetters[static_cast<size_t>(type)]) return false;
    const int param = entry[1];

    int32_t value = 0;
    // A failed read is not returned at once, so that ArrangeRange below can still report a
    // parameter number that does not exist.
    const bool present = ArrangeGetters[static_cast<size_t>(type)](value, param, command);
    int32_t operand = 0;
    if (!Operand(entry, operands, operand)) return false;
    int32_t lo = 0, hi = 0;
    if (!ArrangeRange(command, type, param, lo, hi)) return false;
    // A command stored without the part or the parameter that holds the setting has
    // nothing to arrange.
    if (!present) return false;

    // The clamp also applies when the operator is unknown, so a stored value outside the range is
    // pulled into it even then.
    value = Clamp32(ArrangeOperate(value, entry[2], operand, lo, hi), lo, hi);

    // A graphic change to a character bitmap: a number beyond the database's list
    // falls back to bitmap 1, or to entry 0 (no bitmap) when the list lacks 1 too.
    if (type == 26 && param == 0 && !command.m_vParams.empty() && command.m_vParams[0] == 4) {
        // The clamp has already made the value at least 1, so the cast cannot wrap. Valid numbers
        // end at the count minus 1: with 50 bitmaps, 50 is already replaced. This must follow the
        // clamp, whose lower limit of 1 would undo a fallback to entry 0.
        if (operands.m_nCharaBmpCount == 0 || static_cast<size_t>(value) >= operands.m_nCharaBmpCount)
            value = ExistingReplacement(1, operands.m_nCharaBmpCount);
    }
    return ArrangeSetters[static_cast<size_t>(type)](value, param, command);
}

} // namespace tv
