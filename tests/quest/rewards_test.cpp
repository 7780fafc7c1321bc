// The quest map's rewards after an encounter, started directly on a map
// whose record is prepared as the resume after the battle or page leaves
// it: the rival's badge and its battle drops on 100105 (rival 7001, three
// drops, a badge), the kagami's bond-up and a ticket on 100101 (the kagami
// symbol standing at 3, 22), the miko's farewell.
#include <set>

#include "QuestKit.h"
#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Animation/SSUserDataManager.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Widgets/TutorialLayer.h"
#include "engine/Texture2D.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

using mivet::SceneQuest;

class QuestRewards : public quest_test::QuestTest {
protected:
    // The stage reply as a test changes it; openIdle hands it to the game.
    picojson::object& reply() {
        if (!edited_) stage_ = gameData::getInstance()->questJson[0];
        edited_ = true;
        return stage_;
    }
    picojson::object& rival() {
        picojson::array& rivals = reply()["rivals"].get<picojson::array>();
        return rivals[0].get<picojson::object>();
    }
    picojson::object& symbol(std::size_t i) {
        return reply()["symbols"].get<picojson::array>()[i].get<picojson::object>();
    }
    void openIdle() {
        if (edited_) gameData::getInstance()->Set_QuestJson(0, stage_);
        open();
        ASSERT_TRUE(untilIdle());
    }
    // The player stands on (x, y).
    void standOn(int x, int y) { map->chip->Copy_ToCurrentPointData(map->chip->map->cellAt(x, y)); }
    bool until(SceneQuest::State (SceneQuest::*handler)()) {
        return stepUntil([&] { return map->state.compareProcess(handler); });
    }
    std::vector<int> dropIds() const {
        std::vector<int> ids;
        for (int i = 0; i < map->questInfo->cardCount; ++i) ids.push_back(map->questInfo->cards[i].entryValue1);
        return ids;
    }
    // The texture names the reward's animation (slot 2) shows.
    static std::set<std::string> rewardPictures() {
        std::set<std::string> names;
        if (SSImageList* list = SSController::getImageList(2))
            for (int i = 0; i < list->count(); ++i)
                if (kite::Texture2D* t = list->getTexture(i)) names.insert(std::string(t->getKey()));
        return names;
    }
    static bool shows(const std::set<std::string>& names, const std::string& picture) {
        for (const std::string& n : names)
            if (n.size() >= picture.size() && n.compare(n.size() - picture.size(), picture.size(), picture) == 0) return true;
        return false;
    }
    static std::set<std::string> messages(int first, int count) {
        std::set<std::string> texts;
        for (int i = 0; i < count; ++i) texts.insert(r4MessageManager::Get_Message(first + i));
        return texts;
    }

private:
    picojson::object stage_;
    bool edited_ = false;
};

// A won rival's badge: a fourth never comes; the battle drops follow either way.
struct BadgeRow {
    int held;   // badges won before
    int won;    // after
    int texts;  // badge texts recorded
};

class QuestBadge : public QuestRewards, public testing::WithParamInterface<BadgeRow> {};

TEST_P(QuestBadge, IsWonUpToThreeThenTheDropsFollow) {
    const BadgeRow r = GetParam();
    prepare(100105);
    openIdle();
    map->questInfo->badgesWon = r.held;
    map->questInfo->diceLeft = 0;
    map->state = SceneQuest::State();  // as the resume leaves it
    map->setGetBadge();
    ASSERT_TRUE(until(&SceneQuest::setIdle));
    EXPECT_EQ(map->questInfo->badgesWon, r.won);
    ASSERT_EQ(map->questInfo->badgeCount, r.texts);
    if (r.texts) {
        const picojson::object badge = JSON::JSONParse(map->questInfo->badges[0].c_str());
        EXPECT_EQ(JSON::getInteger(badge, "id"), 3001);
        EXPECT_EQ(JSON::getString(badge, "name"), "草原徽章");
    }
    EXPECT_EQ(dropIds(), (std::vector<int>{5, 101, 6}));
}

INSTANTIATE_TEST_SUITE_P(HeldBefore, QuestBadge, testing::Values(BadgeRow{0, 1, 1}, BadgeRow{2, 3, 1}, BadgeRow{3, 3, 0}));

