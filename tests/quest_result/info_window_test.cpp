// The quest result's info window on the screen: where it slides, when it
// scrolls, what its OK saves, the facts it hands to quest select, and how it
// looks (a golden).
#include <gtest/gtest.h>

#include <string>

#include "Common/RestoreState.h"
#include "Quest/QuestResultInfoRules.h"
#include "Quest/SceneQuestResult.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ScrollView.h"
#include "devserver/routes/QuestResult.h"
#include "engine/Director.h"
#include "engine/Rasterizer.h"
#include "kit/KitTestBase.h"
#include "support/GoldenImage.h"

namespace {

class InfoWindow : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // What the app carries, flat in the cache; the pictures the reply names, as downloaded.
        for (const std::string& name : testing_support::listDir(kit_test::fixtures("resources-assets")))
            if (name[0] != '.') copy(kit_test::fixtures("resources-assets/" + name), name);
        for (int i = 0; i < 8; ++i) {
            const std::string path = "gift/reward_icon_" + std::to_string(i) + ".png";
            testing_support::writeFile(ResourceManager::getCachePath(0, path.c_str()),
                                       testing_support::readFile(kit_test::fixtures("resources/" + path)));
        }
        for (const char* card : {"fairy_101_1_t1.jpg", "fairy_106_4_t1.jpg"})
            testing_support::writeFile(ResourceManager::getCachePath(RESOURCE_TYPE_CARD, card),
                                       testing_support::readFile(kit_test::fixtures(std::string("resources/card/") + card)));
        gameData* gd = gameData::getInstance();
        FairyCardInfo a, b;
        a.userFairyId = 5001, a.fairyId = 101, a.limitBreakCount = 1;
        b.userFairyId = 5002, b.fairyId = 106, b.limitBreakCount = 4;
        gd->ownedCards = {a, b};
        gd->stageId = 100103;
        SceneQuestResult::clearjson_obj = picojson::object();
        SceneQuestResult::tutorialFlag = false;
    }
    void TearDown() override {
        SceneQuestResult::clearjson_obj = picojson::object();
        SceneQuestResult::infoScrollView = nullptr;
        KitTest::TearDown();
    }

    // The result scene on the screen with only its info window: the rest of
    // its flow is held back, but for what its entry reads of the reply (the
    // event rewards the window draws).
    SceneQuestResult* open(const picojson::object& reply) {
        SceneQuestResult::clearjson_obj = reply;
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneQuestResult>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        auto* scene = static_cast<SceneQuestResult*>(holder->getLayer());
        scene->unscheduleAllSelectors();
        scene->setTouchEnabled(true);  // as its entry leaves it
        scene->readEventRewards();
        testing_support::frames(1);
        scene->setInfoWindow();
        return scene;
    }
    static picojson::object worldReply(std::initializer_list<const char*> names) {
        static const devserver::World world(MIVET_FIXTURES_DIR);
        picojson::object reply;
        for (const char* name : names)
            for (auto& kv : devserver::namedFinishKeys(world.section("quest_finish"), name, {}, "127.0.0.1:1").keys)
                reply[kv.first] = kv.second;
        return reply;
    }
    static kite::Node* window(SceneQuestResult* s) { return s->getChildByTag(SceneQuestResult::kTagInfoWindow); }
    // Frames for that many seconds at the fixed step.
    static void seconds(float s) { testing_support::frames(static_cast<int>(s * 60) + 1); }
};

TEST_F(InfoWindow, AnEmptyReplySlidesInAWindowWhoseOkClearsTheQuest) {
    gameData* gd = gameData::getInstance();
    gd->resumeStored = true;
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_STAGE_FINISHED));
    SceneQuestResult* scene = open(picojson::object());
    kite::Node* w = window(scene);
    ASSERT_NE(w, nullptr);
    // 90 high, centred in the 270 band above y 64, off screen to the right.
    EXPECT_FLOAT_EQ(w->getContentSize().height, 90);
    EXPECT_FLOAT_EQ(w->getPosition().x, 370);
    EXPECT_FLOAT_EQ(w->getPosition().y, 64 + 90);
    EXPECT_EQ(SceneQuestResult::infoScrollView, nullptr);
    EXPECT_FALSE(scene->isTouchEnabled());  // only the window takes touches
    seconds(1.2f);
    EXPECT_FLOAT_EQ(w->getPosition().x, 10);

    // OK (at the window's bottom middle): the quest file is dropped, the window slides out and goes.
    tap({10 + 150, 154 + 25});
    tap({10 + 150, 154 + 25});  // a second tap while it goes changes nothing
    seconds(0.4f);
    EXPECT_EQ(window(scene), nullptr);
    EXPECT_FALSE(gd->resumeStored);
    gameData::deleteInstance();
    gd = gameData::getInstance();
    gd->Load_RestoreState();
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
    EXPECT_TRUE(gd->Load_QuestData());
    EXPECT_FALSE(gd->resumeStored);
    EXPECT_TRUE(scene->isTouchEnabled());
}

