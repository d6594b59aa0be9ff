/*
 * Replaces the program's operator new and delete with malloc and free, and keeps an atomic running
 * total and its peak. Both sides count malloc_usable_size, the block's real size rather than the
 * size asked for, so a block subtracts what it added and no header has to store it.
 */
#include "alloc_meter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace tv::test {
namespace {

std::atomic<size_t> s_nInUse{0};
std::atomic<size_t> s_nPeak{0};

void* Take(size_t size) noexcept
{
    // malloc(0) may return null, which the callers would take for a failed allocation.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) return nullptr;
    const size_t taken = malloc_usable_size(p);
    const size_t now = s_nInUse.fetch_add(taken) + taken;
    size_t peak = s_nPeak.load();
    // A failed exchange reloads peak, so the loop ends once this total is stored or another
    // thread's is at least as high.
    while (now > peak && !s_nPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Give(void* p) noexcept
{
    if (!p) return;
    // The size must be read before free, while the block still exists.
    s_nInUse.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void* TakeOrThrow(size_t size)
{
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}

} // namespace

size_t HeapInUse() { return s_nInUse.load(); }
size_t HeapPeak() { return s_nPeak.load(); }
void ResetHeapPeak() { s_nPeak.store(s_nInUse.load()); }

} // namespace tv::test

// The program's operator new and delete (the aligned forms keep the library's own).
void* operator new(size_t size) { return tv::test::TakeOrThrow(size); }
void* operator new[](size_t size) { return tv::test::TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return tv::test::Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return tv::test::Take(size); }
void operator delete(void* p) noexcept { tv::test::Give(p); }
void operator delete[](void* p) noexcept { tv::test::Give(p); }
void operator delete(void* p, size_t) noexcept { tv::test::Give(p); }
void operator delete[](void* p, size_t) noexcept { tv::test::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { tv::test::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tv::test::Give(p); }
