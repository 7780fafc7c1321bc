// The material list's update with 500 and 1000 candidates: every filter
// on that keeps most cards (deck cards and twins hidden, all rarities), the
// twin test counting copies per master card, and the sort, for the
// acquisition order and for an order by level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Scene/ReinforceModel.h"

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

}  // namespace

BENCHMARK_MAIN();
