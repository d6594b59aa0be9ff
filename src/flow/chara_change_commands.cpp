#include "flow/chara_change_commands.h"

#include <cstdint>
#include <vector>

#include "flow/flow_runtime.h"
#include "graphics/dd_core.h"
#include "play/flow_state.h"
#include "records/derived_tables.h"
#include "play/chara_base.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/common_palette.h"
#include "records/flow_command.h"
#include "records/item_def.h"
#include "records/stage_data.h"
#include "shell/checked_access.h"
#include "shell/int32.h"
#include "shell/log.h"

namespace tv {

namespace {

int32_t Param(const cFlowCommand& command, size_t n)
{
    return n < command.m_vParams.size() ? command.m_vParams[n] : 0;
}

int g_nItemTakeDepth = 0;

class cDepthGuard {
public:
    cDepthGuard() { ++g_nItemTakeDepth; }
    ~cDepthGuard() { --g_nItemTakeDepth; }
    cDepthGuard(const cDepthGuard&) = delete;
    cDepthGuard& operator=(const cDepthGuard&) = delete;
};

} // namespace

int CmdGetItem(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const int32_t palette = Param(command, 0);
    const std::vector<cItemDef>* items = nullptr;
    if (palette == 0) items = &g_CommonPalette.m_vItems;
    else if (palette == 1) items = &w.m_Stage.m_PaletteItems;
    cHero* hero = w.FirstHero();
    if (!items || !hero || items->empty()) {
        w.m_nEndRequest = 0;
        return 0;
    }
    if (g_nItemTakeDepth >= kMaxItemTakeDepth) {
        AppendReportLog("item take: nested too deep, the take is dropped");
        return 0;
    }
    std::vector<cFlowCommand> commands = CheckedAt(*items, Param(command, 1)).m_vCommands;
    ExpandAllLoops(commands);
    cDepthGuard depth;
    w.m_nEndRequest = hero->RunItemCommands(commands);
    return 0;
}

int CmdChangeGraphic(cCharaBase& chara, cFlowCommand& command)
{
    const int32_t kind = SignedByte(static_cast<uint8_t>(Param(command, 0)));
    const int32_t number = SignedShort(static_cast<uint16_t>(Param(command, 1)));
    chara.m_nGraphicKind = kind;
    chara.m_Def.m_byGraphicKind = static_cast<uint8_t>(kind);
    chara.m_nGraphic = number;
    chara.m_Def.m_wGraphicIndex = static_cast<int16_t>(number);
    chara.m_Def.m_wGraphicFrame = static_cast<int16_t>(SignedShort(static_cast<uint16_t>(Param(command, 2))));
    return 0;
}

int CmdChangeAnimeSet(cCharaBase& chara, cFlowCommand& command)
{
    chara.SetAnime(SignedShort(static_cast<uint16_t>(Param(command, 0))), 0);
    return 0;
}

int CmdPlayAnime(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    AttachedAnime a;
    a.m_nFlowKey = w.m_Cur.m_pCurFlow ? w.m_Cur.m_pCurFlow->m_nSerial : -1;
    if (g_AnimeCache.empty()) return 0;
    a.m_Player.SetTable(std::vector<AnimStepTable>{CheckedAt(g_AnimeCache, Param(command, 0))});
    chara.m_AttachedAnimes.push_front(std::move(a));
    chara.m_AttachedAnimes.front().m_Player.SetAnim(0, 1);
    return 0;
}

int CmdCharaEffect(cCharaBase& chara, cFlowCommand& command)
{
    chara.m_Effect.Set(SignedShort(static_cast<uint16_t>(Param(command, 0))), Param(command, 1), Param(command, 2));
    return 0;
}

int CmdScreenEffect(cCharaBase& chara, cFlowCommand& command)
{
    cScreenEffectState& effect = WorldOf(chara).m_Screen.m_ScreenEffect;
    effect.Set(SignedShort(static_cast<uint16_t>(Param(command, 0))), Param(command, 1), Param(command, 2));
    if (effect.m_nIndex == 0 && lpDTCon && lpDTCon->bVirBackBuffer) DDUseVirBackBuffer(0);
    return 0;
}

} // namespace tv
