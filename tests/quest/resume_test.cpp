// The quest map started again from a stored record: the record's check,
// the replay onto the map and what each departure left to do, then the
// stage's end (cleared, with its finish page or hint; retired). Stage
// 100103's way (start 9,10 … NPC square 7,2 … goal 7,0), 100102's finish
// page and 100101's kagami symbol.
#include "QuestKit.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Quest/QuestLeaveRules.h"
#include "devserver/routes/Quest.h"
#include "engine/MenuItem.h"
#include "support/TestSupport.h"

namespace {

using mivet::SceneQuest;

class QuestResume : public quest_test::QuestTest {
protected:
    std::vector<std::string> finishes() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->questState->finishes;
    }
    std::vector<int> dropIds() const {
        std::vector<int> ids;
        for (int i = 0; i < map->questInfo->cardCount; ++i) ids.push_back(map->questInfo->cards[i].entryValue1);
        return ids;
    }
    kite::Node* hintWindow() const { return map->getChildByTag(SceneQuest::kTagHintWindow); }
    // Taps the hint window's OK once it has slid in.
    void tapHintOk() {
        ASSERT_TRUE(stepUntil([&] { return hintWindow() && hintWindow()->numberOfRunningActions() == 0; }));
        const kite::Vec2 at = hintWindow()->getPosition();
        tapAt({at.x + hintWindow()->getContentSize().width / 2, at.y + 25});
    }
};

// ---------------------------------------------------------------- the check

TEST_F(QuestResume, TheRecordIsCheckedAgainstTheMap) {
    // The game state's file keeps 200 entries at most: a record claiming
    // 201 is refused on the map too.
    storeRecord(100103, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {{9, 10}});
    open();
    testing_support::frames(5);
    ASSERT_TRUE(gameData::getInstance()->resumeStored);
    map->questInfo->routeCount = QuestInfo_::kMaxRoutes + 1;
    EXPECT_FALSE(map->_Resume_DataCheck());
    EXPECT_FALSE(gameData::getInstance()->resumeStored);
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_NONE);

    // 100101's first gimmick is its pointer, with two directions.
    const struct {
        const char* name;
        int stage;
        int routes;        // entries, each the start square's chip; -1: the way up to a path piece
        int symbolCount;   // the first symbol's stored count
        int gimmickCount;  // the first gimmick's stored count and reverse
        int gimmickReverse;
        bool valid;
        bool tutorial = false;
        const char* okLeadsTo = nullptr;  // a refused record: where the error dialog's OK leads
    } cases[] = {
        {"200 entries", 100103, 200, 0, 0, 0, true},
        {"last chip a path piece", 100103, -1, 0, 0, 0, false},
        {"no entries, symbol count within its max", 100101, 0, 1, 0, 0, true},
        {"symbol count past its max", 100101, 0, 99, 0, 0, false},
        {"symbol count below zero", 100101, 0, -1, 0, 0, false},
        {"gimmick on its last value, reversed", 100101, 0, 0, 1, 1, true},
        {"gimmick count at its max", 100101, 0, 0, 2, 0, false},
        {"gimmick count below zero", 100101, 0, 0, -1, 0, false},
        {"gimmick reverse neither 0 nor 1", 100101, 0, 0, 0, 2, false},
        // Last: the dialog's OK leaves the map.
        {"refused, OK to my page", 100101, 0, 0, 5, 0, false, false, "SceneMypage"},
        {"refused in the tutorial, OK to the start", 100101, 0, 0, 5, 0, false, true, "StartScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameData* gd = gameData::getInstance();
        if (c.routes < 0) {
            storeRecord(c.stage, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {{9, 10}, {9, 9}});
        } else {
            storeRecord(c.stage, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {});
            const int32_t start = c.routes > 0 ? static_cast<int32_t>(chipId(c.stage, 9, 10)) : 0;
            for (int i = 0; i < c.routes && i < QuestInfo_::kMaxRoutes; ++i) gd->questResume.routeA[i] = start;
            gd->questResume.routeCount = c.routes;
        }
        gd->questResume.objectTableC[0] = c.symbolCount;
        gd->questResume.objectTableA[0] = c.gimmickCount;
        gd->questResume.objectTableB[0] = c.gimmickReverse;
        gd->tutorialInProgress = c.tutorial;
        open();
        testing_support::frames(5);
        EXPECT_EQ(gd->resumeStored, c.valid);
        const bool dialog = map->errorShown;
        EXPECT_EQ(dialog, !c.valid);
        if (!c.valid) EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
        if (c.okLeadsTo) {
            ASSERT_TRUE(dialog);
            testing_support::frames(30);  // the dialog has opened
            map->menuSelOK(nullptr);
            EXPECT_TRUE(untilScreen(c.okLeadsTo)) << runningScreen();
        }
    }
}

