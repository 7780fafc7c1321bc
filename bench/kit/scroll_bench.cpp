// The card lists of the screens: a list of 500 card entries (a one-item
// menu each, normal and pressed picture: four nodes an entry) built from
// its records, and dragged by a finger for 120 frames, each frame one
// touch move then one whole engine frame (actions, schedules, the visit
// into the draw list). Reports the time of a build and of a frame, the
// bytes a built list holds and what a frame allocates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/EngineScene.h"
#include "Widgets/DragMenu.h"
#include "Widgets/DragScrollView.h"
#include "Widgets/ScrollViewMenu.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"
#include "support/DragFrames.h"

namespace {
constexpr int kCards = 500;
constexpr float kStep = 60;  // points between cards

void resetDirector() {
    using namespace kite;
    bench_scene::resetDirector()->setUseWallClock(false);
    // The card picture, known to the texture cache by its file name.
    if (!TextureCache::getInstance()->textureForKey("bench_card.png")) {
        std::vector<uint8_t> px(100 * 140 * 4, 200);
        auto* img = new Image();
        img->initWithRawData(px.data(), 100, 140);
        TextureCache::getInstance()->addUIImage(img, "bench_card.png");
        img->release();
    }
}

std::vector<ScrollViewMenu::SpriteSetting> records() {
    return std::vector<ScrollViewMenu::SpriteSetting>(kCards, {"bench_card.png"});
}

ScrollViewMenu* buildList(const std::vector<ScrollViewMenu::SpriteSetting>& rows) {
    ScrollViewMenu* list = ScrollViewMenu::create(rows.data(), kite::Vec2(30, 40), kite::Vec2(kStep, 0), kCards,
                                                  kite::Size(320, 80));
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    list->setContentSize(kite::Size(kStep * kCards, 80));
    return list;
}

void BM_BuildCardList(benchmark::State& state) {
    resetDirector();
    const std::vector<ScrollViewMenu::SpriteSetting> rows = records();
    long bytes = 0;
    for (auto _ : state) {
        long before = bench_alloc::liveBytes();
        ScrollViewMenu* list = buildList(rows);
        list->retain();
        bytes = bench_alloc::liveBytes() - before;
        kite::AutoreleasePool::instance()->drain();
        list->release();
    }
    state.counters["entries"] = kCards;
    state.counters["list_kb"] = static_cast<double>(bytes) / 1024;
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_BuildCardList)->Unit(benchmark::kMillisecond);

void BM_DragCardList(benchmark::State& state) {
    resetDirector();
    kite::FontMetrics::getInstance()->useFixedMetric();
    kite::Scene* scene = kite::Scene::create();
    const std::vector<ScrollViewMenu::SpriteSetting> rows = records();
    ScrollViewMenu* list = buildList(rows);
    scene->addChild(list);
    kite::Director::getInstance()->runWithScene(scene);
    bench_drag::dragFrames(state, list, 40);
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_DragCardList)->Unit(benchmark::kMicrosecond);

void BM_DragDeckList(benchmark::State& state) {
    resetDirector();
    kite::Scene* scene = kite::Scene::create();
    DragMenu* floating = DragMenu::create(nullptr);
    scene->addChild(floating, 10);
    DragScrollView* list = DragScrollView::create(kite::Size(320, 80), floating);
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    for (int i = 0; i < kCards; ++i) list->addChildSelf("bench_card.png", kite::Vec2(30, 40), kite::Vec2(kStep, 0), i);
    list->setContentSize(kite::Size(kStep * kCards, 80));
    scene->addChild(list);
    kite::Director::getInstance()->runWithScene(scene);
    bench_drag::dragFrames(state, list, 40);
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_DragDeckList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
