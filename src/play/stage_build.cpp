#include "play/stage_build.h"

#include <algorithm>

#include "graphics/dd_core.h"
#include "graphics/dd_fade.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/item_hand_over.h"
#include "play/play_step.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "kernel/timers.h"
#include "sound_input/input.h"

namespace tv {

std::vector<int32_t> AttackStepFlags(int nSubSteps, int nLevel)
{
    if (nSubSteps <= 0) return {};
    const size_t n = static_cast<size_t>(nSubSteps);
    if (nLevel <= 0) return std::vector<int32_t>(n, 1);
    // From one check per sub-step on, every sub-step is flagged: a larger stored level
    // gives the same table, and counting it out step by step would take billions of
    // steps for the largest ones.
    nLevel = std::min(nLevel, nSubSteps);
    std::vector<int32_t> flags(n, 0);
    const double dStep = static_cast<double>(nSubSteps) / nLevel;
    double dPos = 0.0;
    int nCount = 0;
    // The position is a running sum, never a product: the rounding of the sum decides
    // which entry a flag falls on.
    for (int nAt = DoubleToInt(dPos); nAt >= 0 && nAt < nSubSteps; nAt = DoubleToInt(dPos)) {
        flags[static_cast<size_t>(nAt)] = 1;
        ++nCount;
        dPos += dStep;
    }
    if (nCount < nLevel) flags.back() = 1;
    return flags;
}

void SpawnChara(cStageWorld& w, int bx, int by, int32_t& nIdCounter, const cCharaDef& def,
                const cItem* pHeldItem)
{
    const double dStartX = ((bx + 10) * 32) + 16;
    const double dStartY = ((by + 10) * 32) + 16;
    const int nFacing = def.m_byDirection;
    for (int n = 0; n <= def.m_byCloneCount; ++n) {
        cChara& c = w.AddChara();
        c.Setup(nIdCounter, def, pHeldItem, dStartX, dStartY, static_cast<int16_t>(n), nullptr);
        c.PlaceAtBlock(bx, by);
        if (!w.PlaceClone(c, def, n, nFacing)) continue;   // dropped: no id used
        nIdCounter = WrapAdd(nIdCounter, 1);
    }
}

void SetUpItem(cItem& item, cStageWorld& w, int nId, const cItemDef& def, int bHeld)
{
    // The item's own set-up, as for summoned items: scale 0 read as 1, the giant scale
    // of a standing item, the commands' loops expanded.
    cItemDef copy = def;
    item.Setup(w, nId, copy, bHeld);
}

void SpawnItem(cStageWorld& w, int bx, int by, int32_t& nIdCounter, const cItemDef& def)
{
    cItem item;
    SetUpItem(item, w, nIdCounter, def);
    // On its cell (the half dot kept, a giant item centred as at scale 1), then moved
    // by the placement's own offsets in dots.
    item.PlaceAtCell(w, bx, by);
    item.m_dX += def.m_wOffsetX;
    item.m_dX2 += def.m_wOffsetX;
    item.m_dY += def.m_wOffsetY;
    item.m_dY2 += def.m_wOffsetY;
    if (!item.IsInStage(w.m_ScrollX, w.m_ScrollY, true)) return;
    item.ClampX(2, w.m_ScrollX);
    item.ClampY(2, w.m_ScrollY);
    w.m_Items.push_back(item);
    w.m_Items.back().UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
    nIdCounter = WrapAdd(nIdCounter, 1);
}

bool StageMusicWanted(int bFreshStart, int bKeepMusic, int nStageBgm, int nPlaying)
{
    if (bFreshStart) {
        if (!bKeepMusic) return true;
        return nPlaying != nStageBgm || (nPlaying == 0 && nStageBgm == 0);
    }
    return nPlaying != nStageBgm;
}

namespace {

bool AnySide(const cStageBlock& rule)
{
    return rule.m_bOutLeft || rule.m_bOutRight || rule.m_bOutTop || rule.m_bOutBottom;
}

void SetUpHero(cStageWorld& w, const cStageStart& start)
{
    const cStageData& stage = w.m_Stage;
    const int nHero = stage.FindHero();
    if (nHero < 0) return;   // a stage without a hero plays without one
    cCharaDef v = CheckedAt(stage.m_Charas, nHero, "stage character");
    if (start.bHeroPos) v.m_byDirection = static_cast<uint8_t>(start.nHeroDir);
    cHero& h = w.AddHero();
    h.Setup(w.m_nNextCharaId, v, ((v.m_wX + 10) * 32) + 16, ((v.m_wY + 10) * 32) + 16);
    w.m_nNextCharaId = WrapAdd(w.m_nNextCharaId, 1);
    int bx = v.m_wX, by = v.m_wY;
    if (start.bHeroPos) {
        bx = start.nHeroX;
        by = start.nHeroY;
    }
    // On its block as any character is placed there (half dot kept, giant centring,
    // its own clamps), then moved by the clone-0 offsets.
    h.SetBlockX(bx);
    h.SetBlockY(by, 1);
    const double dx = v.CloneOffsetX(0, v.m_byDirection);
    const double dy = v.CloneOffsetY(0, v.m_byDirection);
    h.m_dX += dx;
    h.m_dX2 += dx;
    h.m_dY += dy;
    h.m_dY2 += dy;
    if (stage.m_bCarryIn) w.Progress().GetCarriedValues(0, h.m_nHp, h.m_nSp);
    h.m_Anim.SetAnim(h.m_bFlying ? 2 : 0, 1);
}

void CameraOnHero(cStageWorld& w)
{
    cHero* h = w.FirstHero();
    if (!h) return;
    w.m_ScrollX.m_dPos = h->m_dX - 320 + (h->m_nW / 2);
    w.m_ScrollX.Clamp();
    w.m_ScrollY.m_dPos = h->m_dY - 240 + (h->m_nH / 2);
    w.m_ScrollY.Clamp();
    h->UpdateScreenRect();
    if (h->m_Def.m_bySight != 0) w.m_bSightMaskStale = 1;
}

// After the stage-start trigger: a character that vanished goes, one without HP dies
// and goes. 1 when such a death ends the stage.
int SettleAfterStartTrigger(cStageWorld& w, std::list<cChara>::iterator& it)
{
    if (it->m_bVanish) {
        it = w.EraseChara(it);
        return 0;
    }
    if (it->m_nHp < 1) {
        bool bOver = false;
        OnCharaKilled(w, *it, bOver);
        it = w.EraseChara(it);
        return bOver ? 1 : 0;
    }
    ++it;
    return 0;
}

} // namespace

int BuildStage(cStageWorld& w, const cStageStart& start)
{
    const cStageData& stage = w.m_Stage;
    WriteErrorLogF("In SetStage bLoadStage = %d", start.bLoadStage);
    ConnectItemHandOver(w);
    w.m_nFrames = 0;

    if (StageMusicWanted(start.bFreshStart, stage.m_bBgmKeep, stage.m_nBgm, start.nPlayingStageBgm))
        w.Audio().RequestStageBgm(stage.m_nBgm, stage.m_nBgmValue);
    // The menu screens' music is asked for again after play, whatever played last.
    g_SceneManager.m_nLastBgmIndex = 0;
    g_SceneManager.m_byLastBgmFlag = 0;
    w.m_nNextCharaId = w.m_nNextItemId = w.m_nNextShotId = 0;
    // A map that could not be sized has had its box and close request: nothing is
    // placed in the world.
    if (w.m_bBlockMapFailed) return 0;

    WriteErrorLogF("A");
    SetUpHero(w, start);
    WriteErrorLogF("B");
    CameraOnHero(w);
    w.m_StageVars.assign(kStageVarCount, 0);

    WriteErrorLogF("10");
    std::vector<uint8_t> used(stage.m_Items.size(), 0);
    for (size_t i = 0; i < stage.m_Charas.size(); ++i) {
        const cCharaDef& def = stage.m_Charas[i];
        // Only computer-driven placements are spawned: the hero's placement (kind 0)
        // was set up above, and a kind byte beyond 1 spawns nothing.
        if (def.m_byKind != 1) continue;
        if (def.m_nHeldItem < 0) {
            SpawnChara(w, def.m_wX, def.m_wY, w.m_nNextCharaId, def, nullptr);
            continue;
        }
        const cItemDef& idef = CheckedAt(stage.m_Items, def.m_nHeldItem, "stage item");
        cItem held;
        SetUpItem(held, w, w.m_nNextItemId, idef, 1);
        w.m_nNextItemId = WrapAdd(w.m_nNextItemId, 1);
        SpawnChara(w, def.m_wX, def.m_wY, w.m_nNextCharaId, def, &held);
        if (static_cast<size_t>(def.m_nHeldItem) < used.size()) used[static_cast<size_t>(def.m_nHeldItem)] = 1;
    }
    for (size_t i = 0; i < stage.m_Items.size(); ++i)
        if (!used[i]) SpawnItem(w, stage.m_Items[i].m_wX, stage.m_Items[i].m_wY, w.m_nNextItemId, stage.m_Items[i]);

    WriteErrorLogF("11");
    WriteErrorLogF("12");
    WriteErrorLogF("C");
    WriteErrorLogF("D");
    w.ClearGroups();
    w.m_CharaGroups.resize(kObjectGroups);
    if (cHero* hero = w.FirstHero()) w.ListInGroup(*hero, static_cast<int>(hero->Group() & 7));
    for (cChara& c : w.m_CharaList) w.ListInGroup(c, static_cast<int>(c.Group() & 7));

    w.m_bOutOfAreaChara = AnySide(stage.m_OutChara) ? 1 : 0;
    w.m_bOutOfAreaSolid = AnySide(stage.m_OutBlockChara) ? 1 : 0;
    w.m_bOutOfAreaItem = AnySide(stage.m_OutItem) ? 1 : 0;

    w.m_AttackSteps = AttackStepFlags(w.m_nSubSteps, stage.m_nAttackLevel);

    w.m_nEndRequest = 0;
    if (stage.m_bTimeLimit) {
        w.m_bTimeStopped = 0;
        w.m_nTime = stage.m_nTimeLimit;
    } else {
        w.m_nTime = 999;
        w.m_bTimeStopped = 1;
    }
    w.m_nPlayFrames = w.m_nPlayTime = 0;
    w.m_Switches.assign(kAppearSwitchCount, 0);
    w.m_nNextStage = 0;
    w.m_nSubStep = w.m_nSubStepTotal = 0;
    w.Progress().SetStageScore(0);
    if (start.fnSaveRetryPoint) start.fnSaveRetryPoint();
    for (cPlayerInput& in : w.Inputs()) in.Reset();
    EveryNth(0, 0);
    // A screen colour or fade of the last attempt leaves no tint on the palette.
    DDRestorePalette();

    if (cHero* h = w.FirstHero()) h->InitLinks(nullptr);
    for (cChara& c : w.m_CharaList) c.InitLinks(nullptr);

    int nEnded = 0;
    cHero* hero = w.FirstHero();
    if (w.m_Compat.m_bCompat697) {
        if (hero) hero->FireTrigger(TRIGGER_BEFORE_START);
        for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end();) {
            it->FireTrigger(TRIGGER_BEFORE_START);
            nEnded |= SettleAfterStartTrigger(w, it);
        }
    } else {
        UpdateActivation(w);
        if (hero) hero->FireTrigger(TRIGGER_BEFORE_START);
        for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end();) {
            if (!it->m_bAppear) {
                ++it;
                continue;
            }
            it->FireTrigger(TRIGGER_BEFORE_START);
            nEnded |= SettleAfterStartTrigger(w, it);
        }
    }
    UpdateActivation(w);
    w.m_bShowStatus = stage.m_bShowStatus;
    if (lpDTCon && lpDTCon->bVirBackBuffer) DDUseVirBackBuffer(0);
    WriteErrorLogF("Out SetStage");
    return nEnded;
}

} // namespace tv
