// The quest result's passes against the local server: what lands on the
// result panel, in which animation and where, touches that skip, a pass
// whose animation cannot be had, and the ways out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Common/RestoreState.h"
#include "Quest/QuestResultRules.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "ResultKit.h"

namespace rules = QuestResultRules;
using namespace quest_result_test;
using R = SceneQuestResult;

namespace {

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void expectAt(kite::Node* node, const rules::Place& at) {
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getPosition().x, at.x, 0.01);
    EXPECT_NEAR(node->getPosition().y, at.y, 0.01);
}

picojson::object withStatus(std::vector<picojson::value> statuses, const char* more = "{}") {
    picojson::object reply = parse(more);
    reply["drop_card_status"] = picojson::value(picojson::array(statuses.begin(), statuses.end()));
    return reply;
}

}  // namespace

class QuestResultScene : public ResultTest {};

// Cards are put in rows of five, then at most five items along the bottom
// (hidden ones, item 90006 and AP recoveries take no place), then the cards
// are turned over where they lie: known and new, normal and rare.
TEST_F(QuestResultScene, PutsCardsThenFiveItemsThenOpensTheCards) {
    prepare({card(1, 101, 1), item(2, 12), item(3, 90006), item(4, 1, "ContentItem::ApRecover"), card(5, 102, 0),
             item(6, 31), item(7, 33), item(8, 32), item(9, 34), item(10, 1), item(11, 12)},
            withStatus({dropStatus(5, true, false)}, R"({"hidden_item_ids": [33]})"));
    open();
    ASSERT_TRUE(untilPassesEnd());
    testing_support::frames(120);  // the new card's way back from the middle
    // The cards: turned over at the first two places.
    expectAt(panelChild(R::kTagDrop + 0), rules::cardPlace(0));
    EXPECT_EQ(animationIn(R::kSlotDrop + 0), R::kAnimOpenNormal);
    EXPECT_TRUE(has(picturesIn(R::kSlotDrop + 0), "fairy_101_0_l3.jpg"));
    expectAt(panelChild(R::kTagDrop + 4), rules::cardPlace(1));
    EXPECT_EQ(animationIn(R::kSlotDrop + 4), R::kAnimOpenRareNew);
    EXPECT_TRUE(has(picturesIn(R::kSlotDrop + 4), "fairy_102_0_l3.jpg"));
    EXPECT_TRUE(has(picturesIn(R::kSlotDrop + 4), "fairy_102_0_l1.jpg"));
    // The items: five places, in row order, with their own small pictures.
    const struct {
        int row;
        const char* picture;
    } shown[] = {{1, "item_00012_t1.jpg"}, {5, "item_00031_t1.jpg"}, {7, "item_00032_t1.jpg"},
                 {8, "item_00034_t1.jpg"}, {9, "item_00001_t1.jpg"}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(shown[k].row);
        expectAt(panelChild(R::kTagDrop + shown[k].row), rules::itemPlace(k));
        EXPECT_EQ(animationIn(R::kSlotDrop + shown[k].row), R::kAnimPutItem);
        EXPECT_TRUE(has(picturesIn(R::kSlotDrop + shown[k].row), shown[k].picture));
    }
    for (int row : {2, 3, 6, 10}) EXPECT_EQ(panelChild(R::kTagDrop + row), nullptr) << row;
    // Outside the tutorial the footer is shown, without touches.
    auto* footer = dynamic_cast<kite::Layer*>(result->getChildByTag(R::kTagFooter));
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->isTouchEnabled());
}

// A new card flies to the middle, waits (1.33 s for rarity 0, 2.33 s above
// 2) and goes back to its place.
TEST_F(QuestResultScene, ANewCardWaitsInTheMiddleByItsRarity) {
    struct Case {
        int rarity;
        int waitFrames;
    } cases[] = {{0, 80}, {3, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rarity);
        prepare({card(1, 103, c.rarity)}, withStatus({dropStatus(1, true, false)}));
        open();
        ASSERT_TRUE(stepUntil([&] { return animationIn(R::kSlotDrop) == rules::openAnimation(c.rarity, true); }));
        kite::Node* shown = panelChild(R::kTagDrop);
        ASSERT_NE(shown, nullptr);
        shown->retain();
        testing_support::frames(16);  // 0.25 s to the middle
        expectAt(shown, rules::kMiddle);
        testing_support::frames(c.waitFrames - 4);
        expectAt(shown, rules::kMiddle);
        testing_support::frames(4 + 19);  // the rest of the wait, 0.3 s back
        expectAt(shown, rules::cardPlace(0));
        shown->release();
    }
}

