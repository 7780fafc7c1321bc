// Quest select's area map, stories and event links against the local
// server and the fixture world: a stage list's markers, colours, gauges,
// path lines, cursor and scroll; a boss row's panel; the area pictures of
// the area list; the end of a layout (the area reward, then the
// story-complete tutorial; a first visit's prologue and its replay button;
// an epilogue and the lists after it, or the tutorial's finish page in the
// tutorial result state); the links popup and the pages its links open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "QuestSelectKit.h"
#include "Quest/QuestSelectRules.h"
#include "Scene/SceneRoutes.h"
#include "devserver/routes/QuestSelect.h"
#include "engine/kite.h"

namespace rules = QuestSelectRules;

namespace {

class QuestSelectMap : public quest_select::QuestSelectTest {
protected:
    void SetUp() override {
        QuestSelectTest::SetUp();
        // The boss panel's level digits and element icons, packaged with the game.
        copy(kit_test::fixtures("ssd/font42.png"), "font42.png");
        for (const char* icon : {"btl_Lico_pw.png", "btl_Lico_tk.png", "btl_Lico_sp.png"})
            copy(kit_test::fixtures(std::string("resources-assets/") + icon), icon);
    }
    void TearDown() override {
        gameData* gd = gameData::getInstance();
        gd->pendingRewardFlag = false;
        gd->storyCompletePending = false;
        gd->Save_RestoreState(RESTORE_NONE);
        QuestSelectTest::TearDown();
    }
    void entry(const char* mode, long long area) {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::questselect::setEntry(*world, mode, area);
    }
    float mapOffset() const { return qs->getMapView()->getContentOffset().x; }
    // The source rectangle the stage marker of row index draws its part from.
    kite::Rect cell(int index, const char* part) const {
        auto* player = dynamic_cast<SSPlayer*>(qs->getMapPicture(index));
        const SSData* d = player ? player->getData() : nullptr;
        if (!d) return {};
        for (int p = 0; p < d->partCount(); ++p) {
            if (d->parts[static_cast<size_t>(p)].name != part) continue;
            for (const SSState& s : d->frames[0].states)
                if (s.part == p)
                    return {static_cast<float>(s.srcX), static_cast<float>(s.srcY), static_cast<float>(s.srcW),
                            static_cast<float>(s.srcH)};
        }
        return {};
    }
    // Frame by frame until a story plays or the lists are asked for again.
    void untilStoryOrReload() {
        for (int i = 0; i < 3000 && !qs->getStoryLayer() && listRequests().size() < 2; ++i) step();
    }
    kite::Node* storyButton(int which) const {
        kite::Node* menu = qs->getChildByTag(SceneQuestSelect::kTagButtonMenu);
        return menu && menu->getChildrenCount() > static_cast<size_t>(which) ? menu->getChildren().at(which) : nullptr;
    }
};

TEST_F(QuestSelectMap, AStageListsMarkersGaugesLinesCursorAndScroll) {
    entry("stages", 1001);
    ASSERT_NE(enter(), nullptr);
    const AreaList& list = qs->getAreaList();
    ASSERT_EQ(list.totalCount, 7);
    // Every piece at (x, 190 - y); the selection marker shown only for the selected stage.
    for (int i = 0; i < list.totalCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(qs->getMapPicture(i), nullptr);
        ASSERT_NE(qs->getMapMarker(i), nullptr);
        EXPECT_EQ(qs->getMapPicture(i)->getPosition(),
                  kite::Vec2(static_cast<float>(list.records[i].x), 190.0f - static_cast<float>(list.records[i].y)));
        EXPECT_EQ(qs->getMapMarker(i)->isVisible(), i == 5);
        // Gauges for the active stages that count their squares.
        EXPECT_EQ(qs->getMapGauge(i) != nullptr, i < 6);
    }
    // Complete stages green, the active one pink, the inactive one blue.
    EXPECT_EQ(cell(0, "base"), kite::Rect(320, 128, 64, 64));
    EXPECT_EQ(cell(0, "shadow"), kite::Rect(64, 192, 64, 64));
    EXPECT_EQ(cell(2, "base"), kite::Rect(384, 128, 64, 64));
    EXPECT_EQ(cell(6, "base"), kite::Rect(256, 128, 64, 64));
    EXPECT_EQ(cell(6, "shadow"), kite::Rect(0, 192, 64, 64));
    // The gauge of the 80 % stage: 85 % of the ring, mirrored, its number "3".
    kite::Node* gauge = qs->getMapGauge(2);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->getPosition(), kite::Vec2(200, 235 - 70));
    bool ring = false, number = false;
    for (kite::Node* c : gauge->getChildren()) {
        if (auto* bar = dynamic_cast<kite::ProgressTimer*>(c)) {
            ring = bar->getPercentage() == 85 && bar->getScaleX() == -1;
        }
        if (auto* n = dynamic_cast<kite::LabelAtlas*>(c)) number = n->getString() == "3";
    }
    EXPECT_TRUE(ring);
    EXPECT_TRUE(number);
    // Two path lines: six active stages, seven in all.
    ASSERT_EQ(qs->getPathLines().size(), 2u);
    EXPECT_EQ(qs->getPathLines()[0]->getPosition(), kite::Vec2(40, 47));
    EXPECT_FLOAT_EQ(qs->getPathLines()[0]->boundingBox().size.width, 320);
    EXPECT_EQ(qs->getPathLines()[1]->getPosition(), kite::Vec2(344, 47));
    EXPECT_FLOAT_EQ(qs->getPathLines()[1]->boundingBox().size.width, 80);
    // Seven pieces: the map keeps the selection (x 440) near the middle; the cursor on it.
    EXPECT_FLOAT_EQ(mapOffset(), -280);
    ASSERT_NE(qs->getMapCursor(), nullptr);
    EXPECT_TRUE(qs->getMapCursor()->isVisible());
    EXPECT_EQ(qs->getMapCursor()->getPosition(), qs->getMapMarker(5)->getPosition());

