/*
 * Applies the queued arranges of a flow or of the hero's items to a stored command, after
 * gathering the operand sources from the live stage. Neither entry point empties its queue.
 */
#include "flow/arrange.h"

#include "play/hero.h"
#include "play/stage_world.h"
#include "records/database.h"

namespace tv {

namespace {

cArrangeOperands StageOperands(cCharaBase& chara)
{
    cArrangeOperands operands;
    // Without any world the common and stage vectors stay null, while character variables still
    // work.
    cStageWorld* world = chara.m_pWorld ? chara.m_pWorld : CurrentWorld();
    if (world) {
        operands.m_pCommonVars = &world->Progress().GameVars();
        operands.m_pStageVars = &world->m_StageVars;
    }
    operands.m_pCharaVars = &chara.m_CharaVars;
    operands.m_nCharaBmpCount = g_Database.m_CharaBmpList.size();
    return operands;
}

} // namespace

void ApplyFlowArrangeQueue(cFlowCommand& command, cCharaBase& chara, cFlowState* flow)
{
    if (!flow || flow->m_ArrangeQueue.empty()) return;
    ApplyArrangeQueue(command, flow->m_ArrangeQueue, StageOperands(chara));
}

void ApplyCharaArrangeQueue(cFlowCommand& command, cHero& hero)
{
    if (hero.m_ItemArrangeQueue.empty()) return;
    ApplyArrangeQueue(command, hero.m_ItemArrangeQueue, StageOperands(hero));
}

} // namespace tv
