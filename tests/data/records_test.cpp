// The shared records, the deck rules and sums, the line cost split, the
// player record reader and the game state's own values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/BathItemInfo.h"
#include "Common/FixedText.h"
#include "Common/ItemInfo.h"
#include "Common/PrintMsg.h"
#include "Common/QuestInfo_.h"
#include "Common/SB_CARD_INFO.h"
#include "Common/SystemVoiceInfo.h"
#include "Common/UserLevelInfo.h"
#include "Common/UtilFunc.h"
#include "Common/VoiceCardInfo.h"
#include "Common/VoiceMivetInfo.h"
#include "Common/gameData.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

// Runs first: the base URLs read the environment once, at first use.
TEST(GameDataUrls, EnvironmentReplacesBuiltInsAtFirstUseAndSetterSwitches) {
    // The variable must be set before the first Get_HostUrl call of the process, since that call
    // fixes the value.
    setenv("MIVET_GAME_SERVER_URL", "http://127.0.0.1:18080/", 1);
    // With this variable removed, the resource address has to come from the built-in value, which
    // is checked only for being filled and ending in a slash.
    unsetenv("MIVET_RESOURCE_SERVER_URL");
    EXPECT_EQ(gameData::Get_HostUrl(), "http://127.0.0.1:18080/");
    std::string res = gameData::Get_HostResUrl();
    // The assertion guards the next line, because back() on an empty string is undefined.
    ASSERT_FALSE(res.empty());
    EXPECT_EQ(res.back(), '/');
    setenv("MIVET_GAME_SERVER_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(gameData::Get_HostUrl(), "http://127.0.0.1:18080/");  // read once only
    // The setters replace the values even after the first read, which a later change to the
    // environment does not.
    gameData::Set_HostUrl("http://review.local/");
    gameData::Set_HostResUrl("http://review-res.local/");
    EXPECT_EQ(gameData::Get_HostUrl(), "http://review.local/");
    EXPECT_EQ(gameData::Get_HostResUrl(), "http://review-res.local/");
}

// The game state is a singleton that UtilFunc reads too, so tests write through gd and check
// through either. Each test starts with a new instance and drops it at the end, so no values carry
// over.
class GameState : public ::testing::Test {
protected:
    void SetUp() override {
        // An instance left by earlier code is dropped first; otherwise getInstance would hand back
        // its old values.
        gameData::deleteInstance();
        gd = gameData::getInstance();
    }
    void TearDown() override { gameData::deleteInstance(); }

    // Builds an owned card with all four oval places set to -1, so that its HP is exactly the
    // number given unless a test adds ovals.
    FairyCardInfo owned(int userFairyId, int cost, int attack, int hp) {
        FairyCardInfo card;
        card.userFairyId = userFairyId;
        card.cost = cost;
        card.attack = attack;
        card.hp = hp;
        card.ovalIds[0] = card.ovalIds[1] = card.ovalIds[2] = card.ovalIds[3] = -1;
        return card;
    }
    // Sets only the owned card's id. Cost, attack and HP are found through that id in ownedCards,
    // not in the slot.
    void put(UserDeck& deck, int d, int slot, int userFairyId) { deck.slot(d, slot).userFairyId = userFairyId; }

    gameData* gd = nullptr;
};

TEST_F(GameState, StartsWithThePartsInitialValues) {
    EXPECT_EQ(gd->sessionId[0], '\0');
    EXPECT_TRUE(gd->scriptCacheUse);
    EXPECT_FALSE(gd->homeVoicesReady);
    EXPECT_EQ(gd->restoreState, 0);
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            const UserDeckSub& slot = gd->userDeck.slot(d, s);
            EXPECT_EQ(slot.fairyId, -1);
            EXPECT_EQ(slot.ovalIds[3], -1);
            EXPECT_EQ(slot.userFairyId, -1);
        }
    EXPECT_EQ(gd->userDeck.mainDeckIndex, 0);
    EXPECT_EQ(gd->userDeck.defensiveDeckIndex, 0);
    // The third select value and stageId are two names for the same stored number, so writing one
    // must show in the other.
    gd->questSelectValues[2] = 3001;
    EXPECT_EQ(gd->stageId, 3001);
    // The 24 cells fill rows of eight, column first: cell 10 is column 2, row 1. Only cell 0
    // starts with other values in places 3 and 5. Place 2 is checked by range alone.
    for (int i = 0; i < 24; ++i) {
        const int32_t* c = gd->roomGrid[i];
        EXPECT_EQ(c[0], i % 8);
        EXPECT_EQ(c[1], i / 8);
        EXPECT_GE(c[2], 0);
        EXPECT_LT(c[2], 100);
        EXPECT_EQ(c[3], i == 0 ? 0 : -1);
        EXPECT_EQ(c[4], -1);
        EXPECT_EQ(c[5], i == 0 ? 2 : -1);
        EXPECT_EQ(c[6], -1);
        EXPECT_EQ(c[7], 71);
    }
    EXPECT_EQ(gd->systemVoices.lists[1].size(), 12u);
    EXPECT_DOUBLE_EQ(gd->battleStore.criticalAttackRatio, 2.0);
    EXPECT_FLOAT_EQ(gd->battleStore.damageLowerOffset, -0.1f);
}

