// What the walk gains on screen, against the local server: stage 100103's
// way (a great success that levels up, drops of every kind, the AP item,
// the die square's battle effect) into its NPC battle, what the record
// holds then; the die square's roll into the battle effect slots; a
// level-up while the greeting box is open; the purple square's random
// effect by the chip's drop.
#include <algorithm>

#include "Common/gameData.h"
#include "Animation/SSUserDataManager.h"
#include "QuestKit.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {

using mivet::SceneQuest;

class QuestEffects : public quest_test::QuestTest {
protected:
    // The map of a stage text, played up to its die.
    void openText(const std::string& text) {
        prepare(100103);
        gameData::getInstance()->Set_QuestJson(0, quest_text::reply(quest_text::parse(text)));
        open();
        ASSERT_TRUE(untilIdle());
    }
    // Frames until the map waits for its die again, noting the displays seen on the way.
    bool untilIdleWatching() {
        return stepUntil([&] {
            watch();
            return map->mapTouch && map->state.compareProcess(&SceneQuest::setIdle);
        });
    }
    void watch() {
        kite::Node* c = SceneQuest::mapContainer;
        if (!c) return;
        sawLevelUp = sawLevelUp || c->getChildByTag(SceneQuest::kTagLevelUp);
        sawSuccess = sawSuccess || c->getChildByTag(SceneQuest::kTagGreatSuccess);
        if (map->questInfo->cardCount == 2 && apAfterTwo < 0) apAfterTwo = map->profile->ap;
    }
    static void expectDrop(const QuestInfo_::Card& c, const char* kind, int id, int rarity, const char* name) {
        EXPECT_EQ(c.entryKind, kind);
        EXPECT_EQ(c.entryValue1, id);
        EXPECT_EQ(c.rarity, rarity);
        EXPECT_EQ(c.entryName, name);
    }
    bool sawLevelUp = false, sawSuccess = false;
    int apAfterTwo = -1;
};

TEST_F(QuestEffects, TheWayGainsInOrderThenItsNpcSquareFights) {
    prepare(100103);
    runStage(100103);
    open();
    ASSERT_TRUE(untilIdle());
    const quest_text::Stage text = stageText(100103);
    // Four steps: the great success's card square, the rare oval, the AP
    // item, and a plain square.
    walk(4);
    ASSERT_TRUE(untilIdleWatching());
    EXPECT_TRUE(sawSuccess);
    EXPECT_TRUE(sawLevelUp);
    const QuestInfo_& q = *map->questInfo;
    ASSERT_EQ(q.cardCount, 3);
    expectDrop(q.cards[0], "Fairy", 101, 2, "月光精靈");
    EXPECT_EQ(static_cast<uint32_t>(q.cards[0].entryId), quest_text::chipId(text, 9, 8));  // the sequence
    expectDrop(q.cards[1], "Oval", 6, 3, "金色精靈卵");
    expectDrop(q.cards[2], "Item", 90006, 1, "AP回復藥");
    EXPECT_EQ(map->getRareCardNum(), 1);
    EXPECT_EQ(map->getNormalCardNum(), 1);
    EXPECT_EQ(map->getItemNum(), 1);
    // The AP item is recorded; the player's AP stays as it was.
    EXPECT_EQ(map->profile->ap, apAfterTwo);
    // 300 EXP held, the success's 500 levels 12 (need 600) to 13; the
    // other three squares' 10 each carry on.
    EXPECT_EQ(map->profile->level, 13);
    EXPECT_EQ(map->profile->exp, 300 + 500 - 600 + 30);
    EXPECT_EQ(q.totalExp, 530);
    EXPECT_EQ(q.totalPoint, 30 + 15);
    EXPECT_EQ(q.levelUpData[3], 12);
    EXPECT_EQ(q.levelUpData[7], 13);
    EXPECT_EQ(q.levelUpData[4], 40 + 13);  // the stamina maximum after
    EXPECT_EQ(map->profile->maxStamina, 40 + 13);
    // On: the item square (its name in the text), then the NPC square's battle.
    walk(2);
    ASSERT_TRUE(untilScreen("SceneBattle"));
    const QuestInfo_& r = gameData::getInstance()->questResume;
    ASSERT_EQ(r.cardCount, 4);
    expectDrop(r.cards[3], "Item", 12, 1, "體力回復藥");
    EXPECT_EQ(r.bossId, 7001);
    EXPECT_EQ(r.totalExp, 550);
    const std::vector<std::string> taken = suspends();
    ASSERT_EQ(taken.size(), 1u);
    const picojson::object body = JSON::JSONParse(taken[0].c_str());
    EXPECT_EQ(JSON::getInteger(body, "total_exp"), 550);
    EXPECT_EQ(JSON::getInteger(body, "total_point"), 55);
}

