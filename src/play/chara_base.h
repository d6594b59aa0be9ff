#pragma once
// The character base shared by the hero (cHero) and the placed characters (cChara):
// a working copy of the definition with the statuses flows and expressions change,
// the run-time flows, the target and parent links, the per-sub-step physics the play
// step calls between the motion steps, the hit rectangles, the attached animations
// and the HP/SP change displays. Only cChara and cHero objects are created.
//
// The block tests' contact state (m_bHitLeft .. m_bHitBottom, m_pFloorBlock,
// m_pFloorCell, m_nNoGroundSteps, m_bAirborne, m_bRiding) is the cBlockBody part.
//
// Flows: the flow runtime (behind cFlowPort) builds and runs m_FlowStates; what is
// pure data (relinking, copying, the per-frame trigger flags) is defined here.
#include <array>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "graphics/anim_pattern.h"
#include "play/block_map.h"
#include "play/chara_effect_state.h"
#include "play/flow_state.h"
#include "play/obj_base.h"
#include "records/chara_def.h"

namespace tv {

class cCharaBase;
struct cCharaDrawSource;
struct DDSURFACEDATA;
class cItem;
class cPlayerInput;
class cShot;
class cStageWorld;
// The current world (null when no stage runs); stage_world.h has the rest of it.
cStageWorld* CurrentWorld();
struct cCompatSwitches;

// A character's hit rectangle. Offsets are relative to the object's position; the
// current values include the giant scale, the base values are at scale 1.
struct HitRect {
    double m_dLeft = 0, m_dTop = 0, m_dRight = 0, m_dBottom = 0;  // right = left + w - 1
    int32_t m_nOffX = 0, m_nOffY = 0, m_nW = 0, m_nH = 0;
    int32_t m_nBaseOffX = 0, m_nBaseOffY = 0, m_nBaseW = 0, m_nBaseH = 0;
};

// Back-link kept by a character that others point at: who points, and from which of
// its slots (0-3 target 1-4, 4 parent).
struct TargetLink {
    cCharaBase* m_pChara = nullptr;
    int32_t m_nSlot = 0;

    bool operator==(const TargetLink&) const = default;
};
inline constexpr int TARGET_SLOTS = static_cast<int>(kTargetSlots);
inline constexpr int LINK_PARENT = 4;

// A shot that points at this character: slot 0 its target link, 4 its owner link.
struct ShotLink {
    cShot* m_pShot = nullptr;
    int32_t m_nSlot = 0;

    bool operator==(const ShotLink&) const = default;
};

// An HP or SP change shown next to the character's gauge.
struct ChangeDisplay {
    int32_t m_nFrames = 0;       // frames left, 120 when started
    double m_dChange = 0;        // change in gauge units (change x 50 / maximum)
    double m_dStep = 0;          // change / 60 per frame
    int32_t m_nGauge = 0;        // gauge length before the change (value x 50 / maximum)
};

// Per-attacker invincibility: the attacker's object id and the sub-steps left.
struct InvincibleFrom {
    int32_t m_nKey = 0;
    int32_t m_nSteps = 0;
};

// An animation started by a flow cue or the animation command, drawn over the base
// animation while it runs.
struct AttachedAnime {
    cAnimPattern m_Player;
    int32_t m_bPriority = 0;
    int32_t m_nFramesLeft = 0;   // counts down per drawn frame; may go below 0
    int32_t m_nKept = 0;         // the command's frames
    int32_t m_nFlowKey = 0;      // serial of the flow state that started it
    int32_t m_bPaused = 0;
};

// Which of the two classes a character is, fixed at construction: the passes ask it
// of every character every sub-step, where a dynamic_cast would cost a type walk.
enum class eCharaClass : uint8_t { Hero, Placed };

class cCharaBase : public cObjBase, public cBlockBody {
public:
    explicit cCharaBase(eCharaClass eClass);
    cCharaBase(const cCharaBase&) = delete;
    cCharaBase& operator=(const cCharaBase&) = delete;
    ~cCharaBase() override;

