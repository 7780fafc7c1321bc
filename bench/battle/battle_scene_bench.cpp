// The battle scene at the line choice: one frame of a battle of nine cards a
// side with its timelines (the opening kept, the line-select and return
// screens), its HP bars and its head-up counters running; and the save of
// "restore2.rd" as each entry to the line choice makes it (the text alone,
// and the whole save: snapshot, text, atomic replace, resume state).
//
// Set-up runs a real battle against the local server into the line choice
// (the first run downloads the battle's files into a temporary device).
// Time per frame (a frame is 16.7 ms) and allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Battle/BattleSaveCodec.h"
#include "Battle/r4BattleLog.h"
#include "Common/gameData.h"
#include "zephra/base/io/ZPFile.h"
#include "battle_scene/BattleSceneKit.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace {

struct Battle {
    testing_support::TempDir dir;
    std::unique_ptr<battlescene::Device> device;
    SceneBattle* scene = nullptr;
};

// One battle for every benchmark of the run.
Battle& battle() {
    static Battle* b = [] {
        auto* made = new Battle();
        battlescene::Device::initProcess();
        made->device.reset(new battlescene::Device(made->dir.path()));
        made->device->launch();
        made->device->leaveMapForBattle(6, 0, 88);
        made->scene = made->device->enterBattle();
        battlescene::stepUntil([made] {
            SceneBattle* s = battlescene::runningBattle();
            return s && s->Get_Mode() == MODE_SELECT_LINE && s->Get_SubStep() == 5;
        });
        // A battle under way: a log, a used line and a hurt enemy.
        SceneBattle* s = made->scene;
        s->Get_Player().line = 0;
        for (int i = 0; i < 12; ++i) s->Get_BattleLog()->Log_Attack(&s->Get_Player(), &s->Get_Enemy(), 900 + i);
        s->Damage_HP(&s->Get_Enemy(), 4000, false, -1, 0);
        s->Get_Player().line = -1;
        for (int i = 0; i < 30; ++i) battlescene::step();
        return made;
    }();
    return *b;
}

void BM_LineChoiceFrame(benchmark::State& state) {
    Battle& b = battle();
    if (!b.scene || b.scene->Get_Mode() != MODE_SELECT_LINE) {
        state.SkipWithError("the battle did not reach the line choice");
        return;
    }
    kite::Director* d = kite::Director::getInstance();
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc::allocations();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["player_cards"] = static_cast<double>(b.scene->Get_Player().cards.size());
    state.counters["enemy_cards"] = static_cast<double>(b.scene->Get_Enemy().cards.size());
    state.counters["draw_commands"] = static_cast<double>(d->getDrawList().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineChoiceFrame)->Unit(benchmark::kMicrosecond);

void BM_SaveText(benchmark::State& state) {
    Battle& b = battle();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = BattleSaveCodec::encode(b.scene->_Make_SaveData());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMicrosecond);

// The parts of a save: the game state's snapshot, the file's atomic
// replacement (flushed to storage), the resume state's own file.
void BM_SaveSnapshot(benchmark::State& state) {
    Battle& b = battle();
    for (auto _ : state) b.scene->_Store_BattleInfo();
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMicrosecond);

void BM_SaveReplaceFile(benchmark::State& state) {
    Battle& b = battle();
    const std::string text = BattleSaveCodec::encode(b.scene->_Make_SaveData());
    const std::string path = SceneBattle::Get_DocumentsFile("bench.rd");
    for (auto _ : state) zephraBase::IO::File::replace(path.c_str(), text.data(), text.size());
}
BENCHMARK(BM_SaveReplaceFile)->Unit(benchmark::kMicrosecond);

void BM_SaveRestoreState(benchmark::State& state) {
    battle();
    for (auto _ : state) gameData::getInstance()->Save_RestoreState(13);
}
BENCHMARK(BM_SaveRestoreState)->Unit(benchmark::kMicrosecond);

void BM_SaveBattleFile(benchmark::State& state) {
    Battle& b = battle();
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc::allocations();
        b.scene->_Save_BattleFile(13);
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["allocs_per_save"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SaveBattleFile)->Unit(benchmark::kMicrosecond);

// A whole battle through the scene: from the first line choice, every
// exchange with its timelines, turn checks, supporter strikes and HP bars
// under the fixed-step clock, one line after another, to the result. The
// start call and the downloads before the first line choice are not timed.
// Last: it replaces the battle the other benchmarks use.
void BM_WholeBattleThroughTheScene(benchmark::State& state, int leaveReason, int deck, int supporter) {
    Battle& b = battle();
    long frames = 0, battles = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        srand48(11);
        b.device->leaveMapForBattle(leaveReason, deck, supporter);
        SceneBattle* s = b.device->enterBattle();
        battlescene::stepUntil([s] { return s->Get_Mode() == MODE_SELECT_LINE && s->Get_SubStep() >= 5; });
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 40 && s->Get_Mode() < MODE_RESULT; ++n) {
            battlescene::stepUntil([s, &frames] {
                ++frames;
                return (s->Get_Mode() == MODE_SELECT_LINE && s->Get_SubStep() >= 5) || s->Get_Mode() >= MODE_RESULT;
            });
            if (s->Get_Mode() >= MODE_RESULT) break;
            for (int l = 0; l < 3; ++l)
                if (!s->Get_Player().lineUsed[l]) {
                    s->Get_Player().line = l;
                    break;
                }
            s->_Slide_Attack();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++battles;
    }
    state.counters["frames_per_battle"] = static_cast<double>(frames) / static_cast<double>(battles);
    state.counters["us_per_frame"] = frames ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
}
BENCHMARK_CAPTURE(BM_WholeBattleThroughTheScene, quick_win, 2, 0, 88)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeBattleThroughTheScene, loss, 6, 2, 0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
