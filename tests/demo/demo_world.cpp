#include "demo/demo_world.h"

namespace tv::test {

std::string DemoStage1Run()
{
    std::string script = "N*60 R*155 R+1*20 R*36 R+1*20";
    for (int i = 0; i < 14; ++i) script += " R*8 R+2";
    return script + " R*300";
}

void AddCloudsShownByChance(cStageData& stage)
{
    cCond chance;
    chance.m_byKind = 4;
    chance.m_byLeftKind = 1;      // a variable
    chance.m_byLeftVarKind = 0;   // common variable 0
    chance.m_byOp = 0;            // equal to
    chance.m_byRightSource = 1;   // a random value
    chance.m_nRandMin = 0;
    chance.m_nRandMax = 1;
    for (int x = 0; x < stage.m_nStageW; x += 2) {
        cBlockDef b = stage.m_PaletteBlocks[5];   // a cloud: nothing stands on it
        b.m_wX = static_cast<int16_t>(x);
        b.m_wY = 6;
        b.m_vConds = {chance};
        stage.m_Blocks.push_back(b);
    }
}

} // namespace tv::test
