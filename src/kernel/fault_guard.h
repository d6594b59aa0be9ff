#pragma once
// The one place where faults that travel as exceptions end: thrown texts, the
// out-of-range error of checked access and failed allocations. Every thread top,
// the frame boundary and the dispatch of the window procedure run their work
// through RunGuarded, so a fault is logged and becomes the orderly, fatal close
// instead of ending the process.
#include <functional>

namespace tv {

// Runs work; a caught fault is logged with where (report log and diagnostic log)
// and turned into a fatal close request. A failed allocation shows the out-of-
// memory box first. Returns false when a fault was caught.
bool RunGuarded(const char* where, const std::function<void()>& work);

} // namespace tv
