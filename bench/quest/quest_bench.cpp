// The quest map at its largest: 32 columns by 200 rows (a square and a
// path piece in turn up every column, 3,200 squares with their icons), 32
// turn arrows and 32 symbols, every square with its chip in "results".
//   BM_GenerateMap: _Generate_Map of that map onto a fresh map sprite (its
//     check, its walks, every tile, icon, gimmick and symbol); the aim is
//     under 16 ms, one frame.
//   BM_ResumeMap: _Resume_Map (with _Get_MapResumeData) of a 200-entry
//     route up that map's first column; the aim is under 16 ms.
//   BM_SaveQuestData: Save_QuestData of a full record (50 drops, 200
//     route entries, 3 badges) with that stage, as the map saves while it
//     is walked (the stage's text kept from the save before); the aim is
//     under 2 ms.
//   BM_SerializeStage: that stage's start reply written as text, what the
//     first save after the stage is set adds.
//   BM_IdleMapFrame: one engine frame (update and draw) of that map waiting
//     for its die, every icon jumping, the Go button pulsing; the aim is
//     under 2 ms, and what a frame allocates.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "QuestMapText.h"
#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Quest/SceneQuest.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

constexpr int kColumns = 32, kRows = 200, kObjects = 32;

picojson::object bigStage() {
    static const char* const kSquares[] = {"plain", "yellow", "cyan", "green", "die", "pink", "purple", "event"};
    std::string text = "stage 100199\nname big\nlevels 12 2\ngrid\n";
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            std::string cell;
            if (row % 2) cell = "v";
            else if (row == 0) cell = col == 0 ? "goal" : "plain";
            else if (row == kRows - 2 && col == 0) cell = "start:u";
            else cell = std::string(kSquares[(row / 2 + col) % 8]) + ":u";
            text += cell + (col + 1 < kColumns ? " " : "\n");
        }
    }
    text += "end\n";
    for (int i = 0; i < kObjects; ++i) {
        text += "gimmick turn " + std::to_string(i) + " " + std::to_string(2 + 2 * i) + " : u u\n";
        text += "symbol " + std::to_string(i + 1) + " greeting : " + std::to_string(i) + " " + std::to_string(4 + 4 * i) +
                " " + std::to_string(i) + " " + std::to_string(6 + 4 * i) + "\n";
    }
    return quest_text::reply(quest_text::parse(text));
}

struct Device {
    testing_support::TempDir dir;
    std::string cache;

    Device() {
        zephraBase::IO::Directory::IMP::initialize(dir.path().c_str());
        cache = zephraBase::IO::Directory::getCacheDirectory();
        const std::string fx = MIVET_FIXTURES_DIR;
        std::function<void(const std::string&)> walk = [&](const std::string& from) {
            for (const std::string& name : testing_support::listDir(from)) {
                const std::string path = from + "/" + name;
                if (testing_support::isDirectory(path)) walk(path);
                else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
            }
        };
        walk(fx + "/quest/assets");
        walk(fx + "/quest/resources");
        for (const char* a : {"qst_start_anim.ssd", "chibichara_mot_idl_f_anim.ssd", "chibichara_mot_wavehand_f_anim.ssd",
                              "vx_dice_anime_1.ssd"})
            testing_support::writeFile(cache + "/" + a, testing_support::readFile(fx + "/ssd/" + a));
        // The balloons are the kit's pictures, the title's badges quest select's.
        for (const char* p : {"cmm_balloon_1.png", "cmm_balloon_5.png", "qst_badge_00.png", "qst_badge_01.png"})
            testing_support::writeFile(cache + "/" + p, testing_support::readFile(fx + "/resources-assets/" + p));
        const std::string c = cache;
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([c] { return c; });
        testing_support::resetEngine();
        kite::FontMetrics::getInstance()->useFixedMetric();
        gameData* gd = gameData::getInstance();
        gd->Set_QuestJson(0, bigStage());
        gd->stageId = 100199;
        gd->questDeckIndex = 0;
    }
};

Device& device() {
    static Device* d = new Device();
    return *d;
}

void BM_GenerateMap(benchmark::State& state) {
    device();
    testing_support::resetEngine();
    mivet::SceneQuest* scene = mivet::SceneQuest::create();
    scene->retain();
    scene->_Get_GameData();
    long cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kite::Sprite* map = mivet::SceneQuest::makeSprite("sysbase.png", kite::Rect(0, 0, 320, 240));
        map->retain();
        scene->chip.reset();
        state.ResumeTiming();
        if (!scene->_Generate_Map(map)) state.SkipWithError("the map was refused");
        state.PauseTiming();
        cells = static_cast<long>(scene->chip->map->count());
        map->release();
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["gimmicks"] = kObjects;
    state.counters["symbols"] = kObjects;
    scene->release();
}
BENCHMARK(BM_GenerateMap)->Unit(benchmark::kMillisecond);

