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
    if (state.m_pCmd) Executor(chara, *state.m_pCmd);
}

// The stage clear of a flow ends the stage itself.
void StageClearEntry(cCharaBase& chara, cCommandState& state)
{
    if (state.m_pCmd) WorldOf(chara).m_nEndRequest = CmdStageClear(chara, *state.m_pCmd);
}

// A message right after a key-wait message of the same flow opens without pause.
void MessageEntry(cCharaBase& chara, cCommandState& state)
{
    if (!state.m_pCmd) return;
    cFlowState* flow = WorldOf(chara).m_Cur.m_pCurFlow;
    CmdMessage(chara, *state.m_pCmd, flow ? flow->m_bMessageOpen : 0);
}

// In an item's run every message after the first is consecutive.
int ItemMessageEntry(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    CmdMessage(chara, command, w.m_bItemMsgChain);
    w.m_bItemMsgChain = 1;
    return 0;
}

constexpr size_t kItemArrangeType = 23;
constexpr size_t kFlowChangeType = 1;

using CharaEntry = cCommandEntry<CharaCommandFn>;
using FlowEntry = cCommandEntry<FlowCommandFn>;

// The moves (2 .. 8), the turn (9) and the jump (10) change the running character
// alone; any other command may change others.
constexpr CharaEntry Own(CharaCommandFn fn) { return {fn, false}; }
template <class Fn>
constexpr cCommandEntry<Fn> Others(Fn fn) { return {fn, true}; }

constexpr std::array<CharaEntry, kCharaCommandTypes> MakeCharaCommandTable()
{
    std::array<CharaEntry, kCharaCommandTypes> table{};
    table[2] = Own(&CmdStraightMove);
    table[3] = Own(&CmdGroundTurnMove);
    table[4] = Own(&CmdCircleMove);
    table[5] = Own(&CmdChargeMove);
    table[6] = Own(&CmdHomingMove);
    table[7] = Own(&CmdAvoidOffscreenMove);
    table[8] = Own(&CmdDisableMove);
    table[9] = Own(&CmdChangeDirection);
    table[10] = Own(&CmdJump);
    table[11] = Others(&CmdShot);
    table[12] = Others(&CmdSword);
    table[13] = Others(&CmdSummonBlock);
    table[14] = Others(&CmdSummonChara);
    table[15] = Others(&CmdSummonItem);
    table[16] = Others(&CmdFlowOperation);
    table[17] = Others(&StageClearEntry);
    table[18] = Others(&RecordForm<CmdGameWait>);
    table[19] = Others(&MessageEntry);
    table[20] = Others(&RecordForm<CmdWarp>);
    table[21] = Others(&RecordForm<CmdSetTarget>);
    table[22] = Others(&RecordForm<CmdStatusOperation>);
    table[23] = Others(&RecordForm<CmdStatusOperation2>);
    table[24] = Others(&RecordForm<CmdVanish>);
    table[25] = Others(&RecordForm<CmdGetItem>);
    table[26] = Others(&RecordForm<CmdChangeGraphic>);
    table[27] = Others(&RecordForm<CmdChangeAnimeSet>);
    table[28] = Others(&RecordForm<CmdPlayAnime>);
    table[29] = Others(&RecordForm<CmdPlayEffect>);
    table[30] = Others(&RecordForm<CmdCharaEffect>);
    table[31] = Others(&RecordForm<CmdScreenEffect>);
    table[32] = Others(&RecordForm<CmdShowPicture>);
    table[33] = Others(&RecordForm<CmdScreenColor>);
    table[34] = Others(&RecordForm<CmdChangeBackground>);
    table[35] = Others(&RecordForm<CmdPlaySound>);
    table[36] = Others(&RecordForm<CmdPlayBgm>);
    table[37] = Others(&RecordForm<CmdRunCode>);
    table[38] = Others(&RecordForm<CmdArrange>);
    return table;
}

