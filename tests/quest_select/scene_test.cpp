// Quest select against the local server and the fixture world: the entry
// (owned cards, then "stages"), the centred last active row, taps that only
// scroll and taps that open, a drag that settles and snaps, an area's stages
// and the way back, an event's lists and the deck button, an empty list, and
// a list file that cannot be downloaded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "QuestSelectKit.h"
#include "Quest/QuestSelectRules.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneRoutes.h"
#include "devserver/routes/QuestSelect.h"
#include "engine/kite.h"

namespace rules = QuestSelectRules;

namespace {

class QuestSelectScene : public quest_select::QuestSelectTest {
protected:
    // Every label text of a row, in child order.
    static std::vector<std::string> texts(kite::Node* row) {
        std::vector<std::string> out;
        if (!row) return out;
        for (kite::Node* c : row->getChildren())
            if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) out.push_back(l->getString());
        return out;
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    static bool shownSelected(kite::Node* row) {
        kite::Node* selected = row ? row->getChildByTag(SceneQuestSelect::kTagRowSelected) : nullptr;
        kite::Node* plain = row ? row->getChildByTag(SceneQuestSelect::kTagRowPlain) : nullptr;
        return selected && plain && selected->isVisible() && !plain->isVisible();
    }
    float offsetY() const { return qs->getListView()->getContentOffset().y; }
    float centring(int index) const {
        return rules::centringOffset(rules::contentHeight(qs->getAreaList().activeCount), index);
    }
    int centred() const { return rules::centredRow(qs->getAreaList().activeCount, offsetY()); }
    // Taps the row above the centre until row `index` is centred.
    void scrollTo(int index) {
        for (int guard = 0; guard < 10 && centred() > index; ++guard) {
            tapAt(kCentreX, kRowAbove);
            frames(20);
        }
    }
};

TEST_F(QuestSelectScene, EntryRefreshesTheCardsAsksForStagesAndCentresTheLastActiveRow) {
    ASSERT_NE(enter(), nullptr);
    std::vector<std::string> order;
    for (const devserver::Request& r : server->requests())
        if (r.path == "/user_cards" || r.path == "/stages") order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/user_cards", "/stages"}));
    EXPECT_EQ(listRequests(), std::vector<std::string>{"/stages"});

    const AreaList& list = qs->getAreaList();
    EXPECT_EQ(qs->getListKind(), rules::kAreaList);
    EXPECT_EQ(list.kind, rules::kAreaList);
    EXPECT_EQ(list.activeCount, 5);
    EXPECT_EQ(list.totalCount, 6);
    EXPECT_EQ(list.selectedId, 1004);
    EXPECT_EQ(list.tappedId, 1004);
    // Five rows, the last one selected and centred.
    EXPECT_NE(qs->getRow(4), nullptr);
    EXPECT_EQ(qs->getRow(5), nullptr);
    EXPECT_FLOAT_EQ(qs->getRow(4)->getScale(), rules::kSelectedScale);
    EXPECT_TRUE(shownSelected(qs->getRow(4)));
    EXPECT_FLOAT_EQ(qs->getRow(3)->getScale(), 1);
    EXPECT_FALSE(shownSelected(qs->getRow(3)));
    EXPECT_FLOAT_EQ(offsetY(), centring(4));
    EXPECT_EQ(qs->getRow(4)->getPosition().x, 0);  // slid in
    // The rows as the world has them: the name, the completion.
    EXPECT_TRUE(has(texts(qs->getRow(1)), "第一章 精靈森林"));
    EXPECT_TRUE(has(texts(qs->getRow(1)), "100"));
    EXPECT_TRUE(has(texts(qs->getRow(2)), "50"));

    // The deck copy is the refreshed deck; the cover is gone; the list's files came.
    EXPECT_EQ(qs->getDeckCopy().mainDeckIndex, gameData::getInstance()->userDeck.mainDeckIndex);
    EXPECT_EQ(qs->getDeckCopy().decks[0][0][1].userFairyId, gameData::getInstance()->userDeck.decks[0][0][1].userFairyId);
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagCover), nullptr);
    EXPECT_EQ(requests("/resources/episode/qst_area_1001_on.png", ""), 1u);
    EXPECT_EQ(requests("/resources/bg/qst_area_1004_off.png", ""), 1u);
    EXPECT_EQ(requests("/resources/snd/BGM_QuestSelect.m4a", ""), 1u);
    EXPECT_EQ(requests("/resources/script/tutorial_04.sc", ""), 1u);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "BGM_QuestSelect.m4a");
    EXPECT_TRUE(qs->isMusicStarted());
    ASSERT_NE(qs->getHeader(), nullptr);
    EXPECT_NE(qs->getChildByTag(SceneQuestSelect::kTagFooter), nullptr);
}

