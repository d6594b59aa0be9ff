#include "play/chara.h"

namespace tv {

// The placed character's behaviour belongs to the character code; these are the
// base answers until it is filled in.
cChara::cChara() = default;
cChara::~cChara() = default;

void cChara::CopyState(const cCharaBase& other)
{
    cCharaBase::CopyState(other);
    if (auto* c = dynamic_cast<const cChara*>(&other)) {
        m_bAppeared = c->m_bAppeared;
        m_HeldItem = c->m_HeldItem;
        m_nItemIconTimer = c->m_nItemIconTimer;
        m_bAppearIgnoreX = c->m_bAppearIgnoreX;
        m_bAppearIgnoreY = c->m_bAppearIgnoreY;
        m_bWasActive = c->m_bWasActive;
    }
}

void cChara::OnGiantScale(int) {}
void cChara::UpdateHitRectX() {}
void cChara::UpdateHitRectY() {}
int cChara::ClampMoveX() { return 0; }
int cChara::ClampMoveY() { return 0; }
int cChara::StepX() { return 0; }
int cChara::StepY() { return 0; }
int cChara::Update(int) { return 0; }
void cChara::Jump(cCommandState&) {}

} // namespace tv
