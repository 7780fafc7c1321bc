// Quest select from a chosen stage to the quest map against the local
// server and the fixture world: the stamina checks, the supporter screen
// (its first tab, orders, tabs and stored order), the details popup, the
// final check, the start call with its game state and save, a reply that
// is no stage, the stage-start downloads, and the entries that skip the
// lists (resume, tutorial, too many cards).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "QuestSelectKit.h"
#include "Quest/QuestHandOver.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/QuestStageDownloads.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "devserver/Routes.h"
#include "devserver/routes/Quest.h"
#include "devserver/routes/QuestSelect.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"

namespace {

using QS = SceneQuestSelect;

class QuestStart : public quest_select::QuestSelectTest {
protected:
    void SetUp() override {
        QuestSelectTest::SetUp();
        gameData* gd = gameData::getInstance();
        gd->resumeStored = false;
        gd->tutorialInProgress = false;
        gd->Save_RestoreState(RESTORE_NONE);
    }

    // The stage list of the small area, laid out.
    SceneQuestSelect* enterStages(int area, int event = -1) {
        {
            std::lock_guard<std::mutex> hold(world->lock());
            devserver::questselect::setEntry(*world, "stages", area);
        }
        return enter(event);
    }
    // The stage's row acted on, as a tap on the centred row does.
    void chooseStage(int stageId) {
        AreaList& list = qs->getAreaList();
        for (int i = 0; i < list.activeCount; ++i) {
            if (list.records[i].id != stageId) continue;
            // Centred first, as the player would have it.
            namespace rules = QuestSelectRules;
            qs->getListView()->setContentOffset({0, rules::centringOffset(rules::contentHeight(list.activeCount), i)});
            frames(20);
            list.selectedId = list.tappedId = stageId;
            qs->checkStageStart(list.records[i]);
            return;
        }
        ADD_FAILURE() << "no stage " << stageId;
    }
    // Until the supporter screen shows its rows (they slid in).
    bool supportersShown() {
        if (!stepUntil([&] { return qs->getSupporterView()->isVisible() && !qs->getHelperQueue(); })) return false;
        frames(40);
        return true;
    }
    std::vector<std::string> shownIds() {
        std::vector<std::string> out;
        const HelperList& l = qs->getHelperList();
        for (int i = 0; i < l.count; ++i) out.push_back(l.records[i].userId);
        return out;
    }
    // A tap on supporter row i, in screen points.
    void tapHelperRow(int i) {
        kite::Node* row = qs->getHelperRow(i);
        ASSERT_NE(row, nullptr);
        const kite::Vec2 offset = qs->getSupporterView()->getContentOffset();
        const kite::Vec2 p = row->getPosition();
        tapAt(20 + offset.x + p.x, 90 + offset.y + p.y);
    }
    // Supporter i through the popup's OK to the final check.
    void toFinalCheck(int i) {
        tapHelperRow(i);
        ASSERT_NE(qs->getChildByTag(QS::kTagHelperPop), nullptr) << "no details";
        frames(12);
        qs->_Click_HelperPopOK();
        ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(QS::kTagFinalCheck) != nullptr; }));
        frames(30);
    }
    std::vector<devserver::Request> starts() const {
        std::vector<devserver::Request> out;
        for (const devserver::Request& r : server->requests())
            if (r.method == "POST" && r.path.find("/start.json") != std::string::npos) out.push_back(r);
        return out;
    }
    int64_t serverStamina() {
        std::lock_guard<std::mutex> hold(world->lock());
        return devserver::Routes::integer(world->player.user, "stamina");
    }
    // Every label text under the node, depth first.
    static void texts(kite::Node* n, std::vector<std::string>& out) {
        if (!n) return;
        if (auto* l = dynamic_cast<kite::LabelTTF*>(n)) out.push_back(l->getString());
        for (kite::Node* c : n->getChildren()) texts(c, out);
    }
    static bool has(kite::Node* n, const std::string& text) {
        std::vector<std::string> all;
        texts(n, all);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(QuestStart, TheSupporterScreenOpensOnItsTabWithTheStoredOrder) {
    const struct {
        int stage;
        const char* storedOrder;
        int tab;
        std::vector<std::string> ids;
    } cases[] = {
        // Friends give points: the friends, most points first.
        {100101, "", 1, {"2101", "2103", "2102"}},
        {100101, "3", 1, {"2103", "2101", "2102"}},      // the stored order (level) is kept
        {100101, "junk", 1, {"2101", "2103", "2102"}},   // junk reads as points
        // Only members give points: the members' group, no visible tab active.
        {100102, "", 2, {"2211", "2212"}},
        // No friends or members: the others.
        {100201, "", 0, {"2001", "2002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " order '" + c.storedOrder + "'");
        ASSERT_TRUE(AppDatabase::DB_SaveData(c.storedOrder, "supporter", "sort"));
        ASSERT_NE(enterStages(c.stage / 100), nullptr);
        server->clearRequests();
        chooseStage(c.stage);
        ASSERT_TRUE(supportersShown());
        EXPECT_EQ(requests("/stages/" + std::to_string(c.stage) + "/supporters", ""), 1u);  // no event id on it
        EXPECT_EQ(qs->getHelperTab(), c.tab);
        EXPECT_EQ(shownIds(), c.ids);
        EXPECT_EQ(qs->getHelperRow(static_cast<int>(c.ids.size())), nullptr);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(qs->getChildByTag(QS::kTagSupporterTabs + 2 * t)->isVisible(), t == c.tab) << "tab " << t;
        EXPECT_FALSE(qs->getChildByTag(QS::kTagSupporterTabs + 4)->isVisible());  // the members' tab stays hidden
        EXPECT_FALSE(qs->getListView()->isVisible());
        gameData* gd = gameData::getInstance();
        EXPECT_EQ(gd->stageId, c.stage);
        EXPECT_EQ(gd->smallAreaId, c.stage / 100);
        EXPECT_EQ(gd->questCost, qs->getAreaList().records[0].id == c.stage ? qs->getAreaList().records[0].cost : gd->questCost);
    }
}

// What a touch script waits for: a moment each time a list starts taking
// taps and each time the supporters show, none while a list is on its way.
TEST_F(QuestStart, TheListTakingTapsAndTheSupportersShownAreReportedAsMoments) {
    const long before = kite_moment(-1, nullptr, 0);
    auto since = [&] {
        std::vector<std::string> out;
        for (long i = before; i < kite_moment(-1, nullptr, 0); ++i) {
            char name[64];
            kite_moment(i, name, sizeof name);
            out.push_back(name);
        }
        return out;
    };
    ASSERT_NE(start(-1), nullptr);
    ASSERT_TRUE(stepUntil([&] { return qs->getListQueue() != nullptr; }));
    EXPECT_TRUE(since().empty());  // the list's files are still coming
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(since(), (std::vector<std::string>{QS::kListMoment}));
    tapAt(kCentreX, kRowAbove);  // a scroll is no new list
    frames(60);
    EXPECT_EQ(since().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        tapAt(kCentreX, kRowAbove);
        frames(60);
    }
    ASSERT_EQ(qs->getAreaList().selectedId, 1001);
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(settle(qs));
    EXPECT_EQ(since(), (std::vector<std::string>{QS::kListMoment, QS::kListMoment}));
    chooseStage(100101);
    ASSERT_TRUE(supportersShown());
    EXPECT_EQ(since(), (std::vector<std::string>{QS::kListMoment, QS::kListMoment, QS::kSupportersMoment}));
}

TEST_F(QuestStart, TabsKeepTheOrderAndTheSortWindowStoresIt) {
    ASSERT_NE(enterStages(1001), nullptr);
    // The player's way: the row above the centre until the first stage is centred, then a tap on it.
    for (int i = 0; i < 6; ++i) {
        tapAt(kCentreX, kRowAbove);
        frames(60);
    }
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(supportersShown());
    // The others' inactive tab.
    kite::Node* othersTab = qs->getChildByTag(QS::kTagSupporterTabs + 1);
    ASSERT_TRUE(othersTab->isVisible());
    const kite::Rect box = othersTab->boundingBox();
    tapAt(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    frames(40);
    EXPECT_EQ(qs->getHelperTab(), 0);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"2302", "2304", "2301", "2303"}));  // points
    // The sort window (its button tapped): login time, kept in the save
    // database, the tab's list resorted.
    tapAt(160, 344);
    auto* window = dynamic_cast<SortWindow*>(qs->getChildByTag(QS::kTagSortWindow));
    ASSERT_NE(window, nullptr);
    frames(30);  // slid in
    kite::MenuItem* loginTime = window->getScrollViewMenu()->getItem(0);
    ASSERT_NE(loginTime, nullptr);
    const kite::Size size = loginTime->getContentSize();
    const kite::Vec2 p = loginTime->convertToWorldSpace(kite::Vec2(size.width / 2, size.height / 2));
    tapAt(p.x, p.y);
    EXPECT_EQ(qs->getChildByTag(QS::kTagSortWindow), nullptr);
    EXPECT_EQ(qs->getSortOrder(), 0);
    EXPECT_EQ(AppDatabase::DB_GetData("supporter", "sort"), "0");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"2301", "2304", "2302", "2303"}));
    // Back to the friends: the same order.
    kite::Node* friendsTab = qs->getChildByTag(QS::kTagSupporterTabs + 3);
    const kite::Rect fbox = friendsTab->boundingBox();
    tapAt(fbox.origin.x + fbox.size.width / 2, fbox.origin.y + fbox.size.height / 2);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"2103", "2101", "2102"}));
}

