// The quest map's screen, read from its node tree: the map's size and
// rows, what a visit left on squares, hidden gimmicks, the header's
// counters and menu button, and a picture of the map waiting for its die.
#include <gtest/gtest.h>

#include <string>

#include "QuestKit.h"
#include "Quest/QuestMapRules.h"
#include "Widgets/ScrollView.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "support/GoldenImage.h"

using mivet::SceneQuest;

namespace {

class QuestScreen : public quest_test::QuestTest {
protected:
    kite::Node* dropListButton() const {
        kite::Node* menu = map->getChildByTag(SceneQuest::kTagHeaderMenu);
        return menu ? menu->getChildByTag(SceneQuest::kTagDropListButton) : nullptr;
    }
    std::string counterText(int k) const {
        auto* l = dynamic_cast<kite::LabelTTF*>(dropListButton()->getChildByTag(SceneQuest::kTagCounterFirst + k));
        return l ? l->getString() : "";
    }
};

TEST_F(QuestScreen, TwentyRowsMakeAMapOf465PointsWithTheTopRowAtTheTop) {
    std::string text = "stage 100103\ngrid\n";
    for (int row = 0; row < 20; ++row)
        text += row == 0 ? "goal .\n" : row == 19 ? "start:u .\n" : row % 2 ? "v .\n" : "plain:u .\n";
    text += "end\n";
    prepare(100103);
    gameData::getInstance()->Set_QuestJson(0, quest_text::reply(quest_text::parse(text)));
    open();
    ASSERT_NE(map->chip, nullptr);
    EXPECT_NEAR(SceneQuest::mapScrollView->getContentSize().height, 465.3f, 1e-3f);
    EXPECT_FLOAT_EQ(SceneQuest::mapScrollView->getContentSize().width, 704);
    EXPECT_EQ(cellSprite(0, 0)->getPosition(), kite::Vec2(5, 19 * 9 + 31.5f));
    EXPECT_EQ(cellSprite(0, 19)->getPosition(), kite::Vec2(5, 31.5f));
    EXPECT_FLOAT_EQ(cellSprite(0, 0)->getScale(), 0.45f);   // a square
    EXPECT_FLOAT_EQ(cellSprite(0, 1)->getScale(), 0.3f);    // a piece
    EXPECT_EQ(map->questInfo->questHeader[0], 19);          // the start's row
    EXPECT_EQ(map->questInfo->questHeader[1], 0);           // the goal's
    // The piece stands on the start; the map begins scrolled to its foot.
    EXPECT_EQ(squareLayer()->getChildByTag(SceneQuest::kTagPiece)->getPosition(), cellSprite(0, 19)->getPosition());
}

TEST_F(QuestScreen, VisitedSquaresHiddenCellsAndGimmicks) {
    prepare(100101);
    open();
    ASSERT_NE(map->chip, nullptr);
    // A visited item square shows no icon; a visited die square keeps its own.
    ASSERT_NE(iconHolder(3, 22), nullptr);
    EXPECT_FALSE(iconHolder(3, 22)->isVisible());
    ASSERT_NE(iconHolder(7, 18), nullptr);
    EXPECT_TRUE(iconHolder(7, 18)->isVisible());
    // A visited event square is lit; one not visited is not.
    EXPECT_EQ(pictureOf(cellSprite(7, 24)), "grid_on.png");
    EXPECT_EQ(pictureOf(cellSprite(7, 10)), "grid_of.png");
    // The hidden corridor and the warp standing on it stay hidden; the warp
    // on a shown square shows, armed.
    for (int x = 8; x <= 11; ++x) EXPECT_FALSE(cellSprite(x, 8)->isVisible()) << x;
    EXPECT_FALSE(cellSprite(12, 10)->isVisible());
    mivet::MapObj* hiddenWarp = map->chip->gimmick->getObjectDataFromXY(12, 8);
    mivet::MapObj* warp = map->chip->gimmick->getObjectDataFromXY(10, 10);
    ASSERT_NE(hiddenWarp, nullptr);
    ASSERT_NE(hiddenWarp->sprite, nullptr);
    EXPECT_FALSE(hiddenWarp->sprite->isVisible());
    EXPECT_TRUE(warp->sprite->isVisible());
    EXPECT_EQ(pictureOf(warp->sprite), "grid_warp2_off.png");
    // The turn arrow shows its first value, up; the pointer its own picture.
    EXPECT_EQ(pictureOf(map->chip->gimmick->getObjectDataFromXY(10, 12)->sprite), "grid_trn2up_off.png");
    // Symbols have holders and are present; the goal shows the boss-free icon.
    for (const auto& s : map->chip->symbol->objects()) {
        EXPECT_NE(s->sprite, nullptr);
        EXPECT_EQ(s->visible, 1);
    }
    testing_support::frames(2);  // the opening places the symbols' pictures
    for (const auto& s : map->chip->symbol->objects()) EXPECT_EQ(s->sprite->getChildrenCount(), 1u);
    // The mini characters stand inside their squares' tiles.
    EXPECT_EQ(cellSprite(7, 22)->getChildrenCount(), 1u);
    EXPECT_EQ(cellSprite(11, 22)->getChildrenCount(), 1u);
}

TEST_F(QuestScreen, AMiniCharacterOffTheSquaresIsLeftOut) {
    prepare(100103);
    picojson::object reply = gameData::getInstance()->questJson[0];
    picojson::array& minis = reply["mini_mivets"].get<picojson::array>();
    for (const auto& at : {std::make_pair(0, 0), std::make_pair(6, 4), std::make_pair(40, 2)}) {  // empty, a piece, off
        picojson::object m;
        m["id"] = picojson::value(int64_t(1102));
        m["x"] = picojson::value(int64_t(at.first));
        m["y"] = picojson::value(int64_t(at.second));
        minis.push_back(picojson::value(m));
    }
    gameData::getInstance()->Set_QuestJson(0, reply);
    open();
    testing_support::frames(2);  // the opening places them
    EXPECT_EQ(cellSprite(5, 6)->getChildrenCount(), 1u);  // the stage's own
    EXPECT_EQ(cellSprite(6, 4)->getChildrenCount(), 0u);
    const std::string log = testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("mini character 1102 at 0,0 left out"), std::string::npos);
    EXPECT_NE(log.find("mini character 1102 at 40,2 left out"), std::string::npos);
}

