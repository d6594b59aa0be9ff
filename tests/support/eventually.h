#pragma once
#include <functional>

#include "base/clock.h"

namespace tv::test {

// Polls pred for up to ms of real time; no test waits without a bound.
inline bool Eventually(const std::function<bool()>& pred, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (pred()) return true;
        RealSleepMs(1);
    }
    return pred();
}

} // namespace tv::test
