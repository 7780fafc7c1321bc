/*
 * Replaces the global operator new and delete with malloc and free plus two process-wide atomic
 * counters, which the bench_alloc functions read. Direct malloc calls are not counted.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Relaxed order is enough: the counters are plain tallies and order no other memory.
std::atomic<long> g_allocs{0};
std::atomic<long> g_liveBytes{0};
}  // namespace

namespace bench_alloc {
long allocations() { return g_allocs.load(std::memory_order_relaxed); }
long liveBytes() { return g_liveBytes.load(std::memory_order_relaxed); }
}  // namespace bench_alloc

// Usable size rather than the requested one: it is what the block costs.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    // Measured before the free, while the block is still valid.
    g_liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