    // ---- cObjBase slots the character base fills (bodies: the character code) ----
    // The scale changed: the passes that keep the characters' boxes are told.
    void SetGiant(int nNew, int nOld, int bFoot, const ScrollAxis& x, const ScrollAxis& y) override;
    void AdjustYForGiant(int nNew, int nOld, int bFoot, const ScrollAxis& y) override;
    void SetCenter(int nX, int nY) override;
    void SetCenterX(int nX) override;
    void SetCenterY(int nY) override;
    // The Snap variants also zero the command state's target speeds.
    void SnapCenter(int nX, int nY, cCommandState& cmd) override;
    void SnapCenterX(int nX, cCommandState& cmd) override;
    void SnapCenterY(int nY, cCommandState& cmd) override;

    // ---- slots added by the character base ----
    // Member-wise copy of the whole character state; flow states by CopyFlowStates.
    virtual void CopyState(const cCharaBase& other);
    virtual cItem* GetHeldItem() { return nullptr; }
    // Edge codes of cObjBase::ClampX / ClampY; also the block tests' clamp.
    int ClampMoveX() override { return 0; }
    int ClampMoveY() override { return 0; }
    // The base's StepX / StepY (mode, axis, limit) stay reachable beside these.
    using cObjBase::StepX;
    using cObjBase::StepY;
    virtual int StepX() { return 0; }
    virtual int StepY() { return 0; }
    // One sub-step of the character (flows, motion set-up); 1 when it ends now.
    virtual int Update(int /*nFlag*/) { return 0; }
    virtual void Jump(cCommandState& /*cmd*/) {}

    // cBlockBody
    cObjBase& Obj() override { return *this; }
    int GiantScale() const override { return static_cast<int8_t>(m_Def.m_byGiant); }
    void LandOnBlock() override;
    void HitCeiling() override;
    // The screen rectangle on the world's view (the hero has its own rule).
    void RefreshScreenRect() override;

    // ---- set-up and links ----
    // Per-stage reset; the derived set-ups call it first. def may be null; else the
    // character takes the definition's group, before any group list files it.
    void ResetForStage(const cCharaDef* pDef, double dStartX, double dStartY, int16_t nCopyIndex);
    void SetHitBox(int bBottomAligned, int nW, int nH);
    // The left edge onto stage block column bx (its centre kept for the giant scale),
    // then the character's clamp; the top onto row by, the giant's foot kept (bFoot)
    // or its body, then the clamp.
    void SetBlockX(int bx);
    void SetBlockY(int by, int bFoot);
    void SetAnime(int nSet, int bForce);
    // Target slot 1 = the first hero (with its back-link), the parent with its back-link.
    void InitLinks(cCharaBase* pParent);

    // ---- physics between the motion steps ----
    void ClearHits();
    void ApplyGravity();
    int StandsOnGround();
    void EndRide(int bPush);
    void SavePosition();
    void RestorePosition();
    void ApplyImpactY();
    void DecayImpactX();
    void DecayImpactY();
    // The speeds a sub-step's StepX / StepY move by. X: an impact's while one acts,
    // else the carried speed, after its friction (and SlideCarryX), added on. Y: the
    // impact applied, then for a flier the carried speed after its friction added on.
    void TakeImpactOrCarryX();
    void TakeImpactOrCarryY();

    // ---- statuses ----
    int ChangeHp(int nDelta, int bForce, int bShow);   // 1 when no HP is left
    void ChangeSp(int nDelta, int bShow);
    void ShowHpDelta(int nDelta);
    void ShowSpDelta(int nDelta);
    void ApplyImpact(int8_t nImpact, double dSpeedX, double dSpeedY);
    void ImpactFromChara(const cCharaBase& attacker);
    void ImpactFromShot(const cShot& shot);

    // ---- combat (play/combat.cpp) ----
    // General invincibility after a shot hit; with a per-attacker entry after a body
    // contact (nKey: the attacker's object id). Times are the stage's, in sub-steps.
    void SetInvincible();
    void SetInvincibleFrom(int32_t nKey);
    void TickInvincible();
    int IsInvincible() const { return m_nInvincible > 0 ? 1 : 0; }
    int IsInvincibleTo(int32_t nKey) const;
    // 1 when the victim has no HP left.
    int TakeDamage(cCharaBase& attacker);
    int TakeShotDamage(cShot& shot);
    void FireDamageTriggers(cCharaBase& attacker);
    void FireShotTriggers(cShot& shot);
    // 1 when the stage ends because of this death (the character then stays alive).
    int OnDeath();
    int32_t Dead() const { return m_bDead; }
    // Dead or alive again: the caches keyed on deaths are told.
    void SetDead(int32_t bDead);
    // Clears every link to and from this character, on both sides.
    void Unlink();