TEST_F(QuestStart, ATouchBegunOffTheRowsOpensNothing) {
    ASSERT_NE(enterStages(1001), nullptr);
    chooseStage(100101);
    ASSERT_TRUE(supportersShown());
    HelperList& list = qs->getHelperList();
    list.pressedIndex = 2;  // left from an earlier touch
    press(160, 100);        // in the window, below the three rows
    EXPECT_EQ(list.pressedIndex, -1);
    release(160, 100);
    step();
    EXPECT_EQ(qs->getChildByTag(QS::kTagHelperPop), nullptr);
    // A stale index past a refilled list opens nothing either.
    list.pressedIndex = 40;
    qs->_Check_HelperCellClick(list, {160, 300});
    EXPECT_EQ(qs->getChildByTag(QS::kTagHelperPop), nullptr);
}

TEST_F(QuestStart, AFriendStartsTheStageSavesItAndOpensTheMap) {
    gameData* gd = gameData::getInstance();
    ASSERT_NE(enterStages(1001), nullptr);
    const int staminaBefore = gd->userProfile.stamina;
    const int64_t serverBefore = serverStamina();
    gd->resumeStored = true;  // an old stage's record: the new one must not resume it
    chooseStage(100101);
    ASSERT_TRUE(supportersShown());
    toFinalCheck(0);  // 2101, a friend
    kite::Node* check = qs->getChildByTag(QS::kTagFinalCheck);
    EXPECT_TRUE(has(check, "1-1"));
    EXPECT_TRUE(has(check, gd->stageName));
    EXPECT_TRUE(has(check, "森之加護"));  // a friend's leader skill
    // Cancel goes back to the supporters; start again.
    qs->_Click_FinalCheckClose();
    ASSERT_TRUE(stepUntil([&] { return !qs->getChildByTag(QS::kTagFinalCheck); }));
    EXPECT_TRUE(qs->acceptsTouches());
    toFinalCheck(0);
    server->clearRequests();
    qs->_Click_FinalCheckOK();
    ASSERT_TRUE(stepUntil([&] { return qs->getStageQueue() != nullptr; }));
    const std::vector<devserver::Request> sent = starts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/stages/100101/start.json");
    EXPECT_EQ(sent[0].query, "");
    EXPECT_EQ(sent[0].body, "{ \"supporter_user_id\": 2101 }");
    // The game state and both restore files.
    EXPECT_EQ(gd->userProfile.stamina, staminaBefore - 3);
    EXPECT_EQ(serverStamina(), serverBefore - 3);
    EXPECT_EQ(JSON::getInteger(gd->questJson[0], "stage_id"), 100101);
    EXPECT_TRUE(gd->questJson[1].empty());  // a friend: no record
    EXPECT_EQ(gd->supporterUserId, 2101);
    EXPECT_EQ(gd->questDeckIndex, qs->getDeckCopy().mainDeckIndex);
    EXPECT_EQ(gd->questStartLevel, gd->userProfile.level);
    EXPECT_FALSE(gd->resumeStored);
    const std::string name = gd->stageName;
    gd->supporterUserId = 0;
    gd->stageId = 0;
    gd->questJson[0] = picojson::object();
    ASSERT_TRUE(gd->Load_RestoreState());
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_STAGE_STARTED);
    ASSERT_TRUE(gd->Load_QuestData());
    EXPECT_EQ(gd->stageId, 100101);
    EXPECT_EQ(gd->supporterUserId, 2101);
    EXPECT_EQ(gd->questCost, 3);
    EXPECT_EQ(gd->stageName, name);
    EXPECT_EQ(JSON::getInteger(gd->questJson[0], "stage_id"), 100101);
    EXPECT_FALSE(gd->resumeStored);
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Quest, running()); }));
}

