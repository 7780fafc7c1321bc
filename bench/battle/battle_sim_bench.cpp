// The whole-battle simulation on the rules alone, per battle: the start
// reply read, the startup skills, the supporter and every exchange and turn
// end until the verdict (the three regression battles; phase_ten runs all
// thirty exchanges). The start reply is built once, outside the timing.
#include <benchmark/benchmark.h>

#include "sim/BattleSimulation.h"
#include "sim/SimFixtures.h"

namespace {

void BM_SimulatedBattle(benchmark::State& state, const char* name) {
    const devserver::World world(MIVET_FIXTURES_DIR);
    const BattleSimulation::Setup setup = SimFixture::find(name)->setup(world);
    int exchanges = 0;
    for (auto _ : state) {
        BattleSimulation sim(setup);
        const BattleSimulation::Outcome out = sim.Run();
        exchanges = out.exchanges;
        benchmark::DoNotOptimize(out.enemyHp);
    }
    state.counters["exchanges"] = exchanges;
}

}  // namespace

BENCHMARK_CAPTURE(BM_SimulatedBattle, quick_win, "quick_win")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimulatedBattle, loss, "loss")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimulatedBattle, phase_ten, "phase_ten")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
