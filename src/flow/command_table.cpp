/*
 * Maps command types to executors and runs them. Two constant tables are indexed by type, one for
 * executors that take a command state and one for those that take a bare record; small adapters
 * let record executors serve in both and give the stage clear and the message their own handling.
 * RunCommand first translates an item type to the character numbering, while RunFlowTableCommand
 * uses the type as given. The only changeable state kept here is the test hook, which RunCommand
 * alone consults.
 */
#include "flow/command_table.h"

#include "flow/action_commands.h"
#include "flow/arrange.h"
#include "flow/move_commands.h"
#include "flow/chara_change_commands.h"
#include "flow/flow_control_commands.h"
#include "flow/flow_runtime.h"
#include "flow/screen_sound_commands.h"
#include "flow/status_commands.h"
#include "flow/vanish_commands.h"
#include "flow/warp_command.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "play/flow_state.h"
#include "records/flow_command.h"

namespace tv {

// An empty entry runs nothing. Types 0 (empty), 1 (wait: the time is the wait) and 39
// (loop, expanded before run time) have no executor by design, nor item types 0 and 24
// (the loop's item form).
namespace {

// The record form: executors shared with the item commands take the stored command.
template <FlowCommandFn Executor>
void RecordForm(cCharaBase& chara, cCommandState& state)
{
    // The int result is dropped, because a character entry returns nothing. An executor whose
    // result matters needs an adapter of its own, as the stage clear has.
    if (state.m_pCmd) Executor(chara, *state.m_pCmd);
}

// The stage clear of a flow ends the stage itself.
void StageClearEntry(cCharaBase& chara, cCommandState& state)
{
    // From the item table the same result goes back to the caller of RunFlowTableCommand; here
    // there is no caller to take it, so it is stored.
    if (state.m_pCmd) WorldOf(chara).m_nEndRequest = CmdStageClear(chara, *state.m_pCmd);
}

// A message right after a key-wait message of the same flow opens without pause.
void MessageEntry(cCharaBase& chara, cCommandState& state)
{
    if (!state.m_pCmd) return;
    cFlowState* flow = WorldOf(chara).m_Cur.m_pCurFlow;
    // Outside a flow there is no earlier message to follow, so 0 is passed.
    CmdMessage(chara, *state.m_pCmd, flow ? flow->m_bMessageOpen : 0);
}

// In an item's run every message after the first is consecutive.
int ItemMessageEntry(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    // The flag is passed before it is raised, so the first message sees the value the run began
    // with and later ones see 1. Nothing here lowers it again.
    CmdMessage(chara, command, w.m_bItemMsgChain);
    w.m_bItemMsgChain = 1;
    return 0;
}

// Adding 15 gives 38, the arrange's place in the character table.
constexpr size_t kItemArrangeType = 23;
// Has no character form: CharaCommandType gives -1 for it, so it is reached only by its own type
// in FlowCommandTable.
constexpr size_t kFlowChangeType = 1;

using CharaEntry = cCommandEntry<CharaCommandFn>;
using FlowEntry = cCommandEntry<FlowCommandFn>;

// Slots not assigned stay null and run nothing. From 17 on, slot n must hold the same command as
// item slot n - 15: the warp is 20 here and 5 there. RunCommand relies on that distance, so a
// shared command has to be added or moved in both tables together.
constexpr std::array<CharaEntry, kCharaCommandTypes> MakeCharaCommandTable()
{
    std::array<CharaEntry, kCharaCommandTypes> table{};
    // Types 2-16 have no item counterpart, since the lowest translated item type is 17.
    table[2] = {&CmdStraightMove};
    table[3] = {&CmdGroundTurnMove};
    table[4] = {&CmdCircleMove};
    table[5] = {&CmdChargeMove};
    table[6] = {&CmdHomingMove};
    table[7] = {&CmdAvoidOffscreenMove};
    table[8] = {&CmdDisableMove};
    table[9] = {&CmdChangeDirection};
    table[10] = {&CmdJump};
    table[11] = {&CmdShot};
    table[12] = {&CmdSword};
    table[13] = {&CmdSummonBlock};
    table[14] = {&CmdSummonChara};
    table[15] = {&CmdSummonItem};
    table[16] = {&CmdFlowOperation};
    table[17] = {&StageClearEntry};
    table[18] = {&RecordForm<CmdGameWait>};
    table[19] = {&MessageEntry};
    table[20] = {&RecordForm<CmdWarp>};
    table[21] = {&RecordForm<CmdSetTarget>};
    table[22] = {&RecordForm<CmdStatusOperation>};
    table[23] = {&RecordForm<CmdStatusOperation2>};
    table[24] = {&RecordForm<CmdVanish>};
    table[25] = {&RecordForm<CmdGetItem>};
    table[26] = {&RecordForm<CmdChangeGraphic>};
    table[27] = {&RecordForm<CmdChangeAnimeSet>};
    table[28] = {&RecordForm<CmdPlayAnime>};
    table[29] = {&RecordForm<CmdPlayEffect>};
    table[30] = {&RecordForm<CmdCharaEffect>};
    table[31] = {&RecordForm<CmdScreenEffect>};
    table[32] = {&RecordForm<CmdShowPicture>};
    table[33] = {&RecordForm<CmdScreenColor>};
    table[34] = {&RecordForm<CmdChangeBackground>};
    table[35] = {&RecordForm<CmdPlaySound>};
    table[36] = {&RecordForm<CmdPlayBgm>};
    table[37] = {&RecordForm<CmdRunCode>};
    table[38] = {&RecordForm<CmdArrange>};
    return table;
}

// Item commands run on the hero (the flow change too, which the hero's deferred
// commands run).
constexpr std::array<FlowEntry, kFlowCommandTypes> MakeFlowCommandTable()
{
    std::array<FlowEntry, kFlowCommandTypes> table{};
    table[kFlowChangeType] = {&CmdFlowChange};
    table[2] = {&CmdStageClear};
    table[3] = {&CmdGameWait};
    table[4] = {&ItemMessageEntry};
    table[5] = {&CmdWarp};
    table[6] = {&CmdSetTarget};
    table[7] = {&CmdStatusOperation};
    table[8] = {&CmdStatusOperation2};
    table[9] = {&CmdVanish};
    table[10] = {&CmdGetItem};
    table[11] = {&CmdChangeGraphic};
    table[12] = {&CmdChangeAnimeSet};
    table[13] = {&CmdPlayAnime};
    table[14] = {&CmdPlayEffect};
    table[15] = {&CmdCharaEffect};
    table[16] = {&CmdScreenEffect};
    table[17] = {&CmdShowPicture};
    table[18] = {&CmdScreenColor};
    table[19] = {&CmdChangeBackground};
    table[20] = {&CmdPlaySound};
    table[21] = {&CmdPlayBgm};
    table[22] = {&CmdRunCode};
    table[kItemArrangeType] = {&CmdArrange};
    return table;
}

} // namespace

// Both builders are constexpr, so the tables are filled before any dynamic initialisation could
// use them.
const std::array<cCommandEntry<CharaCommandFn>, kCharaCommandTypes> CharaCommandTable = MakeCharaCommandTable();
const std::array<cCommandEntry<FlowCommandFn>, kFlowCommandTypes> FlowCommandTable = MakeFlowCommandTable();

// Item types 2-24 land on 17-39. Types 0 and 1 are refused because adding 15 would turn them into
// 15 and 16, the item summon and the flow operation.
int CharaCommandType(const cFlowCommand& command)
{
    if (command.m_byKind == 0) return command.m_byType < kCharaCommandTypes ? command.m_byType : -1;
    if (command.m_byKind == 1 && command.m_byType >= 2 && command.m_byType < kFlowCommandTypes)
        return command.m_byType + 15;
    return -1;
}

// Tests the bounds only: a type with a null entry still counts, and item types 0 and 1 pass here
// although CharaCommandType refuses them.
bool CommandInTables(const cFlowCommand& command)
{
    if (command.m_byKind == 0) return command.m_byType < kCharaCommandTypes;
    if (command.m_byKind == 1) return command.m_byType < kFlowCommandTypes;
    return false;
}

namespace {
CommandHook g_TestHook;
} // namespace

// Passing an empty hook brings the tables back.
void SetCommandHookForTest(CommandHook hook)
{
    g_TestHook = std::move(hook);
}

void RunCommand(cCharaBase& chara, cCommandState& state)
{
    if (!state.m_pCmd) return;
    // The hook comes before the type is looked at, so it also receives commands that the tables
    // would ignore.
    if (g_TestHook) {
        g_TestHook(chara, state);
        return;
    }
    int t = CharaCommandType(*state.m_pCmd);
    if (t < 0) return;
    const cCommandEntry<CharaCommandFn>& e = CharaCommandTable[static_cast<size_t>(t)];
    if (!e.m_Fn) return;   // a wait: nothing runs
    e.m_Fn(chara, state);
}

int RunFlowTableCommand(cCharaBase& chara, size_t nType, cFlowCommand& command)
{
    // The type is unsigned, so this one test also stops a negative number that was converted on
    // the way in.
    if (nType >= FlowCommandTable.size()) return 0;
    const cCommandEntry<FlowCommandFn>& e = FlowCommandTable[nType];
    return e.m_Fn ? e.m_Fn(chara, command) : 0;
}

// Writes into the record it is given, so it has to come before that command runs. The caller must
// then empty the queue, or the next command is arranged by the same entries again.
void RunItemArrange(cHero& hero, cFlowCommand& command)
{
    ApplyCharaArrangeQueue(command, hero);
}

} // namespace tv