TEST_F(QuestStart, AnotherSupporterInAnEventLeavesItsRecord) {
    gameData* gd = gameData::getInstance();
    ASSERT_NE(enterStages(6001, 1), nullptr);
    EXPECT_EQ(qs->getAreaList().kind, QuestSelectRules::kEventStageList);
    chooseStage(100201);
    ASSERT_TRUE(supportersShown());
    toFinalCheck(0);  // 2001, no friend
    kite::Node* check = qs->getChildByTag(QS::kTagFinalCheck);
    EXPECT_TRUE(has(check, "2-1"));  // (100201 / 100) mod 100
    EXPECT_FALSE(has(check, "森之加護"));
    server->clearRequests();
    qs->_Click_FinalCheckOK();
    ASSERT_TRUE(stepUntil([&] { return qs->getStageQueue() != nullptr; }));
    const std::vector<devserver::Request> sent = starts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/stages/100201/start.json");
    EXPECT_EQ(sent[0].query, "event_id=1");
    EXPECT_EQ(sent[0].body, "{ \"supporter_user_id\": 2001 }");
    EXPECT_EQ(JSON::getString(gd->questJson[1], "id"), "2001");
    EXPECT_EQ(JSON::getString(gd->questJson[1], "name"), "祭典客");
    EXPECT_EQ(JSON::getInteger(gd->questJson[1], "fairy_id"), 103);
    EXPECT_EQ(JSON::getInteger(gd->questJson[1], "card_rarity"), 3);
    EXPECT_EQ(JSON::getString(JSON::getObject(gd->questJson[1], "leader_skill"), "name"), "森之加護");
    ASSERT_TRUE(gd->Load_QuestData());
    EXPECT_EQ(JSON::getString(gd->questJson[1], "id"), "2001");
}