TEST_F(InfoWindow, InTheTutorialItsOkKeepsTheTutorialResult) {
    SceneQuestResult::tutorialFlag = true;
    SceneQuestResult* scene = open(picojson::object());
    scene->infoSelClose();
    seconds(0.4f);
    EXPECT_EQ(window(scene), nullptr);
    gameData::deleteInstance();
    gameData::getInstance()->Load_RestoreState();
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_TUTORIAL_RESULT);
}

// Content of 270 and more scrolls in a 290 x 210 view with its bar; 269 sits in the window.
TEST_F(InfoWindow, ContentOf270Scrolls) {
    const struct {
        const char* reply;
        float height;
        bool scrolls;
    } cases[] = {
        // 435 - 4 x 35 - 20 - 20 = 255: 480 - (255 - 45) = 270.
        {"{\"stage_complete_rewards\":[{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c\"},{\"name\":\"d\"}],"
         "\"before_square_complete\":\"10\",\"after_square_complete\":\"20\",\"mini_mivet\":{\"name\":\"m\"}}",
         270, true},
        // Four breaks (-84 after the rewards' 10), one icon (-50), one stage reward (-35): 269.
        {"{\"event_rewards\":[{\"type\":1,\"message\":\"1\\n2\\n3\\n4\\n5\"},{\"type\":2,\"image_icons\":[\"gift/reward_icon_0.png\"]}],"
         "\"stage_complete_rewards\":[{\"name\":\"a\"}]}",
         269, false},
    };
    for (const auto& c : cases) {
        const picojson::object reply = JSON::JSONParse(c.reply);
        // The height the content gives (event rewards as the scene reads them).
        const float h = QuestResultInfoRules::layout(reply, 100103, QuestResultInfoRules::readEventRewards(reply),
                                                     nullptr).height;
        ASSERT_FLOAT_EQ(h, c.height) << c.reply;
        SceneQuestResult* scene = open(reply);
        kite::Node* w = window(scene);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->getContentSize().height, c.scrolls ? 270 : 269) << c.reply;
        EXPECT_EQ(w->getChildByTag(SceneQuestResult::kTagInfoBar) != nullptr, c.scrolls) << c.reply;
        ScrollView* view = dynamic_cast<ScrollView*>(SceneQuestResult::infoScrollView);
        EXPECT_EQ(view != nullptr, c.scrolls) << c.reply;
        if (view) {
            EXPECT_FLOAT_EQ(view->getViewSize().height, 210);
            EXPECT_FLOAT_EQ(view->getPosition().y, 50);
            EXPECT_FLOAT_EQ(view->getContentOffset().y, 210 - h);  // its top first
        }
        scene->infoSelClose();
        seconds(0.4f);
        EXPECT_EQ(SceneQuestResult::infoScrollView, nullptr);
        testing_support::resetEngine();
    }
}

TEST_F(InfoWindow, ItHandsTheAreaRewardAndTheStoryToQuestSelect) {
    gameData* gd = gameData::getInstance();
    gd->stageId = 100101;
    open(worldReply({"area_rewards", "story_complete"}));
    EXPECT_TRUE(gd->pendingRewardFlag);
    EXPECT_EQ(gd->pendingRewardId, 101);
    EXPECT_STREQ(gd->pendingRewardName, "月光精靈");
    EXPECT_STREQ(gd->pendingRewardKind, "Fairy");
    EXPECT_TRUE(gd->storyCompletePending);
}

TEST_F(InfoWindow, Picture) {
    // The top of a tall content, slid in: the lines, the event rewards' texts and icons, the bar.
    open(worldReply({"whole"}));
    seconds(1.2f);
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("quest_result_info_window", view, {4, 50}));
}

}  // namespace
