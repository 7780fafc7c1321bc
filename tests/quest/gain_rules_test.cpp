// The walk's gains without a screen: levelling by the stage's level table
// and the square effect roll.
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
