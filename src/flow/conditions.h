#pragma once
// Conditions: lists that hold when all or one or more of their tests hold, the four
// latching users (flows, placed characters' appearance, items, block cells), the
// variable tests, the comparison operators and the status and distance tests of
// kinds 5-7. Kind 4 (status conditions) is the status code's entry of the kind table.
#include <array>
#include <cstdint>
#include <vector>

namespace tv {

class cChara;
class cCharaBase;
class cCond;
class cFlowState;
class cItem;
class cStageWorld;
class cBlockDef;

inline constexpr int kCondKinds = 8;

// Operators 0-7 (=, not =, >=, <=, >, <, divisible, not divisible): divisibility on
// the magnitudes in 64 bits, a divisor of 0 makes "divisible" true and "not divisible"
// false; other operators are false. The value stands on the left.
bool CompareValues(int32_t value, int32_t constant, int op);

// chara: the character the conditions are tested with (may be null: tests of a
// character then fail).
using CondFn = bool (*)(cStageWorld& world, const cCond& cond, cCharaBase* chara);
extern const std::array<CondFn, kCondKinds> CondKindTable;

// Mode 0 all (an empty list holds), 1 one or more (an empty list fails), other modes
// never; stops at the first deciding test.
bool CheckCondList(cStageWorld& world, const std::vector<cCond>& conds, int nMode, cCharaBase* chara);
// By kind; kinds outside the table and unbuilt entries are false.
bool CheckCond(cStageWorld& world, const cCond& cond, cCharaBase* chara);

// The latching users: an empty list, or a latched list that held once, holds without a
// test; a list that holds latches.
bool CheckFlowConds(cFlowState& flow, cCharaBase& chara);
bool CheckCharaConds(cChara& chara);
bool CheckItemConds(cStageWorld& world, cItem& item);
// A block's list with the cell's latch: whether it holds (the block map latches the cell).
bool CheckBlockConds(cStageWorld& world, const cBlockDef& def, bool bLatched);

bool CheckVariableCond(cStageWorld& world, const cCond& cond, cCharaBase* chara);
bool CheckStatusCond2(cStageWorld& world, const cCond& cond, cCharaBase* chara);
bool CheckStatusCond3(cStageWorld& world, const cCond& cond, cCharaBase* chara);
bool CheckDistanceCond(cStageWorld& world, const cCond& cond, cCharaBase* chara);

} // namespace tv
