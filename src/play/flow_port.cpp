#include "play/flow_port.h"

#include "kernel/log.h"

namespace tv {

namespace {
cFlowPort* g_pConnectedFlowPort = nullptr;
} // namespace

void ConnectFlowPort(cFlowPort* pPort)
{
    g_pConnectedFlowPort = pPort;
}

cFlowPort* ConnectedFlowPort()
{
    return g_pConnectedFlowPort;
}

void cUnconnectedFlowPort::Note(const char* what)
{
    // The latch is shared by all calls on this object, so the log names just the first operation
    // that was asked for.
    if (m_bNoted) return;
    m_bNoted = true;
    AppendReportLog("flow runtime not connected: %s not run", what);
}

void cUnconnectedFlowPort::InstantiateFlows(cCharaBase&, std::vector<cFlow>&, int, int)
{
    Note("InstantiateFlows");
}

void cUnconnectedFlowPort::ExpandAllLoops(std::vector<cFlowCommand>&)
{
    Note("ExpandAllLoops");
}

int cUnconnectedFlowPort::RunFlowPass(cCharaBase&, int)
{
    Note("RunFlowPass");
    return 0;
}

void cUnconnectedFlowPort::StartFlowsByTrigger(cCharaBase&, int, cCharaBase*, int)
{
    Note("StartFlowsByTrigger");
}

bool cUnconnectedFlowPort::CheckCondList(const std::vector<cCond>&, int, cCharaBase*)
{
    Note("CheckCondList");
    return false;
}

bool cUnconnectedFlowPort::CheckCharaConds(cChara&)
{
    Note("CheckCharaConds");
    return false;
}

bool cUnconnectedFlowPort::CheckItemConds(cItem&)
{
    Note("CheckItemConds");
    return false;
}

bool cUnconnectedFlowPort::CheckBlockConds(const cBlockDef&, bool)
{
    Note("CheckBlockConds");
    return false;
}

bool cUnconnectedFlowPort::CheckKeyCondNow(const cPlayerInput&, const cKeyCond&)
{
    Note("CheckKeyCondNow");
    return false;
}

void cUnconnectedFlowPort::ApplyItemArrange(cHero&, cFlowCommand&)
{
    Note("ApplyItemArrange");
}

int cUnconnectedFlowPort::RunItemCommand(cHero&, cFlowCommand&)
{
    Note("RunItemCommand");
    // 0 lets cHero::RunItemCommands move on to the item's next command.
    return 0;
}

} // namespace tv
