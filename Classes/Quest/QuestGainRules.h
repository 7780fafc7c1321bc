// What the quest map's walk gains, as plain rules the tests drive without
// the engine: the level table of the stage data, levelling, the square
// effect roll and its slot.
//
//   QuestGainRules::LevelInfo info = QuestGainRules::levelInfo(stageJson, levelBase, level);
//   QuestGainRules::Levelled up = QuestGainRules::checkLevelUp(level, exp, [&](int l) { return levelInfo(..., l); });
//   int n = QuestGainRules::randMasu(slots, slots[0] == 0, lrand48);
//
// Plain functions; any thread.
#pragma once
#include <cstdint>
#include <functional>

#include "Common/JSON.h"

namespace QuestGainRules {

// One entry of the stage data's "levels" (all 0 past the list).
struct LevelInfo {
    bool found = false;
    int32_t maxExp = 0, minExp = 0;
    int32_t maxLineCost = 0, maxStamina = 0, maxFellow = 0, maxAp = 0;
    int32_t need() const { return maxExp - minExp; }
};
// Entry level - levelBase of "levels"; a negative index reads as past the list.
LevelInfo levelInfo(const picojson::object& stage, int levelBase, int level);

struct Levelled {
    int level = 0;
    int exp = 0;
    // Levelling stopped at a level without an entry or whose need is not
    // above 0 (level and EXP kept from there).
    bool stoppedShort = false;
};
// While the level's need is below the EXP: the need is taken off and the
// level rises (at 999 the need is taken once and the level stays).
Levelled checkLevelUp(int level, int exp, const std::function<LevelInfo(int)>& info);

constexpr int kMaxLevel = 999;
constexpr int kClearAll = 8;  // the roll's "clear every slot"

// The slot a new effect goes to: the first empty one, the last when all are full.
int masuSlot(const int32_t slots[4]);
// A roll none of the four slots holds: 1 to 7 when nothing is held
// (`first`), else 1 to 8 (8 clears). `rand` gives non-negative numbers.
int randMasu(const int32_t slots[4], bool first, const std::function<long()>& rand);

}  // namespace QuestGainRules
