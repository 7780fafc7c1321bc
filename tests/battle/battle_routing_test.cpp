// The battle scene's decisions as tables: the end kind recorded on entering
// the pre-result, the first server step, where the end of the downloads
// leads, the download order of the three kinds of battle, and the music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Battle/BattleRouting.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"

namespace {

TEST(BattleRoutes, TheEndKindComesFromTheModeLeft) {
    // Leaving the line selection or the support mode decides the kind whatever the flags say. The
    // exchange needs a flag, and a win goes before a loss when both are set. The other modes
    // listed record nothing, even with a flag set.
    struct Row {
        int mode;
        bool win, lose;
        int kind;
    } rows[] = {
        {MODE_SELECT_LINE, false, false, END_WIN_SKILL}, {MODE_EXCHANGE, true, false, END_WIN_EXCHANGE},
        {MODE_EXCHANGE, false, true, END_LOSE_EXCHANGE}, {MODE_EXCHANGE, true, true, END_WIN_EXCHANGE},
        {MODE_EXCHANGE, false, false, END_NONE},          {MODE_SUPPORT, false, false, END_WIN_SUPPORT},
        {MODE_TURN_CHECK, true, false, END_NONE},         {MODE_MENU, false, true, END_NONE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BattleRouting::endKindOf(r.mode, r.win, r.lose), r.kind) << r.mode << r.win << r.lose;
}

TEST(BattleRoutes, TheFirstServerStepIsOneChoice) {
    using R = BattleRouting;
    // The order of the questions matters. A return from the shop is settled first, by its state.
    // Then states 12, 14 and 16 load the battle file, for quest and arena alike, unless it is the
    // tutorial. A quest left over goes to the pre-battle. An arena battle left over asks about a
    // change when it is not the first, and otherwise restores the pre-battle for state 18 or
    // confirms.
    struct Row {
        bool fromShop, quest, first;
        int state;
        bool tutorial;
        R::FirstStep step;
    } rows[] = {
        {true, true, true, 13, false, R::FIRST_FROM_SHOP_RESULT},
        {true, false, true, 18, false, R::FIRST_FROM_SHOP_RESULT_ITEM},
        {false, true, true, 12, false, R::FIRST_LOAD_FILE},
        {false, false, true, 16, false, R::FIRST_LOAD_FILE},  // an arena resume does not confirm again
        {false, false, false, 14, false, R::FIRST_LOAD_FILE},
        {false, true, true, 12, true, R::FIRST_PRE_BATTLE},   // the tutorial keeps no battle file
        {false, true, true, 17, false, R::FIRST_PRE_BATTLE},
        {false, true, true, 0, false, R::FIRST_PRE_BATTLE},
        {false, true, false, 18, false, R::FIRST_PRE_BATTLE},
        {false, false, false, 0, false, R::FIRST_CONFIRM_CHANGE},
        {false, false, false, 18, false, R::FIRST_CONFIRM_CHANGE},
        {false, false, true, 18, false, R::FIRST_RESTORE_PRE_BATTLE},
        {false, false, true, 0, false, R::FIRST_CONFIRM},
        {false, false, true, 11, false, R::FIRST_CONFIRM},
        {false, false, true, 17, false, R::FIRST_CONFIRM},
    };
    for (const Row& r : rows) {
        // The rows share one assertion, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << r.fromShop << r.quest << r.first << " state " << r.state << r.tutorial);
        EXPECT_EQ(R::firstStep(r.fromShop, r.quest, r.first, r.state, r.tutorial), r.step);
    }
}

TEST(BattleRoutes, TheEndOfTheDownloadsByResumeStateBattleKindAndLeaveReason) {
    using R = BattleRouting;
    // Below 4 the queue is still busy and the scene stays. At 4 the resume state picks the route,
    // and at 5 the scene leaves, whatever that state is. State 15 needs both a quest and reason 6
    // for the plain result; with one of the two missing it goes to the item result. State 16 looks
    // at the quest flag alone.
    struct Row {
        int queue, state;
        bool quest;
        int reason;
        R::WaitRoute route;
    } rows[] = {
        {2, 0, true, 0, R::WAIT_STAY},          {3, 13, false, 0, R::WAIT_STAY},
        {4, 0, true, 2, R::WAIT_SAVE},          {4, 0, false, 0, R::WAIT_SAVE},
        {4, 12, true, 6, R::WAIT_SAVE},         {4, 13, true, 2, R::WAIT_LINE_SELECT},
        {4, 14, false, 0, R::WAIT_LINE_SELECT}, {4, 15, true, 6, R::WAIT_RESULT},
        {4, 15, true, 2, R::WAIT_RESULT_ITEM},  {4, 15, false, 6, R::WAIT_RESULT_ITEM},
        {4, 16, true, 2, R::WAIT_RESULT},       {4, 16, true, 6, R::WAIT_RESULT},
        {4, 16, false, 0, R::WAIT_RESULT_ITEM}, {5, 13, true, 6, R::WAIT_LEAVE_QUEST_SELECT},
        {5, 0, true, 2, R::WAIT_LEAVE_QUEST_SELECT}, {5, 0, false, 0, R::WAIT_LEAVE_ARENA_TOP},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "queue " << r.queue << " state " << r.state << " quest " << r.quest
                                        << " reason " << r.reason);
        EXPECT_EQ(R::resourceWait(r.queue, r.state, r.quest, r.reason), r.route);
    }
}

TEST(BattleRoutes, MusicPlaysTheRepliesFileOnlyWhenItIsAPlainName) {
    // Either a file or a table number comes back: a usable name gives table 0, and an empty or
    // refused one leaves the file empty. The table is then 9 for the arena, 10 for a quest left
    // with reason 6 and 8 for a quest left with reason 2. A slash or a backslash refuses the name,
    // since it could lead to another folder.
    struct Row {
        const char* bgm;
        bool quest;
        int reason;
        const char* file;
        int table;
    } rows[] = {
        {"BGM_Event01.m4a", false, 0, "BGM_Event01.m4a", 0},
        {"", false, 0, "", 9},
        {"", true, 6, "", 10},
        {"", true, 2, "", 8},
        {"../save.sqlite3", true, 2, "", 8},
        {"snd/BGM_Event01.m4a", false, 0, "", 9},
        {"a\\b.m4a", true, 6, "", 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bgm);
        BattleRouting::Music m = BattleRouting::battleMusic(r.bgm, r.quest, r.reason);
        EXPECT_EQ(m.file, r.file);
        EXPECT_EQ(m.table, r.table);
    }
}

// Sets up deck 2 with two owned cards and one enemy card. Each test changes the sources and
// compares the whole download list, order included. googletest makes a new fixture for each test,
// so changes to the sources do not carry over.
class BattleDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        gameData* gd = gameData::getInstance();
        // gameData is one shared instance, so cards left by an earlier test have to go before
        // these are added.
        gd->ownedCards.clear();
        FairyCardInfo owned;
        owned.userFairyId = 5001;
        owned.fairyId = 101;
        owned.limitBreakCount = 1;
        gd->ownedCards.push_back(owned);
        owned.userFairyId = 5002;
        owned.fairyId = 106;
        owned.limitBreakCount = 4;
        gd->ownedCards.push_back(owned);
        // The deck holds user card ids and no fairy numbers. The list looks the id up among the
        // owned cards, so 5001 becomes fairy 101 with limit break 1 and its files start with
        // fairy_101_1.
        deck.slot(2, 1).userFairyId = 5001;
        deck.slot(2, 5).userFairyId = 5002;
        deck.slot(0, 0).userFairyId = 5002;  // another deck: not fetched
        SB_CARD_INFO e;
        e.fairyId = 103;
        e.limitBreakCnt = 2;
        enemy.cards.push_back(e);
        // The sources point at the fixture's own deck and enemy, so all three have to live equally
        // long.
        sources.deck = &deck;
        sources.deckNo = 2;
        sources.enemy = &enemy;
    }
    void TearDown() override { gameData::deleteInstance(); }

    // Writes each download as its type number and name, so that one comparison covers type, name
    // and place in the list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const BattleRouting::Download& d : BattleRouting::downloadList(sources))
            out.push_back(std::to_string(d.type) + " " + d.name);
        return out;
    }
    // The expected sounds in their order: the battle's own music, the reply's music if there is
    // one, the sound effects in table order, then the win and lose jingles.
    std::vector<std::string> sounds(const char* music, const char* extra) const {
        std::vector<std::string> out = {std::string("6 ") + music};
        if (extra) out.push_back(std::string("6 ") + extra);
        for (int i = 0; i < BattleRouting::kSoundEffectCount; ++i)
            out.push_back(std::string("6 ") + AppSoundPlayer::getSeName(BattleRouting::kSoundEffects[i]));
        out.push_back("6 JIN_Win.m4a");
        out.push_back("6 JIN_Lose.m4a");
        return out;
    }
    // The two sides ask for the same five pictures in a different order: a player card has t1
    // before l3, the enemy card l3 before t1. Deck cards come first, in slot order.
    std::vector<std::string> cards() const {
        return {"1 fairy_101_1_l2.jpg", "1 fairy_101_1_t1.jpg", "1 fairy_101_1_l3.jpg", "1 fairy_101_1_c1.png",
                "1 fairy_101_1_c2.png", "1 fairy_106_4_l2.jpg", "1 fairy_106_4_t1.jpg", "1 fairy_106_4_l3.jpg",
                "1 fairy_106_4_c1.png", "1 fairy_106_4_c2.png", "1 fairy_103_2_l2.jpg", "1 fairy_103_2_l3.jpg",
                "1 fairy_103_2_t1.jpg", "1 fairy_103_2_c1.png", "1 fairy_103_2_c2.png"};
    }
    static std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    UserDeck deck;
    PLAYER_INFO enemy;
    BattleRouting::DownloadSources sources;
};

