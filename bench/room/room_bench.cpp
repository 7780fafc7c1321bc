// The character room's frames: the top screen with all 35 cells filled and
// pulsing, ten particles in flight to the counter and the rank gauge
// running; and the settings screen's mini character tab with 24 mini
// characters dancing their idle. Each iteration is one whole engine frame
// (what the client posted, actions, schedules, animations, the visit into
// the draw list); a frame has 16.7 ms.
//
// Set-up: a temporary device whose cache holds the room's layouts and
// pictures and the fixture master database, and the local server with the
// fixture world on loopback, its room changed for the figures above. The
// room is entered as the footer enters it and settled on its screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/room/TakeData.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Room.h"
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

// Flattens the tree: a file at any depth lands directly in the cache folder under its bare name,
// so two files of the same name in different subfolders would compete for one place.
void copyTree(const std::string& dir, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache);
        else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

// Owns what the room runs on: the cache folder, the local server and the world behind its replies.
// The room pointer is only borrowed from the running scene, and stays null until enter() finds it.
struct Device {
    testing_support::TempDir dir;
    std::string cache;
    devserver::Server server;
    std::unique_ptr<devserver::World> world;
    SceneMivvetRoom* room = nullptr;

    // The order matters: the cache path is known only once the directory is initialized, the files
    // are in place before the master data is loaded, and the world is installed before the server
    // starts. The room's figures are set last, ahead of enter(), which makes the first request for
    // them.
    Device() {
        testing_support::resetEngine();
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        testing_support::PostQueue::install();
        zephraBase::IO::Directory::IMP::initialize(dir.path().c_str());
        cache = zephraBase::IO::Directory::getCacheDirectory();
        // The provider captures this copy by value, so it holds no pointer back into the Device.
        const std::string c = cache;
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([c] { return c; });
        copyTree(fixture("kit"), cache);
        copyTree(fixture("room/files/assets"), cache);
        copyTree(fixture("room/files/resources/ini"), cache);
        // Unlike copyTree, this takes only the folder's top level and leaves out names that begin
        // with a dot.
        for (const std::string& name : testing_support::listDir(fixture("ssd")))
            if (name[0] != '.' && !testing_support::isDirectory(fixture("ssd/" + name)))
                testing_support::writeFile(cache + "/" + name, testing_support::readFile(fixture("ssd/" + name)));
        testing_support::writeFile(cache + "/" + devserver::World::kMasterDBName,
                                   testing_support::readFile(fixture("masterdb/") + devserver::World::kMasterDBName));
        r4MessageManager::Load_DB();
        MasterData::Set_MasterTable();
        world.reset(new devserver::World(MIVET_FIXTURES_DIR));
        world->install(server);
        server.start();
        // The address is asked for after start(), when the server is listening; game calls and
        // resource downloads both go to it.
        gameData::Set_HostUrl(server.baseUrl());
        gameData::Set_HostResUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-bench");
        // Every cell filled, grades 1 to 5 in turn; 24 mini characters.
        std::lock_guard<std::mutex> hold(world->lock());
        // Changed under the world's lock, which is held to the end of the constructor, since the
        // server is already running and may read the same state.
        devserver::World::RoomState& r = *world->roomState;
        // The second number differs for every cell: cell 0 gets {1, 10}, cell 7 gets {3, 17} and
        // cell 34 gets {5, 44}.
        for (int i = 0; i < devserver::World::RoomState::kFields; ++i) r.fields[i] = {1 + i % 5, 10 + i};
        r.fieldsSent = devserver::World::RoomState::kFields;
        picojson::array minis;
        // Three kinds shared out in turn, so each is used by eight of the 24.
        const int ids[3] = {1, 2, 11};
        for (int k = 0; k < 24; ++k) {
            picojson::object m;
            // Unique for each entry, 100 to 123, while mini_mivet_id repeats: k = 23 gives 123 and
            // kind 11.
            m["user_mini_mivet_id"] = picojson::value(static_cast<int64_t>(100 + k));
            m["mini_mivet_id"] = picojson::value(static_cast<int64_t>(ids[k % 3]));
            m["name"] = picojson::value(std::string("mini"));
            minis.push_back(picojson::value(m));
        }
        r.minis = minis;
    }

