#pragma once
// Frame services for tests: each answer is a function the test may set. Unset ones
// let the frame run: nothing paced or polled, no surface lost, the present done, a
// window, no frame-rate text.
#include <functional>

#include "kernel/scene_manager.h"

namespace tv::test {

class cScriptedFrame final : public cFrameServices {
public:
    std::function<void()> fnWaitFrame;
    std::function<bool()> fnRestoreLostSurfaces;
    std::function<void()> fnUpdateInput;
    std::function<void(const char* text, int showFps)> fnDrawFps;
    std::function<bool()> fnPresent;
    std::function<int()> fnShowFps;
    std::function<bool()> fnIsWindowed;

    void WaitFrame() override
    {
        if (fnWaitFrame) fnWaitFrame();
    }
    bool RestoreLostSurfaces() override { return !fnRestoreLostSurfaces || fnRestoreLostSurfaces(); }
    void UpdateInput() override
    {
        if (fnUpdateInput) fnUpdateInput();
    }
    void DrawFps(const char* text, int showFps) override
    {
        if (fnDrawFps) fnDrawFps(text, showFps);
    }
    bool Present() override { return !fnPresent || fnPresent(); }
    int ShowFps() override { return fnShowFps ? fnShowFps() : 0; }
    bool IsWindowed() override { return !fnIsWindowed || fnIsWindowed(); }
};

} // namespace tv::test
