// Owned cards and decks from the "user_cards" reply: master values overlaid
// with the owned ones, the flags that count absent as true, out-of-range and
// absent keys, replies that are not JSON, and card objects of other replies.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Common/MasterData.h"
#include "MasterTestKit.h"

namespace {

// Each test starts with the master table loaded and the reply held as plain text, with nothing
// from that reply applied yet. A test picks the setters it needs and their order.
class OwnedCards : public mastertest::MasterTest {
protected:
    void SetUp() override {
        mastertest::MasterTest::SetUp();
        installMaster();
        // The master table has to be in place before a reply is read, because each owned card
        // starts from its master record. A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_EQ(MasterData::Set_MasterTable(), 1);
        reply = testing_support::readFile(mastertest::fixture("masterdb/user_cards.json"));
        ASSERT_FALSE(reply.empty());
    }
    gameData* gd() { return gameData::getInstance(); }
    // The pointer points into ownedCards itself, so it is valid only until the list is loaded
    // again or cleared. An id that no card has gives nullptr, which the tests assert on before
    // they read a field.
    const FairyCardInfo* owned(int id) {
        for (const FairyCardInfo& c : gd()->ownedCards)
            if (c.userFairyId == id) return &c;
        return nullptr;
    }
    std::string reply;
};

TEST_F(OwnedCards, CardsFromTheReplyOverlayTheirMasterRecords) {
    ASSERT_TRUE(MasterData::Set_UserFairyData(reply));
    ASSERT_EQ(gd()->ownedCards.size(), 4u);  // the entry that is not an object is skipped

    const FairyCardInfo* moon = owned(5001);
    ASSERT_TRUE(moon);
    EXPECT_STREQ(moon->name, "月光精靈");  // master
    EXPECT_EQ(moon->cost, 4);
    EXPECT_EQ(moon->fairyId, 101);
    EXPECT_EQ(moon->mivetId, 1);
    EXPECT_EQ(moon->level, 12);
    EXPECT_EQ(moon->maxLevel, 40);
    EXPECT_EQ(moon->element, 0);
    EXPECT_EQ(moon->rarity, 3);
    EXPECT_EQ(moon->exp, 340);  // truncated
    EXPECT_EQ(moon->percentExp, 55);
    EXPECT_EQ(moon->levelupExp, 120);
    EXPECT_EQ(moon->hp, 1500);
    EXPECT_EQ(moon->attack, 950);
    EXPECT_EQ(moon->limitBreakCount, 1);
    EXPECT_EQ(moon->maxLimitBreakCount, 4);
    EXPECT_EQ(moon->friendshipPoint, 20);
    EXPECT_EQ(moon->bathedAt, 1700000123);
    EXPECT_FALSE(moon->hasFreeSkill);
    EXPECT_TRUE(moon->hasLeaderSkill);  // absent counts as true
    EXPECT_TRUE(moon->hasUniqueSkill);
    EXPECT_TRUE(moon->leaderSkillName.empty());

    const FairyCardInfo* queen = owned(5002);
    ASSERT_TRUE(queen);
    EXPECT_STREQ(queen->name, "冰晶女王");
    EXPECT_EQ(queen->element, 1);
    EXPECT_TRUE(queen->hasFreeSkill);
    EXPECT_EQ(queen->freeSkillId, 201);
    EXPECT_EQ(queen->freeSkillName, "冰之箭");
    EXPECT_EQ(queen->freeSkillDescription, "對敵方造成少量傷害。");
    EXPECT_EQ(queen->freeSkillLevel, 3);
    EXPECT_FALSE(queen->hasLeaderSkill);
    EXPECT_TRUE(queen->hasUniqueSkill);  // only the boolean false is false

    // No master row: the first master card's values, one level-2 line.
    const FairyCardInfo* stranger = owned(5003);
    ASSERT_TRUE(stranger);
    EXPECT_STREQ(stranger->name, "月光精靈");
    // The id from the reply is kept even though the record was filled from another card's row, so
    // fairyId 999 stands beside the name of card 101.
    EXPECT_EQ(stranger->fairyId, 999);
    EXPECT_EQ(stranger->element, 2);
    EXPECT_EQ(stranger->hp, 0);  // absent numbers read 0
    EXPECT_TRUE(stranger->hasFreeSkill);
    EXPECT_EQ(stranger->freeSkillId, 0);  // no "free_skill" object
    EXPECT_TRUE(stranger->freeSkillName.empty());
    EXPECT_TRUE(logged("Get_MasterFairy error id=999"));

    const FairyCardInfo* imp = owned(5004);
    ASSERT_TRUE(imp);
    EXPECT_EQ(imp->element, 0);            // trademark 5 is no element: the master's stays
    EXPECT_EQ(imp->hp, 0);                 // a text is no number
    EXPECT_EQ(imp->attack, INT_MAX);       // held in range
    EXPECT_TRUE(imp->hasLeaderSkill && imp->hasUniqueSkill && imp->hasFreeSkill);

    // A reply without the array, or with an empty one, empties the list.
    for (const char* text : {"{\"user_fairies\":[]}", "{}", "{\"user_fairies\":{\"id\":1}}"}) {
        // The full reply is loaded again in each round, so the empty list can only come from the
        // text under test and not from the round before. These texts still return true: a JSON
        // object without a usable array is a valid reply that holds no cards.
        ASSERT_TRUE(MasterData::Set_UserFairyData(reply));
        EXPECT_TRUE(MasterData::Set_UserFairyData(text)) << text;
        EXPECT_TRUE(gd()->ownedCards.empty()) << text;
    }
}

TEST_F(OwnedCards, DecksFromTheReply) {
    // Cards go first because a slot's fairyId, element and level come from the owned card with its
    // id. Slot 2/8 shows a miss: no card has 7777, so those three become 0.
    ASSERT_TRUE(MasterData::Set_UserFairyData(reply));
    UserDeck stored;
    // Deck 3, slot 0 gets no card from the reply, so what it holds after the load shows which
    // fields an empty slot loses and which it keeps. The main index 3 is there to be replaced by
    // 2.
    UserDeckSub& kept = stored.slot(3, 0);
    kept.fairyId = 50;
    kept.element = 2;
    kept.level = 9;
    for (int i = 0; i < 4; ++i) kept.ovalIds[i] = i + 1;
    kept.userFairyId = 8888;
    stored.mainDeckIndex = 3;
    gd()->updateUserDeck(stored);

    ASSERT_TRUE(MasterData::Set_UserDeckData(reply));
    const UserDeck& d = *gd()->getUserDeck();
    EXPECT_EQ(d.mainDeckIndex, 2);       // the later of two "main" decks
    EXPECT_EQ(d.offensiveDeckIndex, 2);  // absent counts as true
    EXPECT_EQ(d.defensiveDeckIndex, 4);  // deck 5 is out of range: skipped whole
    struct Slot {
        int deck, slot, userFairyId, fairyId, element, level;
    };
    const Slot filled[] = {
        {0, 1, 5001, 101, 0, 12}, {0, 4, 5002, 106, 1, 50}, {0, 7, 5003, 999, 2, 1},
        {2, 0, 5004, 104, 0, 7},  {2, 8, 7777, 0, 0, 0},  // not an owned card: the empty record's values
    };
    for (const Slot& s : filled) {
        const UserDeckSub& slot = d.slot(s.deck, s.slot);
        EXPECT_EQ(slot.userFairyId, s.userFairyId) << s.deck << "/" << s.slot;
        EXPECT_EQ(slot.fairyId, s.fairyId) << s.deck << "/" << s.slot;
        EXPECT_EQ(slot.element, s.element) << s.deck << "/" << s.slot;
        EXPECT_EQ(slot.level, s.level) << s.deck << "/" << s.slot;
    }
    // The table looks at five places only. An entry that was also stored in some other slot would
    // go unnoticed without this sum over all decks.
    int holding = 0;
    for (int deck = 0; deck < UserDeck::kDecks; ++deck)
        for (int s = 0; s < UserDeck::kSlots; ++s) holding += d.slot(deck, s).userFairyId > 0;
    EXPECT_EQ(holding, 5);  // positions 9 and -1 skipped; deck 1's entry without an id holds nothing
    EXPECT_EQ(d.slot(1, 3).userFairyId, 0);
    // An empty slot keeps its level and ovals; its ids and element become 0.
    EXPECT_EQ(d.slot(3, 0).userFairyId, 0);
    EXPECT_EQ(d.slot(3, 0).fairyId, 0);
    EXPECT_EQ(d.slot(3, 0).element, 0);
    EXPECT_EQ(d.slot(3, 0).level, 9);
    EXPECT_EQ(d.slot(3, 0).ovalIds[3], 4);
    // Nothing filled this slot, so it still has the level of a fresh UserDeck. As the load leaves
    // the level of empty slots alone, userFairyId and not the level tells whether a slot is
    // filled.
    EXPECT_EQ(d.slot(4, 4).level, -1);

    // An object without decks is a success that clears: every slot loses its card and the indices
    // 2, 2 and 4 go back to 0. The good reply comes first each time to give the text something to
    // clear.
    for (const char* text : {"{\"decks\":[]}", "{}"}) {
        ASSERT_TRUE(MasterData::Set_UserDeckData(reply));
        EXPECT_TRUE(MasterData::Set_UserDeckData(text)) << text;
        const UserDeck& e = *gd()->getUserDeck();
        for (int deck = 0; deck < UserDeck::kDecks; ++deck)
            for (int s = 0; s < UserDeck::kSlots; ++s) EXPECT_EQ(e.slot(deck, s).userFairyId, 0);
        EXPECT_EQ(e.mainDeckIndex + e.offensiveDeckIndex + e.defensiveDeckIndex, 0) << text;
    }
}

TEST_F(OwnedCards, AReplyThatIsNotJsonLeavesCardsAndDecksAsTheyWere) {
    ASSERT_TRUE(MasterData::Set_UserFairyData(reply));
    ASSERT_TRUE(MasterData::Set_UserDeckData(reply));
    // A copy, not a reference: getUserDeck gives the live record, and a reference to it would
    // compare the deck with itself below.
    const UserDeck before = *gd()->getUserDeck();
    // The texts fail in two ways. Some are not complete JSON, such as the empty text or the open
    // array; others parse, such as null, a string or [1,2,3], but their top level is not an
    // object. Both kinds must be refused before stored data is changed.
    for (const std::string text : {"{ error: code=500}", "", "[1,2,3]", "null", "{\"user_fairies\":[", "\"text\""}) {
        EXPECT_FALSE(MasterData::Set_UserFairyData(text)) << text;
        EXPECT_FALSE(MasterData::Set_UserDeckData(text)) << text;
        EXPECT_EQ(gd()->ownedCards.size(), 4u) << text;
        const UserDeck& now = *gd()->getUserDeck();
        EXPECT_EQ(now.mainDeckIndex, before.mainDeckIndex);
        for (int deck = 0; deck < UserDeck::kDecks; ++deck)
            for (int s = 0; s < UserDeck::kSlots; ++s)
                EXPECT_EQ(now.slot(deck, s).userFairyId, before.slot(deck, s).userFairyId) << text;
    }
}

TEST_F(OwnedCards, OneParseForBothGivesTheSameRecords) {
    ASSERT_TRUE(MasterData::Set_UserFairyData(reply));
    ASSERT_TRUE(MasterData::Set_UserDeckData(reply));
    const std::vector<FairyCardInfo> cards = gd()->ownedCards;
    const UserDeck decks = *gd()->getUserDeck();
    // Both stores are emptied so that a match can only come from the single call. The fresh deck
    // matters for the level check too, as empty slots keep the level they had.
    gd()->ownedCards.clear();
    gd()->updateUserDeck(UserDeck());
    ASSERT_TRUE(MasterData::Set_UserCardsData(reply));
    ASSERT_EQ(gd()->ownedCards.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(gd()->ownedCards[i].userFairyId, cards[i].userFairyId);
        EXPECT_EQ(gd()->ownedCards[i].attack, cards[i].attack);
        EXPECT_EQ(gd()->ownedCards[i].freeSkillName, cards[i].freeSkillName);
    }
    const UserDeck& now = *gd()->getUserDeck();
    EXPECT_EQ(now.defensiveDeckIndex, decks.defensiveDeckIndex);
    for (int deck = 0; deck < UserDeck::kDecks; ++deck)
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            EXPECT_EQ(now.slot(deck, s).userFairyId, decks.slot(deck, s).userFairyId);
            EXPECT_EQ(now.slot(deck, s).level, decks.slot(deck, s).level);
        }
    EXPECT_FALSE(MasterData::Set_UserCardsData("{ error: code=-1}"));
    EXPECT_EQ(gd()->ownedCards.size(), cards.size());
    EXPECT_EQ(gd()->getUserDeck()->slot(0, 1).userFairyId, 5001);
    // A repeated key: the first counts, as a look-up finds it.
    ASSERT_TRUE(MasterData::Set_UserFairyData("{\"user_fairies\":[{\"id\":1,\"fairy_id\":101,\"level\":3,\"level\":9}]}"));
    EXPECT_EQ(gd()->ownedCards.at(0).level, 3);
}