// The maximum is divided by three and the remainder goes to the first lines, one each: 32 gives 10
// with 2 left over, so 11, 11 and 10. A line number outside 0 to 2 gets the plain quotient.
TEST_F(GameState, LineCostSplitsTheMaximumOverThreeLines) {
    struct Case {
        int total, line0, line1, line2, other;
    } cases[] = {
        {30, 10, 10, 10, 10}, {31, 11, 10, 10, 10}, {32, 11, 11, 10, 10},
        {0, 0, 0, 0, 0},      {1, 1, 0, 0, 0},      {2, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Get_LineCost takes no total; it reads this field of the shared profile, so it has to be
        // set before the calls.
        gd->userProfile.maxLineCost = c.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(0), c.line0) << c.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(1), c.line1) << c.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(2), c.line2) << c.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(7), c.other) << c.total;
    }
}

// Nine slots form three lines of three, and the leader sits in the middle of each: slots 1, 4 and
// 7. The other six slots are optional and can't stand in for a leader.
TEST_F(GameState, DeckIsCompleteWhenEveryLineLeaderIsSet) {
    struct Case {
        const char* name;
        // A list shorter than nine ends with -1. C++ fills the rest with zeros, which would
        // otherwise be read as slot 0.
        int slots[9];
        bool complete;
    } cases[] = {
        {"leaders only", {1, 4, 7, -1}, true},
        {"first column only", {0, 3, 6, -1}, false},
        {"missing line 2 leader", {1, 4, 0, 2, 3, 5, 6, 8, -1}, false},
        {"full", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"empty", {-1}, false},
    };
    for (const Case& c : cases) {
        UserDeck deck;
        for (int s : c.slots) {
            if (s < 0) break;
            put(deck, 2, s, 100 + s);
        }
        EXPECT_EQ(UtilFunc::isEnableDeck(deck, 2), c.complete) << c.name;
        // Only deck 2 was filled, so a true answer here would mean the deck number is ignored.
        EXPECT_FALSE(UtilFunc::isEnableDeck(deck, 1)) << c.name;
        EXPECT_FALSE(UtilFunc::isEnableDeck(deck, 5)) << c.name;
    }
    UserDeckSub slot;
    // Both 0 and -1 mark an empty slot, so a check against just one of them would take the other
    // for a card.
    for (int id : {0, -1}) {
        slot.userFairyId = id;
        EXPECT_FALSE(UtilFunc::isEnableDeckSub(slot)) << id;
    }
    slot.userFairyId = 1;
    EXPECT_TRUE(UtilFunc::isEnableDeckSub(slot));
}

