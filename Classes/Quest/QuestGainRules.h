// What the quest map's walk gains, as plain rules the tests drive without
// the engine: the level table of the stage data, levelling, the square
// effect roll and its slot.
//
//   QuestGainRules::LevelInfo info = QuestGainRules::levelInfo(stageJson, levelBase, level);
//   QuestGainRules::Levelled up = QuestGainRules::checkLevelUp(level, exp, [&](int l) { return levelInfo(..., l); });
//   int n = QuestGainRules::randMasu(slots, slots[0] == 0, lrand48);
//   QuestGainRules::DropShow show = QuestGainRules::dropShow(squareType, drop, eventItemId, tutorial);
//
// Plain functions; any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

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

// How a square's drop is presented: the animation's data number, its text
// (message id; an item's names the drop), the colour its parts take
// ("_yellow" a card, "_green" an oval card, "_purple" an item), the counter
// it flies to and whether it is the event item's own presentation.
enum DropCounter { COUNTER_ITEM = 0, COUNTER_NORMAL = 1, COUNTER_RARE = 2 };
struct DropShow {
    int animation = 0;
    int message = 0;
    const char* colour = "_yellow";
    bool item = false;
    bool eventItem = false;  // flies to the event item's counter
    DropCounter counter = COUNTER_ITEM;
};
constexpr int kSquareEvent = 2, kSquarePurple = 11;
// `type` "Fairy" a card, "Oval" an oval card, anything else an item; a card
// of rarity above 2 is rare. eventItemId is the stage's event item (0 none).
DropShow dropShow(int squareType, const std::string& type, int rarity, int dropId, int eventItemId, bool tutorial);
// The drop-list counter a stored drop counts under (as the header counts them).
DropCounter dropCounter(const std::string& type, int rarity);

}  // namespace QuestGainRules