// Without drops the result hands over at once, with no enhancement shown.
TEST_F(QuestResultScene, NoDropsGoStraightToTheInfoWindow) {
    prepare({}, parse(R"({"base_user_fairy": {"fairy_id": 105, "limit_break_count": 0},
                         "auto_composition_message": "up", "composition_success": 1})"));
    open();
    bool enhanced = false;
    ASSERT_TRUE(stepUntil([&] {
        enhanced = enhanced || animationIn(R::kSlotEnhanced) != 0;
        return result->getChildByTag(R::kTagInfoWindow) || result->getChildByTag(R::kTagNextMenu);
    }));
    EXPECT_FALSE(enhanced);
    EXPECT_EQ(result->getPanel()->getChildrenCount(), 0u);
}

// After a touch every later put starts at frame 9.
TEST_F(QuestResultScene, ATouchMakesLaterPutsStartAtTheirSkipFrame) {
    prepare({card(1, 101, 1), card(2, 102, 1), card(3, 103, 1)}, parse("{}"));
    open();
    ASSERT_TRUE(stepUntil([&] { return animationIn(R::kSlotDrop + 0) == R::kAnimPutNormal; }));
    EXPECT_LT(SSController::Get_Player(R::kSlotDrop + 0)->getFrameNo(), 9);
    tap({160, 240});
    ASSERT_TRUE(stepUntil([&] { return SSController::Get_Player(R::kSlotDrop + 1) != nullptr; }));
    EXPECT_TRUE(result->isSkipping());
    EXPECT_GE(SSController::Get_Player(R::kSlotDrop + 1)->getFrameNo(), 9);
}

// A put animation that cannot be had is passed over: the pass goes on and
// the card is still turned over.
TEST_F(QuestResultScene, AMissingAnimationMovesOn) {
    ASSERT_EQ(std::remove((cache + "/result_card_put_n_anim.ssd").c_str()), 0);
    ResourceManager::setFetchHook([](int, const char*) { return false; });
    prepare({card(1, 101, 1), item(2, 12)}, parse("{}"));
    open();
    ASSERT_TRUE(untilPassesEnd());
    ResourceManager::setFetchHook(nullptr);
    EXPECT_EQ(animationIn(R::kSlotDrop + 0), R::kAnimOpenNormal);
    expectAt(panelChild(R::kTagDrop + 1), rules::itemPlace(0));
}

// Twelve used-up cards: every card keeps its animation beside its marker
// (the marker of row i no longer carries the tag of row i + 10); a rare one
// gets none.
TEST_F(QuestResultScene, TwelveUsedUpCardsKeepTheirCardsAndMarkers) {
    std::vector<QuestInfo_::Card> drops;
    std::vector<picojson::value> statuses;
    for (uint32_t i = 0; i < 13; ++i) {
        drops.push_back(card(i + 1, 101 + static_cast<int>(i % 10), i == 12 ? 3 : 1));
        statuses.push_back(dropStatus(i + 1, false, true));
    }
    prepare(drops, withStatus(statuses));
    open();
    ASSERT_TRUE(untilPassesEnd());
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        expectAt(panelChild(R::kTagDrop + row), rules::cardPlace(row));
        EXPECT_EQ(animationIn(R::kSlotDrop + row), R::kAnimOpenNormal);
        expectAt(panelChild(R::kTagMarker + row), rules::cardPlace(row));
        EXPECT_EQ(animationIn(R::kSlotMarker + row), R::kAnimMarker);
    }
    EXPECT_NE(panelChild(R::kTagDrop + 12), nullptr);
    EXPECT_EQ(panelChild(R::kTagMarker + 12), nullptr);
}

