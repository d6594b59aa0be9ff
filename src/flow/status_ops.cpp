/*
 * Supplies the value ranges of the statuses and the integer arithmetic and comparisons that the
 * status commands and the status condition run on them. A caller looks up a status's width and
 * range, then passes them on with the current value and the operand. Narrow values are cut to
 * their byte width first and clamped to the range last, so an overflow wraps before the limit
 * applies. There is no state: callers store the results themselves.
 */
#include "flow/status_ops.h"

#include "kernel/int32.h"

namespace tv {

namespace {

// Indexed directly by the CHARAST_ number, so the rows must stay in the order of those constants.
// The first number is the width in bytes; CheckStatusCond takes the narrow comparison for widths
// below 4.
constexpr StatusBounds s_CharaBounds[CHARAST_COUNT] = {
    {4, -999999, 999999},   // character variable
    {4, 0, 999999},         // HP
    {4, 0, 999999},         // SP
    {4, 0, 999999},         // maximum HP
    {4, 0, 999999},         // maximum SP
    {1, 0, 99},             // character id
    {1, 0, 7},              // drawing layer: the eight drawing groups
    {2, 0, 119},            // mark number
    {1, 0, 40},             // sight in half blocks
    {4, -999999, 999999},   // body-attack power
    {1, -20, 20},           // body-attack impact
    {4, 0, 999999},         // defence
    {1, 0, 20},             // impact resistance
    {2, 0, 200},            // stop value
    {4, -999999, 999999},   // score for a kill
};

constexpr StatusBounds s_SystemBounds[SYSST_COUNT] = {
    {4, 0, 999},      // stage timer
    {4, -480, 480},   // horizontal auto-scroll speed
    {4, -480, 480},   // vertical auto-scroll speed
    {4, 0, 999999},   // score of the attempt
    {4, 0, 99},       // lives
};

} // namespace

StatusBounds CharaStatusBounds(int status)
{
    // An unknown number gets the range of a variable instead of reading outside the table.
    if (status < 0 || status >= CHARAST_COUNT) return {4, -999999, 999999};
    return s_CharaBounds[status];
}

StatusBounds SystemStatusBounds(int status)
{
    if (status < 0 || status >= SYSST_COUNT) return {4, -999999, 999999};
    return s_SystemBounds[status];
}

int32_t CutToWidth(int32_t value, int width)
{
    // The cast keeps the sign of the low bits: 200 at width 1 becomes -56.
    if (width == 1) return static_cast<int8_t>(value);
    if (width == 2) return static_cast<int16_t>(value);
    return value;
}

// The clamp follows the wrap, so a large sum can land on the low bound: a character id of 99 plus
// 100 is 199, cut to -57, then clamped to 0. An unknown operator still clamps the field.
int32_t ApplyWidthOp(int width, int32_t field, int32_t operand, int op, int32_t low, int32_t high)
{
    field = CutToWidth(field, width);
    operand = CutToWidth(operand, width);
    switch (op) {
    case STATUSOP_SET: field = operand; break;
    case STATUSOP_ADD: field = CutToWidth(WrapAdd(field, operand), width); break;
    case STATUSOP_SUB: field = CutToWidth(WrapSub(field, operand), width); break;
    case STATUSOP_MUL: field = MulToBound(field, operand, low, high, width * 8); break;
    case STATUSOP_DIV: field = CutToWidth(DivOrKeep(field, operand), width); break;
    case STATUSOP_MOD: field = CutToWidth(ModOrKeep(field, operand), width); break;
    case STATUSOP_PERCENT: field = CutToWidth(PercentOf(operand, field), width); break;
    default: break;
    }
    return Clamp32(field, low, high);
}

int32_t PercentInt(int32_t base, int32_t value) { return PercentOf(base, value); }
int32_t PercentByte(int32_t base, int32_t value) { return CutToWidth(PercentOf(base, value), 1); }
int32_t PercentShort(int32_t base, int32_t value) { return CutToWidth(PercentOf(base, value), 2); }

int32_t ClampInt(int32_t value, int32_t low, int32_t high) { return Clamp32(value, low, high); }
int32_t ClampByte(int32_t value, int32_t low, int32_t high) { return Clamp32(CutToWidth(value, 1), low, high); }

bool CompareStatusValues(int32_t value, int32_t constant, int op)
{
    switch (op) {
    case 0: return value == constant;
    case 1: return value != constant;
    case 2: return value >= constant;
    case 3: return value <= constant;
    case 4: return value > constant;
    case 5: return value < constant;
    // A zero constant is settled before the division test and counts as divisible, which keeps
    // operators 6 and 7 exact opposites.
    case 6: return constant == 0 || MagnitudeDivisible(value, constant);
    case 7: return constant != 0 && !MagnitudeDivisible(value, constant);
    default: return false;
    }
}

bool CompareByte(int32_t value, int32_t constant, int op)
{
    return CompareStatusValues(CutToWidth(value, 1), CutToWidth(constant, 1), op);
}

bool CompareShort(int32_t value, int32_t constant, int op)
{
    return CompareStatusValues(CutToWidth(value, 2), CutToWidth(constant, 2), op);
}

bool CompareStatusInt(int32_t status, int32_t base, int32_t constant, bool percent, int op, int32_t low,
                      int32_t high)
{
    // Only a percentage is clamped; a plain constant is compared as given, even outside the range.
    const int32_t right = percent ? ClampInt(PercentInt(base, constant), low, high) : constant;
    return CompareStatusValues(status, right, op);
}

bool CompareStatusShort(int width, int32_t status, int32_t base, int32_t constant, bool percent, int op,
                        int32_t low, int32_t high)
{
    // Here a plain constant is cut and clamped too: a mark number of 150 is compared as 119.
    const int32_t right = Clamp32(CutToWidth(percent ? PercentInt(base, constant) : constant, width), low, high);
    return width == 1 ? CompareByte(status, right, op) : CompareShort(status, right, op);
}

} // namespace tv
