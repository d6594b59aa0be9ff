#pragma once
// Process-wide timers on the 64-bit millisecond clock (base/clock.h):
// the stopwatch, the frame time, the every-n-th counter, the frame-rate count, the
// fixed-rate tick and the Direct3D frame limiter. Each keeps one process-wide state,
// started on first use; they are used by whichever thread runs the frame.
#include <cstdint>

namespace tv {

// Stopwatch start = now.
void StartStopwatch();
// Now minus the stopwatch start (ms); with restart set the stopwatch starts again.
uint32_t StopwatchElapsed(bool restart);
// Frame time = now minus the stopwatch start; kept and returned.
uint32_t FrameTimeElapsed();
// The last value FrameTimeElapsed returned.
uint32_t LastFrameTime();

// mode 0: reset, 0. mode 2: 1 when the counter is 0. Other modes: count one, and 1
// (with the counter back at 0) when it reaches n (compared unsigned).
int EveryNth(int mode, int n);

// Counts one frame; returns the frames of the last complete second. The call that
// closes a window is not counted in the new one.
int CountFps();

// true when the next tick is due (always with fps 0); the next tick is then
// now + 1000 / fps (integer division).
bool FixedRateTick(int fps);

// The Direct3D pacing that DDFlip polls with a 1 ms sleep: true when the frame may be
// presented now. Always true when the back end is not Direct3D or fps is 0. The back
// end is told by SetFrameLimiterDirect3D (set by the graphics start-up), or passed.
bool FrameLimiter(int fps);
bool FrameLimiter(int fps, bool bDirect3D);
void SetFrameLimiterDirect3D(bool bDirect3D);
// The first clock reading at which FrameLimiter(fps) will pass, so that a wait can sleep
// there at once; 0 when it passes now or cannot say (the caller then polls). Changes
// nothing.
uint64_t FrameLimiterDueMs(int fps);
bool FrameLimiterDirect3D();

// Tests only: every timer back to "never used".
void ResetTimersForTest();

} // namespace tv
