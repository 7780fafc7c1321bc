// One engine frame (actions, schedules, visit into the draw list, pool
// drain) of a scene of 2,000 nodes: sprites, TrueType labels and menus of
// sprite items, 500 of them running actions. Reports the frame time, the
// allocations a frame makes and how much the scene raised the peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "EngineScene.h"
#include "engine/kite.h"

namespace {

std::atomic<long> g_allocs{0};
std::atomic<long> g_liveBytes{0};
long g_startRssKb = 0;  // before the first scene was built

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_EngineFrame(benchmark::State& state) {
    kite::FontMetrics::getInstance()->useFreeType();
    if (!g_startRssKb) g_startRssKb = maxRssKb();
    long liveBefore = g_liveBytes.load();
    bench_scene::Counts counts;
    bench_scene::build(&counts);
    long sceneBytes = g_liveBytes.load() - liveBefore;
    kite::Director* d = kite::Director::getInstance();
    for (int i = 0; i < 10; ++i) d->mainLoop();  // warm: vectors at their size
    long allocs = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        long before = g_allocs.load(std::memory_order_relaxed);
        d->mainLoop();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        drawn = d->getDrawList().size();
    }
    state.counters["nodes"] = counts.nodes;
    state.counters["with_actions"] = counts.actions;
    state.counters["draw_commands"] = static_cast<double>(drawn);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["scene_kb"] = static_cast<double>(sceneBytes) / 1024;
    state.counters["peak_rss_delta_kb"] = static_cast<double>(maxRssKb() - g_startRssKb);
    d->reset();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocator: every allocation of the process, and the bytes live.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
