#pragma once
// The arrange of command parameters: a queued entry changes one numeric setting of a
// stored command before that command begins, from a variable and an operator, and
// the result is clamped to the parameter's range and written back into the stored
// command, where it stays and accumulates with later arranges.
//
// An entry is a copy of the arrange command's five int parameters:
//   [0] target command type (character numbering; an item command of type t counts
//       as t + 15), [1] parameter number, [2] operator 0-6, [3] operand source
//       (0 common variable, 1 stage variable, 2 character variable), [4] the
//       variable index.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class cCharaBase;
class cFlowCommand;
class cFlowState;
class cHero;

inline constexpr int kArrangeTypeCount = 40;

struct ArrangeParamDesc {
    std::string m_strName;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;
};

// One vector per character command type, indexed by the parameter number. Empty
// until BuildArrangeParamTable runs at start-up.
extern std::vector<std::vector<ArrangeParamDesc>> ArrangeParamTable;
void BuildArrangeParamTable();

// Read and write one parameter of a stored command: 8- and 16-bit fields read as
// signed numbers and are written in their own width (the low bits kept). False, with
// nothing read or written, for a parameter the type does not have, and when the
// command lacks the movement or shot part or the int parameter that holds it.
using ArrangeGetter = bool (*)(int32_t& value, int param, const cFlowCommand& command);
using ArrangeSetter = bool (*)(int32_t value, int param, cFlowCommand& command);
// Null for types that cannot be arranged; types 3, 4 and 7 have accessors that do
// nothing and no parameters.
extern const std::array<ArrangeGetter, kArrangeTypeCount> ArrangeGetters;
extern const std::array<ArrangeSetter, kArrangeTypeCount> ArrangeSetters;

// The character command type an arrange entry must name to act on this command: the
// type itself for a character command, type + 15 for item types 2-24; -1 for item
// types 0 and 1, which no entry can reach.
int ArrangeTargetType(const cFlowCommand& command);

// The range an arranged value is clamped to: the table's, or for the formation and
// flight parameters of the shot and summon commands that of the stored formation's or
// flight's parameter ([0, 0] for an unused slot or an unknown formation or flight).
// False when the parameter number is outside the type's table (reported as a bad
// index, which asks for the close).
bool ArrangeRange(const cFlowCommand& command, int type, int param, int32_t& lo, int32_t& hi);

// Where the operand comes from: the variable vectors of the game, the stage and the
// character, and the number of character bitmaps of the database (for the graphic
// change's bitmap numbers). A missing vector makes entries that name it do nothing.
struct cArrangeOperands {
    const std::vector<int>* m_pCommonVars = nullptr;
    const std::vector<int>* m_pStageVars = nullptr;
    const std::vector<int>* m_pCharaVars = nullptr;
    size_t m_nCharaBmpCount = 0;
};

// One operator step of the arrange: 0 set, 1 add, 2 subtract, 3 multiply (an overflow
// gives the bound of the true product's sign), 4 divide and 5 remainder (by 0 the
// value stays), 6 percent (round(f x v x 0.01), the product in 32 bits); others leave
// the value. No clamp.
int32_t ArrangeOperate(int32_t value, int op, int32_t operand, int32_t lo, int32_t hi);

// Applies one entry to one stored command. True when the command was written.
bool ApplyArrange(cFlowCommand& command, const std::vector<int>& entry, const cArrangeOperands& operands);

// Each entry in queue order. The caller empties the queue afterwards.
template <class Queue>
void ApplyArrangeQueue(cFlowCommand& command, const Queue& queue, const cArrangeOperands& operands)
{
    for (const std::vector<int>& entry : queue) ApplyArrange(command, entry, operands);
}

// The queues of the live stage, operands from the character's stage world (game and
// stage variables), its own character variables and the database's character bitmaps.
// A flow's queue applies when its next command begins (nothing without a flow state);
// the hero's item queue before each item command. The callers empty the queue.
void ApplyFlowArrangeQueue(cFlowCommand& command, cCharaBase& chara, cFlowState* flow);
void ApplyCharaArrangeQueue(cFlowCommand& command, cHero& hero);

} // namespace tv