TEST_F(QuestScreen, MiniCharactersStopBeforeTheDiesSlot) {
    prepare(100103);
    picojson::object reply = gameData::getInstance()->questJson[0];
    picojson::array& minis = reply["mini_mivets"].get<picojson::array>();
    const picojson::value first = minis[0];  // at 5, 6
    while (minis.size() < 125) minis.push_back(first);
    gameData::getInstance()->Set_QuestJson(0, reply);
    open();
    testing_support::frames(2);
    // Slots 94 + k: k up to 120 stays below the die's 215.
    EXPECT_EQ(cellSprite(5, 6)->getChildrenCount(), 121u);
    const std::string log = testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("(slot 215)"), std::string::npos);
    EXPECT_NE(map->getChildByTag(SceneQuest::kTagDie), nullptr);
}

TEST_F(QuestScreen, AUsedSwitchRevealsItsSquaresAndTheirGimmicks) {
    prepare(100101);
    picojson::object reply = gameData::getInstance()->questJson[0];
    // The switch's square was visited on an earlier run.
    picojson::array& results = reply["results"].get<picojson::array>();
    for (picojson::value& v : results) {
        picojson::object& e = v.get<picojson::object>();
        if (JSON::getString(e, "x") == "7" && JSON::getString(e, "y") == "12") e["check"] = picojson::value(std::string("1"));
    }
    gameData::getInstance()->Set_QuestJson(0, reply);
    open();
    ASSERT_NE(map->chip, nullptr);
    EXPECT_EQ(pictureOf(cellSprite(7, 12)), "grid_on.png");
    for (int x = 8; x <= 11; ++x) EXPECT_TRUE(cellSprite(x, 8)->isVisible()) << x;
    EXPECT_TRUE(cellSprite(12, 10)->isVisible());
    EXPECT_TRUE(cellSprite(12, 8)->isVisible());
    EXPECT_TRUE(map->chip->gimmick->getObjectDataFromXY(12, 8)->sprite->isVisible());
}

