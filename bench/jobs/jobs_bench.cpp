// The job deck over 500 owned cards: the whole list rebuilt (filter, sort,
// one strip entry a card, the one-character check and the packing), and
// one drop of a strip card on a slot (the record, the check and the
// packing again). Targets: under 20 ms for the list, under 5 ms a drop.
//
// Set-up: a temporary device whose cache holds the kit's and the jobs'
// pictures, the layouts, the card pictures and the fixture master
// database; 500 owned cards of 40 characters on twelve card pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/room/ArbeitDeck.h"
#include "devserver/World.h"
#include "engine/Scene.h"
#include "engine/kite.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

std::string fixture(const std::string& path) { return std::string(MIVET_FIXTURES_DIR) + "/" + path; }

void copyTree(const std::string& dir, const std::string& cache, const std::string& suffix = "") {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache, suffix);
        else if (suffix.empty() || (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
            testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

struct Device {
    testing_support::TempDir dir;
    mivetRoom::ArbeitDeck* deck = nullptr;

    Device() {
        testing_support::resetEngine();
        testing_support::PostQueue::install();
        zephraBase::IO::Directory::IMP::initialize(dir.path().c_str());
        const std::string cache = zephraBase::IO::Directory::getCacheDirectory();
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([cache] { return cache; });
        copyTree(fixture("kit"), cache);
        copyTree(fixture("jobs/files/assets"), cache);
        copyTree(fixture("jobs/files/resources/ini"), cache);
        copyTree(fixture("resources/card"), cache, "_l3.jpg");
        testing_support::writeFile(cache + "/" + devserver::World::kMasterDBName,
                                   testing_support::readFile(fixture("masterdb/") + devserver::World::kMasterDBName));
        // Nothing is fetched: a picture the cache lacks is left out at once.
        ResourceManager::setFetchHook([](int, const char* name) {
            std::fprintf(stderr, "bench: no %s\n", name);
            return false;
        });
        r4MessageManager::Load_DB();
        MasterData::Set_MasterTable();
        std::vector<FairyCardInfo>& owned = gameData::getInstance()->ownedCards;
        owned.clear();
        for (int i = 0; i < 500; ++i) {
            FairyCardInfo c;
            c.userFairyId = 1 + i;
            c.fairyId = 101 + i % 10;
            c.limitBreakCount = i % 3;
            c.mivetId = 1 + i % 40;
            c.element = i % 3;
            c.level = 1 + i % 50;
            c.rarity = i % 11;
            owned.push_back(c);
        }
        kite::Scene* scene = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(scene);
        deck = mivetRoom::ArbeitDeck::create();
        ARBEIT_DATA job;
        job.id = 1;
        job.exec_time = 1;
        deck->setArbeitData(job);
        scene->addChild(deck, 2, 200);
        deck->createUI(scene);
        testing_support::PostQueue::step();
    }
};

Device& device() {
    static Device* d = new Device();
    return *d;
}

void BM_UpdateList500(benchmark::State& state) {
    Device& d = device();
    int order = 0;
    for (auto _ : state) {
        d.deck->updateList(0, order);
        order = (order + 1) % 13;
    }
    state.counters["shown"] = static_cast<double>(d.deck->getShownCards().size());
}
BENCHMARK(BM_UpdateList500)->Unit(benchmark::kMillisecond);

void BM_DropOnSlot500(benchmark::State& state) {
    Device& d = device();
    d.deck->updateList(0, 0);
    int entry = 0;
    for (auto _ : state) {
        d.deck->changeFromListToDeck(entry % 3, entry);
        state.PauseTiming();
        if (entry % 3 == 2)
            for (int s = 0; s < 3; ++s) d.deck->removeDeck(s);
        entry = (entry + 1) % 400;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropOnSlot500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