TEST_F(QuestStart, AStartReplyThatIsNoStageChangesNothing) {
    gameData* gd = gameData::getInstance();
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->questState->stages[100101] = "{\"error\": \"maintenance\"}";
    }
    ASSERT_NE(enterStages(1001), nullptr);
    const int stamina = gd->userProfile.stamina;
    chooseStage(100101);
    ASSERT_TRUE(supportersShown());
    toFinalCheck(0);
    qs->_Click_FinalCheckOK();
    ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(HttpConnection::kDialogTag) != nullptr; }));
    EXPECT_EQ(gd->userProfile.stamina, stamina);
    EXPECT_EQ(qs->getStageQueue(), nullptr);
    EXPECT_FALSE(gd->Load_RestoreState() && gd->Get_RestoreState() == RESTORE_STAGE_STARTED);
}

TEST_F(QuestStart, StaminaShortOfTheCostOrOfTheMaximum) {
    gameData* gd = gameData::getInstance();
    ASSERT_NE(enterStages(1001), nullptr);
    // 100101 costs 3.
    gd->userProfile.stamina = 2;
    gd->userProfile.maxStamina = 50;
    chooseStage(100101);
    EXPECT_NE(qs->getChildByTag(QS::kTagItemUse), nullptr);  // the recovery-item dialog
    EXPECT_FALSE(qs->isAreaBackLocked());
    qs->removeChildByTag(QS::kTagItemUse, true);
    gd->userProfile.maxStamina = 2;
    chooseStage(100101);
    kite::Node* error = qs->getChildByTag(QS::kTagStaminaError);
    ASSERT_NE(error, nullptr);
    frames(10);
    qs->maxStaErrorClose();
    qs->maxStaErrorClose();  // once
    ASSERT_TRUE(stepUntil([&] { return !qs->getChildByTag(QS::kTagStaminaError); }));
    EXPECT_TRUE(qs->getListView()->isVisible());
    // Exactly the cost: on to the supporters.
    gd->userProfile.stamina = 3;
    chooseStage(100101);
    EXPECT_TRUE(qs->isAreaBackLocked());
    ASSERT_TRUE(supportersShown());
}

