#pragma once
// The placed character: every character of a stage but the hero (placed in the stage
// file, clones, summoned ones). Lives in the stage world's character list and its
// group lists; acts once it has appeared in view (or a shared appearance switch is on),
// and hands its held item to the hero when it dies.
#include <cstdint>
#include <vector>

#include "play/chara_base.h"
#include "play/item.h"

namespace tv {

struct DDSURFACEDATA;

class cChara final : public cCharaBase {
public:
    cChara();
    ~cChara() override;

    // Set-up of a character: reset, body, rectangles, giant scale, held item, view-test
    // flags, first animation, flows (built through the world's flow port).
    void Setup(int nId, const cCharaDef& def, const cItem* pHeldItem, double dStartX,
               double dStartY, int16_t nCopyIndex, cCharaBase* pParent);
    void PlaceAtBlock(int bx, int by);
    int CheckAppear(std::vector<uint8_t>& sceneSwitches);
    int CheckActive(std::vector<uint8_t>& sceneSwitches);
    int RectOverlap(double dLeft, double dTop, double dRight, double dBottom) const;
    // The held item's icon over the character, the last 33 frames of every 96.
    void DrawHeldItemIcon(DDSURFACEDATA* pSurface);

    void CopyState(const cCharaBase& other) override;
    cItem* GetHeldItem() override { return &m_HeldItem; }
    void OnGiantScale(int nScale) override;
    void UpdateHitRectX() override;
    void UpdateHitRectY() override;
    int ClampMoveX() override;
    int ClampMoveY() override;
    int StepX() override;
    int StepY() override;
    int Update(int nFlag) override;
    void Jump(cCommandState& cmd) override;

    int32_t m_bAppeared = 0;
    cItem m_HeldItem;               // m_bHeld 0 when the character holds none
    int32_t m_nItemIconTimer = 0;   // 0..96
    int32_t m_bAppearIgnoreX = 0, m_bAppearIgnoreY = 0;
    int32_t m_bWasActive = 0;
};

// The character as a placed one, null for the hero (the class tag, no type walk).
inline cChara* AsPlaced(cCharaBase* c) { return c && c->IsPlacedClass() ? static_cast<cChara*>(c) : nullptr; }
inline const cChara* AsPlaced(const cCharaBase* c)
{
    return c && c->IsPlacedClass() ? static_cast<const cChara*>(c) : nullptr;
}


} // namespace tv
