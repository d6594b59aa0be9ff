/*
 * Connects the expression evaluator to the running stage by turning numeric object, status and
 * system codes into reads and writes on characters, the world and its progress. RunCodeOnStage is
 * the way in: it picks the world, builds a context and hands it to EvalCode together with the
 * character. The context holds nothing but a reference to the world, so writes take effect at once
 * and it must not outlive that world. Unknown status and system codes read as 0 and are ignored on
 * writing. The setters only store values; follow-up work such as rebuilding the sight or
 * restarting the scroll has its own methods.
 */
#include "flow/play_expr_context.h"

#include "flow/expression.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {

// EXPROBJ_PL needs no executing character, but the target prefixes do. EXPROBJ_TG and EXPROBJ_TG1
// both mean slot 0, and the subtraction requires the codes TG1 to TG4 to be consecutive, so that
// TG4 gives slot 3.
cCharaBase* cPlayExprContext::ResolveObject(int object, cCharaBase* self)
{
    if (object == EXPROBJ_PL) return m_World.FirstHero();
    if (!self) return nullptr;
    int slot = -1;
    if (object == EXPROBJ_TG || object == EXPROBJ_TG1) slot = 0;
    else if (object >= EXPROBJ_TG2 && object <= EXPROBJ_TG4) slot = object - EXPROBJ_TG1;
    // Slot -1 stands for an unrecognised object code and ends here with the slots beyond the
    // target list.
    if (slot < 0 || slot >= static_cast<int>(self->m_Targets.size())) return nullptr;
    return self->m_Targets[static_cast<size_t>(slot)];
}

bool cPlayExprContext::IsHero(cCharaBase* chara) { return AsHero(chara) != nullptr; }

int cPlayExprContext::GetStatus(cCharaBase* chara, int status)
{
    if (!chara) return 0;
    const cCharaDef& d = chara->m_Def;
    if (status >= EXPRST_V1 && status <= EXPRST_V8) {
        // EXPRST_V1 maps to index 1, so element 0 of the list cannot be reached through these
        // codes.
        const size_t n = static_cast<size_t>(status - EXPRST_V1 + 1);
        return n < chara->m_CharaVars.size() ? chara->m_CharaVars[n] : 0;
    }
    switch (status) {
    case EXPRST_HP: return chara->m_nHp;
    case EXPRST_SP: return chara->m_nSp;
    case EXPRST_MHP: return d.m_nMaxHp;
    case EXPRST_MSP: return d.m_nMaxSp;
    case EXPRST_CID: return SignedByte(d.m_byCharaId);
    case EXPRST_Z: return SignedByte(d.m_byZ);
    case EXPRST_MARK: return d.m_wMarkNo;
    case EXPRST_SIGHT: return SignedByte(d.m_bySight);
    case EXPRST_POWER: return d.m_nPower;
    case EXPRST_IMP: return d.m_byImpact;
    case EXPRST_DEF: return d.m_nDefence;
    case EXPRST_IMPD: return SignedByte(d.m_byImpactResist);
    case EXPRST_STOP: return d.m_wStop;
    case EXPRST_GETSC: return d.m_nScore;
    default: return 0;
    }
}

// Nothing is limited here: HP may be set above its maximum or below 0. Narrow fields keep just the
// low bits, so 300 written to a byte field is stored as 44.
void cPlayExprContext::SetStatus(cCharaBase* chara, int status, int value)
{
    if (!chara) return;
    cCharaDef& d = chara->m_Def;
    if (status >= EXPRST_V1 && status <= EXPRST_V8) {
        const size_t n = static_cast<size_t>(status - EXPRST_V1 + 1);
        // A variable beyond the list is dropped without growing it, matching the 0 that GetStatus
        // returns for it.
        if (n < chara->m_CharaVars.size()) chara->m_CharaVars[n] = value;
        return;
    }
    switch (status) {
    case EXPRST_HP: chara->m_nHp = value; break;
    case EXPRST_SP: chara->m_nSp = value; break;
    case EXPRST_MHP: d.m_nMaxHp = value; break;
    case EXPRST_MSP: d.m_nMaxSp = value; break;
    case EXPRST_CID: d.m_byCharaId = static_cast<uint8_t>(value); break;
    case EXPRST_Z: d.m_byZ = static_cast<uint8_t>(value); break;
    case EXPRST_MARK: d.m_wMarkNo = static_cast<int16_t>(value); break;
    case EXPRST_SIGHT: d.m_bySight = static_cast<uint8_t>(value); break;
    case EXPRST_POWER: d.m_nPower = value; break;
    case EXPRST_IMP: d.m_byImpact = static_cast<int8_t>(value); break;
    case EXPRST_DEF: d.m_nDefence = value; break;
    case EXPRST_IMPD: d.m_byImpactResist = static_cast<uint8_t>(value); break;
    case EXPRST_STOP: d.m_wStop = static_cast<int16_t>(value); break;
    case EXPRST_GETSC: d.m_nScore = value; break;
    default: break;
    }
}

