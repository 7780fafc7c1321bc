// The walk's gains without a screen: levelling by the stage's level table,
// the square effect roll and how a drop is shown.
#include <gtest/gtest.h>

#include <random>

#include "Quest/QuestGainRules.h"

namespace {

using namespace QuestGainRules;

// A table where every level from 10 to 12 needs 100 (a level past it has none).
LevelInfo table(int level) {
    LevelInfo info;
    if (level < 10 || level > 12) return info;
    info.found = true;
    info.minExp = level * 100;
    info.maxExp = level * 100 + 100;
    return info;
}

TEST(QuestGainRules, LevellingTakesTheNeedAndCarriesTheRest) {
    const struct {
        int level, exp;
        int wantLevel, wantExp;
        bool stopped;
    } rows[] = {
        {10, 100, 10, 100, false},  // exactly the need: no level-up
        {10, 101, 11, 1, false},    // one more: up, the rest carried
        {10, 250, 12, 50, false},   // two levels
        {12, 150, 13, 50, true},    // level 13 has no entry: it stops there, kept
        {5, 10, 5, 10, true},       // below the table: never 999 with maxima 0
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.level << " " << r.exp);
        const Levelled up = checkLevelUp(r.level, r.exp, table);
        EXPECT_EQ(up.level, r.wantLevel);
        EXPECT_EQ(up.exp, r.wantExp);
        EXPECT_EQ(up.stoppedShort, r.stopped);
    }
    // At 999 the need is taken once and the level stays.
    auto top = [](int) {
        LevelInfo i;
        i.found = true;
        i.maxExp = 100;
        return i;
    };
    const Levelled up = checkLevelUp(999, 150, top);
    EXPECT_EQ(up.level, 999);
    EXPECT_EQ(up.exp, 50);
}

TEST(QuestGainRules, TheLevelTableIsReadByLevelFromItsBase) {
    picojson::object stage;
    picojson::array levels;
    for (int i = 0; i < 2; ++i) {
        picojson::object l;
        l["max_exp"] = picojson::value(std::to_string(600 + 100 * i));
        l["min_exp"] = picojson::value(std::string("0"));
        l["max_ap"] = picojson::value(std::string("42"));
        levels.push_back(picojson::value(l));
    }
    stage["levels"] = picojson::value(levels);
    EXPECT_EQ(levelInfo(stage, 12, 13).need(), 700);
    EXPECT_EQ(levelInfo(stage, 12, 12).maxAp, 42);
    EXPECT_FALSE(levelInfo(stage, 12, 11).found);  // never below the list
    EXPECT_FALSE(levelInfo(stage, 12, 14).found);
}

TEST(QuestGainRules, TheRollNeverRepeatsAHeldEffect) {
    std::mt19937 engine(7);
    auto rand = [&engine] { return static_cast<long>(engine() >> 1); };
    const int32_t none[4] = {0, 0, 0, 0};
    const int32_t full[4] = {1, 2, 3, 4};
    bool sawClear = false;
    for (int i = 0; i < 500; ++i) {
        const int first = randMasu(none, true, rand);
        EXPECT_GE(first, 1);
        EXPECT_LE(first, 7);  // nothing held: never the clear
        const int next = randMasu(full, false, rand);
        EXPECT_GE(next, 5);
        EXPECT_LE(next, 8);
        sawClear = sawClear || next == kClearAll;
    }
    EXPECT_TRUE(sawClear);
    EXPECT_EQ(masuSlot(none), 0);
    const int32_t two[4] = {3, 6, 0, 0};
    EXPECT_EQ(masuSlot(two), 2);
    EXPECT_EQ(masuSlot(full), 3);  // a fifth replaces the last
}

}  // namespace

// A drop's presentation by its square, kind, rarity and the tutorial: the
// animation, its text, its colour and the counter it flies to.
TEST(QuestGainRules, ADropIsShownByItsSquareKindAndRarity) {
    using QuestGainRules::dropShow;
    const struct {
        const char* what;
        int square;
        const char* type;
        int rarity, id;
        bool tutorial;
        int animation, message;
        const char* colour;
        QuestGainRules::DropCounter counter;
        bool eventItem;
    } cases[] = {
        {"a card", 4, "Fairy", 2, 101, false, 16, 1042, "_yellow", QuestGainRules::COUNTER_NORMAL, false},
        {"a rare card", 6, "Fairy", 3, 101, false, 17, 1042, "_yellow", QuestGainRules::COUNTER_RARE, false},
        {"a rare oval card", 8, "Oval", 3, 6, false, 17, 1043, "_green", QuestGainRules::COUNTER_RARE, false},
        {"an item", 5, "Item", 1, 12, false, 15, 1044, "_purple", QuestGainRules::COUNTER_ITEM, false},
        {"an item of rarity 3 counts as an item", 5, "Item", 3, 12, false, 15, 1044, "_purple",
         QuestGainRules::COUNTER_ITEM, false},
        {"an item in the tutorial", 4, "Item", 1, 12, true, 44, 1044, "_purple", QuestGainRules::COUNTER_ITEM, false},
        {"a rare card in the tutorial", 4, "Fairy", 4, 101, true, 45, 1042, "_yellow", QuestGainRules::COUNTER_RARE,
         false},
        {"a card on an event square", 2, "Fairy", 2, 101, false, 26, 1042, "_yellow", QuestGainRules::COUNTER_NORMAL,
         false},
        {"a rare card on a purple square", 11, "Oval", 3, 6, false, 27, 1043, "_green", QuestGainRules::COUNTER_RARE,
         false},
        {"an item on a purple square", 11, "Item", 1, 12, false, 28, 1044, "_purple", QuestGainRules::COUNTER_ITEM,
         false},
        {"the event item on an event square", 2, "Item", 1, 700, false, 30, 1044, "_purple",
         QuestGainRules::COUNTER_ITEM, true},
        {"the event item on a plain coloured square", 4, "Item", 1, 700, false, 15, 1044, "_purple",
         QuestGainRules::COUNTER_ITEM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QuestGainRules::DropShow s = dropShow(c.square, c.type, c.rarity, c.id, 700, c.tutorial);
        EXPECT_EQ(s.animation, c.animation);
        EXPECT_EQ(s.message, c.message);
        EXPECT_STREQ(s.colour, c.colour);
        EXPECT_EQ(s.counter, c.counter);
        EXPECT_EQ(s.eventItem, c.eventItem);
    }
    // Without an event the event item's id matches nothing.
    EXPECT_EQ(dropShow(2, "Item", 1, 0, 0, false).animation, 28);
}
