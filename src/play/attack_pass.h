#pragma once
// Who hits whom once per sub-step: shots against the characters of other groups,
// body contacts between characters of different groups, shots against shots; the
// kill pass for hit points brought to 0 by commands or expressions; the hero taking
// up the items it touches. Results: 0 go on, 1 the stage is over, 2 the hero died.
#include <cstdint>
#include <memory>

namespace tv {

class cCharaBase;
class cHero;
class cStageWorld;
struct cPlayPasses;

// The lists the attack pass works in, kept from frame to frame so that a steady frame
// allocates nothing: each world's own. A pass that finds them taken (a pass inside a
// trigger) makes its own.
class cAttackScratch {
public:
    cAttackScratch();
    ~cAttackScratch();
    cAttackScratch(const cAttackScratch&) = delete;
    cAttackScratch& operator=(const cAttackScratch&) = delete;

    struct cState;
    cState& State() { return *m_pState; }

private:
    std::unique_ptr<cState> m_pState;
};

// The attack pass (the world's m_bInAttackPass is 1 while it runs).
int AttackPass(cStageWorld& w);
// 0, or 1 when the frame must end because the hero died; kKillsStageOver when a death
// ended the stage (the stage-over bookkeeping follows at once).
inline constexpr int kKillsStageOver = 2;
int CheckKills(cStageWorld& w);
// 2 for the hero; else the death handling's result, 0 for one already dead.
int CharaDeathOutcome(cStageWorld& w, cCharaBase& chara);
// 0, or the first non-zero result of giving an item.
int HeroItemPass(cStageWorld& w, cHero& hero);

// Fills the play step's passes with the shot pass, the attack pass, the kill check
// and the item pass.
void ConnectShotPasses(cPlayPasses& passes);

} // namespace tv
