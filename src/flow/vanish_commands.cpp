/*
 * Carries out one vanish command by sorting its first parameter into group, child or shot removal.
 * Every branch ends in the same two helpers: one flags a character or empties the hero's HP, the
 * other takes a shot out of the world's list. Child removal walks the parent links depth first and
 * raises the world's kill check for each child it takes.
 */
#include "flow/vanish_commands.h"

#include <cstdint>
#include <list>
#include <vector>

#include "flow/flow_runtime.h"
#include "play/chara.h"
#include "play/chara_base.h"
#include "play/hero.h"
#include "play/shot.h"
#include "play/stage_world.h"
#include "records/flow_command.h"
#include "kernel/checked_access.h"

namespace tv {

namespace {

// A parameter missing from the list reads as 0, so a command without p2 touches only what is on
// screen.
int32_t Param(const cFlowCommand& command, size_t n)
{
    return n < command.m_vParams.size() ? command.m_vParams[n] : 0;
}

// A placed character is flagged for the play step; the hero dies of it.
void RemoveChara(cCharaBase& chara)
{
    if (AsHero(&chara)) chara.m_nHp = 0;
    else chara.m_bVanish = 1;
}

// Erasing a shot changes its owner's and target's link lists and the group lists, so
// callers collect the shots first and remove them one by one here.
void RemoveShotNow(cStageWorld& w, cShot* pShot)
{
    // Discard leaves the list walkable for the attack pass; Remove would erase an element under
    // it.
    if (w.m_bInAttackPass) {
        w.m_Shots.Discard(*pShot);
        return;
    }
    for (auto it = w.m_Shots.begin(); it != w.m_Shots.end(); ++it) {
        if (&*it == pShot) {
            w.m_Shots.Remove(it);
            return;
        }
    }
}

// Range 1 drops only the screen test; an object that has not appeared is passed over either way.
bool InRange(const cObjBase& obj, int32_t range)
{
    return obj.m_bAppear && (obj.m_bOnScreen || range == 1);
}

} // namespace

void RemoveOwnedShots(cCharaBase& chara)
{
    cStageWorld& w = WorldOf(chara);
    std::vector<cShot*> owned;
    for (const ShotLink& link : chara.m_ShotLinks)
        if (link.m_nSlot == LINK_PARENT && link.m_pShot && link.m_pShot->m_bAppear) owned.push_back(link.m_pShot);
    for (cShot* p : owned) RemoveShotNow(w, p);
}

void VanishChildren(cCharaBase& chara, int depth, bool bShots)
{
    if (depth > kMaxVanishDepth) return;
    cStageWorld& w = WorldOf(chara);
    // A copy: the children's own removals may touch this list.
    const std::vector<TargetLink> links = chara.m_BackLinks;
    for (const TargetLink& link : links) {
        cCharaBase* child = link.m_pChara;
        // A child that has not appeared is skipped with its whole branch, so its own children
        // stay.
        if (link.m_nSlot != LINK_PARENT || !child || !child->m_bAppear) continue;
        if (bShots) RemoveOwnedShots(*child);
        VanishChildren(*child, depth + 1, bShots);
        RemoveChara(*child);
        w.m_bKillCheck = 1;
    }
}

int CmdVanish(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const int32_t what = Param(command, 0);
    const int32_t range = Param(command, 2);
    switch (what) {
    case 0:
        for (cCharaBase* c : CheckedAt(w.m_CharaGroups, Param(command, 1), "character group")) {
            if (!c || !InRange(*c, range)) continue;
            RemoveChara(*c);
            // A character that takes only itself out this way raises no kill check.
            if (c != &chara) w.m_bKillCheck = 1;
        }
        break;
    case 1: {
        std::vector<cShot*> shots;
        for (cShot* s : w.m_Shots.Group(Param(command, 1)))
            if (s && InRange(*s, range)) shots.push_back(s);
        for (cShot* s : shots) RemoveShotNow(w, s);
        break;
    }
    case 2: VanishChildren(chara, 0, false); break;
    case 3: RemoveOwnedShots(chara); break;
    case 4:
        RemoveOwnedShots(chara);
        VanishChildren(chara, 0, true);
        break;
    case 5: VanishChildren(chara, 0, true); break;
    default: break;
    }
    return 0;
}

} // namespace tv