    // ---- attached animations ----
    void RemoveAttachedAnimes(int nKey);
    void EndAttachedAnimes(int nKey);
    void ResumeAttachedAnimes(int nKey);

    // ---- drawing (play/chara_draw.cpp) ----
    // Steps the base and the attached animations (unless paused) and answers the cell.
    int UpdateAnime(int bPaused);
    // The graphic index with the animation set's offsets; fills the blend of src.
    int GetDrawGraphic(cCharaDrawSource& src);
    // A living character with its display effect and mark.
    void Draw(DDSURFACEDATA* pSurface, int bPaused);
    // 1 when the death display has ended.
    int DrawDeath(DDSURFACEDATA* pSurface, int bPaused);
    // The display effect of a hidden character runs without drawing; 1 when it ended.
    int RunEffectHidden(int bPaused);
    // The change displays count down only while the screen is not held.
    void DrawHpGauge(DDSURFACEDATA* pSurface, int bPaused = 0);
    void DrawSpGauge(DDSURFACEDATA* pSurface, int bPaused = 0);
    // A distance condition's area around the character (condition areas); 1 drawn.
    int DrawDistanceArea(DDSURFACEDATA* pSurface, const cCond& cond, int nCounter);

    // ---- flows (play/chara_flows.cpp; the running is the flow runtime's) ----
    std::vector<cFlow>& Flows() { return m_Def.m_vFlows; }
    // State i gets index i, its flow, key conditions and command records.
    void RelinkFlowStates();
    // The other character's flow states, relinked to this character's own flows.
    void CopyFlowStates(const std::vector<cFlowState>& other);
    // Trigger firing through the current stage world's flow port.
    void FireTrigger(int nCode);
    void StartFlowsByTrigger(int nCode, cCharaBase* pOther, int nFlowId);
    // Once per frame before the sub-steps: latches, started-this-frame, this-frame switches.
    void ClearFlowTriggerFlags();
    // The character's player input (the hero's own; element 0 for the others).
    virtual const cPlayerInput* PlayerInput() const;

    // The stage world the character belongs to (the current one while it has none).
    cStageWorld* World() const { return m_pWorld ? m_pWorld : CurrentWorld(); }

    eCharaClass Class() const { return m_eClass; }
    bool IsHeroClass() const { return m_eClass == eCharaClass::Hero; }
    bool IsPlacedClass() const { return m_eClass == eCharaClass::Placed; }

    // The hit rectangle (the body, which touches and is touched) and the attack
    // rectangle (what shots hit), at the character's place.
    const HitRect& BodyRect() const { return m_BodyRect; }
    const HitRect& ShotRect() const { return m_ShotRect; }
    // Their one writer: fn(body, shot) changes them, and the passes' indexes over the
    // rectangles are told.
    template <class Fn>
    void WriteHitRects(Fn&& fn)
    {
        NoteHitRectsWritten();
        std::forward<Fn>(fn)(m_BodyRect, m_ShotRect);
    }
    // The definition replaced by another (its flows, statuses, solidity, layer): the
    // caches keyed on the character set are told.
    void ReplaceDef(const cCharaDef& def);
    // The id replaced (the look-ups by id are built from it): the caches keyed on the
    // character set are told.
    void SetId(int32_t nId);

private:
    void NoteHitRectsWritten();
    void NoteIdentityReplaced();
    void NoteResizedOrDied();

    const eCharaClass m_eClass;

protected:
    // cObjBase::Setup, which gives the character its id: the caches keyed on the
    // character set are told.
    template <class... Args>
    void SetUpObject(Args&&... args)
    {
        cObjBase::Setup(std::forward<Args>(args)...);
        NoteIdentityReplaced();
    }
    double SubStepsD() const;
    int SubStepsN() const;
    double Gravity() const;
    const cCompatSwitches& Switches() const;
    // The ground grace of the stage: 8 frames of sub-steps.
    int GroundGraceSteps() const;
    int GeneralInvincibleSteps() const;

