// The bath room's frame in free talk: the backdrop with its looping steam,
// tub and tub steam, a water drop, the glass, three baked character
// pictures and the open balloon with its portrait. Each iteration is one
// whole engine frame (what the client posted, actions, schedules,
// animations, the visit into the draw list); a frame has 16.7 ms.
//
// Set-up: a temporary device whose cache holds the bath's layout and
// pictures and the fixture master database, and the local server with the
// fixture world on loopback. The bath is entered as the room enters it and
// carried to its first free-talk line on a clock that then stands still,
// so the line stays open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Common/MasterData.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneBathRoom.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

using testing_support::PostQueue::step;
using testing_support::PostQueue::stepUntil;

std::string fixture(const std::string& path) { return std::string(MIVET_FIXTURES_DIR) + "/" + path; }

void copyTree(const std::string& dir, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache);
        else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

int64_t g_clock = 0;

struct Device {
    testing_support::TempDir dir;
    std::string cache;
    devserver::Server server;
    std::unique_ptr<devserver::World> world;
    mivet::SceneBathRoom* bath = nullptr;

    Device() {
        testing_support::resetEngine();
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        testing_support::PostQueue::install();
        zephraBase::IO::Directory::IMP::initialize(dir.path().c_str());
        cache = zephraBase::IO::Directory::getCacheDirectory();
        const std::string c = cache;
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([c] { return c; });
        copyTree(fixture("kit"), cache);
        copyTree(fixture("bath/files/assets"), cache);
        copyTree(fixture("bath/files/resources/ini"), cache);
        for (const std::string& name : testing_support::listDir(fixture("ssd")))
            if (name[0] != '.' && !testing_support::isDirectory(fixture("ssd/" + name)))
                testing_support::writeFile(cache + "/" + name, testing_support::readFile(fixture("ssd/" + name)));
        testing_support::writeFile(cache + "/" + devserver::World::kMasterDBName,
                                   testing_support::readFile(fixture("masterdb/") + devserver::World::kMasterDBName));
        r4MessageManager::Load_DB();
        MasterData::Set_MasterTable();
        g_clock = 1800000000LL * 1000000LL;
        UtilFunc::setClock([] { return g_clock; });
        world.reset(new devserver::World(MIVET_FIXTURES_DIR));
        world->install(server);
        server.start();
        gameData::Set_HostUrl(server.baseUrl());
        gameData::Set_HostResUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-bench");
    }

    bool enter() {
        kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<mivet::SceneBathRoom>::scene());
        step();
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        bath = holder ? dynamic_cast<mivet::SceneBathRoom*>(holder->getLayer()) : nullptr;
        return bath && stepUntil(
                           [&] {
                               g_clock += 16667;
                               return bath->getPhase() == 3 && bath->isBoxOpened();
                           },
                           std::chrono::seconds(60));
    }
};

Device& device() {
    static Device* d = [] {
        auto* made = new Device();
        made->enter();
        return made;
    }();
    return *d;
}

void BM_FreeTalkFrame(benchmark::State& state) {
    Device& d = device();
    if (!d.bath || d.bath->getPhase() != 3) {
        state.SkipWithError("the bath did not reach its free talk");
        return;
    }
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc::allocations();
        step();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["characters"] = d.bath->getInfo().characterCount;
    state.counters["phase"] = d.bath->getPhase();
    state.counters["draw_commands"] = static_cast<double>(kite::Director::getInstance()->getDrawList().size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FreeTalkFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