TEST_F(BattleDownloads, AnArenaBattleFetchesCardsMusicAndSounds) {
    sources.bgm = "BGM_Event01.m4a";
    sources.background = "bg_forest.jpg";  // not a quest: no background, no drops
    sources.drops.push_back({"Fairy", 104});
    // The reply's music is fetched in addition to the arena's own music, not in its place.
    EXPECT_EQ(names(), join(cards(), sounds("BGM_PvPBattle.m4a", "BGM_Event01.m4a")));
}

TEST_F(BattleDownloads, AQuestBossBattleAddsTheSupporterBackgroundAndDrops) {
    sources.quest = true;
    sources.leaveReason = 6;
    // Fairy 106 is also in the deck with limit break 4. The supporter uses its own count of 3, so
    // its two pictures are different files and are fetched as well.
    sources.supporterFairyId = 106;
    sources.supporterLimitBreak = 3;
    sources.bgm = "../x.m4a";  // not a plain name: not fetched
    sources.background = "boss_dragon.jpg";
    // The drop without a type adds nothing. A fairy drop fetches one picture at limit break 0, and
    // an item number is padded to five digits, 2 becoming 00002.
    sources.drops = {{"Fairy", 104}, {"", 9}, {"Item", 2}};
    std::vector<std::string> want = join(cards(), {"1 fairy_106_3_c1.png", "1 fairy_106_3_c2.png"});
    want = join(want, sounds("BGM_BossBattle.m4a", nullptr));
    want = join(want, {"2 boss_dragon.jpg", "1 fairy_104_0_l3.jpg", "9 item_00002_t1.jpg"});
    EXPECT_EQ(names(), want);
}

TEST_F(BattleDownloads, AQuestEncounterFetchesTheEncounterMusic) {
    sources.quest = true;
    sources.leaveReason = 2;
    std::vector<std::string> want = join(cards(), sounds("BGM_NPCBattle.m4a", nullptr));
    EXPECT_EQ(names(), want);  // no background named: none fetched
}

}  // namespace