TEST_F(QuestSelectScene, ATapOffCentreOnlyScrollsAndATapOnTheCentreOpens) {
    ASSERT_NE(enter(), nullptr);
    sounds.clear();
    tapAt(kCentreX, kRowAbove);
    EXPECT_TRUE(qs->isSnapping());
    frames(20);
    EXPECT_FLOAT_EQ(offsetY(), centring(3));
    EXPECT_EQ(qs->getAreaList().selectedId, 1003);
    EXPECT_TRUE(shownSelected(qs->getRow(3)));
    EXPECT_FALSE(shownSelected(qs->getRow(4)));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SceneQuestSelect::kSeSelect), 1);
    EXPECT_EQ(listRequests().size(), 1u);

    // Eleven points of travel are no tap; ten are.
    press(kCentreX, kCentreY);
    step();
    release(kCentreX, kCentreY + 11);
    frames(40);
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_TRUE(qs->acceptsTouches());
    press(kCentreX, kCentreY);
    step();
    release(kCentreX + 10, kCentreY);
    step();
    EXPECT_FALSE(qs->acceptsTouches());  // the move has begun
    EXPECT_EQ(qs->getListKind(), rules::kStageList);
    EXPECT_EQ(qs->getPathId(), 1003);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(listRequests().back(), "/small_areas/1003/stages");
    // This stage list hides its back button; the title plate shows the area.
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagBackMenu), nullptr);
    EXPECT_NE(qs->getChildByTag(SceneQuestSelect::kTagTitlePlate), nullptr);
    EXPECT_EQ(qs->getAreaList().activeCount, 1);
}

TEST_F(QuestSelectScene, AnAreaOpensItsStagesAndItsBackButtonReturnsToTheAreas) {
    ASSERT_NE(enter(), nullptr);
    scrollTo(1);
    ASSERT_EQ(qs->getAreaList().selectedId, 1001);
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(listRequests().back(), "/small_areas/1001/stages");
    const AreaList& stages = qs->getAreaList();
    EXPECT_EQ(stages.kind, rules::kStageList);
    EXPECT_EQ(stages.id, 1001);
    EXPECT_EQ(stages.activeCount, 6);
    EXPECT_EQ(stages.totalCount, 7);  // the inactive last stage: a map piece, no row
    EXPECT_EQ(stages.selectedId, 100106);
    EXPECT_EQ(qs->getRow(6), nullptr);
    EXPECT_TRUE(shownSelected(qs->getRow(5)));
    EXPECT_FLOAT_EQ(offsetY(), centring(5));
    const std::vector<std::string> row = texts(qs->getRow(5));
    EXPECT_TRUE(has(row, "森林深處"));
    EXPECT_TRUE(has(row, "stage6"));
    EXPECT_TRUE(has(row, "\xE2\x88\x92" "8"));
    EXPECT_TRUE(has(row, "體力"));
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "BGM_QuestForest.m4a");
    EXPECT_NE(qs->getChildByTag(SceneQuestSelect::kTagTitlePlate), nullptr);
    ASSERT_NE(qs->getChildByTag(SceneQuestSelect::kTagBackMenu), nullptr);

    // The back button, in its menu at (0, 267), 15 points up.
    tapAt(20, 282);
    EXPECT_FALSE(qs->acceptsTouches());
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(listRequests().back(), "/middle_areas/1/small_areas");
    EXPECT_EQ(qs->getAreaList().kind, rules::kAreaList);
    EXPECT_EQ(qs->getAreaList().selectedId, 1004);  // every reply selects its last active row
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagBackMenu), nullptr);
    EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagTitlePlate), nullptr);
    EXPECT_FALSE(qs->isAreaBackLocked());
}

