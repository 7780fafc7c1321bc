// The material list with 500 and 1000 candidates. Its update alone: every
// filter on that keeps most cards (deck cards and twins hidden, all
// rarities), the twin test counting copies per master card, and the sort,
// for the acquisition order and for an order by level. Then the list in
// the scene, with the fixture world's card box cycled to that many cards
// and their pictures in the cache (nothing is fetched; the local server
// answers the header's player record): opening it (the
// view, the update, the first row, the cost and markers, then the frame
// that makes the rows in view and draws them), a scroll from the top to
// the bottom at 10 points a frame with the grid making entries as rows
// come in (each frame: the grid's update, then a whole engine frame), and
// the whole grid made at once as the lazy grid's yardstick.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/ReainforceScrollViewMenu.h"
#include "Scene/ReinforceLayout.h"
#include "Scene/ReinforceModel.h"
#include "Scene/SceneReinforce.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/EngineScene.h"
#include "engine/kite.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

mivet::ReinforceModel candidates(int n) {
    mivet::ReinforceModel m;
    std::vector<mivet::CompositionCardInfo> records;
    for (int i = 0; i < n; ++i) {
        FairyCardInfo c;
        c.userFairyId = 1000 + i;
        c.fairyId = 100 + i % 97;  // many twins
        c.rarity = i % 6;
        c.level = 1 + i % 40;
        c.maxLevel = 40;
        c.element = i % 3;
        c.hp = 500 + (i * 37) % 900;
        c.attack = 300 + (i * 53) % 700;
        m.baseCandidates.push_back(c);
        mivet::CompositionCardInfo r;
        r.userFairyId = c.userFairyId;
        r.composeCost = 100 + i;
        r.inDeck = i % 25 == 0;
        r.leader = i % 100 == 0;
        records.push_back(r);
    }
    m.materialCandidates = m.baseCandidates;
    m.setRecords(records);
    m.base = m.baseCandidates[1];
    m.filter.rarityChoice = mivet::FilterState::kRarityAll;
    m.filter.hideTwins = true;
    return m;
}

void BM_UpdateSozaiList(benchmark::State& state) {
    mivet::ReinforceModel m = candidates(static_cast<int>(state.range(0)));
    m.filter.sortOrder = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        m.updateSozaiList();
        benchmark::DoNotOptimize(m.shown.data());
    }
    state.counters["shown"] = static_cast<double>(m.shown.size());
}
BENCHMARK(BM_UpdateSozaiList)
    ->Args({500, mivet::FilterState::kSortAcquisition})
    ->Args({1000, mivet::FilterState::kSortAcquisition})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the list in the scene

const std::string kFixtures = MIVET_FIXTURES_DIR;
using mivet::SceneReinforce;

void copyFolder(const std::string& from, const std::string& to) {
    for (const std::string& name : testing_support::listDir(from)) {
        const std::string path = from + "/" + name;
        if (name[0] != '.' && !testing_support::isDirectory(path))
            testing_support::writeFile(to + "/" + name, testing_support::readFile(path));
    }
}

// One device for the whole run: the kit's, the screen's and the card
// pictures in its cache, the messages and master tables loaded.
const std::vector<FairyCardInfo>& worldBox() {
    static std::vector<FairyCardInfo> box;
    if (!box.empty()) return box;
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::PostQueue::install();
    const std::string dir = "/tmp/mivet-bench-reinforce-" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0755);
    zephraBase::IO::Directory::IMP::initialize(dir.c_str());
    const std::string cache = zephraBase::IO::Directory::getCacheDirectory();
    for (const char* folder : {"kit", "reinforce/resources/ssp/image", "resources-assets", "resources/card"})
        copyFolder(kFixtures + "/" + folder, cache);
    testing_support::writeFile(cache + "/" + devserver::World::kMasterDBName,
                               testing_support::readFile(kFixtures + "/masterdb/" + devserver::World::kMasterDBName));
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([cache] { return cache; });
    ResourceManager::setFetchHook([](int, const char*) { return false; });
    AppSoundPlayer::setSoundFlag(false);
    r4MessageManager::Load_DB();
    MasterData::Set_MasterTable();
    // The local server answers the header's player record.
    static devserver::Server server;
    static devserver::World world(kFixtures);
    world.install(server);
    server.start();
    gameData::Set_HostUrl(server.baseUrl());
    gameData::Set_HostResUrl(server.baseUrl());
    gameData::getInstance()->setSessionId("sess-bench");
    MasterData::Set_UserCardsData(world.ownedCardsReply());
    box = gameData::getInstance()->ownedCards;
    return box;
}

