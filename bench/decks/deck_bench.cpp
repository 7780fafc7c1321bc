// The owned-card strip of the deck scene at 500 and 1000 cards, against
// the shared DragScrollView with the same pictures: a build (every entry,
// then the layout), a sort (then the layout) and a frame of a finger
// dragging the strip (one touch move, then a whole engine frame). The
// strip's cards cycle through the fixture world's card box, so its
// pictures are the few dozen the deck scene shows. Then the deck scene
// itself with 1000 owned cards, in-process against the local server:
// entering organize mode (the strip shown, filtered and laid out, the
// panel switched), measured alone.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Common/MasterData.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "Widgets/DragScrollView.h"
#include "engine/EngineScene.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/CardBox.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"
#include "support/DragFrames.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

const std::string kFixtures = MIVET_FIXTURES_DIR;
// Both list builders take this start and step, so the two widgets are given the same row geometry
// and their times can be compared.
const kite::Vec2 kStart(60, 70), kStep(60, 0);

// Created once by setUpProcess and kept until the process ends. g_server is also the mark that the
// set-up has been done.
devserver::Server* g_server = nullptr;
devserver::World* g_world = nullptr;
std::string g_dir;

// Copies one level only: subfolders and names starting with a dot are left out. The target is
// flat, so a file copied later replaces an earlier one of the same name.
void copyFolder(const std::string& from, const std::string& to) {
    for (const std::string& name : testing_support::listDir(from)) {
        const std::string path = from + "/" + name;
        if (name[0] != '.' && !testing_support::isDirectory(path))
            testing_support::writeFile(to + "/" + name, testing_support::readFile(path));
    }
}

// One device for the whole run: the kit's, the deck screens' and the card
// pictures in its cache, the master tables loaded, the local server on.
void setUpProcess() {
    // The library may enter a benchmark function several times while it looks for an iteration
    // count, and cards() calls this each time, so repeat calls must cost nothing and must not
    // start a second server.
    if (g_server) return;
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::PostQueue::install();
    g_dir = "/tmp/mivet-bench-decks-" + std::to_string(::getpid());
    ::mkdir(g_dir.c_str(), 0755);
    // The directory root has to be set before the cache directory is asked for on the next line;
    // everything copied below lands there.
    zephraBase::IO::Directory::IMP::initialize(g_dir.c_str());
    const std::string cache = zephraBase::IO::Directory::getCacheDirectory();
    for (const char* folder : {"kit", "decks/resources/ini", "decks/resources/ssp/image", "resources/card"})
        copyFolder(kFixtures + "/" + folder, cache);
    testing_support::writeFile(cache + "/" + devserver::World::kMasterDBName,
                               testing_support::readFile(kFixtures + "/masterdb/" + devserver::World::kMasterDBName));
    // The lambda holds its own copy of the path, because the provider is kept after this function
    // has returned. The files are in place and the provider is set before the message and master
    // tables are loaded.
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([cache] { return cache; });
    r4MessageManager::Load_DB();
    MasterData::Set_MasterTable();
    g_server = new devserver::Server();
    g_world = new devserver::World(kFixtures);
    // The routes are installed before the server starts, and its base URL is read only after the
    // start.
    g_world->install(*g_server);
    g_server->start();
    gameData::Set_HostUrl(g_server->baseUrl());
    gameData::Set_HostResUrl(g_server->baseUrl());
    gameData::getInstance()->setSessionId("sess-bench");
}