TEST_F(GameState, DeckSumsAddOwnedCardsWithOvalHpOnce) {
    gd->ownedCards.push_back(owned(11, 4, 800, 1200));
    // Ovals 1 and 10 add 1000 and 1500 HP, so this card counts 900 + 2500 = 3400 in the sums.
    FairyCardInfo armed = owned(12, 5, 1100, 900);
    armed.ovalIds[0] = 1;   // HP + 1000
    armed.ovalIds[2] = 10;  // HP + 1500
    gd->ownedCards.push_back(armed);
    gd->ownedCards.push_back(owned(13, 6, 1000, 1000));

    UserDeck deck;
    put(deck, 1, 0, 11);
    put(deck, 1, 1, 12);
    put(deck, 1, 4, 13);
    put(deck, 1, 5, 0);     // empty slots add nothing
    put(deck, 1, 7, 999);   // not owned: the empty record
    put(deck, 3, 4, 11);
    deck.mainDeckIndex = 1;
    deck.offensiveDeckIndex = 3;
    deck.defensiveDeckIndex = 4;
    // The sums work on the game's own copy of the decks, so the local deck has to be handed over
    // before they are asked for.
    gd->updateUserDeck(deck);
    EXPECT_EQ(gd->getUserDeck()->offensiveDeckIndex, 3);

    // The arguments are deck, line and place in the line, so 1, 0, 1 is slot 1 of deck 1.
    EXPECT_EQ(gd->getCardHP(1, 0, 1), 900 + 2500);
    EXPECT_EQ(gd->getDeckLineCST(1, 0), 9);
    // Only HP takes ovals into account: 800 + 1100 = 1900, without the 500 attack that oval 10 has
    // in the table.
    EXPECT_EQ(gd->getDeckLineATK(1, 0), 1900);
    EXPECT_EQ(gd->getDeckLineHP(1, 0), 1200 + 900 + 2500);
    EXPECT_EQ(gd->getDeckLineHP(1, 1), 1000);
    // The one id in this line belongs to no owned card, so it counts as an empty record and not as
    // an error.
    EXPECT_EQ(gd->getDeckLineCST(1, 2), 0);
    EXPECT_EQ(gd->getDeckTotalCST(1), 15);
    EXPECT_EQ(gd->getDeckTotalATK(1), 2900);
    EXPECT_EQ(gd->getDeckTotalHP(1), 5600);
    EXPECT_EQ(gd->getMainDeckTotalHP(), 5600);
    // Deck 3 is the offensive deck and holds only card 11, so its sums are that card's own 800 and
    // 4.
    EXPECT_EQ(gd->getAttackDeckTotalATK(), 800);
    EXPECT_EQ(gd->getAttackDeckTotalCST(), 4);
    EXPECT_EQ(gd->getDeffenceDeckTotalHP(), 0);
    // A deck number of 7, or a line number of 3 as below, gives 0 and does not read outside the
    // arrays.
    EXPECT_EQ(gd->getDeckTotalHP(7), 0);
    EXPECT_EQ(gd->getCardCST(1, 3, 0), 0);

    // The deck still names the cards, but the sums look them up on each call, so they drop to 0
    // once the cards are gone.
    gd->ownedCards.clear();
    EXPECT_EQ(gd->getMainDeckTotalCST(), 0);
    EXPECT_EQ(gd->getMainDeckTotalHP(), 0);
}

TEST_F(GameState, DeckMembershipIgnoresEmptySlots) {
    UserDeck deck;
    // Each slot gets id 0 so that a card with id 0 would match them all if empty slots were not
    // skipped.
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s) deck.slot(d, s).userFairyId = 0;
    // The card goes into the last slot of a late deck, so a search that stops early would miss it.
    deck.slot(4, 8).userFairyId = 77;
    deck.slot(4, 8).element = 2;
    gd->updateUserDeck(deck);
    FairyCardInfo card;
    card.userFairyId = 77;
    EXPECT_TRUE(UtilFunc::isDeckSetCard(card));
    card.userFairyId = 0;
    EXPECT_FALSE(UtilFunc::isDeckSetCard(card));
    UserDeckSub slot = deck.slot(4, 8);
    EXPECT_TRUE(UtilFunc::isDeckSetCard(slot));
    // The slot form compares the element too: id 77 with element 1 does not match the stored 77
    // with element 2. The card form above matches with just the id set.
    slot.element = 1;
    EXPECT_FALSE(UtilFunc::isDeckSetCard(slot));
    EXPECT_FALSE(UtilFunc::isDeckSetCard(deck.slot(0, 0)));
}