// In the tutorial the first badge brings the guide's two lines, and the
// badges come one after another up to three before the drops.
TEST_F(QuestRewards, TheTutorialGivesTheBadgesUpToThreeAfterTheGuide) {
    prepare(100105);
    openIdle();
    SceneQuest::tutorialRunning = true;
    map->questInfo->badgesWon = 0;
    map->questInfo->diceLeft = 0;
    map->state = SceneQuest::State();
    map->setGetBadge();
    ASSERT_TRUE(stepUntil([&] { return map->questInfo->badgesWon == 1; }));
    EXPECT_EQ(map->questInfo->cardCount, 0);  // the guide speaks first
    ASSERT_TRUE(stepUntil([&] {
        if (SceneQuest::tutorialGuide->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH) tapAt({160, 300});
        return map->questInfo->cardCount == 3;
    }));
    SceneQuest::tutorialRunning = false;
    EXPECT_EQ(map->questInfo->badgesWon, 3);
    EXPECT_EQ(map->questInfo->badgeCount, 3);
    EXPECT_EQ(dropIds(), (std::vector<int>{5, 101, 6}));
}

// The three drops in the rival's order, then the walk goes on as the die left it.
TEST_F(QuestRewards, ARivalsDropsAreAddedInOrderThenTheWalkGoesOn) {
    prepare(100105);
    openIdle();
    map->questInfo->battleCounter = 0;
    map->questInfo->moveCounter = 9;
    map->questInfo->diceLeft = 2;
    map->setGetBattleDrop();
    // Nothing of these plays an animation: all three are in at once.
    ASSERT_EQ(dropIds(), (std::vector<int>{5, 101, 6}));
    const QuestInfo_::Card* c = map->questInfo->cards;
    EXPECT_EQ(c[0].entryId, 500);
    EXPECT_EQ(c[2].entryId, 502);
    EXPECT_EQ(c[1].entryKind, "Fairy");
    EXPECT_EQ(c[1].entryName, "月光精靈");
    EXPECT_EQ(c[1].rarity, 3);
    EXPECT_EQ(c[1].entryImage, "h101");
    EXPECT_EQ(map->questInfo->battleCounter, 1);  // the next rival's turn
    EXPECT_EQ(map->questInfo->moveCounter, 0);
    EXPECT_TRUE(map->mapTouch);
    EXPECT_TRUE(stepUntil([&] { return map->questInfo->diceLeft == 1; }));  // a step under way
}

TEST_F(QuestRewards, ARivalWithoutDropsGoesOnAfterATenthOfASecond) {
    prepare(100105);
    rival()["drops"] = picojson::value(picojson::array());
    openIdle();
    map->questInfo->diceLeft = 0;
    map->state = SceneQuest::State();
    map->setGetBattleDrop();
    testing_support::frames(4);  // 1/15 s
    EXPECT_EQ(map->questInfo->battleCounter, 0);
    testing_support::frames(4);
    EXPECT_EQ(map->questInfo->battleCounter, 1);
    EXPECT_EQ(map->questInfo->cardCount, 0);
    EXPECT_TRUE(until(&SceneQuest::setIdle));
}

// A drop over 255 characters is kept whole; the event item flies to its
// counter before it is added.
TEST_F(QuestRewards, ALongDropIsKeptWholeAndTheEventItemFliesFirst) {
    prepare(100105);
    reply()["event"] = picojson::value(picojson::object{{"item_id", picojson::value(std::string("700"))},
                                                        {"item_quantity", picojson::value(std::string("0"))}});
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "精";  // 300 bytes
    picojson::array drops = rival()["drops"].get<picojson::array>();
    drops[0].get<picojson::object>()["name"] = picojson::value(longName);
    drops[1].get<picojson::object>()["id"] = picojson::value(std::string("700"));
    drops[1].get<picojson::object>()["type"] = picojson::value(std::string("Item"));
    rival()["drops"] = picojson::value(drops);
    openIdle();
    map->questInfo->diceLeft = 0;
    map->state = SceneQuest::State();
    map->setGetBattleDrop();
    EXPECT_EQ(map->questInfo->cardCount, 1);  // the event item waits for its flight
    EXPECT_TRUE(SceneQuest::effectLayer->getChildByTag(SceneQuest::kTagEncounter));
    ASSERT_TRUE(until(&SceneQuest::setIdle));
    EXPECT_EQ(dropIds(), (std::vector<int>{5, 700, 6}));
    EXPECT_EQ(map->questInfo->cards[0].entryName, longName);
    EXPECT_FALSE(SceneQuest::effectLayer->getChildByTag(SceneQuest::kTagEncounter));
}