    // The carried speed X after its friction, before it is added on: the hero's
    // sliding floors change it.
    virtual void SlideCarryX() {}
    // The parts of Update that every character shares. The start: the world's current
    // character is this one and no kill check is asked for.
    void BeginUpdate(cStageWorld& w);
    // The flags each sub-step's flows set anew.
    void ClearUpdateFlags();
    // The flow pass: 1 when it ended the character. The world's current objects are
    // cleared after it: the character may be erased right after this.
    int RunUpdateFlows(cStageWorld& w, int nFlag);
    // The animation the flows asked for, else standing or flying while nothing
    // carries the character.
    void ChangeAnimAfterFlows();

public:
    // ---- members, in the order of the character base ----
    std::vector<cCharaBase*> m_Targets = std::vector<cCharaBase*>(TARGET_SLOTS, nullptr);
    cCharaBase* m_pParent = nullptr;
    std::vector<TargetLink> m_BackLinks;
    std::vector<ShotLink> m_ShotLinks;
    int32_t m_bCreditParent = 0;
    int32_t m_nCreditFlowId = 0;
    cCharaDef m_Def;                     // its m_vFlows are the character's own flows
    int32_t m_nFlowSerial = 0;
    std::vector<cFlowState> m_FlowStates;
    std::vector<uint8_t> m_SwitchRunning = std::vector<uint8_t>(SWITCH_LETTERS, 0);
    std::vector<uint8_t> m_SwitchStopped = std::vector<uint8_t>(SWITCH_LETTERS, 0);
    std::vector<uint8_t> m_SwitchThisFrame = std::vector<uint8_t>(SWITCH_LETTERS, 0);
    int32_t m_bSwitchResetPending = 0;
    int32_t m_bFlowDeletePending = 0;
    double m_dStartX = 0, m_dStartY = 0;
    int32_t m_bAnimRequest = 0, m_nAnimRequest = 0;
    double m_dImpactX = 0, m_dImpactY = 0;
    int32_t m_bImpacted = 0;
    double m_dPrevImpactY = 0;
    int32_t m_bMoveSuspended = 0;
    int32_t m_nLastDir = -1;
    // m_bAirborne (reset 1) is the cBlockBody member.
    int32_t m_bJumpRising = 0, m_bJumping = 0;
    int32_t m_bJumpBlocked = 0;
    // m_nNoGroundSteps, m_pFloorBlock, m_pFloorCell: cBlockBody.
    BlockCellRef m_pPrevFloorCell;
    int32_t m_nGraceSteps = 0;
    int32_t m_bHoldScreenX = 0, m_bHoldScreenY = 0, m_nHeldScreenX = 0, m_nHeldScreenY = 0;

private:
    // Written through SetDead only; kept here, among the fields the passes read.
    int32_t m_bDead = 0;

public:
    // m_bHitLeft, m_bHitRight, m_bHitTop, m_bHitBottom: cBlockBody.
    int32_t m_bPushed = 0;
    // m_bRiding: cBlockBody.
    int32_t m_nCarrierId = 0;
    std::array<double, 4> m_RideOrigin{};
    std::array<double, 4> m_SavedPos{};  // x, y, far x, far y
    int32_t m_nHp = 0;
    ChangeDisplay m_HpDelta;
    int32_t m_nSp = 0;
    ChangeDisplay m_SpDelta;
    std::vector<int32_t> m_CharaVars = std::vector<int32_t>(9, 0);   // 1-8 are v1..v8
    int32_t m_nInvincible = 0;
    std::list<InvincibleFrom> m_InvincibleFrom;
    std::list<AttachedAnime> m_AttachedAnimes;
    cCharaEffectState m_Effect;
    int32_t m_bVanish = 0;
    int32_t m_bPresent = 0;
    int32_t m_nSightDots = 0;
    int32_t m_bHiddenNow = 0;

private:
    // Written through WriteHitRects only; kept here, among the fields the passes read.
    HitRect m_BodyRect;
    HitRect m_ShotRect;

public:
    int16_t m_nAnimeSet = 0;             // current animation set (SetAnime)
    uint8_t m_bMirrored = 0;             // movement settings mirrored (clones)
    int32_t m_nDeathFrames = 0;          // drawn frames of a death display without effect
    // Stage-wide identity (cStageWorld::NewObjectId), never reused within a stage.
    int32_t m_nObjectId = 0;
    // The stage world the character lives in; set when it is put into a world.
    cStageWorld* m_pWorld = nullptr;
    // Where the world listed it in a group list (cStageWorld::ListInGroup), so that its
    // removal takes it out at once instead of searching every group; -1 when unlisted.
    int32_t m_nListedGroup = -1;
    std::list<cCharaBase*>::iterator m_GroupPos;
};

} // namespace tv