// Item commands run on the hero; every one may change others (the flow change too,
// which the hero's deferred commands run).
constexpr std::array<FlowEntry, kFlowCommandTypes> MakeFlowCommandTable()
{
    std::array<FlowEntry, kFlowCommandTypes> table{};
    table[kFlowChangeType] = Others(&CmdFlowChange);
    table[2] = Others(&CmdStageClear);
    table[3] = Others(&CmdGameWait);
    table[4] = Others(&ItemMessageEntry);
    table[5] = Others(&CmdWarp);
    table[6] = Others(&CmdSetTarget);
    table[7] = Others(&CmdStatusOperation);
    table[8] = Others(&CmdStatusOperation2);
    table[9] = Others(&CmdVanish);
    table[10] = Others(&CmdGetItem);
    table[11] = Others(&CmdChangeGraphic);
    table[12] = Others(&CmdChangeAnimeSet);
    table[13] = Others(&CmdPlayAnime);
    table[14] = Others(&CmdPlayEffect);
    table[15] = Others(&CmdCharaEffect);
    table[16] = Others(&CmdScreenEffect);
    table[17] = Others(&CmdShowPicture);
    table[18] = Others(&CmdScreenColor);
    table[19] = Others(&CmdChangeBackground);
    table[20] = Others(&CmdPlaySound);
    table[21] = Others(&CmdPlayBgm);
    table[22] = Others(&CmdRunCode);
    table[kItemArrangeType] = Others(&CmdArrange);
    return table;
}

} // namespace

const std::array<cCommandEntry<CharaCommandFn>, kCharaCommandTypes> CharaCommandTable = MakeCharaCommandTable();
const std::array<cCommandEntry<FlowCommandFn>, kFlowCommandTypes> FlowCommandTable = MakeFlowCommandTable();

int CharaCommandType(const cFlowCommand& command)
{
    if (command.m_byKind == 0) return command.m_byType < kCharaCommandTypes ? command.m_byType : -1;
    if (command.m_byKind == 1 && command.m_byType >= 2 && command.m_byType < kFlowCommandTypes)
        return command.m_byType + 15;
    return -1;
}

bool CommandInTables(const cFlowCommand& command)
{
    if (command.m_byKind == 0) return command.m_byType < kCharaCommandTypes;
    if (command.m_byKind == 1) return command.m_byType < kFlowCommandTypes;
    return false;
}

namespace {
CommandHook g_TestHook;

// The one place a command is noted: before it runs, when it may change others.
void NoteCommand(cCharaBase& chara, bool bChangesOthers)
{
    if (bChangesOthers) WorldOf(chara).m_Changes.NoteOthersMayChange();
}
} // namespace

void SetCommandHookForTest(CommandHook hook)
{
    g_TestHook = std::move(hook);
}

void RunCommand(cCharaBase& chara, cCommandState& state)
{
    if (!state.m_pCmd) return;
    if (g_TestHook) {
        NoteCommand(chara, true);   // it may run anything
        g_TestHook(chara, state);
        return;
    }
    int t = CharaCommandType(*state.m_pCmd);
    if (t < 0) return;
    const cCommandEntry<CharaCommandFn>& e = CharaCommandTable[static_cast<size_t>(t)];
    if (!e.m_Fn) return;   // a wait: nothing runs
    NoteCommand(chara, e.m_bChangesOthers);
    e.m_Fn(chara, state);
}

int RunFlowTableCommand(cCharaBase& chara, size_t nType, cFlowCommand& command)
{
    if (nType >= FlowCommandTable.size()) return 0;
    const cCommandEntry<FlowCommandFn>& e = FlowCommandTable[nType];
    NoteCommand(chara, e.m_bChangesOthers);
    return e.m_Fn ? e.m_Fn(chara, command) : 0;
}

void RunItemArrange(cHero& hero, cFlowCommand& command)
{
    NoteCommand(hero, FlowCommandTable[kItemArrangeType].m_bChangesOthers);
    ApplyCharaArrangeQueue(command, hero);
}

} // namespace tv
