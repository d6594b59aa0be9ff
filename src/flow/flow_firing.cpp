#include "flow/flow_firing.h"

#include <algorithm>

#include "flow/arrange.h"
#include "flow/command_table.h"
#include "flow/conditions.h"
#include "flow/flow_runtime.h"
#include "flow/key_conds.h"
#include "play/stage_world.h"
#include "records/flow.h"
#include "records/flow_command.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"
#include "sound_input/input.h"

namespace tv {

namespace {

bool ConditionsHold(cCharaBase& chara, cFlowState& fs)
{
    // The key conditions are not tested when the conditions fail.
    return CheckFlowConds(fs, chara) && CheckFlowKeyConds(chara, fs);
}

} // namespace

void SetTargetSlot(cCharaBase& chara, int nSlot, cCharaBase* pTarget, int bClearWhenNone)
{
    cCharaBase*& slot = CheckedAt(chara.m_Targets, nSlot, "target slot");
    if (!pTarget && !bClearWhenNone) return;
    if (slot == pTarget) return;
    if (slot) {
        std::vector<TargetLink>& links = slot->m_BackLinks;
        links.erase(std::remove(links.begin(), links.end(), TargetLink{&chara, nSlot}), links.end());
    }
    slot = pTarget;
    if (pTarget) {
        std::vector<TargetLink>& links = pTarget->m_BackLinks;
        if (std::find(links.begin(), links.end(), TargetLink{&chara, nSlot}) == links.end())
            links.push_back({&chara, nSlot});
    }
}

namespace {

// Where the switches have a flow's trigger latch tested: as soon as the trigger
// matches (and set there, before a busy flow is passed over), or after the busy
// checks; with neither it is never tested.
bool LatchesOnMatch(const cCompatSwitches& sw) { return sw.m_bCompat744 && !sw.m_bCompat525; }
bool LatchesAfterBusyCheck(const cCompatSwitches& sw) { return !sw.m_bCompat744 && !sw.m_bCompat525; }

bool Busy(const cFlowState& fs) { return fs.m_bRunning || fs.m_bPaused || fs.m_bHalted || fs.m_bStartedThisFrame; }

// The walk's first rules, which change nothing: a state without a flow or of another
// trigger is passed over, and so is a busy one unless the latch is set on the match.
bool PassedOverUnchanged(const cFlowState& fs, int nCode, bool bLatchOnMatch)
{
    if (!fs.m_pFlow || fs.m_pFlow->m_byTrigger != nCode) return true;
    return !bLatchOnMatch && Busy(fs);
}

// The firing's walk over the character's flow states from the first one it may start.
[[gnu::noinline]] void StartFlowsFrom(cCharaBase& chara, cStageWorld& w, size_t first, int nCode,
                                      cCharaBase* pOther, int nFlowId)
{
    cNestingGuard depth(w.m_nFiringDepth);
    cCurrentGuard guard(w);
    w.m_Cur.m_pCurChara = &chara;
    const cCompatSwitches& sw = w.m_Compat;
    const bool bLatchOnMatch = LatchesOnMatch(sw);
    for (size_t i = first; i < chara.m_FlowStates.size(); ++i) {
        cFlowState& fs = chara.m_FlowStates[i];
        if (PassedOverUnchanged(fs, nCode, bLatchOnMatch)) continue;
        const cFlow& f = *fs.m_pFlow;
        if (bLatchOnMatch) {
            if (fs.m_bTriggerLatch) continue;
            fs.m_bTriggerLatch = 1;
            if (Busy(fs)) continue;
        }
        const int letter = fs.SwitchLetter();
        if (nCode == TRIGGER_ALWAYS && letter > 0 &&
            (chara.m_SwitchRunning[static_cast<size_t>(letter)] || chara.m_SwitchThisFrame[static_cast<size_t>(letter)]))
            continue;
        if (nFlowId >= 1 && nFlowId != f.m_byId) continue;
        if (LatchesAfterBusyCheck(sw)) {
            if (fs.m_bTriggerLatch) continue;
            if (sw.m_bCompat861) fs.m_bTriggerLatch = 1;
        }
        if (f.m_byTargetSet && pOther) {
            const int slot = f.m_byTargetSlot;
            cCharaBase* saved = CheckedAt(chara.m_Targets, slot, "target slot");
            SetTargetSlot(chara, slot, pOther, 1);
            if (!ConditionsHold(chara, fs)) {
                SetTargetSlot(chara, slot, saved, 1);
                continue;
            }
        } else if (!ConditionsHold(chara, fs)) {
            continue;
        }
        if (!sw.m_bCompat861) fs.m_bTriggerLatch = 1;
        const cPlayerInput* input = nullptr;
        if (AsHero(&chara)) input = &w.Input(chara.m_nPlayerNo);
        else if (!w.Inputs().empty()) input = &w.Inputs()[0];
        fs.m_nFiredKey = input ? FirstHeldDirection(*input) : 0;
        StartFlow(chara, fs);
    }
}

} // namespace

void StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId)
{
    cStageWorld& w = WorldOf(chara);
    if (w.m_nFiringDepth >= kMaxFiringDepth) {
        if (!w.m_bFiringDepthNoted)
            AppendReportLog("trigger %d: firings nest deeper than %d; dropped", nCode, kMaxFiringDepth);
        w.m_bFiringDepthNoted = 1;
        return;
    }
    // Most firings (every character's always trigger each sub-step, the block hits)
    // find no flow they could start. Up to the first flow state the walk does not pass
    // over unchanged, it changes nothing, so it starts there, and the firing sets
    // nothing up when there is none.
    const bool bLatchOnMatch = LatchesOnMatch(w.m_Compat);
    size_t first = 0;
    while (first < chara.m_FlowStates.size() && PassedOverUnchanged(chara.m_FlowStates[first], nCode, bLatchOnMatch))
        ++first;
    if (first < chara.m_FlowStates.size()) StartFlowsFrom(chara, w, first, nCode, pOther, nFlowId);
}

