#include "flow/screen_sound_commands.h"

#include <cstdint>
#include <vector>

#include "flow/flow_runtime.h"
#include "flow/play_expr_context.h"
#include "play/chara_base.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/flow_command.h"
#include "shell/int32.h"

namespace tv {

namespace {

// Parameter n, 0 when the stored command has fewer.
int32_t Param(const cFlowCommand& command, size_t n)
{
    return n < command.m_vParams.size() ? command.m_vParams[n] : 0;
}

constexpr int kArrangeParams = 5;

} // namespace

int CmdScreenColor(cCharaBase& chara, cFlowCommand& command)
{
    int32_t params[8];
    for (size_t i = 0; i < 8; ++i) params[i] = Param(command, i);
    WorldOf(chara).m_Screen.m_ScreenColor.Set(params);
    return 0;
}

int CmdChangeBackground(cCharaBase& chara, cFlowCommand& command)
{
    std::vector<cStageBackground>& layers = WorldOf(chara).m_Screen.m_Backgrounds;
    const int32_t layer = Param(command, 0) - 1;
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return 0;
    cStageBackground& bg = layers[static_cast<size_t>(layer)];
    switch (Param(command, 1)) {
    case 0: bg.m_bShown = 1; break;
    case 1: bg.m_bShown = 0; break;
    case 2: bg.m_bShown = bg.m_bShown ? 0 : 1; break;
    default: break;
    }
    return 0;
}

int CmdPlaySound(cCharaBase& chara, cFlowCommand& command)
{
    if (command.m_bySoundOnScreen && !chara.m_bOnScreen) return 0;
    WorldOf(chara).Audio().PlayUserSound(SignedShort(static_cast<uint16_t>(Param(command, 0))));
    return 0;
}

int CmdPlayBgm(cCharaBase& chara, cFlowCommand& command)
{
    WorldOf(chara).Audio().RequestStageBgm(Param(command, 0), Param(command, 1));
    return 0;
}

int CmdRunCode(cCharaBase& chara, cFlowCommand& command)
{
    RunCodeOnStage(command.m_strText, chara);
    return 0;
}

int CmdArrange(cCharaBase& chara, cFlowCommand& command)
{
    std::vector<int32_t> entry(kArrangeParams);
    for (size_t i = 0; i < entry.size(); ++i) entry[i] = Param(command, i);
    cStageWorld& w = WorldOf(chara);
    if (command.m_byKind == 1) {
        if (cHero* hero = w.FirstHero()) hero->m_ItemArrangeQueue.push_back(std::move(entry));
    } else if (cFlowState* flow = w.m_Cur.m_pCurFlow) {
        flow->m_ArrangeQueue.push_back(std::move(entry));
    }
    return 0;
}

} // namespace tv
