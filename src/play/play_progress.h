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
