/*
 * Defines the flags' starting values: windowed mode is on, the rest off.
 */
#include "kernel/app_flags.h"

namespace tv {

std::atomic<int32_t> g_bFromEditor{0};
std::atomic<uint8_t> g_bStarted{0};
std::atomic<int32_t> g_bActive{0};
std::atomic<int32_t> g_bWindowed{1};

} // namespace tv