// A record of a long quest: 200 route entries up the first column (from
// the start), every list full.
void fillRecord(mivet::SceneQuest* scene, QuestInfo_& q) {
    q.routeCount = 0;
    for (int row = kRows - 2; row >= 0 && q.routeCount < QuestInfo_::kMaxRoutes; --row) {
        for (int col = 0; col < 2 && q.routeCount < QuestInfo_::kMaxRoutes; ++col) {
            const ChipInfo c = scene->_Get_Chip(col, row);
            q.routeA[q.routeCount] = static_cast<int32_t>(c.id);
            q.routeB[q.routeCount] = col;
            q.routeC[q.routeCount] = row;
            ++q.routeCount;
        }
    }
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) {
        q.cards[i].entryId = 1000 + i;
        q.cards[i].entryKind = "Oval";
        q.cards[i].entryName = "金色精靈卵";
        q.cards[i].entryValue1 = 6;
    }
    q.cardCount = QuestInfo_::kMaxCards;
    for (int i = 0; i < QuestInfo_::kMaxBadges; ++i) q.badges[i] = "{\"id\":3001,\"type\":\"Badge\"}";
    q.badgeCount = QuestInfo_::kMaxBadges;
}

void BM_ResumeMap(benchmark::State& state) {
    device();
    testing_support::resetEngine();
    mivet::SceneQuest* scene = mivet::SceneQuest::create();
    scene->retain();
    scene->_Get_GameData();
    kite::Node* layer = kite::Node::create();
    layer->retain();
    mivet::SceneQuest::mapLayer = layer;
    for (auto _ : state) {
        state.PauseTiming();
        layer->removeAllChildren();
        kite::Sprite* map = mivet::SceneQuest::makeSprite("sysbase.png", kite::Rect(0, 0, 320, 240));
        layer->addChild(map, 0, mivet::SceneQuest::kTagMapSprite);
        scene->chip.reset();
        if (!scene->_Generate_Map(map)) state.SkipWithError("the map was refused");
        fillRecord(scene, *scene->questInfo);
        state.ResumeTiming();
        scene->_Resume_Map();
        state.PauseTiming();
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    state.counters["routes"] = scene->questInfo->routeCount;
    mivet::SceneQuest::mapLayer = nullptr;
    layer->release();
    scene->release();
}
BENCHMARK(BM_ResumeMap)->Unit(benchmark::kMillisecond);

void BM_SaveQuestData(benchmark::State& state) {
    device();
    testing_support::resetEngine();
    mivet::SceneQuest* scene = mivet::SceneQuest::create();
    scene->retain();
    scene->_Get_GameData();
    kite::Sprite* map = mivet::SceneQuest::makeSprite("sysbase.png", kite::Rect(0, 0, 320, 240));
    map->retain();
    if (!scene->_Generate_Map(map)) state.SkipWithError("the map was refused");
    fillRecord(scene, *scene->questInfo);
    gameData* gd = gameData::getInstance();
    gd->Set_QuestResumeData(scene->questInfo.get());
    for (auto _ : state) {
        if (!gd->Save_QuestData(3)) state.SkipWithError("the save failed");
    }
    state.counters["file_bytes"] =
        static_cast<double>(testing_support::fileSize(zephraBase::IO::Directory::getDocumentsDirectory() + "/restore1.rd"));
    map->release();
    scene->release();
}
BENCHMARK(BM_SaveQuestData)->Unit(benchmark::kMillisecond);

// The stage's part of a save alone: its start reply as text.
void BM_SerializeStage(benchmark::State& state) {
    device();
    const picojson::object& stage = gameData::getInstance()->questJson[0];
    size_t bytes = 0;
    for (auto _ : state) bytes = JSON::serialize(stage).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeStage)->Unit(benchmark::kMillisecond);

void BM_IdleMapFrame(benchmark::State& state) {
    device();
    testing_support::resetEngine();
    // Each run opens the stage afresh (the opening saves it as started).
    gameData::getInstance()->resumeStored = false;
    gameData::getInstance()->restoreState = 0;
    kite::Director* d = kite::Director::getInstance();
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<mivet::SceneQuest>::scene();
    d->runWithScene(holder);
    auto* map = static_cast<mivet::SceneQuest*>(holder->getLayer());
    for (int i = 0; i < 2000 && !(map->mapTouch && map->state.compareProcess(&mivet::SceneQuest::setIdle)); ++i)
        d->mainLoop();
    if (!map->mapTouch) state.SkipWithError("the map never waited for its die");
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc::allocations();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(d->getDrawList().commands().size());
    testing_support::resetEngine();
}
BENCHMARK(BM_IdleMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
