#pragma once
// Dispatch of a command state to its executor. Character commands (kind 0) index
// CharaCommandTable by type; item commands (kind 1) index FlowCommandTable by type.
// Every index is checked: a (kind, type) pair outside the tables, or an entry not
// built yet, runs nothing.
#include <array>
#include <cstdint>
#include <functional>

namespace tv {

class cCharaBase;
class cCommandState;
class cFlowCommand;

inline constexpr int kCharaCommandTypes = 40;
inline constexpr int kFlowCommandTypes = 25;

// executor(character, command state); the result is not used.
using CharaCommandFn = void (*)(cCharaBase& chara, cCommandState& state);
// entry(character, command record) -> non-zero ends the item's command run.
using FlowCommandFn = int (*)(cCharaBase& chara, cFlowCommand& command);

extern const std::array<CharaCommandFn, kCharaCommandTypes> CharaCommandTable;
extern const std::array<FlowCommandFn, kFlowCommandTypes> FlowCommandTable;

// The character command type a stored command runs as: its type for kind 0, type + 15
// for item types 2-24; -1 for anything else (item types 0 and 1, other kinds, types
// beyond the tables).
int CharaCommandType(const cFlowCommand& command);

// Whether the command's kind and type name an entry of the tables.
bool CommandInTables(const cFlowCommand& command);

// Runs the executor of the state's command on chara (the flow's own character). A
// kind-1 command of type t (2-24) runs the character executor of type t + 15, as an
// item command of that type does; other pairs run nothing.
void RunCommand(cCharaBase& chara, cCommandState& state);

// Tests: when set, RunCommand calls this instead of the tables.
using CommandHook = std::function<void(cCharaBase& chara, cCommandState& state)>;
void SetCommandHookForTest(CommandHook hook);

} // namespace tv