// The walk ending on a die square rolls a battle effect into the record's
// slots (the one the battle applies) and puts its icon on the bar; with all
// four held the roll is 5 to 8: 8 clears them all, another replaces the last.
TEST_F(QuestEffects, TheDieSquaresRollFillsTheEffectSlots) {
    const std::string kText = "stage 100104\nname 骰\ngrid\ndie\nv\nstart:u\nend\n";
    openText(kText);
    walk(1);
    ASSERT_TRUE(untilIdleWatching());
    const int32_t* slots = map->questInfo->masuEffects;
    EXPECT_GE(slots[0], 1);
    EXPECT_LE(slots[0], 7);
    EXPECT_EQ(slots[1] + slots[2] + slots[3], 0);
    kite::Node* bar = map->getChildByTag(SceneQuest::kTagMasuBar);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getChildByTag(1), nullptr);
    EXPECT_EQ(pictureOf(bar->getChildByTag(1)), "mapicon0" + std::to_string(slots[0]) + ".png");
    EXPECT_TRUE(stepUntil([&] { return bar->getPosition() == kite::Vec2(275, 254); }));  // the bar slid in

    // All four held: the next roll on the same square.
    const int32_t held[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) map->questInfo->masuEffects[i] = held[i];
    map->_Display_MasuEffect();
    map->state = SceneQuest::State();  // the arrival chain waits on the roll's end
    map->_Chip_MasuEffectSet();
    ASSERT_TRUE(untilIdleWatching());
    if (map->effectRoll == 8) {
        EXPECT_EQ(slots[0] + slots[1] + slots[2] + slots[3], 0);
        EXPECT_EQ(bar->getChildByTag(4), nullptr);
    } else {
        EXPECT_GE(map->effectRoll, 5);
        EXPECT_EQ(slots[3], map->effectRoll);
        EXPECT_EQ(slots[0] * 100 + slots[1] * 10 + slots[2], 123);
        EXPECT_EQ(pictureOf(bar->getChildByTag(4)), "mapicon0" + std::to_string(map->effectRoll) + ".png");
    }
}

class QuestLevelUpBox : public QuestEffects, public testing::WithParamInterface<bool> {};

TEST_P(QuestLevelUpBox, ALevelUpWithTheGreetingBoxOpenLevelsWithoutItsDisplay) {
    const bool boxOpen = GetParam();
    openText(R"(stage 100104
name 升級
levels 12 6
grid
plain
v
start:u
end
chip 0 0 exp=700
)");
    if (boxOpen) SceneQuest::effectLayer->addChild(kite::Layer::create(), 0, SceneQuest::kTagGreetingBox);
    walk(1);
    ASSERT_TRUE(untilIdleWatching());
    EXPECT_EQ(map->profile->level, 13);
    EXPECT_EQ(map->profile->exp, 300 + 700 - 600);
    EXPECT_EQ(sawLevelUp, !boxOpen);
    EXPECT_FALSE(map->levelUpPending());
}

INSTANTIATE_TEST_SUITE_P(BoxOpenOrNot, QuestLevelUpBox, testing::Bool());

// A purple square's random effect follows the chip's drop; a stage
// without a level table levels nobody (no display holds the walk).
struct RandomRow {
    const char* what;
    const char* chip;
    int stored;
    const char* kind;
    bool balloon;
    const char* text;  // the presentation's text 1 (null: not shown)
};
class QuestRandomEffect : public QuestEffects, public testing::WithParamInterface<RandomRow> {};

TEST_P(QuestRandomEffect, FollowsTheChipsDrop) {
    const RandomRow& r = GetParam();
    openText(std::string("stage 100104\nname 紫\ngrid\npurple\nv\nstart:u\nend\nchip 0 0 exp=40") + r.chip + "\n");
    const int levelBefore = map->profile->level;
    walk(1);
    ASSERT_TRUE(untilIdleWatching());
    ASSERT_EQ(map->questInfo->cardCount, r.stored);
    if (r.stored) {
        EXPECT_EQ(map->questInfo->cards[0].entryKind, r.kind);
    }
    if (r.text) {
        EXPECT_STREQ(SSUserDataManager::getWorkData(1), r.text);
    }
    EXPECT_EQ(std::count(map->balloonsShown.begin(), map->balloonsShown.end(), 8), r.balloon ? 1 : 0);
    EXPECT_EQ(map->profile->level, levelBefore);
    EXPECT_FALSE(sawLevelUp);
    EXPECT_EQ(map->questInfo->totalExp, 40);
}

INSTANTIATE_TEST_SUITE_P(Drops, QuestRandomEffect,
                         testing::Values(RandomRow{"nothing", "", 0, "", true, nullptr},
                                         RandomRow{"a card", " drop=101:Fairy:3:月光精靈", 1, "Fairy", false, "獲得了精靈卡！"},
                                         RandomRow{"an item", " drop=12:Item:1:體力回復藥", 1, "Item", false,
                                                   "獲得了「體力回復藥」！"},
                                         // A name from the stage data is only ever copied into the text.
                                         RandomRow{"an item named like a format", " drop=12:Item:1:%n%s", 1, "Item", false,
                                                   "獲得了「%n%s」！"},
                                         RandomRow{"the AP item", " drop=90006:Item:1:AP回復藥", 1, "Item", false,
                                                   "獲得了AP回復道具！"}));

// A coloured square whose chip holds no drop plays its effect and stores
// nothing (an empty entry would reach the finish call as a drop).
TEST_F(QuestEffects, AColouredSquareWithoutADropStoresNothing) {
    openText("stage 100104\nname 黃\ngrid\nyellow\nv\nstart:u\nend\n");
    walk(1);
    ASSERT_TRUE(untilIdleWatching());
    EXPECT_EQ(map->questInfo->cardCount, 0);
    EXPECT_EQ(map->questInfo->totalExp, 10);
}

// The drop list holds 50: a 51st is stored nowhere and the list stays whole.
TEST_F(QuestEffects, TheDropListKeepsItsFiftyDrops) {
    openText("stage 100104\nname 滿\ngrid\nplain\nv\nstart:u\nend\n");
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i)
        ASSERT_TRUE(map->_Add_Card(static_cast<uint32_t>(i + 1), "Item", "體力回復藥", 1, 12, 0, 1, ""));
    EXPECT_FALSE(map->_Add_Card(51, "Fairy", "月光精靈", 3, 101, 0, 1, ""));
    EXPECT_EQ(map->questInfo->cardCount, QuestInfo_::kMaxCards);
    EXPECT_EQ(map->questInfo->cards[QuestInfo_::kMaxCards - 1].entryId, QuestInfo_::kMaxCards);
    EXPECT_EQ(map->getRareCardNum(), 0);
}

}  // namespace