    // The stage above to the centre: the cursor and the map follow.
    tapAt(kCentreX, kRowAbove);
    frames(40);
    ASSERT_EQ(qs->getAreaList().selectedId, 100105);
    EXPECT_EQ(qs->getMapCursor()->getPosition(), qs->getMapMarker(4)->getPosition());
    EXPECT_TRUE(qs->getMapMarker(4)->isVisible());
    EXPECT_FALSE(qs->getMapMarker(5)->isVisible());
    EXPECT_FLOAT_EQ(mapOffset(), -200);
}

TEST_F(QuestSelectMap, ABossRowShowsItsPanelAndDrawsNoPath) {
    entry("stages", 1004);
    ASSERT_NE(enter(), nullptr);
    EXPECT_TRUE(qs->getPathLines().empty());
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagTitlePlate), nullptr);
    EXPECT_FLOAT_EQ(mapOffset(), 0);  // two pieces never scroll
    kite::Node* panel = qs->getMapMarker(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(qs->getMapPicture(0), nullptr);  // a boss has no stage marker
    EXPECT_FALSE(panel->isVisible());
    // The boss row to the centre: its panel comes in from the left.
    tapAt(kCentreX, kRowAbove);
    ASSERT_TRUE(stepUntil([&] { return panel->isVisible(); }));
    EXPECT_LT(panel->getPositionX(), 0);
    frames(40);
    EXPECT_EQ(panel->getPosition(), kite::Vec2(0, 0));
    std::vector<std::string> texts;
    std::function<void(kite::Node*)> walk = [&](kite::Node* n) {
        if (auto* l = dynamic_cast<kite::LabelTTF*>(n)) texts.push_back(l->getString());
        if (auto* a = dynamic_cast<kite::LabelAtlas*>(n)) texts.push_back(a->getString());
        for (kite::Node* c : n->getChildren()) walk(c);
    };
    walk(panel);
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> shown{"塔頂的守護者", "黑龍王", "45", "來吧，挑戰者！"};
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(texts, shown);
}

TEST_F(QuestSelectMap, TheAreaListsPicturesAndTheSelectedAreasOverlay) {
    ASSERT_NE(enter(), nullptr);
    const AreaList& list = qs->getAreaList();
    ASSERT_EQ(list.selectedId, 1004);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(qs->getMapPicture(i), nullptr);
        EXPECT_EQ(qs->getMapPicture(i)->getPosition(), kite::Vec2(320.0f * i, 86));
        ASSERT_NE(qs->getMapOverlay(i), nullptr);
        EXPECT_EQ(qs->getMapOverlay(i)->isVisible(), i == 4);
    }
    EXPECT_FLOAT_EQ(mapOffset(), 160 - 1280);
    EXPECT_FLOAT_EQ(qs->getMapOverlay(4)->getScale(), 1);  // grown in
    EXPECT_TRUE(qs->getPathLines().empty());
    EXPECT_EQ(qs->getMapCursor(), nullptr);
    tapAt(kCentreX, kRowAbove);
    frames(60);
    EXPECT_FLOAT_EQ(mapOffset(), 160 - 960);
    EXPECT_TRUE(qs->getMapOverlay(3)->isVisible());
    EXPECT_FALSE(qs->getMapOverlay(4)->isVisible());
}