// Single card objects follow other rules than the entries of "user_fairies": the owned id is under
// "user_fairy_id", not "id", an absent skill flag is false, and the trademark does not change the
// element. The second argument receives the kind of card.
TEST_F(OwnedCards, CardObjectsOfOtherReplies) {
    struct Row {
        const char* name;
        const char* json;
        int kind;
    };
    int kind = 0;
    FairyCardInfo c = MasterData::Get_FairyInfoFromJson(
        JSON::JSONParse("{\"fairy_id\":106,\"user_fairy_id\":5002,\"level\":50,\"max_level\":50,\"exp\":10.9,"
                        "\"percent_exp\":100,\"levelup_exp\":0,\"hp\":3000,\"attack\":2200,\"limit_break_count\":4,"
                        "\"max_limit_break_count\":4,\"friendship_point\":70,\"bathed_at\":1700000000,"
                        "\"has_free_skill?\":true,\"free_skill\":{\"id\":201,\"level\":2},"
                        "\"has_leader_skill?\":true,\"trademark_id\":3}"),
        kind);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(c.name, "冰晶女王");
    EXPECT_EQ(c.fairyId, 106);
    EXPECT_EQ(c.userFairyId, 5002);
    EXPECT_EQ(c.level, 50);
    EXPECT_EQ(c.exp, 10);
    EXPECT_EQ(c.friendshipPoint, 70);
    EXPECT_EQ(c.limitBreakCount, 4);
    EXPECT_EQ(c.element, 1);  // the master's, whatever the object says
    EXPECT_TRUE(c.hasFreeSkill);
    EXPECT_EQ(c.freeSkillId, 201);
    EXPECT_EQ(c.freeSkillLevel, 2);
    EXPECT_TRUE(c.hasLeaderSkill);
    EXPECT_FALSE(c.hasUniqueSkill);  // absent reads false here

    // Kind 2 has two sources: the object's own "card_detail_type", or the master record, since the
    // object for 105 gives only an id. The type "user_card" gives 1, as card 106 did above without
    // a type.
    const Row kinds[] = {
        {"book card", "{\"fairy_id\":101,\"card_detail_type\":\"book_card\"}", 2},
        {"material card", "{\"fairy_id\":105}", 2},
        {"other type", "{\"fairy_id\":101,\"card_detail_type\":\"user_card\"}", 1},
    };
    for (const Row& r : kinds) {
        FairyCardInfo card = MasterData::Get_FairyInfoFromJson(JSON::JSONParse(r.json), kind);
        EXPECT_EQ(kind, r.kind) << r.name;
        EXPECT_FALSE(card.hasFreeSkill);
        EXPECT_EQ(card.freeSkillId, 0);
    }
}

}  // namespace
