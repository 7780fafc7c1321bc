// The rasteriser on the engine benchmark's 2,000-node frame at 640 x 960:
// the time to draw the frame's list into a surface (label lines warm in the
// rasteriser's cache, as from the second screenshot on), the first draw with
// every line rendered anew, a whole screenshot's encoding to PNG, and the
// bytes the rasteriser holds (the surface plus its label cache; texture
// pixels are the textures' own, kept since they were decoded).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "EngineScene.h"
#include "engine/kite.h"

namespace {

const kite::DrawList& frame() {
    kite::FontMetrics::getInstance()->useFreeType();
    bench_scene::Counts counts;
    bench_scene::build(&counts);
    kite::Director* d = kite::Director::getInstance();
    for (int i = 0; i < 10; ++i) d->mainLoop();
    return d->getDrawList();
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_RasterFrame(benchmark::State& state) {
    const kite::DrawList& list = frame();
    kite::Rasterizer::View view;  // 640 x 960
    kite::Surface surface;
    double coldMs = 0;
    {
        kite::Rasterizer cold;
        auto t = std::chrono::steady_clock::now();
        cold.render(list, view, &surface);
        coldMs = msSince(t);
    }
    kite::Rasterizer raster;
    raster.render(list, view, &surface);
    for (auto _ : state) {
        raster.render(list, view, &surface);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    const size_t surfaceBytes = surface.pixels.capacity();
    state.counters["draw_commands"] = static_cast<double>(list.size());
    state.counters["cold_first_ms"] = coldMs;
    state.counters["surface_bytes"] = static_cast<double>(surfaceBytes);
    state.counters["label_cache_bytes"] = static_cast<double>(raster.cacheBytes());
    state.counters["held_bytes"] = static_cast<double>(surfaceBytes + raster.cacheBytes());
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_RasterFrame)->Unit(benchmark::kMillisecond);

void BM_ScreenshotPng(benchmark::State& state) {
    const kite::DrawList& list = frame();
    kite::Rasterizer raster;
    kite::Surface surface;
    std::vector<uint8_t> png;
    for (auto _ : state) {
        raster.render(list, kite::Rasterizer::View(), &surface);
        kite::encodePng(surface, &png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
