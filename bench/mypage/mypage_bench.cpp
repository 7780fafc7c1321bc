// My page with ten banners, in-process against the local server on loopback
// (fixed step, the game thread draining the posted replies between frames),
// its files already in the cache from a first visit: one idle frame while a
// finger drags the lines and the carousel turns by itself (the scene's
// update, the moves, the engine's actions, schedules and visit into the
// draw list), with the allocations a frame makes; and the screen's build
// (initScene2) from that warm cache, a fresh layer each time.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "Animation/BusyIndicator.h"
#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneMypage.h"
#include "android/AssetManager.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Mypage.h"
#include "engine/FileUtils.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

// Set by the build as a macro. The server's data, the packaged assets and the files copied into
// the cache are all taken from below it.
const std::string kFixtures = MIVET_FIXTURES_DIR;
constexpr int kBanners = 10;

// Also tells whether setUpProcess has run. The server and its world are never deleted, as both
// benchmarks use the one process-wide set-up.
devserver::Server* g_server = nullptr;
devserver::World* g_world = nullptr;
// Fetched once during set-up, so the build benchmark can apply them to each new page without a
// request in between.
std::string g_bannerReply, g_messageReply;

// Runs frames until the condition holds or 60 seconds pass. The condition is tested before each
// step and once more after the deadline, so a change made by the last step still counts.
bool stepUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        testing_support::PostQueue::step();
    }
    return pred();
}

// Null when nothing runs, when the running scene is of another kind, or when its layer is another
// page. It looks the page up afresh on each call, so it can be polled while scenes change.
mivet::SceneMypage* runningPage() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? dynamic_cast<mivet::SceneMypage*>(holder->getLayer()) : nullptr;
}

// A blocking request. The length comes back separately, so the text may hold zero bytes; the
// buffer belongs to the caller and is freed here. A null buffer gives an empty string.
std::string get(const std::string& path) {
    int length = 0, status = 0;
    char* bytes = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, (g_server->baseUrl() + path).c_str(),
                                            nullptr, &length, &status, true, false);
    std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
    std::free(bytes);
    return text;
}

// The server, a device with ten banners, and a first visit that fills the
// cache and loads the owned cards; false when my page did not go idle.
bool setUpProcess() {
    // Both benchmarks call this. Only the first call does the work; later ones just ask whether my
    // page is still running.
    if (g_server) return runningPage() != nullptr;
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    ZP_android_install_file_lookup();
    testing_support::PostQueue::install();
    static android_asset::Manager* const package = android_asset::forFolder(kFixtures + "/resources-assets");
    ZP_android_io_set_asset_manager(package);
    kite::FileUtils::getInstance()->setAssetManagerProvider([] { return package; });
    g_server = new devserver::Server();
    g_world = new devserver::World(kFixtures);
    g_world->install(*g_server);
    g_server->start();
    {
        // The server is already running and may read the world from its own threads, so the list
        // is changed under its lock. The first four banners are copied out before the clear and
        // then repeated as 0 1 2 3 0 1 2 3 0 1, so the fixtures must hold at least four.
        std::lock_guard<std::mutex> hold(g_world->lock());
        picojson::array& banners = g_world->mypageState->banners;
        const picojson::array four(banners.begin(), banners.begin() + 4);
        banners.clear();
        for (int i = 0; i < kBanners; ++i) banners.push_back(four[static_cast<size_t>(i % 4)]);
    }
    gameData::Set_HostUrl(g_server->baseUrl());
    gameData::Set_HostResUrl(g_server->baseUrl());

    // The process id keeps two runs at the same time from sharing a cache.
    const std::string dir = "/tmp/mivet-bench-mypage-" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0755);
    zephraBase::IO::Directory::IMP::initialize(dir.c_str());
    const std::string cache = zephraBase::IO::Directory::getCacheDirectory();
    // The path is captured by value, because the provider is kept and called after this function
    // has returned.
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([cache] { return cache; });
    testing_support::resetEngine();
    kite::FontMetrics::getInstance()->useFixedMetric();
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
    gameData::getInstance()->setSessionId("sess-bench");
    AppDatabase::DB_SaveData();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::init();
    AppSoundPlayer::setSoundFlag(false);
    // The start-up leaves the master database and the layouts in the cache.
    for (const char* f : {"masterdb/chibichara_mot_smile_gf_anim.ssd", "mypage/resources/ini/mypage.ini",
                          "mypage/resources/ini/myp_news.ini", "kit/statusbar_regular.ini"}) {
        // The cache is flat: only the part after the last slash is kept, so
        // "mypage/resources/ini/mypage.ini" lands as "mypage.ini". Two sources with the same file
        // name would overwrite each other.
        const std::string from = kFixtures + "/" + f;
        testing_support::writeFile(cache + "/" + from.substr(from.rfind('/') + 1), testing_support::readFile(from));
    }
    AppDatabase::Set_MasterTable();
    // Asked for after the banner list was changed, so the stored reply carries all ten.
    g_bannerReply = get("banners");
    g_messageReply = get("users/message");

    zephraBase::runFirstScene(zephraBase::ZPScene<mivet::SceneMypage>::scene());
    // The page is null until its scene runs, so that is tested before its mode is read.
    return stepUntil([] { return runningPage() && runningPage()->getMode() == mivet::SceneMypage::kModeIdle; });
}