// The enhanced card shows with its limit-break picture while the used-up
// cards are absorbed; then it leaves the panel.
TEST_F(QuestResultScene, TheEnhancementAbsorbsTheUsedUpCards) {
    prepare({card(1, 101, 1), card(2, 102, 2), card(3, 103, 1)},
            withStatus({dropStatus(1, false, true), dropStatus(3, false, true)},
                       R"({"base_user_fairy": {"fairy_id": 105, "limit_break_count": 1},
                           "auto_composition_message": "強化成功", "composition_success": 2})"));
    open();
    ASSERT_TRUE(stepUntil([&] { return animationIn(R::kSlotEnhanced) == R::kAnimEnhanced; }));
    EXPECT_TRUE(has(picturesIn(R::kSlotEnhanced), "fairy_105_1_l1.jpg"));
    // Its success plate shows the level's cell (success 2) where the file has "success_base".
    const SSData* data = SSController::getPlayerSSdata(R::kSlotEnhanced);
    ASSERT_NE(data, nullptr);
    int plates = 0;
    for (const SSFrame& f : data->frames)
        for (const SSState& st : f.states) {
            if (data->parts[static_cast<size_t>(st.part)].name != "success") continue;
            ++plates;
            EXPECT_EQ(st.srcX, 64);
            EXPECT_EQ(st.srcY, 64);
        }
    EXPECT_GT(plates, 0);
    expectAt(panelChild(R::kTagEnhanced), rules::kEnhancedPlace);
    EXPECT_EQ(animationIn(R::kSlotMarker + 0), R::kAnimAbsorbed);
    EXPECT_EQ(animationIn(R::kSlotMarker + 2), R::kAnimAbsorbed);
    EXPECT_EQ(panelChild(R::kTagMarker + 1), nullptr);
    ASSERT_TRUE(untilPassesEnd());
    EXPECT_EQ(panelChild(R::kTagEnhanced), nullptr);
}

// The queue fetches what the animations swap first, then the enhanced
// card's eight sizes, then each drop's pictures in row order (an oval's
// none); the passes wait for it.
TEST_F(QuestResultScene, DownloadsComeInTheirOrderBeforeThePasses) {
    prepare({card(1, 102, 1), card(2, 5, 2, "Oval"), item(3, 31), card(4, 103, 3)},
            parse(R"({"base_user_fairy": {"fairy_id": 104, "limit_break_count": 1},
                      "auto_composition_message": "up", "composition_success": 0})"));
    open();
    ASSERT_NE(result->getQueue(), nullptr);
    EXPECT_EQ(animationIn(R::kSlotDrop), 0);
    ASSERT_TRUE(stepUntil([&] { return result->getQueue() == nullptr; }));
    std::vector<std::string> expected = {"/resources/item/item_00000_l1.jpg", "/resources/item/item_00000_t1.jpg",
                                         "/resources/card/fairy_00000000_l3.jpg",
                                         "/resources/card/fairy_00000000_l1.jpg"};
    auto cardSizes = [&](int id, int variant) {
        for (int size = 0; size < 8; ++size)
            expected.push_back(std::string("/resources/card/") + UtilFunc::getMasterFairyFilename(id, size, variant));
    };
    cardSizes(104, 1);
    cardSizes(102, 0);
    expected.push_back("/resources/item/item_00031_t1.jpg");
    expected.push_back("/resources/item/item_00031_l1.jpg");
    cardSizes(103, 0);
    std::vector<std::string> fetched, wanted;
    auto addOnce = [](std::vector<std::string>& list, const std::string& path) {
        if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    };
    for (const std::string& e : expected) addOnce(wanted, e);
    for (const devserver::Request& r : server->requests())
        if (r.path.compare(0, 16, "/resources/card/") == 0 || r.path.compare(0, 16, "/resources/item/") == 0)
            addOnce(fetched, r.path);
    EXPECT_EQ(fetched, wanted);
}

