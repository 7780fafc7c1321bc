// The quest map's greetings against the local server, on the straight
// greeting stage 100106: the greeting symbol standing on the third square
// (its box, the hello to its player, the ticket of its drop) and the
// greeting square two squares on (its box with both buttons, the hello and
// the friend request to its player, the white balloons that answer). The
// server takes a body only when it is exactly the one the game sends and
// names a greeting player of the running stage.
#include <mutex>

#include "QuestKit.h"
#include "Animation/SSUserDataManager.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "devserver/routes/Domains.h"
#include "devserver/routes/Quest.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"

namespace {

using mivet::SceneQuest;

constexpr int kStage = 100106;
const kite::Vec2 kMapWindow{160, 150};
// Where the box's buttons stand once it has slid in (the box at 110, 310).
const kite::Vec2 kSymbolHello{210, 312};
const kite::Vec2 kChipHello{160, 312}, kChipFriend{260, 312};

class QuestGreeting : public quest_test::QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        prepare(kStage);
        std::lock_guard<std::mutex> hold(world->lock());
        world->questState->running = kStage;
    }
    std::vector<std::string> greets() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->questState->greets;
    }
    std::vector<std::string> asks() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->questState->fellowAsks;
    }
    void walk(int steps) {
        map->questInfo->diceLeft = steps;
        map->state = SceneQuest::State(&SceneQuest::_Set_MovePoint);
    }
    kite::Node* box() const { return SceneQuest::effectLayer->getChildByTag(SceneQuest::kTagGreetingBox); }
    kite::MenuItem* button(int tag) const {
        kite::Node* menu = box() ? box()->getChildByTag(SceneQuest::kTagGreetingMenu) : nullptr;
        return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    // The box slid in and its blue balloon speaks.
    bool untilBoxIn() {
        return stepUntil([&] {
            kite::Node* blue = map->getChildByTag(SceneQuest::kTagBlueBalloon);
            return box() && box()->numberOfRunningActions() == 0 && blue && blue->isVisible() &&
                   blue->numberOfRunningActions() == 0;
        });
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (kite::Node* c : box()->getChildren())
            if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) texts.push_back(l->getString());
        return texts;
    }
    std::string balloonText(int balloonTag, int labelTag) const {
        kite::Node* b = map->getChildByTag(balloonTag);
        auto* l = b ? dynamic_cast<kite::LabelTTF*>(b->getChildByTag(labelTag)) : nullptr;
        return b && b->isVisible() && l ? l->getString() : std::string("(hidden)");
    }
    std::string white() const { return balloonText(SceneQuest::kTagWhiteBalloon, SceneQuest::kTagWhiteBalloonLabel); }
    std::string blue() const { return balloonText(SceneQuest::kTagBlueBalloon, SceneQuest::kTagBlueBalloonLabel); }
    // Taps a button and checks that the map holds every touch until the reply.
    void callAndWait(const kite::Vec2& at, const std::function<bool()>& answered) {
        tapAt(at);
        EXPECT_FALSE(map->mapTouch);
        EXPECT_FALSE(map->isTouchEnabled());
        ASSERT_TRUE(stepUntil(answered));
        ASSERT_TRUE(stepUntil([&] { return map->mapTouch && map->isTouchEnabled(); }));
    }
};