TEST_F(GameState, MarqueeWithoutMatchDrawsNoRandomNumber) {
    gd->Pushback_Marquee(MarqueeMessage{1, "活動開始"});
    gd->Pushback_Marquee(MarqueeMessage{2, "維修公告"});
    gd->Pushback_Marquee(MarqueeMessage{1, "新卡登場"});
    // Seeding twice with the same number lets the test know the next value in advance. If the
    // look-up without a match drew one, the following lrand48 would return the second value
    // instead.
    srand48(99);
    long first = lrand48();
    srand48(99);
    EXPECT_EQ(gd->Get_MarqueeText(3), "");
    EXPECT_EQ(lrand48(), first);
    // Two texts share kind 1 and either may be picked, so the test accepts both and only rules out
    // the text of kind 2.
    for (int i = 0; i < 10; ++i) {
        std::string text = gd->Get_MarqueeText(1);
        EXPECT_TRUE(text == "活動開始" || text == "新卡登場") << text;
    }
    EXPECT_EQ(gd->Get_MarqueeText(2), "維修公告");
    gd->Clear_Marquee();
    EXPECT_EQ(gd->Get_MarqueeText(1), "");
}

// The test marks both sides and also two values outside them. The clear must reset the first group
// and keep the finish address and the result, which belong to the store as a whole.
TEST_F(GameState, ClearBattleStoreEmptiesBothSidesOnly) {
    gd->battleStore.player.cardInfoList.resize(3);
    gd->battleStore.player.line1_hp = 500;
    gd->battleStore.enemy.ls_revival = true;
    gd->battleStore.enemy.regene.turn[4] = 2;
    gd->battleStore.finishUrl = "http://127.0.0.1/finish";
    gd->battleStore.result.add_exp = 40;
    gd->Clear_BattleStoreInfo();
    EXPECT_TRUE(gd->battleStore.player.cardInfoList.empty());
    EXPECT_EQ(gd->battleStore.player.line1_hp, 0.0f);
    EXPECT_FALSE(gd->battleStore.enemy.ls_revival);
    EXPECT_EQ(gd->battleStore.enemy.regene.turn[4], 0);
    EXPECT_EQ(gd->battleStore.finishUrl, "http://127.0.0.1/finish");
    EXPECT_EQ(gd->battleStore.result.add_exp, 40);
}

TEST_F(GameState, SessionIdIsKeptWholeOrNotAtAll) {
    testing_support::TempDir dir;
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
    // A log still open from an earlier test would keep writing to its old directory, so it is
    // closed after the new one is set.
    PrintMsg::closeLogFile();
    gd->setSessionId("abc123sess");
    EXPECT_STREQ(gd->sessionId, "abc123sess");
    // The log must show three asterisks in place of the session id, even though the caller passes
    // the id as an ordinary argument.
    Print_Msg(4, __FILE__, __LINE__, "X-Session %s", gd->sessionId);
    std::string log = testing_support::readFile(dir.path() + "/Documents/DebugLog.txt");
    EXPECT_NE(log.find("X-Session ***"), std::string::npos) << log;
    EXPECT_EQ(log.find("abc123sess"), std::string::npos) << log;
    // The file is closed before the temporary directory goes out of scope at the end of the test.
    PrintMsg::closeLogFile();
    // 127 characters is the longest id kept. One more empties the field instead of cutting it,
    // because a shortened id would look valid but name no session.
    gd->setSessionId(std::string(127, 's').c_str());
    EXPECT_EQ(std::string(gd->sessionId), std::string(127, 's'));
    gd->setSessionId(std::string(128, 's').c_str());
    EXPECT_STREQ(gd->sessionId, "");
}

// ---- the player record -------------------------------------------------------

