#pragma once
// Heap use of this test program, counted in its own operator new and delete: what a
// reader holds and the most it held at once, so tests bound the memory a hostile file
// makes the program take (in bytes, never in time).
#include <cstddef>

namespace tv::test {

// Bytes taken through operator new and not yet given back.
size_t HeapInUse();
// The most HeapInUse reached since the last ResetHeapPeak.
size_t HeapPeak();
void ResetHeapPeak();

} // namespace tv::test
