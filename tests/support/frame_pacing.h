#pragma once
// Frame pacing for tests: a pacer whose every frame is due at once, so frames run at
// the test's speed, and a stage frame rate the test sets.
#include "graphics/dd.h"
#include "graphics/dd_ddraw_present.h"

namespace tv::test {

class cAlwaysDuePacer final : public cFramePacer {
public:
    bool FrameDue(int) override { return true; }
};

inline cAlwaysDuePacer& AlwaysDuePacer()
{
    static cAlwaysDuePacer s_Pacer;
    return s_Pacer;
}

class cFixedStageFrameRate final : public cStageFrameRateSource {
public:
    int StageFrameRate() override { return m_nFps; }
    int m_nFps = 60;
};

} // namespace tv::test
