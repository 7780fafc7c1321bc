// The supporter screen with 200 supporters in each of two groups: a tab
// switch (the list refilled from the stored reply, sorted by points, every
// row rebuilt with its card, marks, texts and points). The pictures are the
// fixtures' placeholders; nothing is fetched.
#include <benchmark/benchmark.h>

#include <string>

#include "Manager/AppSoundPlayer.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "engine/EngineScene.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace {

// Taken from the list's own capacity, so each generated group fills the list exactly and follows
// that limit if it changes.
constexpr int kSupporters = HelperList::kMaxRecords;

// Builds one group of the reply, with numbers sent as strings. Ids run upwards from base, so bases
// at least kSupporters apart keep two groups from sharing an id.
picojson::array group(int base, bool withFlags) {
    picojson::array users;
    for (int i = 0; i < kSupporters; ++i) {
        picojson::object card;
        card["fairy_id"] = picojson::value(std::to_string(101 + i % 10));
        card["limit_break_count"] = picojson::value(std::to_string(i % 3));
        // Cycles through 10 to 59, so a card's level stays below its max_level of 60.
        card["level"] = picojson::value(std::to_string(10 + i % 50));
        card["max_level"] = picojson::value(std::to_string(60));
        card["rarity"] = picojson::value(std::to_string(2 + i % 2));
        card["hp"] = picojson::value(std::to_string(1000 + 7 * i));
        card["attack"] = picojson::value(std::to_string(900 + 5 * i));
        picojson::object u;
        u["id"] = picojson::value(std::to_string(base + i));
        u["name"] = picojson::value("支援者 " + std::to_string(i));
        u["level"] = picojson::value(std::to_string(1 + i % 99));
        // Scatters the points so the sort has work: i = 32 gives 1184 and i = 33 wraps to 20. As
        // 37 and 1201 share no factor, no two of the 200 rows tie.
        u["gacha_point"] = picojson::value(std::to_string((i * 37) % 1201));
        u["before_hour"] = picojson::value(std::to_string(i % 72));
        u["battle_arena_rank_id"] = picojson::value(std::to_string(i % 16));
        u["leader_user_fairy"] = picojson::value(card);
        // Without the flags both keys are left out altogether, not sent as false.
        if (withFlags) {
            u["fellow?"] = picojson::value(i % 2 == 0);
            u["guild?"] = picojson::value(true);
        }
        users.push_back(picojson::value(u));
    }
    return users;
}

void BM_TabSwitch200(benchmark::State& state) {
    bench_scene::resetDirector()->setUseWallClock(false);
    kite::FontMetrics::getInstance()->useFixedMetric();
    ResourceManager::setFetchHook([](int, const char*) { return false; });
    AppSoundPlayer::setSoundFlag(false);
    const std::string assets = std::string(MIVET_FIXTURES_DIR) + "/quest_select/assets";
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([assets] { return assets; });
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneQuestSelect>::scene();
    auto* qs = static_cast<SceneQuestSelect*>(holder->getLayer());
    // Must come before the first mainLoop, or that frame could run the scene's own start; the
    // window is built by hand below instead.
    qs->unschedule(schedule_selector(SceneQuestSelect::_Init_Scene));
    kite::Director::getInstance()->runWithScene(holder);
    kite::Director::getInstance()->mainLoop();
    qs->buildListWindow();
    picojson::object reply;
    reply["fellow_users"] = picojson::value(group(10000, false));
    reply["guild_users"] = picojson::value(picojson::array());
    reply["other_users"] = picojson::value(group(20000, false));
    qs->setHelperReply(reply);
    qs->_Display_HelperButton();
    int tab = 0;
    long allocs = 0;
    for (auto _ : state) {
        // Starts with tab 1 and then alternates, so every iteration is a real change of tab.
        tab = 1 - tab;
        const long before = bench_alloc::allocations();
        qs->_Set_HelperTab(tab);
        // Overwritten, not summed: the counter reports the last switch alone.
        allocs = bench_alloc::allocations() - before;
        state.PauseTiming();
        // No engine frame runs in this loop, so objects autoreleased by a switch are let go here,
        // untimed, instead of piling up.
        kite::AutoreleasePool::instance()->drain();
        state.ResumeTiming();
    }
    // Read before the reset below, the last use of qs.
    state.counters["rows"] = qs->getHelperList().count;
    state.counters["allocs"] = static_cast<double>(allocs);
    kite::Director::getInstance()->reset();
    ResourceManager::setFetchHook(nullptr);
    kite::FileUtils::getInstance()->setCacheDirectoryProvider([] { return std::string(); });
}
BENCHMARK(BM_TabSwitch200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
