#pragma once
// The expression context over the live stage: the characters an expression's prefixes
// name, their statuses, the game variables (through the world's progress), the stage
// variables and the system values of the stage world.
#include <string>
#include <vector>

#include "flow/expr_context.h"

namespace tv {

class cStageWorld;

class cPlayExprContext final : public cExprContext {
public:
    explicit cPlayExprContext(cStageWorld& world) : m_World(world) {}

    cCharaBase* ResolveObject(int object, cCharaBase* self) override;
    bool IsHero(cCharaBase* chara) override;
    int GetStatus(cCharaBase* chara, int status) override;
    void SetStatus(cCharaBase* chara, int status, int value) override;
    std::vector<int>& CommonVars() override;
    std::vector<int>& StageVars() override;
    int GetSystemValue(int index) override;
    void SetSystemValue(int index, int value) override;
    bool Compat752() override;
    bool UnlimitedLivesReadZero() override;
    // Shown once per running command (a code command in a looping flow would
    // otherwise stop the game with the same box every sub-step).
    void ReportStatusWithoutObject(const std::string& status) override;
    void SetKillCheck() override;
    void RebuildHeroSight(cCharaBase* hero) override;
    void RestartAutoScroll(int axis) override;
    void ShowHpDelta(cCharaBase* chara, int delta) override;
    void ShowSpDelta(cCharaBase* chara, int delta) override;

private:
    cStageWorld& m_World;
};

// Evaluates the text of a code command for the executing character on its stage
// world (the current one when it has none): 1 done, 0 error or no stage.
int RunCodeOnStage(const std::string& text, cCharaBase& chara);

} // namespace tv
