#include "base/presenter.h"

#include "base/clock.h"
#include "base/thread_context.h"

namespace tv {

void WaitForNextRefresh(int hz)
{
    if (hz <= 0) return;
    const uint64_t rate = static_cast<uint64_t>(hz);
    const uint64_t n = NowMs64() * rate / 1000 + 1;
    const uint64_t due = (n * 1000 + rate - 1) / rate;
    // One sleep to the refresh (at most one refresh period), not a wake-up every
    // millisecond until it.
    if (NowMs64() < due && !StopRequested()) ClockSleepUntilMs(due);
}

} // namespace tv
