// Quest select's list window with 200 stage rows (each cleared, with three
// badge slots and two badges: eleven nodes a row): the layout of the whole
// list (setAreaList, the old rows removed first), and one frame of the list
// gliding after a flick (the scene's update following the centred row, the
// snap's check on every scroll report, the engine's actions, schedules and
// visit into the draw list). The pictures are the fixtures' placeholders;
// nothing is fetched.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Common/FixedText.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "engine/EngineScene.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace {

constexpr int kRows = AreaList::kMaxRecords;

void fill(AreaList& list) {
    list.clear();
    list.kind = QuestSelectRules::kStageList;
    list.id = 1001;
    FixedText::copy(list.name, "第一章 精靈森林");
    for (int i = 0; i < kRows; ++i) {
        AreaCell& c = list.records[i];
        c.id = 500000 + i;
        c.nextKind = AreaCell::kStageKind;
        FixedText::copy(c.name, "關卡 " + std::to_string(i + 1));
        c.active = c.enable = c.useBadge = true;
        c.cleared = 1;
        c.badge = 2;
        c.cost = 5 + i % 10;
    }
    list.activeCount = list.totalCount = kRows;
    list.lastActiveId = list.records[kRows - 1].id;
}

// A scene with its list window and nothing else (no entry, no server).
SceneQuestSelect* openScene() {
    bench_scene::resetDirector()->setUseWallClock(false);
    kite::FontMetrics::getInstance()->useFixedMetric();
    ResourceManager::setFetchHook([](int, const char*) { return false; });
    AppSoundPlayer::setSoundFlag(false);
    // The screen's placeholder pictures, as the package ships them.
    const std::string assets = std::string(MIVET_FIXTURES_DIR) + "/quest_select/assets";
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([assets] { return assets; });
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneQuestSelect>::scene();
    auto* qs = static_cast<SceneQuestSelect*>(holder->getLayer());
    qs->unschedule(schedule_selector(SceneQuestSelect::_Init_Scene));
    kite::Director::getInstance()->runWithScene(holder);
    kite::Director::getInstance()->mainLoop();
    qs->buildListWindow();
    return qs;
}

void closeScene() {
    kite::Director::getInstance()->reset();
    ResourceManager::setFetchHook(nullptr);
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([] { return std::string(); });
}

void BM_SetAreaList200(benchmark::State& state) {
    SceneQuestSelect* qs = openScene();
    AreaList& list = qs->getAreaList();
    fill(list);
    long allocs = 0;
    for (auto _ : state) {
        long before = bench_alloc::allocations();
        qs->setAreaList(list, -1);
        allocs = bench_alloc::allocations() - before;
        state.PauseTiming();
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["nodes"] = static_cast<double>(qs->getRow(0) ? qs->getRow(0)->getChildrenCount() + 1 : 0) * kRows;
    state.counters["allocs"] = static_cast<double>(allocs);
    closeScene();
}
BENCHMARK(BM_SetAreaList200)->Unit(benchmark::kMillisecond);

// A flick up or down the list (15 points a frame for five frames); the
// list then glides, settles and snaps: frames are measured until it rests,
// then the next flick goes the other way.
void flick(kite::TouchDispatcher* touches, float from, float by) {
    touches->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(160, from));
    kite::Director::getInstance()->mainLoop();
    for (int k = 1; k <= 5; ++k) {
        touches->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(160, from + by * static_cast<float>(k)));
        kite::Director::getInstance()->mainLoop();
    }
    touches->touch(kite::TouchDispatcher::Ended, 1, kite::Vec2(160, from + by * 5));
}

void BM_DeceleratingFrame200(benchmark::State& state) {
    SceneQuestSelect* qs = openScene();
    AreaList& list = qs->getAreaList();
    fill(list);
    qs->setAreaList(list, -1);
    kite::Director* d = kite::Director::getInstance();
    for (int i = 0; i < 300; ++i) d->mainLoop();  // rows in place, the map's cover gone
    qs->schedule(schedule_selector(SceneQuestSelect::_Update_QSScene));
    kite::TouchDispatcher* touches = d->getTouchDispatcher();
    kite::ScrollView* view = qs->getListView();
    bool up = false;
    long allocs = 0, frames = 0, flicks = 0;
    for (auto _ : state) {
        if (!view->isDecelerating()) {
            state.PauseTiming();
            while (view->isAnimating()) d->mainLoop();  // the snap ends
            up = !up;
            flick(touches, up ? 120 : 250, up ? 15 : -15);
            ++flicks;
            state.ResumeTiming();
        }
        long before = bench_alloc::allocations();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
        ++frames;
    }
    state.counters["draw_commands"] = static_cast<double>(d->getDrawList().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["flicks"] = static_cast<double>(flicks);
    closeScene();
}
BENCHMARK(BM_DeceleratingFrame200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