TEST_F(QuestScreen, TheHeaderCountsTheDropsAndTenNormalCardsMoveTheRareCounter) {
    prepare(100103);
    open();
    ASSERT_NE(dropListButton(), nullptr);
    EXPECT_EQ(counterText(0), "\xC3\x97" "0");
    QuestInfo_& q = *map->questInfo;
    for (int i = 0; i < 10; ++i) {
        QuestInfo_::Card& c = q.cards[q.cardCount++];
        c.entryKind = "Fairy";
        c.rarity = 2;
    }
    q.cards[q.cardCount++].entryKind = "Item";
    map->_Display_QuestInfo();
    EXPECT_EQ(counterText(0), "\xC3\x97" "1");
    EXPECT_EQ(counterText(1), "\xC3\x97" "10");
    EXPECT_EQ(counterText(2), "\xC3\x97" "0");
    kite::Node* list = dropListButton();
    EXPECT_FLOAT_EQ(list->getChildByTag(SceneQuest::kTagCounterFirst + 2)->getPositionX(), 93);
    EXPECT_FLOAT_EQ(list->getChildByTag(SceneQuest::kTagDropIconFirst + 2)->getPositionX(), 72);
    EXPECT_FLOAT_EQ(list->getChildByTag(SceneQuest::kTagCounterFirst + 1)->getPositionX(), 61);
    // The player's values and the stage's title and badges.
    kite::Node* header = map->getChildByTag(SceneQuest::kTagHeader);
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(header->getChildByTag(SceneQuest::kTagMoney))->getString(), "12345");
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(header->getChildByTag(SceneQuest::kTagLevel))->getString(), "12");
    kite::Node* title = map->getChildByTag(SceneQuest::kTagTitle);
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(title->getChildByTag(SceneQuest::kTagStageTitle))->getString(),
              "碧綠草原 1-3");
    EXPECT_TRUE(title->getChildByTag(SceneQuest::kTagBadgeFirst)->isVisible());       // "badge" 1
    EXPECT_FALSE(title->getChildByTag(SceneQuest::kTagBadgeFirst + 1)->isVisible());
    EXPECT_TRUE(title->getChildByTag(SceneQuest::kTagBadgeEmptyFirst + 1)->isVisible());
    gameData::getInstance()->userProfile.money = 123456789;  // at most 9,999,999 shown
    map->_Display_QuestInfo();
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(header->getChildByTag(SceneQuest::kTagMoney))->getString(), "9999999");
}

TEST_F(QuestScreen, TheMenuButtonIsOffOnTheTutorialStage) {
    for (int stage : {100103, 300101}) {
        prepare(stage);
        open();
        kite::Node* menu = map->getChildByTag(SceneQuest::kTagHeaderMenu);
        auto* button = dynamic_cast<kite::MenuItem*>(menu->getChildByTag(SceneQuest::kTagMenuButton));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), stage != SceneQuest::kTutorialStage) << stage;
    }
}

TEST_F(QuestScreen, TheEventItemCounterStandsOverTheAreaPicture) {
    prepare(100201);
    open();
    kite::Node* counter = SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEventItem);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getPosition(), kite::Vec2(2, 130));
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(counter->getChildByTag(SceneQuest::kTagEventItemLabel))->getString(), "3");
    const std::string picture = pictureOf(counter);  // the served picture, from the cache
    EXPECT_EQ(picture.substr(picture.rfind('/') + 1), "event_item_bg_01.png");
}

TEST_F(QuestScreen, TheIdleMap) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    testing_support::frames(30);  // the Go button in its loop
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("quest_map_idle", view, {4, 50}));
}

}  // namespace