// The box's cards, cycled to n with ids of their own and HP + attack apart.
std::vector<FairyCardInfo> cards(int n) {
    setUpProcess();
    // Filled on the first call and then kept, so every size and every benchmark cycles through the
    // same cards even when the game data's owned cards are replaced later. Cards for which
    // isSozaiCard holds are left out.
    static std::vector<FairyCardInfo> box;
    if (box.empty()) {
        MasterData::Set_UserCardsData(g_world->ownedCardsReply());
        for (const FairyCardInfo& c : gameData::getInstance()->ownedCards)
            if (!UtilFunc::isSozaiCard(c)) box.push_back(c);
    }
    std::vector<FairyCardInfo> out;
    for (int i = 0; i < n; ++i) {
        // The box must hold at least one card, as its size is the divisor. With 40 cards in the
        // box, entry 85 is a copy of card 5, with the id 200085 and 85 added to its HP.
        FairyCardInfo c = box[static_cast<size_t>(i) % box.size()];
        c.userFairyId = 200000 + i;
        // Copies of one card would otherwise tie in the total ability order. Entries 5 and 45 of a
        // 40-card box now differ by 40 HP.
        c.hp += i;
        out.push_back(c);
    }
    return out;
}

// The file names of the same cards in the same order, for the list that takes names instead of
// records.
std::vector<std::string> pictures(const std::vector<FairyCardInfo>& records) {
    std::vector<std::string> names;
    for (const FairyCardInfo& c : records)
        names.push_back(UtilFunc::getFairyFilename(c, UtilFunc::CARD_SIZE_L3));
    return names;
}

// With the wall clock off, the time a frame advances does not hang on how fast the machine runs
// the benchmark.
void resetDirector() { bench_scene::resetDirector()->setUseWallClock(false); }

// The caller must retain the list or add it to a scene before the autorelease pool is next
// drained. The layout is a separate step, plugItem, which comes after the direction is set.
mivet::DeckScrollView* buildStrip(const std::vector<FairyCardInfo>& records, DragMenu* floating) {
    mivet::DeckScrollView* list =
        mivet::DeckScrollView::create(kite::Size(320, 120), records, 0, kStart, kStep, floating);
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    list->plugItem();
    return list;
}

// Here each entry is given its index for its place, and the content width is worked out by hand:
// 500 names make 60 * 500 + 60 = 30060.
DragScrollView* buildDragList(const std::vector<std::string>& names, DragMenu* floating) {
    DragScrollView* list = DragScrollView::create(kite::Size(320, 120), floating);
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    for (size_t i = 0; i < names.size(); ++i) list->addChildSelf(names[i].c_str(), kStart, kStep, static_cast<int>(i));
    list->setContentSize(kite::Size(kStep.x * static_cast<float>(names.size()) + kStart.x, 120));
    return list;
}

