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

namespace {
constexpr int kCards = 500;
constexpr int kDragFrames = 120;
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

// One drag of 120 frames over the list, 2 points a frame, then the finger
// lifts and the list is put back for the next drag.
template <class List>
void dragFrames(benchmark::State& state, List* list) {
    kite::Director* d = kite::Director::getInstance();
    kite::TouchDispatcher* touches = d->getTouchDispatcher();
    for (int i = 0; i < 10; ++i) d->mainLoop();
    long allocs = 0;
    int frame = kDragFrames;
    float x = 0;
    for (auto _ : state) {
        if (frame == kDragFrames) {
            state.PauseTiming();
            touches->touch(kite::TouchDispatcher::Ended, 1, kite::Vec2(x, 40));
            list->stopDeceleration();
            list->setContentOffset(kite::Vec2(0, 0));
            x = 300;
            touches->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(x, 40));
            frame = 0;
            state.ResumeTiming();
        }
        long before = bench_alloc::allocations();
        x -= 2;
        touches->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(x, 40));
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
        ++frame;
    }
    state.counters["draw_commands"] = static_cast<double>(d->getDrawList().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["scrolled_points"] = -list->getContentOffset().x;
}

void BM_DragCardList(benchmark::State& state) {
    resetDirector();
    kite::FontMetrics::getInstance()->useFixedMetric();
    kite::Scene* scene = kite::Scene::create();
    const std::vector<ScrollViewMenu::SpriteSetting> rows = records();
    ScrollViewMenu* list = buildList(rows);
    scene->addChild(list);
    kite::Director::getInstance()->runWithScene(scene);
    dragFrames(state, list);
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
    dragFrames(state, list);
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_DragDeckList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
