#include "play/hero.h"

namespace tv {

// The hero's behaviour belongs to the character code; these are the base answers
// until it is filled in.
cHero::cHero() = default;
cHero::~cHero() = default;

void cHero::OnGiantScale(int) {}
void cHero::UpdateHitRectX() {}
void cHero::UpdateHitRectY() {}
int cHero::ClampMoveX() { return 0; }
int cHero::ClampMoveY() { return 0; }
int cHero::StepX() { return 0; }
int cHero::StepY() { return 0; }
int cHero::Update(int) { return 0; }
void cHero::Jump(cCommandState&) {}

} // namespace tv