// The box cycled to n candidates with ids of their own: every fourth one a
// deck card, every fiftieth a leader.
void fillCandidates(mivet::ReinforceModel& m, int n) {
    const std::vector<FairyCardInfo>& box = worldBox();
    m = mivet::ReinforceModel();
    std::vector<mivet::CompositionCardInfo> records;
    for (int i = 0; i < n; ++i) {
        FairyCardInfo c = box[static_cast<size_t>(i) % box.size()];
        c.userFairyId = 300000 + i;
        c.hp += i;
        m.baseCandidates.push_back(c);
        mivet::CompositionCardInfo r;
        r.userFairyId = c.userFairyId;
        r.composeCost = 100 + i % 400;
        r.inDeck = i % 4 == 0;
        r.leader = i % 50 == 0;
        records.push_back(r);
    }
    m.materialCandidates = m.baseCandidates;
    m.setRecords(records);
    m.base = m.baseCandidates[1];
    gameData::getInstance()->userProfile.money = 1000000;
}

// The scene without its per-frame update (it would ask the server for the
// candidates): the benchmarks play the material list's steps themselves.
SceneReinforce* openScene(int n) {
    bench_scene::resetDirector()->setUseWallClock(false);
    kite::FontMetrics::getInstance()->useFixedMetric();
    worldBox();
    mivet::resetStoredFilters();
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneReinforce>::scene();
    auto* scene = static_cast<SceneReinforce*>(holder->getLayer());
    // The first visit's filters with every rarity: most of the box is shown.
    mivet::filter_sozai.rarityChoice = mivet::FilterState::kRarityAll;
    scene->unschedule(schedule_selector(SceneReinforce::updateScene));
    kite::Director::getInstance()->runWithScene(holder);
    kite::Director::getInstance()->mainLoop();
    fillCandidates(scene->model(), n);
    return scene;
}

void closeScene() { kite::Director::getInstance()->reset(); }

mivet::ReainforceScrollViewMenu* materialGrid(SceneReinforce* scene) {
    kite::Node* view = scene->getView(SceneReinforce::kTagSozaiView);
    return view ? dynamic_cast<mivet::ReainforceScrollViewMenu*>(view->getChildByTag(SceneReinforce::kTagSozaiGrid))
                : nullptr;
}

// What the material list's first step does: the view, the update (filters,
// twins, sort), the grid's first entry, the cost and markers, the
// indicators; shown in place at once (the slide is an action).
void buildMaterialList(SceneReinforce* scene) {
    mivet::filter_sozai.form = mivet::FilterState::FORM_MATERIAL;
    scene->model().filter = mivet::filter_sozai;
    scene->model().materialCount = 0;
    scene->createSozaiView();
    scene->model().money = gameData::getInstance()->userProfile.money;
    scene->updateSozaiList();
    scene->updateSozaiScrollView(true);
    scene->calcCoin();
    scene->checkBox();
    scene->setSortVisible(false);
    if (kite::Node* view = scene->getView(SceneReinforce::kTagSozaiView)) {
        view->setPosition(kite::Vec2(0, 0));
        view->setVisible(true);
    }
}

// One frame of the list at rest or scrolling: the grid makes the entries
// due at its offset, then the engine's frame (schedules, actions, visit).
void listFrame(SceneReinforce* scene) {
    scene->updateSozaiScrollView(false);
    kite::Director::getInstance()->mainLoop();
}

