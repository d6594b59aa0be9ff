#pragma once
// A tiny stage for the geometry tests: W x H blocks with blocks placed by the test.
#include <vector>

#include "play/scroll.h"
#include "records/stage_data.h"

namespace tv::test {

inline cStageData TinyStage(int w, int h)
{
    cStageData stage;
    stage.m_nStageW = w;
    stage.m_nStageH = h;
    stage.m_nBoundX = w < (1 << 20) ? w * 32 : 0;
    stage.m_nBoundY = h < (1 << 20) ? h * 32 : 0;
    stage.m_Blocks.clear();
    stage.m_dBaseGravity = 0.4;
    stage.SetSpeedLevel(1);
    return stage;
}

inline cBlockDef PlacedBlock(int bx, int by, uint8_t answer, int8_t passGroup = -1)
{
    cBlockDef b;
    b.m_wX = static_cast<int16_t>(bx);
    b.m_wY = static_cast<int16_t>(by);
    b.m_wGraphicIndex = 1;
    b.m_byHit = answer;
    b.m_byPassGroup = passGroup;
    return b;
}

} // namespace tv::test