TEST_F(QuestSelectMap, TheAreaRewardPlaysFirstThenTheStoryCompleteTutorial) {
    gameData* gd = gameData::getInstance();
    gd->pendingRewardFlag = true;
    gd->pendingRewardId = 105;
    std::snprintf(gd->pendingRewardName, sizeof gd->pendingRewardName, "%s", "森之徽章");
    std::snprintf(gd->pendingRewardKind, sizeof gd->pendingRewardKind, "%s", "Fairy");
    gd->storyCompletePending = true;
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(SceneQuestSelect::kTagRewardAnim) != nullptr; }));
    EXPECT_FALSE(qs->acceptsTouches());
    EXPECT_EQ(qs->getStoryLayer(), nullptr);  // the tutorial waits for the reward
    EXPECT_NE(qs->getChildByTag(SceneQuestSelect::kTagRewardDark), nullptr);
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagButtonMenu), nullptr);
    // The reward's card in place of the placeholder, its name from work data 1.
    auto* anim = static_cast<SSPlayer*>(qs->getChildByTag(SceneQuestSelect::kTagRewardAnim));
    bool card = false;
    SSImageList* images = SSController::getImageList(SceneQuestSelect::kSlotReward);
    for (int i = 0; images && i < images->count(); ++i)
        if (kite::Texture2D* t = images->getTexture(i))
            card = card || std::string(t->getKey()).find("fairy_105_0_t1.jpg") != std::string::npos;
    EXPECT_TRUE(card);
    EXPECT_STREQ(SSUserDataManager::getWorkData(1), "森之徽章");
    ASSERT_TRUE(anim);
    EXPECT_TRUE(gd->storyCompletePending);

    // Its end: the list back, then the story-complete script.
    ASSERT_TRUE(stepUntil([&] { return qs->getStoryLayer() != nullptr; }));
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagRewardAnim), nullptr);
    EXPECT_FALSE(gd->storyCompletePending);
    EXPECT_FALSE(qs->acceptsTouches());
    frames(60);
    EXPECT_NE(qs->getStoryLayer(), nullptr);  // its message waits to be read
    ASSERT_TRUE(playThroughStory());
    EXPECT_TRUE(qs->acceptsTouches());
    EXPECT_NE(qs->getChildByTag(SceneQuestSelect::kTagButtonMenu), nullptr);
}

TEST_F(QuestSelectMap, AFirstVisitPlaysThePrologueThenOffersItsReplay) {
    ASSERT_NE(enter(1), nullptr);
    ASSERT_EQ(qs->getListKind(), rules::kEventAreaList);
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(stepUntil([&] { return qs->getStoryLayer() != nullptr; }));
    EXPECT_EQ(listRequests().back(), "/small_areas/6001/stages?event_id=1");
    EXPECT_FALSE(qs->acceptsTouches());
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagButtonMenu), nullptr);
    std::vector<std::string> read;
    ASSERT_TRUE(playThroughStory(&read));
    // The area's own prologue, read to its end.
    EXPECT_EQ(read, (std::vector<std::string>{"「夏日祭典」", "新的故事，從這裡開始。", "和夥伴們一起前進吧！"}));
    EXPECT_TRUE(qs->acceptsTouches());
    ASSERT_NE(storyButton(0), nullptr);
    EXPECT_TRUE(storyButton(0)->isVisible());  // the prologue's replay
    EXPECT_FALSE(storyButton(1)->isVisible());

    // Back to the areas and in again: no prologue; the replay stays.
    qs->_Click_AreaBack();
    ASSERT_TRUE(settle(qs));
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(qs->getStoryLayer(), nullptr);
    EXPECT_TRUE(storyButton(0)->isVisible());
    // The replay plays it once more.
    qs->clickStorySt();
    EXPECT_NE(qs->getStoryLayer(), nullptr);
}

