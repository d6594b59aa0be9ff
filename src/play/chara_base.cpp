/*
 * Keeps the state side of a character: resets it for a stage, copies it from another one and tells
 * the stage world when its cached look-ups have gone stale. The setters for the definition, id,
 * death flag and giant scale write first and then pass a notice to the world's m_Changes, even
 * when the new value equals the old. ResetForStage and CopyState go through such setters, so a
 * reset or a copy is announced too. A plain assignment to m_Def would skip the notice.
 */
#include "play/chara_base.h"

#include <algorithm>

#include "play/pair_index.h"
#include "play/stage_world.h"
#include "play/units.h"

namespace tv {

cCharaBase::cCharaBase(eCharaClass eClass) : m_eClass(eClass)
{
    m_bAirborne = 1;
}

void cCharaBase::ReplaceDef(const cCharaDef& def)
{
    m_Def = def;
    NoteIdentityReplaced();
}

void cCharaBase::NoteIdentityReplaced()
{
    // World() falls back to the current world and gives null when no stage runs; the notice is
    // then dropped, so a character can be changed outside a stage.
    if (cStageWorld* pWorld = World()) pWorld->m_Changes.CharaReplaced();
}

void cCharaBase::NoteHitRectsWritten()
{
    if (cStageWorld* pWorld = World()) pWorld->m_Changes.HitRectWritten();
}

void cCharaBase::NoteResizedOrDied()
{
    if (cStageWorld* pWorld = World()) pWorld->m_Changes.CharaResizedOrDied();
}

void cCharaBase::SetId(int32_t nId)
{
    cObjBase::SetId(nId);
    NoteIdentityReplaced();
}

void cCharaBase::SetDead(int32_t bDead)
{
    m_bDead = bDead;
    NoteResizedOrDied();
}

void cCharaBase::SetGiant(int nNew, int nOld, int bFoot, const ScrollAxis& x, const ScrollAxis& y)
{
    cObjBase::SetGiant(nNew, nOld, bFoot, x, y);
    NoteResizedOrDied();
}

// No object may keep a link to a character that goes.
cCharaBase::~cCharaBase() { Unlink(); }

// Copies links as plain pointers: the characters named in m_Targets and m_BackLinks are not told,
// so their own link lists stay as they were. List membership (m_nListedGroup, m_GroupPos) is left
// alone, since it says where this very object is filed.
void cCharaBase::CopyState(const cCharaBase& other)
{
    if (&other == this) return;
    cObjBase::operator=(other);
    static_cast<cBlockBody&>(*this) = other;
    m_Targets = other.m_Targets;
    m_pParent = other.m_pParent;
    m_BackLinks = other.m_BackLinks;
    m_ShotLinks = other.m_ShotLinks;
    m_bCreditParent = other.m_bCreditParent;
    m_nCreditFlowId = other.m_nCreditFlowId;
    // The definition has to come before CopyFlowStates, which relinks the copied states to this
    // character's own flows in m_Def.m_vFlows; in the other order they would be tied to the flows
    // about to be replaced.
    ReplaceDef(other.m_Def);
    m_nFlowSerial = other.m_nFlowSerial;
    CopyFlowStates(other.m_FlowStates);
    m_SwitchRunning = other.m_SwitchRunning;
    m_SwitchStopped = other.m_SwitchStopped;
    m_SwitchThisFrame = other.m_SwitchThisFrame;
    m_bSwitchResetPending = other.m_bSwitchResetPending;
    m_bFlowDeletePending = other.m_bFlowDeletePending;
    m_dStartX = other.m_dStartX;
    m_dStartY = other.m_dStartY;
    m_bAnimRequest = other.m_bAnimRequest;
    m_nAnimRequest = other.m_nAnimRequest;
    m_dImpactX = other.m_dImpactX;
    m_dImpactY = other.m_dImpactY;
    m_bImpacted = other.m_bImpacted;
    m_dPrevImpactY = other.m_dPrevImpactY;
    m_bMoveSuspended = other.m_bMoveSuspended;
    m_nLastDir = other.m_nLastDir;
    m_bJumpRising = other.m_bJumpRising;
    m_bJumping = other.m_bJumping;
    m_bJumpBlocked = other.m_bJumpBlocked;
    m_pPrevFloorCell = other.m_pPrevFloorCell;
    m_nGraceSteps = other.m_nGraceSteps;
    m_bHoldScreenX = other.m_bHoldScreenX;
    m_bHoldScreenY = other.m_bHoldScreenY;
    m_nHeldScreenX = other.m_nHeldScreenX;
    m_nHeldScreenY = other.m_nHeldScreenY;
    SetDead(other.Dead());
    m_bPushed = other.m_bPushed;
    m_nCarrierId = other.m_nCarrierId;
    m_RideOrigin = other.m_RideOrigin;
    m_SavedPos = other.m_SavedPos;
    m_nHp = other.m_nHp;
    m_HpDelta = other.m_HpDelta;
    m_nSp = other.m_nSp;
    m_SpDelta = other.m_SpDelta;
    m_CharaVars = other.m_CharaVars;
    m_nInvincible = other.m_nInvincible;
    m_InvincibleFrom = other.m_InvincibleFrom;
    m_AttachedAnimes = other.m_AttachedAnimes;
    m_Effect = other.m_Effect;
    m_bVanish = other.m_bVanish;
    m_bPresent = other.m_bPresent;
    m_nSightDots = other.m_nSightDots;
    m_bHiddenNow = other.m_bHiddenNow;
    WriteHitRects([&](HitRect& body, HitRect& shot) {
        body = other.m_BodyRect;
        shot = other.m_ShotRect;
    });
    m_nAnimeSet = other.m_nAnimeSet;
    m_bMirrored = other.m_bMirrored;
    m_nObjectId = other.m_nObjectId;
    m_pWorld = other.m_pWorld;
}

void cCharaBase::ResetForStage(const cCharaDef* pDef, double dStartX, double dStartY, int16_t nCopyIndex)
{
    m_nCopyIndex = nCopyIndex;
    m_BackLinks.clear();
    m_ShotLinks.clear();
    m_Targets.assign(TARGET_SLOTS, nullptr);
    m_pParent = nullptr;
    m_nFlowSerial = 0;
    m_SwitchRunning.assign(SWITCH_LETTERS, 0);
    m_SwitchStopped.assign(SWITCH_LETTERS, 0);
    m_SwitchThisFrame.assign(SWITCH_LETTERS, 0);
    m_bSwitchResetPending = m_bFlowDeletePending = 0;
    m_dStartX = dStartX;
    m_dStartY = dStartY;
    m_dImpactX = m_dImpactY = 0;
    m_bImpacted = 0;
    m_dPrevImpactY = 0;
    m_bMoveSuspended = 0;
    m_nLastDir = -1;
    m_bAirborne = 1;
    m_bJumpRising = m_bJumping = m_bJumpBlocked = 0;
    m_nNoGroundSteps = 0;
    m_pFloorBlock = m_pFloorCell = m_pPrevFloorCell = nullptr;
    m_nGraceSteps = 0;
    m_bHoldScreenX = m_bHoldScreenY = m_nHeldScreenX = m_nHeldScreenY = 0;
    SetDead(0);
    m_bHitLeft = m_bHitRight = m_bHitTop = m_bHitBottom = 0;
    m_bPushed = 0;
    m_bRiding = 0;
    m_nCarrierId = 0;
    m_nHp = m_nSp = 0;
    m_HpDelta = {};
    m_SpDelta = {};
    m_CharaVars.assign(9, 0);
    // Without a definition HP and SP stay 0, and the sight, friction, effect and animation below
    // are taken from the m_Def already held.
    if (pDef) {
        ReplaceDef(*pDef);
        SetGroup(m_Def.m_byGroup);
        m_nHp = m_Def.m_nMaxHp;
        m_nSp = m_Def.m_nMaxSp;
    }
    m_bFollowView = m_Def.m_byScrollSync;
    // The cast makes the byte signed, so 0xFF goes in as -1, while m_wStop below is read as
    // unsigned, 0 to 65535.
    m_nSightDots = HblToDot(static_cast<int8_t>(m_Def.m_bySight));
    m_dFriction = FrictionFromStop(static_cast<uint16_t>(m_Def.m_wStop), SubStepsD());
    m_bVanish = m_bHiddenNow = 0;
    m_Effect.Clear();
    // Effect number 0 stands for no effect, so Clear alone is enough for it.
    if (m_Def.m_wCharaEffect != 0)
        m_Effect.Set(m_Def.m_wCharaEffect, m_Def.m_byCharaEffectMode, m_Def.m_byCharaEffectRepeat);
    m_nInvincible = 0;
    m_InvincibleFrom.clear();
    SetAnime(m_Def.m_wAnimeSet, 1);
    m_AttachedAnimes.clear();
    m_bCreditParent = m_nCreditFlowId = 0;
}

// Drops the entries of this key at once, running or paused, unlike EndAttachedAnimes, which may
// only pause them.
void cCharaBase::RemoveAttachedAnimes(int nKey)
{
    m_AttachedAnimes.remove_if([nKey](const AttachedAnime& a) { return a.m_nFlowKey == nKey; });
}

} // namespace tv
