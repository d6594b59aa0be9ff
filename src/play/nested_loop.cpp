/*
 * Keeps the picture running on a second thread while the caller blocks until a wait ends. A
 * cWaitState filled by Set holds the countdowns, and pacing, input, drawing and sound come from
 * the host. RunNestedFrameLoop starts the loop, waits for its thread and hands back its result.
 * The host's quit flag is read before, during and after, so a close outranks a wait that has just
 * finished.
 */
#include "play/nested_loop.h"

#include "base/clock.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/thread.h"
#include "sound_input/input.h"

namespace tv {

namespace {

constexpr int kSoundMessageClosed = 12;
constexpr int kSoundConfirm = 1;
constexpr uint16_t kConfirmBit = 1;

} // namespace

void cWaitState::Set(int nKind, int bWaitButton, int nFrames, int bNoMinimum)
{
    m_nKind = nKind;
    m_bWaitButton = bWaitButton;
    m_nFrames = nFrames;
    m_nResult = 0;
    m_nMinimum = (bWaitButton != 0 && nKind == 1 && bNoMinimum == 0) ? 10 : 0;
}

int NestedFrameLoop(cWaitState& wait, cNestedLoopHost& host, const std::vector<cPlayerInput>& inputs,
                    int32_t& bHoldButtons)
{
    std::atomic<bool>& quit = host.QuitFlag();
    if (quit.load()) return 0;
    std::vector<cPlayerInput> local = inputs;
    for (cPlayerInput& in : local) {
        in.ClearHistory();
        in.ResetKeyEdges();
        in.ClearDirection();
        in.ClearButtons();
    }
    uint16_t wPrevButtons = 0;
    bool bQuitSeen = false;
    uint32_t uQuitAt = 0;
    for (;;) {
        // One message is taken per turn before anything else, so a frame runs only once the queue
        // is empty.
        ThreadMessage msg;
        // Only a close quits or stops the loop: the wait did not end.
        if (PeekThreadMessage(msg)) {
            if (msg.message == WM_QUIT) return 0;
            continue;
        }
        if (StopRequested()) return 0;
        if (!host.Active()) {
            SleepOrStop(1);
            continue;
        }
        if (quit.load()) {
            // The window's quit may have been lost: end by ourselves after the bound.
            const uint32_t now = TimeGetTime();
            if (!bQuitSeen) {
                bQuitSeen = true;
                uQuitAt = now;
            } else if (now - uQuitAt >= kNestedQuitMs) {
                // The elapsed time is an unsigned difference, so it survives a wrap of the clock.
                // The quit posted here is read at the top of a later turn, which returns 0.
                PostQuitToCurrent(0);
            }
            SleepOrStop(1);
            continue;
        }
        // The frame cannot run: the close it asked for ends the wait.
        if (!host.BeginFrame()) return 0;
        host.PollInput(local);
        // Only the first input is tested, so inputs must hold at least one entry.
        cPlayerInput& in = local.front();
        in.RecordHistory();
        in.LatchButtons(0);
        if (host.CheckReplaySaveKeys()) continue;
        const uint16_t wButtons = in.m_wButtons;
        // wPrevButtons is still updated during the minimum, so a button held throughout it does
        // not count as a new press afterwards.
        if (wait.m_nMinimum > 0) {
            --wait.m_nMinimum;
        } else if (wait.m_bWaitButton) {
            if (!(wPrevButtons & kConfirmBit) && (wButtons & kConfirmBit)) {
                host.PlaySystemSound(wait.m_nKind == 1 ? kSoundMessageClosed : kSoundConfirm);
                bHoldButtons = 1;
                return 1;
            }
        } else if (--wait.m_nFrames < 0) {
            // A count of 3 draws three frames and ends on the fourth turn; 0 ends before drawing.
            return 1;
        }
        wPrevButtons = wButtons;
        host.DrawAndPresent();
    }
}

int RunNestedFrameLoop(cWaitState& wait, cNestedLoopHost& host, const std::vector<cPlayerInput>& inputs,
                       int32_t& bHoldButtons)
{
    if (host.QuitFlag().load()) return 0;
    int nResult = 0;
    if (!thPause.Start([&]() -> uint32_t {
            nResult = NestedFrameLoop(wait, host, inputs, bHoldButtons);
            return 1;
        })) {
        return 0;
    }
    // The thread writes nResult through a reference to this stack frame, so it must have ended
    // before the return.
    thPause.WaitEnd();
    return host.QuitFlag().load() ? 0 : nResult;
}

} // namespace tv