TEST_F(GameState, SetUserDataFollowsTheReadingRules) {
    // The values probe the number rules: fractions are cut toward zero, so 42.9 gives 42 and -4.7
    // gives -4, and 2147483648 is one above the 32-bit limit and is held at 2147483647.
    const std::string full = R"({"id":7,"max_fairy_count":100,"fairy_count":42.9,"max_fellow":20,"fellow_count":3,
        "level":12,"exp":1500,"min_exp":1200,"max_exp":1800,"max_stamina":30,"stamina":-4.7,"max_ap":10,"ap":9,
        "money":2147483648,"tutee?":false,"email_registered?":true,"dpoint":5,"name":"小露","code":"AB12",
        "max_line_cost":31,"news_count":2,"free_gacha_count":1,"skb_gauge":60,"acc_type":3,
        "tutorial_demo_ids":[0,3,40,-1,"2",1.9]})";
    UtilFunc::Set_UserData(full.c_str(), true);
    // This is a reference into the live state, so the same name shows the result of each later
    // read.
    const UserProfile& p = gd->userProfile;
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.fairyCount, 42);
    // The stored exp counts from the start of the level, 1500 - 1200 = 300, and not the total that
    // was sent.
    EXPECT_EQ(p.exp, 300);
    EXPECT_EQ(p.minExp, 1200);
    EXPECT_EQ(p.stamina, -4);
    EXPECT_EQ(p.money, 2147483647);  // held in range
    EXPECT_FALSE(p.tutee);
    EXPECT_TRUE(p.emailRegistered);
    EXPECT_STREQ(p.name, "小露");
    EXPECT_STREQ(p.code, "AB12");
    EXPECT_EQ(p.maxLineCost, 31);
    EXPECT_EQ(p.skbGauge, 60);
    EXPECT_EQ(iAccType, 3);
    // From the list, 0 and 3 count as they are and 1.9 is cut to 1, while 40, -1 and the text "2"
    // set nothing.
    for (int i = 0; i < UserProfile::kTutorialDemos; ++i) EXPECT_EQ(p.tutorialDemo[i], i == 0 || i == 3 || i == 1) << i;

    struct Case {
        const char* name;
        // Each text is read over the result of the one before, so an absent or wrongly typed key
        // must reset its field. Both flags fall back to true and only a real JSON false clears
        // them. Names are cut at 80 bytes but never inside a character: 26 characters of three
        // bytes make 78, and a 27th would need 81.
        const char* json;
        bool tutee, email;
        int level, exp;
        const char* text;
    } cases[] = {
        {"absent keys", "{}", true, true, 0, 0, ""},
        {"wrong kinds", R"({"tutee?":0,"email_registered?":"false","level":"12","exp":true,"name":42})", true, true, 0,
         0, ""},
        {"null flags", R"({"tutee?":null,"email_registered?":false,"level":3.99,"exp":10,"min_exp":2.5})", true,
         false, 3, 8, ""},
        {"long name", R"({"name":"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"})",
         true, true, 0, 0, "01234567890123456789012345678901234567890123456789012345678901234567890123456789"},
        {"cut inside a character", R"({"name":"一二三四五六七八九十一二三四五六七八九十一二三四五六七"})", true, true,
         0, 0, "一二三四五六七八九十一二三四五六七八九十一二三四五六"},
    };
    for (const Case& c : cases) {
        UtilFunc::Set_UserData(c.json, false);
        EXPECT_EQ(p.tutee, c.tutee) << c.name;
        EXPECT_EQ(p.emailRegistered, c.email) << c.name;
        EXPECT_EQ(p.level, c.level) << c.name;
        EXPECT_EQ(p.exp, c.exp) << c.name;
        EXPECT_STREQ(p.name, c.text) << c.name;
        // The account type is a global outside the profile, and it too goes back to 0 when its key
        // is absent.
        EXPECT_EQ(iAccType, 0) << c.name;
        // Not a full read: the demo entries keep their state.
        EXPECT_TRUE(p.tutorialDemo[3]) << c.name;
    }

    // A full read without the list clears every entry.
    UtilFunc::Set_UserData("{}", true);
    EXPECT_FALSE(p.tutorialDemo[0]);
    EXPECT_FALSE(p.tutorialDemo[3]);

    // Texts that are not one object leave the record as it was.
    UtilFunc::Set_UserData(R"({"level":9})", false);
    for (const char* bad : {"", "not json", "[1,2]", "{\"level\":", "42"}) {
        UtilFunc::Set_UserData(bad, true);
        EXPECT_EQ(p.level, 9) << bad;
    }
    UtilFunc::Set_UserData(nullptr, true);
    EXPECT_EQ(p.level, 9);
}

// ---- records -------------------------------------------------------------------