TEST_F(QuestSelectScene, ADragSettlesAndSnapsOntoTheNearestRow) {
    ASSERT_NE(enter(), nullptr);
    // Down by about two and a half rows, the last move slow.
    float y = 260;
    press(kCentreX, y);
    step();
    for (int k = 0; k < 12; ++k) {
        y -= 10;
        touch(kite::TouchDispatcher::Moved, {kCentreX, y});
        step();
    }
    touch(kite::TouchDispatcher::Moved, {kCentreX, y - 2});
    step();
    release(kCentreX, y - 2);
    ASSERT_TRUE(stepUntil([&] { return qs->isSnapping() && !qs->getListView()->isAnimating(); }));
    step();
    // 122 points by the finger and about 12 of gliding (2 points a frame,
    // 0.95 of it kept each frame, until a step is under 1.5) from row 4's
    // offset -5: -139, row 1.
    const int c = centred();
    EXPECT_EQ(c, 1);
    EXPECT_FLOAT_EQ(offsetY(), centring(c));
    EXPECT_EQ(qs->getAreaList().selectedId, qs->getAreaList().records[c].id);
    EXPECT_TRUE(shownSelected(qs->getRow(c)));
    EXPECT_EQ(listRequests().size(), 1u);  // a drag opens nothing
}

TEST_F(QuestSelectScene, TheEventIdIsTakenOnEntryAndWrittenBackByTheDeckButton) {
    ASSERT_NE(enter(5), nullptr);
    EXPECT_EQ(gameData::getInstance()->eventId, 0);
    EXPECT_EQ(qs->getEventId(), 5);
    EXPECT_EQ(listRequests(), std::vector<std::string>{"/stages?event_id=5"});
    EXPECT_EQ(qs->getAreaList().kind, rules::kEventAreaList);
    EXPECT_EQ(qs->getAreaList().selectedId, 5002);
    EXPECT_EQ(requests("/resources/banner/bnr_event_star_gift.png", ""), 1u);
    EXPECT_TRUE(qs->getAreaList().linksPresent);

    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(listRequests().back(), "/small_areas/5002/stages?event_id=5");
    EXPECT_EQ(qs->getAreaList().kind, rules::kEventStageList);
    EXPECT_EQ(qs->getAreaList().records[0].nextKind, AreaCell::kEventStageKind);

    // The deck button: back to quest select, to the same event.
    kite::Node* menu = qs->getChildByTag(SceneQuestSelect::kTagButtonMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 3u);
    mivet::SceneDeckOrganize::_directJump = 0;
    static_cast<kite::MenuItem*>(menu->getChildAt(2))->activate();
    EXPECT_EQ(mivet::SceneDeckOrganize::_directJump, 3);
    step();
    ASSERT_TRUE(SceneRoutes::isScreen(SceneId::DeckOrganize, running()));
    // The deck scene keeps the event id aside for its way back here.
    EXPECT_EQ(static_cast<mivet::SceneDeckOrganize*>(running())->getSavedEventId(), 5);
    EXPECT_EQ(gameData::getInstance()->eventId, 0);

    // Entered again without a new event id: the game's lists.
    gameData::getInstance()->eventId = 0;
    server->clearRequests();
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(listRequests(), std::vector<std::string>{"/stages"});
    EXPECT_EQ(qs->getAreaList().kind, rules::kAreaList);
}

TEST_F(QuestSelectScene, TheEntryListMayBeAStageList) {
    copy(kit_test::fixtures("resources-assets/BGM_MainTheme.m4a"), "BGM_MainTheme.m4a");  // the default track
    {
        std::lock_guard<std::mutex> hold(world->lock());
        ASSERT_TRUE(devserver::questselect::setEntry(*world, "stages", 1002));
    }
    ASSERT_NE(enter(), nullptr);
    const AreaList& list = qs->getAreaList();
    EXPECT_EQ(list.kind, rules::kStageList);
    EXPECT_EQ(list.activeCount, 3);
    EXPECT_EQ(list.totalCount, 3);  // the inactive extra stage at the end is neither row nor piece
    EXPECT_EQ(list.selectedId, 100203);
    // No badges on this list, and no music of its own: the default track.
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), AppSoundPlayer::BGM_TABLE[SceneQuestSelect::kMusicDefault]);
    // Back goes to the area list.
    tapAt(20, 282);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(listRequests().back(), "/middle_areas/1/small_areas");
}

TEST_F(QuestSelectScene, AnEmptyListHasNoCentreAndTapsDoNothing) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->questSelectState->config["small_areas"] = picojson::value(picojson::array());
    }
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return !qs->getListQueue() && qs->acceptsTouches(); }));
    frames(10);
    EXPECT_EQ(qs->getAreaList().activeCount, 0);
    EXPECT_EQ(qs->getListKind(), rules::kEntryList);  // no rows: the kind stays
    EXPECT_EQ(qs->getRow(0), nullptr);
    tapAt(kCentreX, kCentreY);
    tapAt(kCentreX, kRowAbove);
    frames(20);
    EXPECT_FALSE(qs->isSnapping());
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_TRUE(qs->acceptsTouches());
}

