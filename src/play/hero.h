#pragma once
// The player's character. The stage world keeps it in storage that never moves for
// the life of the stage (cStageWorld::m_Heroes, reached as g_Heroes); every
// subsystem reaches it there.
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include "play/chara_base.h"
#include "records/flow_command.h"

namespace tv {

class cItem;
class cPlayerInput;

// One hit-area box of the debug display.
struct HeroPartBox {
    int32_t m_nKind = 0;      // 0 body, 1 body rectangle, 2 item rectangle, 3 shot rectangle
    int32_t m_nMode = 0;      // 0 none, 1 filled, 2 outline
    int32_t m_nColour = 0;    // palette colour
    int32_t m_nX = 0, m_nY = 0, m_nW = 0, m_nH = 0;
    int32_t m_nCounter = 0;   // 0..31
};

class cHero final : public cCharaBase {
public:
    cHero();
    ~cHero() override;

    // Once per stage start on the fresh hero of the stage world; clone number 0.
    void Setup(int nId, const cCharaDef& def, double dStartX, double dStartY);
    void ChangeMoveKind(int8_t nKind, int bScale, int bSavePos, int bRestoreOnChange);
    // The four hit-area boxes with the stage's display modes and colours, largest first
    // (play/hero_draw.cpp, with the two draws below).
    void BuildParts();
    // The hero as a character, then its shown boxes.
    void DrawWithParts(DDSURFACEDATA* pSurface, int bPaused);
    // The darkness around a hero of limited sight (rebuilt first when the sight changed).
    void DrawSightMask(DDSURFACEDATA* pSurface);
    // 1 while the grace after a change of movement kind runs; the first check in it
    // puts a saved position back when the change asked for that.
    int InResizeGrace();
    // The once-per-contact rule of item pick-up, by item object id.
    int IsNewContact(const cItem& item) const;
    void ForgetContact(const cItem& item);
    // The command list of a taken item, in order: 0, 2 when the hero has no HP left,
    // or the first non-zero command result.
    int RunItemCommands(std::vector<cFlowCommand>& commands);
    // The icon of a taken item over the hero for 30 frames (a message object).
    void ShowItemMessage(int nIconKind, int nIconIndex, int nIconSub);
    // The hero's own screen rectangle.
    void UpdateScreenRect();
    void RefreshScreenRect() override { UpdateScreenRect(); }
    void CopyState(const cCharaBase& other) override;
    void RememberFloor() { m_pPrevFloorCell = m_pFloorCell; }
    void RememberDir() { m_nPrevDir = static_cast<int32_t>(m_nDir); }

    void OnGiantScale(int nScale) override;
    void UpdateHitRectX() override;
    void UpdateHitRectY() override;
    int ClampMoveX() override;
    int ClampMoveY() override;
    int StepX() override;
    int StepY() override;
    void SlideCarryX() override;
    int Update(int nFlag) override;
    void Jump(cCommandState& cmd) override;
    const cPlayerInput* PlayerInput() const override { return m_pInput; }

    cPlayerInput* m_pInput = nullptr;   // element m_nPlayerNo of the world's inputs
    int32_t m_nJumpHold = 0;
    int32_t m_bJumpReady = 1;
    int32_t m_bNoJumpFloor = 0;
    double m_dFloorStep = 4;            // 4 / sub-steps
    int32_t m_bJumpDone = 0;
    int32_t m_bClearDirInput = 0, m_bClearButtonInput = 0;
    int32_t m_nPrevDir = 0;
    int32_t m_bSavedPosValid = 0;
    std::array<double, 4> m_ResizeSavedPos{};
    int32_t m_bRestorePending = 0;
    std::list<int32_t> m_ItemsTouched;  // object ids of the items in contact
    int32_t m_nFloorEffect = 0;
    double m_dFloorFactor = 0;
    int32_t m_nFloorEffectSteps = 0;
    int32_t m_nFloorItemWait = 0;
    int32_t m_nUpdateCount = 0;
    HitRect m_ItemRect;
    std::vector<HeroPartBox> m_Parts = std::vector<HeroPartBox>(4);
    std::vector<cFlowCommand> m_DeferredFlowCmds;
    std::list<std::vector<int32_t>> m_ItemArrangeQueue;
};

// The character as the hero, null for a placed one (the class tag, no type walk).
inline cHero* AsHero(cCharaBase* c) { return c && c->IsHeroClass() ? static_cast<cHero*>(c) : nullptr; }
inline const cHero* AsHero(const cCharaBase* c)
{
    return c && c->IsHeroClass() ? static_cast<const cHero*>(c) : nullptr;
}


} // namespace tv