    // Runs the scene, steps one frame so that it becomes the running one, then digs the room out
    // of its holder. Gives false when the cast fails or the top screen is not up within 60
    // seconds; after a timeout room is still set, so callers have to check for the take data as
    // well.
    bool enter() {
        kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<SceneMivvetRoom>::scene());
        step();
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        room = holder ? dynamic_cast<SceneMivvetRoom*>(holder->getLayer()) : nullptr;
        // Both conditions are needed, as the top screen benchmark works on the take data and not
        // just on the state.
        return room && stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop && room->getTakeData(); },
                                 std::chrono::seconds(60));
    }
};

// One device for both benchmarks, made on first use and never deleted, so no teardown runs at
// exit. They therefore share one room: the settings benchmark moves it off the top screen, which
// is why the top screen has to be measured first.
Device& device() {
    static Device* d = [] {
        auto* made = new Device();
        // The result is not looked at here; each benchmark checks what it needs from the room and
        // reports an error through its state.
        made->enter();
        for (int i = 0; i < 120; ++i) step();  // the tiles faded in and pulsing
        return made;
    }();
    return *d;
}

// Counts the particles in flight by their tags: base plus cell number, so a cell counts once at
// most.
int particles(TakeData* field) {
    int n = 0;
    for (int p = 0; p < RoomGrid::kCells; ++p) n += field->getChildByTag(TakeData::kTagParticleBase + p) ? 1 : 0;
    return n;
}

void BM_TopScreenFrame(benchmark::State& state) {
    Device& d = device();
    TakeData* field = d.room ? d.room->getTakeData() : nullptr;
    if (!field) {
        state.SkipWithError("the room did not reach its top screen");
        return;
    }
    long allocs = 0;
    int next = 0;
    for (auto _ : state) {
        // Ten particles in flight: each one landed is sent off again.
        state.PauseTiming();
        // Tops the field up to ten. With three landed, seven are left and three more tiles are
        // sent off. The loop ends only because changeImage adds a child with the particle tag for
        // its tile.
        while (particles(field) < 10) {
            kite::Sprite* tile = field->getTile(next);
            // Carries on round the cells across frames, cell 34 being followed by cell 0, so the
            // load is spread over all the tiles.
            next = (next + 1) % RoomGrid::kCells;
            // A tile whose particle is still in flight is passed over, as its tag is already
            // taken.
            if (tile && !field->getChildByTag(TakeData::kTagParticleBase + tile->getTag())) field->changeImage(tile);
        }
        state.ResumeTiming();
        // Read after the refill, so the allocations made by sending particles off are left out,
        // just as their time is.
        const long before = bench_alloc::allocations();
        step();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["pulsing_tiles"] = RoomGrid::kCells;
    state.counters["draw_commands"] = static_cast<double>(kite::Director::getInstance()->getDrawList().size());
    state.counters["particles"] = particles(field);
    // kAvgIterations divides the sum by the iterations: 600 allocations over 200 frames show as 3.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TopScreenFrame)->Unit(benchmark::kMillisecond);

void BM_SettingsMiniCharactersFrame(benchmark::State& state) {
    Device& d = device();
    if (!d.room) {
        state.SkipWithError("no room");
        return;
    }
    // The library may call this function several times while it settles on an iteration count; the
    // check keeps the settings screen from being built again on the later calls.
    if (d.room->getState() != SceneMivvetRoom::kStateSettings) {
        d.room->createRoomConfig();
        kite::Node* settings = d.room->getChildByTag(SceneMivvetRoom::kTagSettings);
        kite::Node* tabs = settings ? settings->getChildByTag(SceneMivvetRoom::kTagTabMenu) : nullptr;
        // A missing settings screen or tab menu is not reported here; the tab is then not pushed,
        // and the count of mini characters below is what tells.
        if (tabs) d.room->pushTabRoomConfig(tabs->getChildByTag(1));
        // Ten untimed frames let the newly opened tab settle before measuring.
        for (int i = 0; i < 10; ++i) step();
    }
    // Fewer or more characters would give a figure that cannot be compared with other runs, so the
    // benchmark gives up instead.
    if (d.room->getMinis().size() != 24u) {
        state.SkipWithError("not 24 mini characters");
        return;
    }
    long allocs = 0;
    for (auto _ : state) {
        // Nothing has to be topped up between frames here, so the whole loop body is timed.
        const long before = bench_alloc::allocations();
        step();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["mini_characters"] = static_cast<double>(d.room->getMinis().size());
    state.counters["draw_commands"] = static_cast<double>(kite::Director::getInstance()->getDrawList().size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsMiniCharactersFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