// Hands out the live list, so what the evaluator changes in it changes the game's own variables.
std::vector<int>& cPlayExprContext::CommonVars() { return m_World.Progress().GameVars(); }
std::vector<int>& cPlayExprContext::StageVars() { return m_World.m_StageVars; }

int cPlayExprContext::GetSystemValue(int index)
{
    switch (index) {
    case EXPRSYS_TIME: return m_World.m_nTime;
    case EXPRSYS_SCRLX: return m_World.m_ScrollX.m_nAutoSpeed;
    case EXPRSYS_SCRLY: return m_World.m_ScrollY.m_nAutoSpeed;
    case EXPRSYS_SCORE: return m_World.Progress().StageScore();
    case EXPRSYS_LIFE: return m_World.Progress().Lives();
    default: return 0;
    }
}

void cPlayExprContext::SetSystemValue(int index, int value)
{
    switch (index) {
    case EXPRSYS_TIME: m_World.m_nTime = value; break;
    // Stores the integer speed alone; RestartAutoScroll then has to pass it on to the scroll axis.
    case EXPRSYS_SCRLX: m_World.m_ScrollX.m_nAutoSpeed = value; break;
    case EXPRSYS_SCRLY: m_World.m_ScrollY.m_nAutoSpeed = value; break;
    case EXPRSYS_SCORE: m_World.Progress().SetStageScore(value); break;
    case EXPRSYS_LIFE: m_World.Progress().SetLives(value); break;
    default: break;
    }
}

bool cPlayExprContext::Compat752() { return m_World.m_Compat.m_bCompat752 != 0; }
bool cPlayExprContext::UnlimitedLivesReadZero() { return m_World.m_bUnlimitedLivesReadZero != 0; }

void cPlayExprContext::ReportStatusWithoutObject(const std::string& status)
{
    // The mark sits on the running command. With no command running there is nowhere to keep it,
    // so the box appears on each call.
    if (cCommandState* cmd = m_World.m_Cur.m_pCurCmd) {
        if (cmd->m_bExprErrorShown) return;
        cmd->m_bExprErrorShown = 1;
    }
    PlaceErrorBoxF("ステータス \"%s\" の対象のキャラクターがいません！", status.c_str());
}

void cPlayExprContext::SetKillCheck() { m_World.m_bKillCheck = 1; }

void cPlayExprContext::RebuildHeroSight(cCharaBase* hero)
{
    if (!hero) return;
    // The sight in dots is derived from m_bySight and goes stale when that status is written. The
    // byte is read as signed, so 255 counts as -1, and the mask is flagged because it depends on
    // the sight.
    hero->m_nSightDots = HblToDot(static_cast<int8_t>(hero->m_Def.m_bySight));
    m_World.m_bSightMaskStale = 1;
}

void cPlayExprContext::RestartAutoScroll(int axis)
{
    // Axis 0 is horizontal and any other value vertical. Passing the axis its own on/off flag
    // keeps that setting while the new speed is applied.
    ScrollAxis& a = axis == 0 ? m_World.m_ScrollX : m_World.m_ScrollY;
    a.SetAutoScroll(a.m_bAutoScroll, a.m_nAutoSpeed, m_World.m_dSubSteps);
}

void cPlayExprContext::ShowHpDelta(cCharaBase* chara, int delta)
{
    if (chara) chara->ShowHpDelta(delta);
}

void cPlayExprContext::ShowSpDelta(cCharaBase* chara, int delta)
{
    if (chara) chara->ShowSpDelta(delta);
}

int RunCodeOnStage(const std::string& text, cCharaBase& chara)
{
    cStageWorld* world = chara.m_pWorld ? chara.m_pWorld : CurrentWorld();
    if (!world) return 0;
    // The context lives for this one evaluation, so nothing kept in it carries over to the next
    // code command.
    cPlayExprContext context(*world);
    return EvalCode(text, &chara, context);
}

} // namespace tv