TEST_F(QuestStart, TheStageFilesInTheirOrder) {
    ASSERT_TRUE(AppDatabase::Set_MasterTable() >= 0);
    UserDeck deck;
    deck.decks[0][0][1].userFairyId = deck.decks[0][0][1].fairyId = 6001;  // line 0 has its middle card
    deck.decks[0][1][0].userFairyId = deck.decks[0][1][0].fairyId = 6002;  // line 1 has none in the middle
    const picojson::object stage = JSON::JSONParse(R"({"stage_id": "1", "image": "bg.png", "bgm": "b.m4a",
        "start_script": "st.sc", "results": [{"other": {"drop": {"id": 1, "type": "Oval"}}},
                                             {"other": {"drop": {"id": 1, "type": "Item"}}}]})");
    const auto files = QuestStageDownloads::list(stage, deck, 0, false);
    auto count = [&](int type) { return std::count_if(files.begin(), files.end(), [&](const QuestStageDownloads::File& f) { return f.type == type; }); };
    EXPECT_EQ(count(RESOURCE_TYPE_CARD), 8);  // line 0's leader alone, sizes 0 to 7
    EXPECT_EQ(count(RESOURCE_TYPE_ITEM), 2);  // the item's two pictures, the oval nothing
    EXPECT_TRUE(std::find(files.begin(), files.end(), QuestStageDownloads::File{RESOURCE_TYPE_SCRIPT, "st.sc"}) != files.end());
    const auto tutorial = QuestStageDownloads::list(stage, deck, 0, true);
    EXPECT_TRUE(std::find(tutorial.begin(), tutorial.end(), QuestStageDownloads::File{RESOURCE_TYPE_SCRIPT, "st.sc"}) == tutorial.end());
    // The order: sounds, cards, then the stage's own files.
    auto at = [&](const QuestStageDownloads::File& f) { return std::find(files.begin(), files.end(), f) - files.begin(); };
    EXPECT_LT(at({RESOURCE_TYPE_SOUND, "JIN_Level.m4a"}), at({RESOURCE_TYPE_BG, "bg.png"}));
    EXPECT_LT(at({RESOURCE_TYPE_BG, "bg.png"}), at({RESOURCE_TYPE_SCRIPT, "st.sc"}));
}

