#pragma once
// Dispatch of a command state to its executor. Character commands (kind 0) index
// CharaCommandTable by type; item commands (kind 1) index FlowCommandTable by type.
// Every index is checked: a (kind, type) pair outside the tables, or an entry not
// built yet, runs nothing. The dispatch notes nothing about what a command may change:
// what the passes keep of the characters is told by the changes themselves (the
// character list, a character's rectangles, scale and death, a flow's start).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tv {

class cCharaBase;
class cCommandState;
class cFlowCommand;
class cHero;

inline constexpr int kCharaCommandTypes = 40;
inline constexpr int kFlowCommandTypes = 25;

// executor(character, command state); the result is not used.
using CharaCommandFn = void (*)(cCharaBase& chara, cCommandState& state);
// entry(character, command record) -> non-zero ends the item's command run.
using FlowCommandFn = int (*)(cCharaBase& chara, cFlowCommand& command);

// An executor. Converts to it, so an entry is called and tested as one.
template <class Fn>
struct cCommandEntry {
    Fn m_Fn = nullptr;
    constexpr operator Fn() const { return m_Fn; }
};

extern const std::array<cCommandEntry<CharaCommandFn>, kCharaCommandTypes> CharaCommandTable;
extern const std::array<cCommandEntry<FlowCommandFn>, kFlowCommandTypes> FlowCommandTable;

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
// Runs entry nType of FlowCommandTable on chara with the record (0 when the type is
// beyond the table or has no executor): item commands and the hero's deferred ones.
int RunFlowTableCommand(cCharaBase& chara, size_t nType, cFlowCommand& command);
// An item's arrange: its queue applied to the hero.
void RunItemArrange(cHero& hero, cFlowCommand& command);

// Tests: when set, RunCommand calls this instead of the tables.
using CommandHook = std::function<void(cCharaBase& chara, cCommandState& state)>;
void SetCommandHookForTest(CommandHook hook);

} // namespace tv