void cFlowRuntime::InstantiateFlows(cCharaBase& chara, std::vector<cFlow>& flows, int nAdd, int nIndex)
{
    tv::InstantiateFlows(chara, flows, nAdd, nIndex);
}

void cFlowRuntime::ExpandAllLoops(std::vector<cFlowCommand>& commands)
{
    tv::ExpandAllLoops(commands, CurrentWorld());
}

int cFlowRuntime::RunFlowPass(cCharaBase& chara, int bDying)
{
    return tv::RunFlowPass(chara, bDying);
}

void cFlowRuntime::StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId)
{
    tv::StartFlowsByTrigger(chara, nCode, pOther, nFlowId);
}

bool cFlowRuntime::CheckCondList(const std::vector<cCond>& conds, int nMode, cCharaBase* pChara)
{
    cStageWorld* w = pChara && pChara->m_pWorld ? pChara->m_pWorld : CurrentWorld();
    return w && tv::CheckCondList(*w, conds, nMode, pChara);
}

bool cFlowRuntime::CheckCharaConds(cChara& chara)
{
    return tv::CheckCharaConds(chara);
}

bool cFlowRuntime::CheckItemConds(cItem& item)
{
    cStageWorld* w = CurrentWorld();
    return w && tv::CheckItemConds(*w, item);
}

bool cFlowRuntime::CheckBlockConds(const cBlockDef& def, bool bLatched)
{
    cStageWorld* w = CurrentWorld();
    return w && tv::CheckBlockConds(*w, def, bLatched);
}

bool cFlowRuntime::CheckKeyCondNow(const cPlayerInput& input, const cKeyCond& key)
{
    return tv::CheckKeyCondNow(input, key);
}

void cFlowRuntime::ApplyItemArrange(cHero& hero, cFlowCommand& command)
{
    RunItemArrange(hero, command);
}

int cFlowRuntime::RunItemCommand(cHero& hero, cFlowCommand& command)
{
    // Item commands of other kinds or beyond the table run nothing.
    if (command.m_byKind != 1) return 0;
    return RunFlowTableCommand(hero, command.m_byType, command);
}

cFlowRuntime& FlowRuntime()
{
    static cFlowRuntime s_Runtime;
    return s_Runtime;
}

} // namespace tv
