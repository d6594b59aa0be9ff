/*
 * Turns the int parameters of a stored command into changes of the character, its attached
 * animations or its world's effects. Parameters are read through one helper, and those kept in 8
 * or 16 bits are cut to that width and sign-extended first. Every executor returns 0, so none ends
 * an item run by its own result; the item take and the waiting effect act on the world instead,
 * through its end request and a wait.
 */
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
#include "records/database.h"
#include "records/effect_defs.h"
#include "records/item_def.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/log.h"

namespace tv {

namespace {

// A record shorter than the executor expects reads as 0 there, so a short command cannot index
// past its vector.
int32_t Param(const cFlowCommand& command, size_t n)
{
    return n < command.m_vParams.size() ? command.m_vParams[n] : 0;
}

} // namespace

int CmdGetItem(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const int32_t palette = Param(command, 0);
    const std::vector<cItemDef>* items = nullptr;
    if (palette == 0) items = &g_CommonPalette.m_vItems;
    else if (palette == 1) items = &w.m_Stage.m_PaletteItems;
    cHero* hero = w.FirstHero();
    // The end request only ever rises during a stage: a take that ends nothing keeps a
    // stage clear or a death asked for earlier in the frame.
    if (!items || !hero || items->empty()) return 0;
    // Tested before the frame budget, so a take dropped for its depth does not count against the
    // frame.
    if (w.m_nItemTakeDepth >= kMaxItemTakeDepth) {
        if (!w.m_bItemDepthNoted) AppendReportLog("item take: nested too deep, the take is dropped");
        w.m_bItemDepthNoted = 1;
        return 0;
    }
    if (!TakeFrameBudget(w.m_ItemTakeBudget, w, 1, kItemTakesPerFrame,
                         "item take: more than %d takes in one frame; the rest of the frame's takes are dropped"))
        return 0;
    std::vector<cFlowCommand> commands = CheckedAt(*items, Param(command, 1), "item").m_vCommands;
    // Holds the depth raised while the list runs, so a take made inside it meets the check above
    // one level deeper.
    cNestingGuard depth(w.m_nItemTakeDepth);
    if (const int r = hero->RunItemCommands(commands)) w.m_nEndRequest = r;
    return 0;
}

int CmdChangeGraphic(cCharaBase& chara, cFlowCommand& command)
{
    // Only the low byte counts, as a signed number: 300 gives 44 and 255 gives -1.
    const int32_t kind = SignedByte(static_cast<uint8_t>(Param(command, 0)));
    const int32_t number = SignedShort(static_cast<uint16_t>(Param(command, 1)));
    // The live fields and the working definition are set together so that both name the same
    // graphic.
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
    // The player's table holds just this one animation, which is why it is started below as number
    // 0 and not as p0.
    a.m_Player.SetTable(std::vector<AnimStepTable>{CheckedAt(g_AnimeCache, Param(command, 0), "animation")});
    chara.m_AttachedAnimes.push_front(std::move(a));
    // The local was moved from, so the start must go through the list's own element.
    chara.m_AttachedAnimes.front().m_Player.SetAnim(0, 1);
    return 0;
}

int CmdPlayEffect(cCharaBase& chara, cFlowCommand& command)
{
    if (PlayQuitPending()) return 0;
    cStageWorld& w = WorldOf(chara);
    const int32_t number = SignedShort(static_cast<uint16_t>(Param(command, 0)));
    if (number == 0) {
        w.m_Effects.clear();
        return 0;
    }
    std::vector<cEffectDef>& list = g_Database.m_EffectList;
    if (list.empty()) return 0;
    const cEffectDef& def = CheckedAt(list, number, "effect");
    const int32_t percent = Param(command, 6);
    // The percentage scales the effect's cell: 64 wide at 150 percent gives 96.
    const int32_t width = RoundToInt(percent * static_cast<double>(def.m_nCellW) * 0.01);
    const int32_t height = RoundToInt(percent * static_cast<double>(def.m_nCellH) * 0.01);
    const int32_t bx = Param(command, 2), by = Param(command, 3), dx = Param(command, 4), dy = Param(command, 5);
    const double sx = w.m_ScrollX.m_dPos, sy = w.m_ScrollY.m_dPos;
    // Stays 0, 0 for a place kind outside 0-4 and for kind 2 without a hero; the effect is still
    // added.
    double x = 0, y = 0;
    // The rectangle is in screen coordinates, so the scroll is added to get a stage position, and
    // half the effect's size is taken off to centre it. Left 100, display width 40, scroll 200 and
    // width 96 give 100 + 20 + 200 - 48 = 272.
    auto onChara = [&](const cCharaBase& c) {
        x = dx + (c.m_ScreenRect.m_nLeft + c.m_nDispW / 2) + sx - (width >> 1);
        y = dy + (c.m_ScreenRect.m_nTop + c.m_nDispH / 2) + sy - (height >> 1);
    };
    switch (Param(command, 1)) {
    case 0:
        x = dx + sx + 320 - (width >> 1);
        y = dy + sy + 240 - (height >> 1);
        break;
    case 1: onChara(chara); break;
    case 2:
        if (const cHero* hero = w.FirstHero()) onChara(*hero);
        break;
    case 3:
        // A cell fixes the effect's corner, not its centre: cell 3 with scroll 100 and no offset
        // gives 196.
        x = sx + 32.0 * bx + dx;
        y = 32.0 * by + sy + dy;
        break;
    case 4:
        // The border is counted in cells and added before scaling: cell 2 with border 1 gives 96.
        x = 32.0 * (static_cast<double>(bx) + w.m_ScrollX.m_nBorder) + dx;
        y = 32.0 * (static_cast<double>(by) + w.m_ScrollY.m_nBorder) + dy;
        break;
    default: break;
    }
    const int32_t bWait = Param(command, 7);
    w.m_Effects.emplace_back(number, x, y, width, height, bWait);
    w.m_Effects.back().m_nObjectId = w.NewObjectId();
    if (!bWait) return 0;
    // Frame times 2 and 3 make a wait of (2 + 3) x 6 = 30; the sum wraps in 32 bits.
    int32_t frames = 0;
    for (const cEffectFrame& f : def.m_Frames) frames = WrapAdd(frames, WrapMul(f.m_nTime, 6));
    w.RunWait(2, 0, frames, 0);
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
    // Read after Set, so the outcome of this command decides.
    if (effect.m_nIndex == 0 && lpDTCon && lpDTCon->bVirBackBuffer) DDUseVirBackBuffer(0);
    return 0;
}

} // namespace tv