TEST_F(QuestSelectMap, AnEpilogueReloadsTheListsFromTheEntry) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::questselect::noteCleared(*world, 100106);
    }
    entry("stages", 1001);
    ASSERT_NE(start(), nullptr);
    untilStoryOrReload();
    std::vector<std::string> read;
    ASSERT_TRUE(playThroughStory(&read));
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), "謝謝你一路陪伴！");  // the epilogue's last message
    ASSERT_TRUE(stepUntil([&] { return listRequests().size() == 2; }));
    EXPECT_EQ(listRequests().back(), "/stages");  // the entry list again
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(qs->getStoryLayer(), nullptr);  // played once
    EXPECT_TRUE(qs->getAreaList().epilogueRecollection);
}

TEST_F(QuestSelectMap, AnEpilogueInTheTutorialResultOpensTheFinishPage) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::questselect::noteCleared(*world, 100106);
    }
    entry("stages", 1001);
    ASSERT_TRUE(gameData::getInstance()->Save_RestoreState(RESTORE_TUTORIAL_RESULT));
    ASSERT_NE(start(), nullptr);
    // The story's end leaves quest select: it is looked at only while it runs.
    for (int i = 0; i < 3000 && !SceneRoutes::isScreen(SceneId::WebView, running()); ++i) {
        if (running() == qs && qs->getStoryLayer()) tapAt(160, 240);
        step();
    }
    ASSERT_TRUE(SceneRoutes::isScreen(SceneId::WebView, running()));
    EXPECT_EQ(gameData::getInstance()->webViewUrl.rfind(server->baseUrl() + "tutorials/finish", 0), 0u);
    EXPECT_EQ(listRequests().size(), 1u);
}

TEST_F(QuestSelectMap, TheLinksPopupAndThePagesItsLinksOpen) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_EQ(qs->getLinks().size(), 3u);
    sounds.clear();
    qs->_Click_Event();
    kite::Node* pop = qs->getChildByTag(SceneQuestSelect::kTagEventPop);
    ASSERT_NE(pop, nullptr);
    EXPECT_FLOAT_EQ(pop->getContentSize().height, 302);
    EXPECT_FALSE(qs->acceptsTouches());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 13), 1);
    frames(20);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(pop->getPositionX(), win.width / 2 - 141.5f);
    // Banners 0, 4 and 8; the second link's three buttons none; the third's one.
    kite::Node* menu = pop->getChildByTag(1);
    ASSERT_NE(menu, nullptr);
    std::vector<int> tags;
    for (kite::Node* c : menu->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{0, 4, 8, 9, kite::kNodeTagInvalid}));
    EXPECT_FLOAT_EQ(menu->getChildByTag(0)->getPositionY(), 260);  // the pickup, 10 lower

    // Closing gives the list back.
    qs->clickEventPopClose();
    ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(SceneQuestSelect::kTagEventPop) == nullptr; }));
    EXPECT_TRUE(qs->acceptsTouches());

    // The third link's button opens its page of the game server.
    qs->_Click_Event();
    pop = qs->getChildByTag(SceneQuestSelect::kTagEventPop);
    qs->_Click_EventLink(pop->getChildByTag(1)->getChildByTag(9));
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::WebView, running()); }));
    EXPECT_EQ(gameData::getInstance()->webViewUrl.rfind(server->baseUrl() + "events/9/go", 0), 0u);
}

TEST_F(QuestSelectMap, ALinkAddressOver255CharactersOpensNothing) {
    const std::string base = gameData::Get_HostUrl();
    {
        std::lock_guard<std::mutex> hold(world->lock());
        picojson::array links = world->questSelectState->config["links"].get<picojson::array>();
        links[0].get<picojson::object>()["url"] = picojson::value(std::string(256 - base.size(), 'a'));
        links[1].get<picojson::object>()["url"] = picojson::value(std::string(255 - base.size(), 'b'));
        world->questSelectState->config["links"] = picojson::value(links);
    }
    ASSERT_NE(enter(), nullptr);
    qs->_Click_Event();
    kite::Node* menu = qs->getChildByTag(SceneQuestSelect::kTagEventPop)->getChildByTag(1);
    qs->_Click_EventLink(menu->getChildByTag(0));
    frames(5);
    EXPECT_EQ(running(), qs);  // refused, not cut into another address
    EXPECT_TRUE(gameData::getInstance()->webViewUrl.empty());
    qs->_Click_EventLink(menu->getChildByTag(4));
    EXPECT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::WebView, running()); }));
    EXPECT_EQ(gameData::getInstance()->webViewUrl.rfind(base + std::string(255 - base.size(), 'b'), 0), 0u);
}

}  // namespace