// Opening: the build step and the first frame, the one the player sees.
void BM_OpenMaterialList(benchmark::State& state) {
    SceneReinforce* scene = openScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildMaterialList(scene);
        listFrame(scene);
        state.PauseTiming();
        scene->removeChildByTag(SceneReinforce::kTagSozaiView, true);
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    buildMaterialList(scene);
    listFrame(scene);
    state.counters["shown"] = static_cast<double>(scene->model().shown.size());
    state.counters["entries_made"] = scene->getMadeEntries();
    closeScene();
}
BENCHMARK(BM_OpenMaterialList)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr float kScrollPerFrame = 10;

// The scroll from the top to the bottom, timed per frame; the list is
// opened again (untimed) whenever the bottom is reached. excess_rows: the
// most rows the grid had made beyond the lowest row in view, on any frame;
// p99_frame_us and worst_frame_us: the 99th percentile and the slowest
// frame (on a busy machine the slowest is mostly the scheduler's).
void BM_ScrollMaterialListLazy(benchmark::State& state) {
    SceneReinforce* scene = openScene(static_cast<int>(state.range(0)));
    const mivet::ReinforceLayout::Grid& g = mivet::ReinforceLayout::materialGrid();
    mivet::ReainforceScrollViewMenu* grid = nullptr;
    float top = 0, y = 0;
    int excess = 0, passes = 0;
    long frames = 0;
    std::vector<double> times;  // each frame's, in microseconds
    auto reopen = [&] {
        scene->removeChildByTag(SceneReinforce::kTagSozaiView, true);
        kite::AutoreleasePool::instance()->drain();
        buildMaterialList(scene);
        listFrame(scene);
        grid = materialGrid(scene);
        top = y = grid->getContentOffset().y;
        ++passes;
    };
    reopen();
    for (auto _ : state) {
        if (y >= 0) {
            state.PauseTiming();
            reopen();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        y = std::min(0.0f, y + kScrollPerFrame);
        grid->setContentOffset(kite::Vec2(0, y), false);
        listFrame(scene);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++frames;
        state.PauseTiming();
        const int rowsReached = static_cast<int>(std::ceil((y - top + g.viewH) / g.rowHeight));
        const int rowsMade = (scene->getMadeEntries() + g.columns - 1) / g.columns;
        excess = std::max(excess, rowsMade - rowsReached);
        state.ResumeTiming();
    }
    const int n = static_cast<int>(scene->model().shown.size());
    state.counters["shown"] = n;
    state.counters["rows"] = (n + g.columns - 1) / g.columns;
    state.counters["excess_rows"] = excess;
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p99_frame_us"] = times[times.size() * 99 / 100];
        state.counters["worst_frame_us"] = times.back();
    }
    state.counters["passes"] = passes;
    state.counters["frames"] = static_cast<double>(frames);
    closeScene();
}
BENCHMARK(BM_ScrollMaterialListLazy)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The yardstick: the list opened with every entry made at once (the grid
// at its bottom makes them all), then one frame drawing it.
void BM_BuildWholeMaterialGrid(benchmark::State& state) {
    SceneReinforce* scene = openScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildMaterialList(scene);
        if (mivet::ReainforceScrollViewMenu* grid = materialGrid(scene)) grid->setContentOffset(kite::Vec2(0, 0), false);
        listFrame(scene);
        state.PauseTiming();
        scene->removeChildByTag(SceneReinforce::kTagSozaiView, true);
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    buildMaterialList(scene);
    if (mivet::ReainforceScrollViewMenu* grid = materialGrid(scene)) grid->setContentOffset(kite::Vec2(0, 0), false);
    listFrame(scene);
    state.counters["entries_made"] = scene->getMadeEntries();
    closeScene();
}
BENCHMARK(BM_BuildWholeMaterialGrid)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
