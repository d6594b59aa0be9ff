/*
 * Ends the run of a flow state and reads its stored flow, with fallback values when there is none;
 * both ways of ending mark the flow's switch on the character.
 */
#include "play/flow_state.h"

#include "play/chara_base.h"
#include "records/flow.h"

namespace tv {

namespace {

void MarkSwitchStopped(cCharaBase& chara, int nLetter)
{
    if (nLetter <= 0) return;
    chara.m_SwitchStopped[static_cast<size_t>(nLetter)] = 1;
    chara.m_bSwitchResetPending = 1;
}

} // namespace

int cFlowState::Trigger() const
{
    // -1 is no trigger code, whereas 0 would read as TRIGGER_ALWAYS.
    return m_pFlow ? m_pFlow->m_byTrigger : -1;
}

int cFlowState::SwitchLetter() const
{
    // A letter outside a-z (only from a damaged file) counts as none.
    if (!m_pFlow || m_pFlow->m_bySwitch >= SWITCH_LETTERS) return 0;
    return m_pFlow->m_bySwitch;
}

int cFlowState::FlowId() const
{
    return m_pFlow ? m_pFlow->m_byId : 0;
}

void cFlowState::Stop(cCharaBase& chara)
{
    // A second Stop must not mark the switch again.
    if (!m_bRunning) return;
    m_bRunning = 0;
    m_ArrangeQueue.clear();
    for (cCommandState& c : m_Commands) c.m_nRemaining = 0;
    MarkSwitchStopped(chara, SwitchLetter());
}

void cFlowState::Halt(cCharaBase& chara)
{
    // Set before the running test, so an idle flow is halted too.
    m_bHalted = 1;
    if (!m_bRunning) return;
    for (cCommandState& c : m_Commands) c.m_nRemaining = 0;
    MarkSwitchStopped(chara, SwitchLetter());
}

} // namespace tv
