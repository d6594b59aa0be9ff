#pragma once
// The nested frame loop: while the game thread waits inside a flow command (a message
// window, a timed wait, an effect, a picture) or the extra-life display, thPause keeps
// the picture alive. It paces, polls its own copy of the input, draws the held stage
// and presents, one frame per turn, until the wait ends. It runs on its own thread,
// so its random draws come from that thread's own generator and never shift the
// game's. A close request ends it within the close bound.
#include <atomic>
#include <cstdint>
#include <vector>

namespace tv {

class cPlayerInput;

// What the loop waits for.
struct cWaitState {
    int32_t m_nKind = 0;          // 1 message window, other values the other waits
    int32_t m_nMinimum = 0;       // frames during which the button is not yet taken
    int32_t m_bWaitButton = 0;
    int32_t m_nFrames = 0;        // frames left when not waiting for the button
    int32_t m_nResult = 0;

    // A message window waiting for the button ignores it for its first 10 frames
    // unless bNoMinimum is set.
    void Set(int nKind, int bWaitButton, int nFrames, int bNoMinimum);
};

// What one frame of the loop uses.
class cNestedLoopHost {
public:
    virtual ~cNestedLoopHost() = default;
    // Pacing and lost-surface recovery; false: the frame cannot run (a close was asked).
    virtual bool BeginFrame() = 0;
    virtual void PollInput(std::vector<cPlayerInput>& inputs) = 0;
    virtual int CheckReplaySaveKeys() = 0;
    // The play picture, held (nothing advances, nothing is rebuilt), then presented.
    virtual void DrawAndPresent() = 0;
    virtual void PlaySystemSound(int n) = 0;
    // Set by the window procedure when a close arrives while the loop runs.
    virtual std::atomic<bool>& QuitFlag() = 0;
    // The application is active (an inactive one sleeps between turns).
    virtual bool Active() { return true; }
};

// The loop's procedure body (thPause); inputs: the frame loop's inputs at the start.
// 1 when the wait ended, 0 when a close ended it. bHoldButtons is set when a button
// ended it.
int NestedFrameLoop(cWaitState& wait, cNestedLoopHost& host, const std::vector<cPlayerInput>& inputs,
                    int32_t& bHoldButtons);

// Starts the loop on thPause and waits for its end. 0 also when the thread could not
// run or a close ended the wait.
int RunNestedFrameLoop(cWaitState& wait, cNestedLoopHost& host, const std::vector<cPlayerInput>& inputs,
                       int32_t& bHoldButtons);

// How long after a close request the loop ends by itself if its quit was lost.
inline constexpr uint32_t kNestedQuitMs = 2000;

} // namespace tv