TEST_F(QuestSelectScene, AListFileThatCannotBeHadThenCancelLeadsToMyPage) {
    // The file arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/qst_area_1002_on.png.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    ASSERT_NE(start(), nullptr);
    ResourcesDownloadLayer* queue = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        queue = qs->getListQueue();
        return queue && queue->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    EXPECT_EQ(qs->getRow(0), nullptr);
    queue->clickCancel(nullptr);
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Mypage, running()); }));
}

TEST_F(QuestSelectScene, TheHeaderBackFadesToBlackThenGoesToMyPage) {
    ASSERT_NE(enter(), nullptr);
    qs->clickBack();
    qs->clickBack();  // a second press while leaving changes nothing
    kite::Node* black = qs->getChildByTag(SceneQuestSelect::kTagFade);
    ASSERT_NE(black, nullptr);
    frames(15);
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::QuestSelect, running()));
    EXPECT_GT(black->getOpacity(), 0);
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Mypage, running()); }));
}

}  // namespace

namespace {

TEST_F(QuestSelectScene, TheSupporterListTicksOncePerRowScrolled) {
    ASSERT_NE(enter(), nullptr);
    kite::ScrollView* supporters = qs->getSupporterView();
    ASSERT_NE(supporters, nullptr);
    EXPECT_FALSE(supporters->isVisible());  // built hidden with the screen
    supporters->setVisible(true);
    supporters->setContentSize({283, 66 * 20 + 29});
    sounds.clear();
    for (float y : {-30.0f, -67.0f, -100.0f, -133.0f, -134.0f, -300.0f}) supporters->setContentOffset({0, y});
    // Ticks past 66 points from the last tick: at -67, -134 and -300.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SceneQuestSelect::kSeSelect), 3);
}

}  // namespace

namespace {

// (The resume and the tutorial, which also skip the lists, are the stage
// start's tests: start_test.cpp.)
TEST_F(QuestSelectScene, TheEntriesThatSkipTheListsAskForNoList) {
    const struct {
        const char* what;
        bool resume, tutorial;
        int maxCards, cards;
        bool header;
        size_t homeRequests;
    } cases[] = {
        {"too many cards", false, false, 10, 11, true, 1},  // the header fetches the player record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->clearRequests();
        gameData* gd = gameData::getInstance();
        gd->resumeStored = c.resume;
        gd->tutorialInProgress = c.tutorial;
        gd->userProfile.maxFairyCount = c.maxCards;
        gd->userProfile.fairyCount = c.cards;
        ASSERT_NE(start(), nullptr);
        frames(12);  // the entry runs 0.1 s after the scene starts
        if (c.homeRequests) {
            ASSERT_TRUE(stepUntil([&] { return server->requestCount() >= c.homeRequests; }));
        }
        frames(10);
        EXPECT_EQ(requests("/users/home.json", ""), c.homeRequests);
        EXPECT_EQ(requests("/user_cards", ""), 0u);
        EXPECT_TRUE(listRequests().empty());
        EXPECT_EQ(qs->getListView(), nullptr);
        EXPECT_EQ(qs->getHeader() != nullptr, c.header);
        EXPECT_EQ(qs->getChildByTag(SceneQuestSelect::kTagSupporterBg) != nullptr, c.header);  // the background alone
    }
}

TEST_F(QuestSelectScene, AnInactiveRowReadsFourQuestionMarksAndCannotBeOpened) {
    {
        // The third chapter closed again: the fourth row of five shown is inactive.
        std::lock_guard<std::mutex> hold(world->lock());
        picojson::array& areas = world->questSelectState->config["small_areas"].get<picojson::array>();
        areas[3].get<picojson::object>()["active"] = picojson::value(false);
    }
    ASSERT_NE(enter(), nullptr);
    const AreaList& list = qs->getAreaList();
    EXPECT_EQ(list.activeCount, 4);  // rows for the first four records: the fourth is the closed one
    ASSERT_NE(qs->getRow(3), nullptr);
    EXPECT_EQ(static_cast<kite::LabelTTF*>(qs->getRow(3)->getChildByTag(SceneQuestSelect::kTagRowName))->getString(),
              std::string("????"));
    qs->getListView()->setContentOffset({0, centring(3)});
    frames(5);
    EXPECT_EQ(list.selectedId, 1003);
    EXPECT_FALSE(shownSelected(qs->getRow(3)));
    tapAt(kCentreX, kCentreY);
    frames(40);
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_TRUE(qs->acceptsTouches());
}

}  // namespace