// The kagami's words: its own with its own picture, else one of three
// default texts over the animation's own picture; its drop at the end.
class QuestBondUp : public QuestRewards, public testing::WithParamInterface<bool> {};

TEST_P(QuestBondUp, SpeaksTheKagamisWordsOrADefault) {
    const std::string own = "謝謝你陪我戰鬥！";
    const bool withWords = GetParam();
    {
        prepare(100101);
        picojson::object& kagami = symbol(0);
        if (withWords)
            kagami["win"] = picojson::value(picojson::object{{"message", picojson::value(own)},
                                                             {"image", picojson::value(std::string("chibi_d_00001201_l.png"))}});
        kagami["drop"] = picojson::value(picojson::object{{"id", picojson::value(std::string("3"))},
                                                          {"type", picojson::value(std::string("Item"))},
                                                          {"name", picojson::value(std::string("強化石"))},
                                                          {"quantity", picojson::value(std::string("2"))},
                                                          {"sequence", picojson::value(std::string("4000000000"))}});
        openIdle();
        standOn(3, 22);
        map->setKizunaUp();
        const std::string words = SSUserDataManager::getWorkData(1);
        if (withWords) EXPECT_EQ(words, own);
        else EXPECT_TRUE(messages(1114, 3).count(words)) << words;
        EXPECT_STREQ(SSUserDataManager::getWorkData(2), r4MessageManager::Get_Message(1117));
        const std::set<std::string> pictures = rewardPictures();
        EXPECT_EQ(shows(pictures, "navi_kagami_tex.png"), !withWords) << withWords;
        EXPECT_EQ(shows(pictures, "chibi_d_00001201_l.png"), withWords) << withWords;
        EXPECT_EQ(map->questInfo->cardCount, 0);  // given at the animation's end
        ASSERT_TRUE(stepUntil([&] { return map->questInfo->cardCount == 1; }));
        EXPECT_EQ(map->questInfo->cards[0].entryValue1, 3);
        EXPECT_EQ(map->questInfo->cards[0].entryValue2, 2);
        EXPECT_EQ(static_cast<uint32_t>(map->questInfo->cards[0].entryId), 4000000000u);
        EXPECT_FALSE(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter));
    }
}

INSTANTIATE_TEST_SUITE_P(OwnWords, QuestBondUp, testing::Bool());

// With no symbol on the square the bond-up and the ticket go on without
// one: default words, no drop, a log line.
TEST_F(QuestRewards, NoSymbolOnTheSquareGivesDefaultWordsAndNoDrop) {
    prepare(100101);
    openIdle();
    standOn(7, 26);  // the start: no symbol
    map->setKizunaUp();
    EXPECT_TRUE(messages(1114, 3).count(SSUserDataManager::getWorkData(1)));
    EXPECT_TRUE(stepUntil([&] { return !SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter); }));
    map->getTicket();
    EXPECT_EQ(map->questInfo->cardCount, 0);
    PrintMsg::closeLogFile();
    const std::string log = testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("[WARN] "), std::string::npos);
    EXPECT_NE(log.find("bond-up with no symbol on the square"), std::string::npos);
    EXPECT_NE(log.find("ticket with no symbol on the square"), std::string::npos);
}

TEST_F(QuestRewards, TheMikoSaysOneOfHerFarewellsThenTheSquareGoesOn) {
    prepare(100101);
    openIdle();
    map->state = SceneQuest::State();
    map->setMikoByeBye();
    EXPECT_TRUE(messages(1118, 3).count(SSUserDataManager::getWorkData(1)));
    EXPECT_TRUE(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter));
    EXPECT_TRUE(stepUntil([&] { return !SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter); }));
    EXPECT_FALSE(map->state.empty());
}

}  // namespace