void BM_IdleFrameWhileALineIsDragged(benchmark::State& state) {
    if (!setUpProcess()) {
        state.SkipWithError("my page did not go idle");
        return;
    }
    mivet::SceneMypage* page = runningPage();
    kite::TouchDispatcher* touches = kite::Director::getInstance()->getTouchDispatcher();
    // The press and the frame that handles it come before the loop, so the counted frames hold
    // only moves.
    touches->touch(kite::TouchDispatcher::Began, 1, {160, 260});
    testing_support::PostQueue::step();
    long frames = 0, allocations = 0;
    int turns = 0, last = page->getBanner().current;
    // The position changes every 20 frames: x is 120 for frames 0 to 19, 200 for 20 to 39, then
    // 120 again. In between, the same point is sent again, so most frames carry a move without
    // distance.
    for (auto _ : state) {
        // The finger swings 40 points either side of where it began.
        const float x = 160 + 40 * static_cast<float>((frames / 20) % 2 ? 1 : -1);
        const long before = bench_alloc::allocations();
        touches->touch(kite::TouchDispatcher::Moved, 1, {x, 260});
        testing_support::PostQueue::step();
        allocations += bench_alloc::allocations() - before;
        ++frames;
        // Shows that the carousel really turned while it was measured. Turns are found by
        // comparing the index between frames, outside the allocation count.
        if (page->getBanner().current != last) {
            ++turns;
            last = page->getBanner().current;
        }
    }
    // Lifts the finger and runs a frame to handle it, so touch 1 is not still held when the next
    // benchmark uses the same process.
    touches->touch(kite::TouchDispatcher::Ended, 1, {160, 260});
    testing_support::PostQueue::step();
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["banner_turns"] = turns;
    state.counters["banners"] = page->getBanner().count;
}

void BM_BuildFromAWarmCache(benchmark::State& state) {
    if (!setUpProcess()) {
        state.SkipWithError("my page did not go idle");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        mivet::SceneMypage* page = zephraBase::ZPScene<mivet::SceneMypage>::create();
        // Keeps the page alive until the release below, whatever the autorelease pool does
        // meanwhile.
        page->retain();
        // The page is driven by hand here, so its scheduled update is taken off before the replies
        // are applied and the screen is built.
        page->unschedule(schedule_selector(mivet::SceneMypage::updateScene));
        page->applyBannerReply(g_bannerReply.c_str());
        page->applyMessageReply(g_messageReply.c_str());
        state.ResumeTiming();
        page->initScene2();
        state.PauseTiming();
        // Taking the page down is kept out of the time. Draining the pool on each pass frees what
        // the build left there, so that memory doesn't pile up over the passes. The timer must run
        // again before the pass ends.
        page->termScene();
        page->release();
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
}

}  // namespace

// Fixed counts make runs comparable: the allocations are averaged over the same 3,000 frames, and
// the number of banner turns depends on how many frames are run.
BENCHMARK(BM_IdleFrameWhileALineIsDragged)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_BuildFromAWarmCache)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
