#pragma once
// The arithmetic shared by the status operation commands and the status condition:
// the seven change operators on int, s8 and s16 fields with their bounds, the
// percentages, the bounds table of the statuses, and the comparisons on a status's
// own width. Pure functions; the commands that read and write live characters build
// on them.
#include <cstdint>

#include "play/play_progress.h"

namespace tv {

// Change operators (shared with the arrange of command parameters).
enum StatusOperator : int {
    STATUSOP_SET = 0,
    STATUSOP_ADD = 1,
    STATUSOP_SUB = 2,
    STATUSOP_MUL = 3,
    STATUSOP_DIV = 4,
    STATUSOP_MOD = 5,
    STATUSOP_PERCENT = 6,
};

// Value sources of the operations and the condition.
enum StatusSource : int { STATUSSRC_CONSTANT = 0, STATUSSRC_RANDOM = 1, STATUSSRC_STATUS = 2, STATUSSRC_VARIABLE = 3 };

// Subjects: self, target slots 1-4, the system.
enum StatusSubject : int { STATUSWHO_SELF = 0, STATUSWHO_SYSTEM = 5 };

// Character statuses of the operations and the condition (the order of their labels).
enum CharaStatus : int {
    CHARAST_VAR = 0,          // a character variable, its index given separately
    CHARAST_HP = 1,
    CHARAST_SP = 2,
    CHARAST_MHP = 3,
    CHARAST_MSP = 4,
    CHARAST_ID = 5,           // s8
    CHARAST_Z = 6,            // s8, drawing layer
    CHARAST_MARK = 7,         // s16
    CHARAST_SIGHT = 8,        // s8, half blocks; the hero's only
    CHARAST_POWER = 9,        // body-attack power
    CHARAST_IMPACT = 10,      // s8, body-attack impact
    CHARAST_DEFENCE = 11,
    CHARAST_RESIST = 12,      // s8, impact resistance
    CHARAST_STOP = 13,        // s16, stop value (friction)
    CHARAST_KILL_SCORE = 14,  // score gained for a kill
    CHARAST_COUNT = 15
};

// System statuses: the numbering of the expression language's system values.
enum SystemStatus : int {
    SYSST_TIME = 0,
    SYSST_SCROLL_X = 1,
    SYSST_SCROLL_Y = 2,
    SYSST_SCORE = 3,
    SYSST_LIVES = 4,
    SYSST_COUNT = 5
};

struct StatusBounds {
    int m_nWidth;   // bytes of the field: 1, 2 or 4
    int32_t m_nLow;
    int32_t m_nHigh;
};

// The bounds a status operation keeps each status in. HP and SP are bounded
// 0..999999 here; the HP and SP maxima bound them when the change is applied.
StatusBounds CharaStatusBounds(int status);    // {4, -999999, 999999} for an unknown index
StatusBounds SystemStatusBounds(int status);

// A value cut to a field's width (the low 8 or 16 bits, signed); width 4 leaves it.
int32_t CutToWidth(int32_t value, int width);

// The operator on a field of the given width, then the clamp into [low, high]. The
// field and operand arrive sign-extended; the s8 and s16 forms take the operand's low
// 8 / 16 bits. Add, subtract, divide, remainder and percent wrap in the field's width
// before the clamp (so 99 + 100 on an s8 field is -57, clamped to the low bound);
// multiply goes to the bound of the true product's sign when the product does not
// fit the width; divide and remainder by 0 leave the field; operators above 6 leave it.
int32_t ApplyWidthOp(int width, int32_t field, int32_t operand, int op, int32_t low, int32_t high);
inline int32_t ApplyIntOp(int32_t field, int32_t operand, int op, int32_t low, int32_t high)
{
    return ApplyWidthOp(4, field, operand, op, low, high);
}
inline int32_t ApplyByteOp(int32_t field, int32_t operand, int op, int32_t low, int32_t high)
{
    return ApplyWidthOp(1, field, operand, op, low, high);
}
inline int32_t ApplyShortOp(int32_t field, int32_t operand, int op, int32_t low, int32_t high)
{
    return ApplyWidthOp(2, field, operand, op, low, high);
}

// round(base x value x 0.01), the product in 32 bits, at a field's width.
int32_t PercentInt(int32_t base, int32_t value);
int32_t PercentByte(int32_t base, int32_t value);
int32_t PercentShort(int32_t base, int32_t value);

int32_t ClampInt(int32_t value, int32_t low, int32_t high);
int32_t ClampByte(int32_t value, int32_t low, int32_t high);   // cut to s8, then clamped

// The comparison operators 0-7 (=, not =, >=, <=, >, <, divisible, not divisible on
// the magnitude; a divisor of 0 makes "divisible" true and "not divisible" false);
// others are false. The value stands on the left.
bool CompareStatusValues(int32_t value, int32_t constant, int op);
// The same on s8 / s16 values: both sides cut to the width.
bool CompareByte(int32_t value, int32_t constant, int op);
bool CompareShort(int32_t value, int32_t constant, int op);

// A status condition's right side: with percent mode the percentage of base (0 for a
// status without a maximum) clamped into [low, high], else the constant as it is;
// then compared with the status on the left.
bool CompareStatusInt(int32_t status, int32_t base, int32_t constant, bool percent, int op, int32_t low,
                      int32_t high);
// The s8 / s16 form: the right side cut to the width and clamped.
bool CompareStatusShort(int width, int32_t status, int32_t base, int32_t constant, bool percent, int op,
                        int32_t low, int32_t high);

// Lives as the operations and expressions read them: unlimited (999999) reads as 100,
// or 0 when the system data asks for it.
inline int32_t ReadLives(int32_t lives, bool unlimitedReadsZero)
{
    return lives == kUnlimitedLives ? (unlimitedReadsZero ? 0 : 100) : lives;
}

} // namespace tv
