// One engine frame (actions, schedules, visit into the draw list, pool
// drain) of a scene of 2,000 nodes: sprites, TrueType labels and menus of
// sprite items, 500 of them running actions. Reports the frame time, the
// allocations a frame makes and how much the scene raised the peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <vector>

#include "EngineScene.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace {
long g_startRssKb = 0;  // before the first scene was built

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_EngineFrame(benchmark::State& state) {
    kite::FontMetrics::getInstance()->useFreeType();
    if (!g_startRssKb) g_startRssKb = maxRssKb();
    long liveBefore = bench_alloc::liveBytes();
    bench_scene::Counts counts;
    bench_scene::build(&counts);
    long sceneBytes = bench_alloc::liveBytes() - liveBefore;
    kite::Director* d = kite::Director::getInstance();
    for (int i = 0; i < 10; ++i) d->mainLoop();  // warm: vectors at their size
    long allocs = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        long before = bench_alloc::allocations();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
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

BENCHMARK_MAIN();