// A download the player cancels leaves at once: quest select, or the start
// scene in the tutorial.
TEST_F(QuestResultScene, ACancelledDownloadLeavesAtOnce) {
    const struct {
        bool tutorial;
        const char* screen;
    } cases[] = {{false, "SceneQuestSelect"}, {true, "StartScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // A card picture arrives but cannot be stored: the queue asks, the player cancels.
        const std::string blocker = cache + "/" + UtilFunc::getMasterFairyFilename(101, 0, 0) + ".tmp";
        ::mkdir(blocker.c_str(), 0755);
        testing_support::writeFile(blocker + "/x", "x");
        prepare({card(1, 101, 1)}, parse(R"({"small_area_complete_rewards": [{"name": "a"}]})"), picojson::object(), 0,
                c.tutorial);
        open();
        ASSERT_TRUE(stepUntil([&] {
            return result->getQueue() && result->getQueue()->getChildByTag(ResourcesDownloadLayer::kTagDialog);
        }));
        result->getQueue()->clickCancel(nullptr);
        ASSERT_TRUE(untilScreen(c.screen));
        EXPECT_EQ(animationIn(R::kSlotDrop), 0);
    }
}

// ---------------------------------------------------------------- ways out

struct WayOutCase {
    const char* name;
    const char* reply;  // "$HOST" stands for the game server's base URL, encoded
    const char* screen;
    int eventId;
    const char* url;  // the page's start ("" none)
    bool session;
};

class QuestResultWayOut : public ResultTest, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(QuestResultWayOut, TheNextButtonFollowsTheReply) {
    const WayOutCase& c = GetParam();
    std::string reply = c.reply, host;
    UtilFunc::url_encode(server->baseUrl().c_str(), host);
    for (size_t at; (at = reply.find("$HOST")) != std::string::npos;) reply.replace(at, 5, host);
    std::string url = c.url;
    for (size_t at; (at = url.find("$HOST")) != std::string::npos;) url.replace(at, 5, server->baseUrl());
    prepare({}, parse(reply));
    open();
    ASSERT_TRUE(untilPassesEnd());
    pressNext();
    ASSERT_TRUE(untilScreen(c.screen));
    gameData* gd = gameData::getInstance();
    EXPECT_EQ(gd->eventId, c.eventId);
    if (*c.url) {
        EXPECT_EQ(gd->webViewUrl.compare(0, url.size(), url), 0) << gd->webViewUrl;
        EXPECT_EQ(gd->webViewUrl.find("_masquerade_session=sess-kit") != std::string::npos, c.session);
        EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_ALL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QuestResultWayOut,
    ::testing::Values(WayOutCase{"empty", "{}", "SceneQuestSelect", 0, "", false},
                      WayOutCase{"event", R"({"next_url": "", "event_id": 7})", "SceneQuestSelect", 7, "", false},
                      WayOutCase{"own", R"({"next_url": "$HOSTevents%2Ftop%3Fid%3D3", "event_id": 7})", "SceneWebView", 0,
                                 "$HOSTevents/top?id=3", true},
                      WayOutCase{"foreign", R"({"next_url": "https%3A%2F%2Fexample.org%2Fnews"})", "SceneWebView", 0,
                                 "https://example.org/news", false}),
    [](const ::testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

class QuestResultTutorial : public ResultTest {
protected:
    // Taps through the tutorial's messages until the next button is up, then presses it.
    void throughTheMessages() {
        ASSERT_TRUE(stepUntil([&] {
            tap({160, 240});
            if (result->getChildByTag(R::kTagInfoWindow)) result->infoSelClose();  // its OK
            return result->getChildByTag(R::kTagNextMenu) != nullptr;
        }));
        pressNext();
    }
};

// In the tutorial without a completed area the ending story plays before the
// drops and the way out is the tutorial's finish page, without menus.
TEST_F(QuestResultTutorial, WithoutAreaRewardsTheStoryPlaysAndTheFinishPageFollows) {
    prepare({card(1, 101, 1)}, parse(R"({"stage_id": 300101})"), picojson::object(), 0, true);
    open();
    EXPECT_EQ(result->getChildByTag(R::kTagFooter), nullptr);
    ASSERT_TRUE(stepUntil([&] { return result->getChildByTag(R::kTagStory) != nullptr; }));
    EXPECT_EQ(animationIn(R::kSlotDrop), 0);  // the drops wait for the story
    throughTheMessages();
    ASSERT_TRUE(untilScreen("SceneWebView"));
    gameData* gd = gameData::getInstance();
    EXPECT_EQ(gd->webViewUrl.compare(0, server->baseUrl().size() + 16, server->baseUrl() + "tutorials/finish"), 0)
        << gd->webViewUrl;
    EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_NONE);
    EXPECT_TRUE(gd->tutorialInProgress);
}

// With a completed area: no story, and quest select follows with the
// tutorial over and resume state 11 kept.
TEST_F(QuestResultTutorial, WithAreaRewardsQuestSelectFollows) {
    prepare({}, parse(R"({"small_area_complete_rewards": [{"id": "3", "name": "森林", "type": "Fairy"}]})"),
            picojson::object(), 0, true);
    open();
    EXPECT_EQ(result->getChildByTag(R::kTagStory), nullptr);
    throughTheMessages();
    ASSERT_TRUE(untilScreen("SceneQuestSelect"));
    gameData* gd = gameData::getInstance();
    EXPECT_FALSE(gd->tutorialInProgress);
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_TUTORIAL_RESULT);
}

// Entered at resume state 11 the screen is skipped: the way back reads the
// game state's finish reply.
TEST_F(QuestResultTutorial, AnEntryAtStateElevenGoesStraightBack) {
    prepare({card(1, 101, 1)}, parse(R"({"small_area_complete_rewards": [{"id": "3", "name": "森林"}]})"),
            picojson::object(), 0, true);
    gameData::getInstance()->Save_RestoreState(RESTORE_TUTORIAL_RESULT);
    open();
    ASSERT_TRUE(untilScreen("SceneQuestSelect"));
    EXPECT_FALSE(gameData::getInstance()->tutorialInProgress);
}
