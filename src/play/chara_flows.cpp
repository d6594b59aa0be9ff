// The data side of a character's flows: relinking the states to the character's own
// records, copying them, trigger firing through the stage world's flow port and the
// per-frame trigger flags.
#include <algorithm>

#include "play/chara_base.h"
#include "play/stage_world.h"
#include "records/flow.h"
#include "sound_input/input.h"

namespace tv {

void cCharaBase::RelinkFlowStates()
{
    std::vector<cFlow>& flows = Flows();
    // States and flows are index-parallel; a state without its flow is dropped so no
    // state points outside the list.
    if (m_FlowStates.size() > flows.size()) m_FlowStates.resize(flows.size());
    for (size_t i = 0; i < m_FlowStates.size(); ++i) {
        cFlowState& s = m_FlowStates[i];
        cFlow& f = flows[i];
        s.m_nIndex = static_cast<int32_t>(i);
        s.m_pFlow = &f;
        s.m_KeyConds.clear();
        for (cKeyCond& k : f.m_vKeyConds) s.m_KeyConds.push_back(&k);
        // Command states beyond the flow's commands (never built so) lose their record.
        for (size_t j = 0; j < s.m_Commands.size(); ++j)
            s.m_Commands[j].m_pCmd = j < f.m_vCommands.size() ? &f.m_vCommands[j] : nullptr;
    }
}

void cCharaBase::CopyFlowStates(const std::vector<cFlowState>& other)
{
    m_FlowStates = other;
    RelinkFlowStates();
}

void cCharaBase::FireTrigger(int nCode)
{
    StartFlowsByTrigger(nCode, nullptr, 0);
}

void cCharaBase::StartFlowsByTrigger(int nCode, cCharaBase* pOther, int nFlowId)
{
    cStageWorld* w = m_pWorld ? m_pWorld : CurrentWorld();
    if (!w) return;
    w->Flows().StartFlowsByTrigger(*this, nCode, pOther, nFlowId);
}

void cCharaBase::BeginUpdate(cStageWorld& w)
{
    w.m_Cur.m_pCurChara = this;
    w.m_bKillCheck = 0;
}

void cCharaBase::ClearUpdateFlags()
{
    m_bMoveSuspended = 0;
    m_bCarryFrictionX = m_bCarryFrictionY = 1;
    m_bHiddenNow = 0;
    m_bAnimRequest = m_nAnimRequest = 0;
}

int cCharaBase::RunUpdateFlows(cStageWorld& w, int nFlag)
{
    const int ended = w.Flows().RunFlowPass(*this, nFlag);
    w.m_Cur = {};
    return ended;
}

void cCharaBase::ChangeAnimAfterFlows()
{
    if (m_bAnimRequest) m_Anim.ChangeAnim(m_nAnimRequest, 1);
    else if (m_dCarryVX == 0 && m_dCarryVY == 0) m_Anim.ChangeAnim(m_bFlying ? 2 : 0, 1);
}

void cCharaBase::ClearFlowTriggerFlags()
{
    for (cFlowState& s : m_FlowStates) {
        s.m_bTriggerLatch = 0;
        s.m_bStartedThisFrame = 0;
    }
    std::fill(m_SwitchThisFrame.begin(), m_SwitchThisFrame.end(), uint8_t{0});
}

const cPlayerInput* cCharaBase::PlayerInput() const
{
    cStageWorld* w = m_pWorld ? m_pWorld : CurrentWorld();
    if (!w || w->Inputs().empty()) return nullptr;
    return &w->Inputs().front();
}

} // namespace tv