TEST_F(QuestStart, AResumeWinsOverTheTutorial) {
    gameData* gd = gameData::getInstance();
    // A resume wins over the tutorial: the stage's files, then the map; no list, no player record.
    const std::string stageText = testing_support::readFile(kit_test::fixtures("quest/stages/100103.json"));
    gd->questJson[0] = JSON::JSONParse(stageText.c_str());
    gd->stageId = 100103;
    gd->resumeStored = true;
    gd->tutorialInProgress = true;
    server->clearRequests();
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Quest, running()); }));
    EXPECT_EQ(requests("/users/home.json", ""), 0u);
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(QuestStart, AResumeWithoutItsStageIsDroppedThenTheTutorialPlays) {
    gameData* gd = gameData::getInstance();
    gd->tutorialInProgress = true;
    // A resume without its stage data is dropped: the entry goes on (the tutorial here).
    gd->questJson[0] = picojson::object();
    gd->resumeStored = true;
    server->clearRequests();
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return requests("/users/home.json", "") >= 1; }));
    EXPECT_FALSE(gd->resumeStored);
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
    // The tutorial: its script (none in the cache here: it ends at once), the
    // start of 300101 without a body, the map.
    ASSERT_TRUE(stepUntil([&] {
        if (qs->getTutorialLayer()) tapAt(160, 350);  // through the script's lines
        return !starts().empty();
    }));
    EXPECT_EQ(starts()[0].path, "/stages/300101/start.json");
    EXPECT_EQ(starts()[0].body, "");
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Quest, running()); }));
    EXPECT_EQ(gd->stageId, 300101);
    EXPECT_EQ(gd->smallAreaId, 3001);
    EXPECT_EQ(gd->supporterUserId, 0);
    EXPECT_EQ(gd->userProfile.stamina, serverStamina());  // the record's, none taken
}

TEST_F(QuestStart, TooManyCardsShowsThePopupAlone) {
    gameData* gd = gameData::getInstance();
    // Too many cards: the popup alone, no list asked for.
    gd->userProfile.maxFairyCount = 10;
    gd->userProfile.fairyCount = 11;
    server->clearRequests();
    ASSERT_NE(start(), nullptr);
    frames(40);
    EXPECT_NE(qs->getChildByTag(QS::kTagDeckOver), nullptr);
    EXPECT_TRUE(listRequests().empty());
    EXPECT_EQ(qs->getListView(), nullptr);
    qs->clickCancel();
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Reinforce, running()); }));
}

}  // namespace

namespace {

// The development hand-over names the supporter the screen would list first.
TEST_F(QuestStart, TheHandOverStartsWithTheFirstSupporter) {
    gameData* gd = gameData::getInstance();
    ASSERT_NE(enterStages(1001), nullptr);
    server->clearRequests();
    ASSERT_TRUE(QuestHandOver::startStage(100101));
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Quest, running()) || starts().size() > 0; }));
    std::string sent;
    for (const devserver::Request& r : server->requests()) sent += r.method + " " + r.target + " " + std::to_string(r.replyStatus) + "\n";
    ASSERT_TRUE(stepUntil([&] { return SceneRoutes::isScreen(SceneId::Quest, running()); })) << sent;
    EXPECT_EQ(requests("/stages/100101/supporters", ""), 1u);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].body, "{ \"supporter_user_id\": 2101 }");  // the friends' tab, most points
    EXPECT_EQ(gd->supporterUserId, 2101);
    EXPECT_EQ(gd->questResume.supporterUserId, 2101);
    EXPECT_TRUE(gd->questJson[1].empty());
}

}  // namespace