TEST_F(QuestGreeting, AGreetingSymbolsHelloGivesItsDropAsOneTicket) {
    // The symbol's drop says five: a ticket is one.
    picojson::object reply = gameData::getInstance()->questJson[0];
    picojson::array symbols = JSON::getArray(reply, "symbols");
    symbols[0].get<picojson::object>()["drop"].get<picojson::object>()["quantity"] = picojson::value(std::string("5"));
    reply["symbols"] = picojson::value(symbols);
    gameData::getInstance()->Set_QuestJson(0, reply);
    hearEffects();
    open();
    ASSERT_TRUE(untilIdle());
    walk(4);  // the third square holds the symbol: the walk stops there with a step left
    // A tap while the leader's card rises brings the box in at once.
    ASSERT_TRUE(stepUntil([&] { return SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagGreetingLeader); }));
    ASSERT_TRUE(box());
    tapAt({60, 400});  // the area view
    testing_support::frames(2);
    EXPECT_FLOAT_EQ(box()->getPositionX(), 110);
    ASSERT_TRUE(untilBoxIn());
    EXPECT_EQ(map->greetingKind, 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"路過的旅人", "9", "3"}));
    ASSERT_TRUE(button(SceneQuest::kTagHelloButton));
    EXPECT_FALSE(button(SceneQuest::kTagFriendButton));  // a symbol takes no friend request
    EXPECT_EQ(blue(), "你好！一起加油吧！");
    EXPECT_TRUE(map->waitTap);
    EXPECT_EQ(map->questInfo->diceLeft, 1);
    EXPECT_EQ(effectsPlayed(SceneQuest::kSeGreeting), 1);  // as the leader's card rose
    EXPECT_EQ(effectsPlayed(SceneQuest::kSeGreetingCall), 0);

    callAndWait(kSymbolHello, [&] { return map->questInfo->cardCount == 1; });
    EXPECT_EQ(effectsPlayed(SceneQuest::kSeGreetingCall), 1);
    EXPECT_EQ(greets(), std::vector<std::string>{"2002"});
    const QuestInfo_::Card& ticket = map->questInfo->cards[0];
    EXPECT_EQ(ticket.entryValue1, 1);
    EXPECT_EQ(ticket.entryValue2, 1);
    EXPECT_EQ(ticket.entryName, "體力回復藥");
    EXPECT_EQ(ticket.entryKind, "Item");
    // The ticket's line: the item's name filled into the table's text.
    EXPECT_STREQ(SSUserDataManager::getWorkData(1), "獲得了「體力回復藥」！");
    EXPECT_TRUE(stepUntil([&] { return white() == r4MessageManager::Get_Message(1021); }));
    // The ticket's animation stands over the area view until the next step.
    EXPECT_TRUE(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter));

    // Once only: the hello is gone, a second tap greets nobody.
    tapAt(kSymbolHello);
    testing_support::frames(30);
    EXPECT_EQ(greets().size(), 1u);
    EXPECT_EQ(map->questInfo->cardCount, 1);
    EXPECT_EQ(effectsPlayed(SceneQuest::kSeGreetingCall), 1);  // a spent button is silent

    // A tap on the map walks on: the box slides away with the ticket's animation.
    tapAt(kMapWindow);
    EXPECT_TRUE(stepUntil([&] { return !box() && !SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter); }));
}

TEST_F(QuestGreeting, AGreetingSquaresHelloAndFriendRequestEachWorkOnce) {
    open();
    ASSERT_TRUE(untilIdle());
    walk(5);
    ASSERT_TRUE(untilBoxIn());  // the symbol first: the walk waits for a tap
    ASSERT_EQ(map->greetingKind, 0);
    tapAt(kMapWindow);
    // Two squares on, the greeting square's player.
    ASSERT_TRUE(stepUntil([&] { return map->greetingKind == 2; }));
    ASSERT_TRUE(untilBoxIn());
    EXPECT_EQ(map->chip->current->y, 6);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"森林的獵人", "21", "3"}));
    ASSERT_TRUE(button(SceneQuest::kTagHelloButton));
    ASSERT_TRUE(button(SceneQuest::kTagFriendButton));
    EXPECT_EQ(blue(), "今天天氣真好！");
    EXPECT_TRUE(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagGreetingLeader));

    // Every digit of an id past 32 bits reaches the server.
    callAndWait(kChipHello, [&] { return greets().size() == 1; });
    EXPECT_EQ(greets()[0], "3000000123");
    EXPECT_TRUE(stepUntil([&] { return white() == r4MessageManager::Get_Message(1022); }));
    EXPECT_FALSE(button(SceneQuest::kTagHelloButton)->isEnabled());

    callAndWait(kChipFriend, [&] { return asks().size() == 1; });
    EXPECT_EQ(asks()[0], "3000000123");
    EXPECT_TRUE(stepUntil([&] { return white() == r4MessageManager::Get_Message(1023); }));

    tapAt(kChipHello);
    tapAt(kChipFriend);
    testing_support::frames(30);
    EXPECT_EQ(greets().size(), 1u);
    EXPECT_EQ(asks().size(), 1u);
    EXPECT_TRUE(box());  // the box stays until the next step
}

}  // namespace
