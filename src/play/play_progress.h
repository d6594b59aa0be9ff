#pragma once
// The values of the saved progress that play reads and writes: the game variables,
// lives and scores. Play code never reads the progress records itself; the screens
// side implements this over its save data, and tests (or a world without progress)
// use cMemoryProgress.
#include <cstdint>
#include <vector>

namespace tv {

inline constexpr int32_t kGameVarCount = 1001;
inline constexpr int32_t kUnlimitedLives = 999999;

// What a stage clear leaves for the next stage's set-up and the world map: the
// walker's position and facing, and the hero's start override. The session gives the
// map's size (0 while unknown); the stage-clear command sets the rest and hands it to
// the progress at once.
struct cStageClearPlacement {
    int32_t m_nMapWidth = 0, m_nMapHeight = 0;
    int32_t m_bMapPos = 0;
    int32_t m_nMapX = 0, m_nMapY = 0, m_nMapDir = 0;
    int32_t m_bHeroPos = 0;
    int32_t m_nHeroX = 0, m_nHeroY = 0, m_nHeroDir = 0;
};

class cPlayProgress {
public:
    virtual ~cPlayProgress() = default;
    // The game variables ("common variables"), 1001 entries; index through CheckedAt.
    virtual std::vector<int32_t>& GameVars() = 0;
    virtual int32_t Lives() const = 0;            // 999999 = unlimited
    virtual void SetLives(int32_t n) = 0;
    virtual int32_t Score() const = 0;            // score of the current attempt
    virtual void SetScore(int32_t n) = 0;
    virtual int32_t StageScore() const = 0;       // score gained on this stage
    virtual void SetStageScore(int32_t n) = 0;
    // The HP and SP that hero nHero carries in from the last stage clear; each is
    // written only when it is carried. Progress without carried statuses leaves both.
    virtual void GetCarriedValues(int /*nHero*/, int32_t& /*nHp*/, int32_t& /*nSp*/) {}
    // The stage-clear command's placement, stored as it runs: whatever ends the attempt
    // afterwards (the clear, a death, a quit) finds it in the progress. Progress without
    // a world map or a next stage ignores it.
    virtual void SetClearPlacement(const cStageClearPlacement& /*placement*/) {}
};

// Progress held in memory.
class cMemoryProgress : public cPlayProgress {
public:
    std::vector<int32_t>& GameVars() override { return m_Vars; }
    int32_t Lives() const override { return m_nLives; }
    void SetLives(int32_t n) override { m_nLives = n; }
    int32_t Score() const override { return m_nScore; }
    void SetScore(int32_t n) override { m_nScore = n; }
    int32_t StageScore() const override { return m_nStageScore; }
    void SetStageScore(int32_t n) override { m_nStageScore = n; }

    std::vector<int32_t> m_Vars = std::vector<int32_t>(kGameVarCount, 0);
    int32_t m_nLives = 3;
    int32_t m_nScore = 0;
    int32_t m_nStageScore = 0;
};

} // namespace tv
