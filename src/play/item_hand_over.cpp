/*
 * Turns a taken item into its message, sound and command result, and installs that step as the
 * world's m_ApplyItem callback.
 */
#include "play/item_hand_over.h"

#include "play/hero.h"
#include "play/item.h"
#include "play/stage_world.h"

namespace tv {

namespace {
constexpr int kTakeRuleNever = 2;
}

int HandOverItem(cStageWorld& w, cItem* pItem, cHero& hero)
{
    if (!pItem) return 0;
    cItem& item = *pItem;
    if (item.m_Def.m_wGraphicIndex == 0 || item.m_Def.m_byTakeRule == kTakeRuleNever || item.m_bAppear == 0)
        return 0;
    if (item.m_Def.m_byGetDisplay)
        hero.ShowItemMessage(item.m_Def.m_byGraphicKind, item.m_Def.m_wGraphicIndex, item.m_Def.m_wGraphicFrame);
    w.Audio().PlayUserSound(item.m_Def.m_wSound);
    return hero.RunItemCommands(item.m_Def.m_vCommands);
}

void ConnectItemHandOver(cStageWorld& w)
{
    if (w.m_ApplyItem) return;
    // The callback keeps the world's address, so the world must stay in place for as long as the
    // callback can run.
    cStageWorld* pWorld = &w;
    w.m_ApplyItem = [pWorld](cItem& item, cHero& hero) { return HandOverItem(*pWorld, &item, hero); };
}

} // namespace tv