// ---------------------------------------------------------------- the replay

TEST_F(QuestResume, TheMapStandsWhereTheRecordLeftIt) {
    storeRecord(100103, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {{9, 10}, {9, 9}, {9, 8}, {9, 7}, {9, 6}});
    open();
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(map->chip->current->x, 9);
    EXPECT_EQ(map->chip->current->y, 6);
    EXPECT_EQ(map->chip->current->sprite->getPosition(), map->tileAt(9, 6));
    // The squares walked lost their icons; the ones ahead keep theirs.
    EXPECT_EQ(iconHolder(9, 8), nullptr);
    EXPECT_EQ(iconHolder(9, 6), nullptr);
    EXPECT_NE(iconHolder(7, 6), nullptr);
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_MAP_STEP);  // nothing saved again
}

// What the opening's end does, by how the map was left.
struct ResumeRow {
    const char* name;
    int reason;
    int restore;      // the resume state standing
    bool badge;       // badgePending
    int saved;        // the resume state written (-1: the standing one)
    const char* then; // "battle", "finish", "drops", "badge", "bond", "farewell", "idle"
};

class QuestResumeTable : public QuestResume, public testing::WithParamInterface<ResumeRow> {};

TEST_P(QuestResumeTable, GoesOnWithWhatTheDepartureLeft) {
    const ResumeRow r = GetParam();
    storeRecord(100103, r.reason, r.restore, wayToNpc());
    gameData* gd = gameData::getInstance();
    gd->questResume.badgeChance = r.badge;
    gd->questResume.badgesWon = 1;
    gd->questResume.diceLeft = 0;
    open();
    const std::string then = r.then;
    if (then == "battle") {
        ASSERT_TRUE(untilScreen("SceneBattle"));
        EXPECT_TRUE(finishes().empty());
        return;
    }
    ASSERT_TRUE(stepUntil([&] { return gd->Get_RestoreState() == (r.saved < 0 ? r.restore : r.saved); }));
    if (then == "finish") {
        ASSERT_TRUE(stepUntil([&] { return hintWindow() != nullptr; }));
        ASSERT_EQ(finishes().size(), 1u);
        EXPECT_NE(finishes()[0].find("\"status\":1"), std::string::npos);
    } else if (then == "drops" || then == "badge") {
        ASSERT_TRUE(stepUntil([&] { return map->questInfo->battleCounter == 1; }));
        EXPECT_EQ(dropIds(), (std::vector<int>{5, 101, 6}));
        EXPECT_EQ(map->questInfo->badgesWon, then == "badge" ? 2 : 1);  // one before
        EXPECT_EQ(map->questInfo->badgeCount, then == "badge" ? 1 : 0);
    } else if (then == "bond" || then == "farewell") {
        // Both go on with the square's encounter once played.
        ASSERT_TRUE(stepUntil([&] { return !map->state.compareProcess(nullptr) || map->mapTouch; }));
        EXPECT_TRUE(map->chipEventDone());
    } else {
        ASSERT_TRUE(untilIdle());
    }
    EXPECT_EQ(map->chip->current->y, 2);
    EXPECT_TRUE(map->squareLayer()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QuestResumeTable,
    testing::Values(ResumeRow{"boss_never_reached", 6, RESTORE_LEAVE_MAP_FOR_BATTLE, false, -1, "battle"},
                    ResumeRow{"boss_beaten", 6, RESTORE_BATTLE_WON, false, RESTORE_MAP_AFTER_BOSS, "finish"},
                    ResumeRow{"rival_with_badge", 2, RESTORE_BATTLE_WON, true, RESTORE_MAP_AFTER_BATTLE, "badge"},
                    ResumeRow{"rival", 2, RESTORE_BATTLE_WON, false, RESTORE_MAP_AFTER_BATTLE, "drops"},
                    ResumeRow{"kagami_page", 3, RESTORE_LEAVE_MAP_FOR_BATTLE, false, RESTORE_MAP_AFTER_KAGAMI, "bond"},
                    ResumeRow{"miko_page", 4, RESTORE_QUEST_SHOP, false, RESTORE_MAP_AFTER_SHOP, "farewell"},
                    ResumeRow{"a_step", 1, RESTORE_MAP_STEP, false, -1, "idle"}),
    [](const testing::TestParamInfo<ResumeRow>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- the end

// Cleared: the hint, whose OK leads to the quest result; in the tutorial
// the cleared effect instead, and a tap on the map.
class QuestResumeCleared : public QuestResume, public testing::WithParamInterface<bool> {};

TEST_P(QuestResumeCleared, TheStageStoresItsEndThenGoesToTheResult) {
    const bool tutorial = GetParam();
    storeRecord(100103, QUEST_LEAVE_STAGE_BOSS, RESTORE_BATTLE_WON, wayToNpc());
    gameData* gd = gameData::getInstance();
    gd->questDeckIndex = 2;
    gd->tutorialInProgress = tutorial;
    open();
    ASSERT_TRUE(stepUntil([&] { return gd->Get_RestoreState() == RESTORE_STAGE_FINISHED; }));
    // The finish: the deck as it stands; the file of state 10 holds the reply and the record.
    EXPECT_NE(map->lastFinishBody.find("\"deck_sort_order\":2,"), std::string::npos);
    EXPECT_EQ(JSON::getInteger(gd->questJson[2], "stage_id"), 100103);
    EXPECT_EQ(gd->questResume.routeCount, static_cast<int32_t>(wayToNpc().size()));
    if (tutorial) {
        testing_support::frames(90);
        EXPECT_EQ(hintWindow(), nullptr);
        kite::Node* cleared = SceneQuest::effectLayer ? SceneQuest::effectLayer->getChildByTag(SceneQuest::kTagEncounter2)
                                                      : nullptr;
        ASSERT_NE(cleared, nullptr);
        const kite::Size win = kite::Director::getInstance()->getWinSize();
        EXPECT_EQ(cleared->getPosition(), kite::Vec2(win.width / 2, win.height / 2 + 17));
        EXPECT_EQ(runningScreen().find("SceneQuestResult"), std::string::npos);  // until the tap
        tapAt({160, 300});
    } else {
        ASSERT_TRUE(stepUntil([&] { return hintWindow() != nullptr; }));
        tapHintOk();
    }
    ASSERT_TRUE(untilScreen("SceneQuestResult"));
    EXPECT_EQ(gd->questResume.leaveReason, QUEST_LEAVE_STAGE_CLEARED);
}

INSTANTIATE_TEST_SUITE_P(OutsideAndInTheTutorial, QuestResumeCleared, testing::Bool());

TEST_F(QuestResume, AFinishPageStageOpensItsPageAndNoHint) {
    // 100102's start and goal: the record on the start square alone.
    prepare(100102);
    gameData* gd = gameData::getInstance();
    gd->questResume.leaveReason = QUEST_LEAVE_STAGE_BOSS;
    gd->questResume.routeCount = 0;
    gd->resumeStored = true;
    gd->restoreState = RESTORE_BATTLE_WON;
    runStage(100102);
    open();
    ASSERT_TRUE(untilScreen("SceneWebView"));
    EXPECT_EQ(hintWindow(), nullptr);
    EXPECT_EQ(finishes().size(), 1u);
}

TEST_F(QuestResume, RetiringSendsStatusTwoAndLeavesForMyPage) {
    storeRecord(100103, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {{9, 10}, {9, 9}, {9, 8}});
    open();
    ASSERT_TRUE(untilIdle());
    map->menuSelRetireOK();
    EXPECT_FALSE(map->mapTouch);
    ASSERT_TRUE(untilScreen("SceneMypage"));
    gameData* gd = gameData::getInstance();
    EXPECT_FALSE(gd->resumeStored);
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
    ASSERT_EQ(finishes().size(), 1u);
    EXPECT_NE(finishes()[0].find("\"status\":2"), std::string::npos);
}

TEST_F(QuestResume, AFullRecordsFinishIsSentWholeAndTaken) {
    storeRecord(100103, QUEST_LEAVE_ON_MAP, RESTORE_MAP_STEP, {{9, 10}});
    gameData* gd = gameData::getInstance();
    QuestInfo_& q = gd->questResume;
    const int32_t start = static_cast<int32_t>(chipId(100103, 9, 10));
    for (int i = 0; i < QuestInfo_::kMaxRoutes; ++i) q.routeA[i] = start;
    q.routeCount = QuestInfo_::kMaxRoutes;
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) {
        q.cards[i] = QuestInfo_::Card();
        q.cards[i].entryId = 1000000 + i;
        q.cards[i].entryValue1 = 6;
        q.cards[i].entryKind = "Oval";
        q.cards[i].entryName = "金色精靈卵金色精靈卵金色精靈卵金色精靈卵";
        q.cards[i].rarity = 3;
        q.cards[i].entryValue2 = 1;
    }
    q.cardCount = QuestInfo_::kMaxCards;
    q.badges[0] = "{\"sequence\":77,\"id\":3001,\"type\":\"Badge\",\"name\":\"草原徽章\",\"quantity\":1}";
    q.badgeCount = 1;
    open();
    ASSERT_TRUE(untilIdle());
    map->menuSelRetireOK();
    ASSERT_TRUE(untilScreen("SceneMypage"));
    ASSERT_EQ(finishes().size(), 1u);
    EXPECT_GT(finishes()[0].size(), 8191u);
    EXPECT_EQ(finishes()[0], map->lastFinishBody);
}

}  // namespace
