// The catalogue's cache look-ups and per-call decoding, and the queue's
// duplicate scan when a whole ring is filled.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

// A temporary device whose cache holds one small PNG.
struct Device {
    Device() {
        // A writable array rather than a string literal, because mkdtemp overwrites the X's in
        // place with the name it made.
        char tmpl[] = "/tmp/mivet-bench-XXXXXX";
        root = mkdtemp(tmpl) ? tmpl : "/tmp";
        zephraBase::IO::Directory::IMP::initialize(root.c_str());
        std::ifstream in(std::string(MIVET_FIXTURES_DIR) + "/resources/card/card_1001.png", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string png = bytes.str();
        // Stored under the same type and name that both card benchmarks ask for, so they find a
        // file that is already in the cache.
        ResourceManager::save(RESOURCE_TYPE_CARD, "card_1001.png", png.data(), static_cast<int>(png.size()));
    }
    ~Device() {
        zephraBase::IO::Directory::clear(root.c_str());
        zephraBase::IO::Directory::remove(root.c_str());
    }
    std::string root;
};

// Built on the first call and shared by every benchmark here, so the picture is saved once per
// process.
Device& device() {
    static Device d;
    return d;
}

void BM_CheckCached(benchmark::State& state) {
    // Called ahead of the loop so that building the device is not timed.
    device();
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::check(RESOURCE_TYPE_CARD, "card_1001.png"));
}
BENCHMARK(BM_CheckCached);

void BM_LoadSpriteSmallPng(benchmark::State& state) {
    device();
    for (auto _ : state) {
        kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, "card_1001.png");
        benchmark::DoNotOptimize(s);
        // Drained inside the timed loop: autoreleased objects are let go on each pass instead of
        // piling up, and that cost is part of the figure.
        kite::AutoreleasePool::instance()->drain();
    }
}
BENCHMARK(BM_LoadSpriteSmallPng);

// 1,499 distinct names into an empty ring: each add scans every entry.
void BM_FillRing(benchmark::State& state) {
    device();
    // The names are formatted before timing starts; the longest, "f1499.png", needs 10 of the 24
    // bytes.
    char names[ResourcesDownloadLayer::kRingSize][24];
    for (int i = 0; i < ResourcesDownloadLayer::kRingSize; ++i) std::snprintf(names[i], sizeof names[i], "f%d.png", i);
    for (auto _ : state) {
        // A fresh queue on each pass, as the ring has to start empty; its construction and
        // deletion are timed too.
        auto* q = new ResourcesDownloadLayer();
        // Stops one short of the ring's size. As no name repeats, no scan ends early on a match:
        // the adds meet 0, 1, ... 1,498 queued entries, about 1.12 million comparisons a pass.
        for (int i = 0; i < ResourcesDownloadLayer::kRingSize - 1; ++i) q->Add_QueueRequest(RESOURCE_TYPE_CARD, names[i]);
        benchmark::DoNotOptimize(q->getTail());
        delete q;
    }
}
BENCHMARK(BM_FillRing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