TEST(Records, CopiesShareNoStorage) {
    SB_CARD_INFO a;
    FixedText::copy(a.name, "月光精靈");
    a.freeSkillName = "冰之箭";
    a.mivetMessage.add(2, "你好");
    a.uniqueSkill.messages.push_back(picojson::value("加油"));
    a.hp = 5200;
    // The record's own hp and the one inside card() are separate values, and a copy must carry
    // both.
    a.card().hp = 1200;
    SB_CARD_INFO b = a;
    FixedText::copy(b.name, "火焰舞姬");
    b.freeSkillName += "!";
    b.mivetMessage.lists[0][0] = "再見";
    b.uniqueSkill.messages.clear();
    EXPECT_STREQ(a.name, "月光精靈");
    EXPECT_EQ(a.freeSkillName, "冰之箭");
    EXPECT_EQ(a.mivetMessage.lists[0][0], "你好");
    EXPECT_EQ(a.uniqueSkill.messages.size(), 1u);
    EXPECT_EQ(b.hp, 5200);
    EXPECT_EQ(b.card().hp, 1200);

    QuestInfo_ q;
    // An entry that was never set reads as null, not as an empty text, so callers have to check
    // before using it.
    EXPECT_EQ(q.battleContentType(0), nullptr);
    q.setBattleContentType(0, "Fairy");
    q.setBattleDropName(4, "月光精靈");
    // Drop names have places 0 to 4. Writes to 5 and -1 are ignored and leave the other entries
    // alone.
    q.setBattleDropName(5, "ignored");
    q.setBattleDropName(-1, "ignored");
    QuestInfo_ r = q;
    r.setBattleContentType(0, "Oval");
    // Passing null clears the entry in the copy, while the original keeps its name.
    r.setBattleDropName(4, nullptr);
    EXPECT_STREQ(q.battleContentType(0), "Fairy");
    EXPECT_STREQ(q.battleDropName(4), "月光精靈");
    EXPECT_STREQ(r.battleContentType(0), "Oval");
    EXPECT_EQ(r.battleDropName(4), nullptr);
    EXPECT_EQ(q.battleDropName(5), nullptr);
}

TEST(Records, ElementsFlagsAndItemNames) {
    EXPECT_EQ(Element_FromTrademark(1), ELEMENT_POWER);
    EXPECT_EQ(Element_FromTrademark(3), ELEMENT_SPEED);
    EXPECT_EQ(Element_FromTrademark(0), ELEMENT_NONE);
    // The flags arrive as text: "t" and "true" mean yes, while "f" and a null pointer mean no.
    EXPECT_TRUE(FairyCardInfo::flagText("t"));
    EXPECT_TRUE(FairyCardInfo::flagText("true"));
    EXPECT_FALSE(FairyCardInfo::flagText("f"));
    EXPECT_FALSE(FairyCardInfo::flagText(nullptr));
    ItemInfo item = ItemInfo::make(12, "體力回復藥", "回復全部體力");
    // File names carry the id padded to five digits, so 12 becomes 00012, and t1 or l1 picks the
    // thumbnail or the large image.
    EXPECT_EQ(item.thumbImage, "item_00012_t1.jpg");
    EXPECT_EQ(item.largeImage, "item_00012_l1.jpg");
    BathItemInfo bath = BathItemInfo::make(3);
    EXPECT_EQ(bath.thumbImage, "bath_item_00003_t1.jpg");
    EXPECT_EQ(bath.largeImage, "bath_item_00003_l1.jpg");
    EXPECT_TRUE(bath.name.empty());
    UserLevelInfo level = UserLevelInfo::fromRow(3, 3, 250, 450, 32, 22, 12);
    // The span is the difference of the two exp limits, 450 - 250 = 200.
    EXPECT_EQ(level.expSpan, 200);
    EXPECT_EQ(level.fixedValue1, 100);
    EXPECT_EQ(level.fixedValue3, 10);
}