void BM_BuildDeckScrollView(benchmark::State& state) {
    resetDirector();
    const std::vector<FairyCardInfo> records = cards(static_cast<int>(state.range(0)));
    // Overwritten in every round, so the counter shows the last build and not a sum or a mean.
    long bytes = 0;
    for (auto _ : state) {
        const long before = bench_alloc::liveBytes();
        mivet::DeckScrollView* list = buildStrip(records, nullptr);
        list->retain();
        // Read before the drain, so objects still waiting in the autorelease pool count as part of
        // the list.
        bytes = bench_alloc::liveBytes() - before;
        // The drain drops the pool's reference and the release below drops ours, so one round's
        // list is gone before the next is built. Both are inside the timed loop, so a build's time
        // includes its teardown.
        kite::AutoreleasePool::instance()->drain();
        list->release();
    }
    state.counters["list_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_BuildDeckScrollView)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BuildDragScrollView(benchmark::State& state) {
    resetDirector();
    // The names are worked out before the loop, so their cost is not in the measured time.
    const std::vector<std::string> names = pictures(cards(static_cast<int>(state.range(0))));
    long bytes = 0;
    for (auto _ : state) {
        const long before = bench_alloc::liveBytes();
        DragScrollView* list = buildDragList(names, nullptr);
        list->retain();
        bytes = bench_alloc::liveBytes() - before;
        kite::AutoreleasePool::instance()->drain();
        list->release();
    }
    state.counters["list_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_BuildDragScrollView)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SortDeckScrollView(benchmark::State& state) {
    resetDirector();
    mivet::DeckScrollView* list = buildStrip(cards(static_cast<int>(state.range(0))), nullptr);
    list->retain();
    // Two orders take turns, cost on even rounds and total ability on odd ones, so a round does
    // not merely sort a list already in that order.
    const UtilFunc::CompFairyFunc orders[] = {UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_COST_BIG),
                                              UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_TOTAL_ABILITY_BIG)};
    int n = 0;
    for (auto _ : state) {
        list->sort(orders[n++ % 2]);
        list->plugItem();
    }
    list->release();
}
BENCHMARK(BM_SortDeckScrollView)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DragDeckScrollView(benchmark::State& state) {
    resetDirector();
    const std::vector<FairyCardInfo> records = cards(static_cast<int>(state.range(0)));
    kite::Scene* scene = kite::Scene::create();
    // The floating menu is made first because the list takes it at creation. It may be null, and
    // then the strip is built without one; otherwise its order of 1000 puts it above the strip.
    DragMenu* floating = mivet::DeckScrollView::createFloatingMenu();
    if (floating) scene->addChild(floating, 1000);
    mivet::DeckScrollView* list = buildStrip(records, floating);
    list->setPosition(kite::Vec2(0, 20));
    scene->addChild(list);
    kite::Director::getInstance()->runWithScene(scene);
    // The scene's own step each frame: the long press, the culling.
    bench_drag::dragFrames(state, list, 90, [list] { list->update(); });
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_DragDeckScrollView)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The scene, position, order and drag arguments match the deck strip's benchmark, so what differs
// is the list and its floating menu.
void BM_DragDragScrollView(benchmark::State& state) {
    resetDirector();
    const std::vector<std::string> names = pictures(cards(static_cast<int>(state.range(0))));
    kite::Scene* scene = kite::Scene::create();
    DragMenu* floating = DragMenu::create(nullptr);
    scene->addChild(floating, 1000);
    DragScrollView* list = buildDragList(names, floating);
    list->setPosition(kite::Vec2(0, 20));
    scene->addChild(list);
    kite::Director::getInstance()->runWithScene(scene);
    bench_drag::dragFrames(state, list, 90, [list] { list->update(); });
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_DragDragScrollView)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_EnterOrganizeMode(benchmark::State& state) {
    // Called directly, as this benchmark does not go through cards(), and it needs the server and
    // the world.
    setUpProcess();
    resetDirector();
    HttpConnectionTestPeer::resetHttp();
    {
        // The running server answers from the same world, so the size is changed under its lock.
        // The block ends before the scene is made, so the lock is not held while the scene loads.
        std::lock_guard<std::mutex> hold(g_world->lock());
        g_world->cardBox->setSize(static_cast<int>(state.range(0)));
    }
    SceneRoutes::setDeckReturnTarget(0);
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<mivet::SceneDeckOrganize>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    auto* scene = static_cast<mivet::SceneDeckOrganize*>(holder->getLayer());
    // The scene's loading is carried by posted calls, which have to be stepped here until it is
    // idle. All of this happens before the timed loop.
    if (!testing_support::PostQueue::stepUntil([scene] { return scene->getState() == mivet::SceneDeckOrganize::STATE_IDLE; })) {
        state.SkipWithError("the deck scene never became ready");
        return;
    }
    for (auto _ : state) {
        scene->toDeckOrganize();
        // Going back to the confirm mode is needed so that the next round enters organize mode
        // again, but it is kept out of the time.
        state.PauseTiming();
        scene->toDeckConfirm();
        state.ResumeTiming();
    }
    // Taken from the game data and not from the argument, so it shows how many cards the scene
    // really worked with.
    state.counters["cards"] = static_cast<double>(gameData::getInstance()->ownedCards.size());
    HttpConnectionTestPeer::resetHttp();
    kite::Director::getInstance()->reset();
}
BENCHMARK(BM_EnterOrganizeMode)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