TEST(Records, VoiceAndLineListsFileByCategory) {
    VoiceCardInfo card;
    // A category selects a list by a fixed mapping, not by its order: 2400 goes to list 9 and 1000
    // to list 11. The extension is added on the way in, and a category without a list returns
    // false.
    EXPECT_TRUE(card.addMasterFile(2400, "voice_a"));
    EXPECT_TRUE(card.addMasterFile(1000, "voice_b"));
    EXPECT_FALSE(card.addMasterFile(1300, "voice_c"));
    EXPECT_EQ(card.lists[9], std::vector<std::string>{"voice_a.m4a"});
    EXPECT_EQ(card.lists[11], std::vector<std::string>{"voice_b.m4a"});

    VoiceMivetInfo mivet;
    // Several categories may share one list. These three all end in list 4, while 909, just past
    // them, has none.
    for (int category : {900, 904, 908}) EXPECT_TRUE(mivet.addMasterFile(category, "v"));
    EXPECT_FALSE(mivet.addMasterFile(909, "v"));
    EXPECT_EQ(mivet.lists[4].size(), 3u);
    EXPECT_EQ(VoiceMivetInfo::listOfCategory(1002), 6);
    EXPECT_EQ(VoiceMivetInfo::listOfCategory(3200), 13);

    MivetMessage lines;
    EXPECT_TRUE(lines.add(13, "一"));
    EXPECT_TRUE(lines.add(9, "二"));
    EXPECT_FALSE(lines.add(1, "三"));
    // The list numbers do not follow the categories here either: 13 goes to list 7 and 9 to list
    // 11.
    EXPECT_EQ(lines.lists[7][0], "一");
    EXPECT_EQ(lines.lists[11][0], "二");

    // A new record already holds the built-in file names before a single master row is added.
    SystemVoiceInfo system;
    EXPECT_EQ(system.lists[1].front(), "voice_rarud_0200_01.m4a");
    EXPECT_EQ(system.lists[1].back(), "voice_shimeji_0200_01.m4a");
    EXPECT_TRUE(system.lists[2].empty());
    EXPECT_EQ(system.lists[3], std::vector<std::string>{"voice_rarud_0200_01.m4a"});
    EXPECT_EQ(system.lists[4], std::vector<std::string>{"voice_rarud_0300_01.m4a"});
    EXPECT_TRUE(system.lists[6].empty());  // miko has no 0300 file
    EXPECT_EQ(system.lists[13], (std::vector<std::string>{"voice_zuzividor_0200_01.m4a", "voice_zuzividor_0200_02.m4a"}));
    EXPECT_EQ(system.lists[24], std::vector<std::string>{"voice_shimeji_0300_01.m4a"});
    struct Case {
        // Category 1300 is split further by character: 2, 3 and 6 go to lists 33, 34 and 35.
        int category, character, list;
    } cases[] = {{100, 0, 0}, {400, 1, 25}, {900, 1, 29}, {1200, 1, 32}, {1300, 2, 33}, {1300, 3, 34}, {1300, 6, 35}};
    for (const Case& c : cases) {
        // Each case starts from a new record, and the size is taken first because a list may
        // already hold built-in names. The new file must then be the last entry.
        SystemVoiceInfo v;
        size_t before = v.lists[c.list].size();
        EXPECT_TRUE(v.addMasterRow("sys", c.character, c.category)) << c.category;
        EXPECT_EQ(v.lists[c.list].size(), before + 1) << c.category;
        EXPECT_EQ(v.lists[c.list].back(), "sys.m4a");
    }
    EXPECT_FALSE(system.addMasterRow("x", 1, 1000));
    EXPECT_TRUE(system.lists[30].empty());
}

TEST(Records, OvalTableAndBonuses) {
    // Row 0 is the blank row, with no name and no bonus, so an oval id of 0 adds nothing.
    UtilFunc::OvalData row0 = UtilFunc::Get_OvalData(0);
    EXPECT_EQ(row0.hp, 0);
    EXPECT_STREQ(row0.name, "");
    UtilFunc::OvalData katana = UtilFunc::Get_OvalData(10);  // kind 1, element 2
    EXPECT_EQ(katana.kind, 1);
    EXPECT_EQ(katana.element, 2);
    EXPECT_EQ(katana.attack, 500);
    EXPECT_EQ(katana.hp, 1500);
    EXPECT_EQ(UtilFunc::Get_OvalData(17).element, 1);
    // Ids outside the table, below as well as above, give a record without a bonus and don't read
    // past the array.
    EXPECT_EQ(UtilFunc::Get_OvalData(-1).hp, 0);
    EXPECT_EQ(UtilFunc::Get_OvalData(25).hp, 0);
    // The slot mixes two real ovals with both empty marks, -1 and 0. The cost bonuses are negative
    // and add up to -1 - 2 = -3, while HP and attack come from the shoes alone.
    UserDeckSub slot;
    slot.ovalIds[0] = 8;   // small shoes: 500, 500, -1
    slot.ovalIds[1] = 7;   // ribbon: cost -2
    slot.ovalIds[2] = -1;
    slot.ovalIds[3] = 0;
    EXPECT_EQ(UtilFunc::Get_TotalOvalHP(slot), 500);
    EXPECT_EQ(UtilFunc::Get_TotalOvalATK(slot), 500);
    EXPECT_EQ(UtilFunc::Get_TotalOvalCST(slot), -3);
}

}  // namespace
