// The quest result's decisions: which drops a finish reply marks, where the
// passes place what they play, and where the result leaves for.
#include <gtest/gtest.h>

#include "Quest/QuestResultRules.h"
#include "ResultKit.h"

namespace rules = QuestResultRules;
using quest_result_test::card;
using quest_result_test::item;
using quest_result_test::parse;

namespace {

// Builds a quest whose drops are rows, in order. cardCount tells the rules how many entries of
// q.cards count; the copy indexes q.cards without growing it, so rows must fit.
QuestInfo_ questWith(const std::vector<QuestInfo_::Card>& rows) {
    QuestInfo_ q;
    q.cardCount = static_cast<int32_t>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) q.cards[i] = rows[i];
    return q;
}

}  // namespace

// The flags come from "drop_card_status" by sequence, stale ones are
// cleared, and the enhanced card is taken only with its message, once.
TEST(ResultRules, DropMarksAndTheEnhancedCard) {
    // The first argument is the sequence the reply refers to. 4000000000 lies above 2147483647, so
    // this row matches only if sequences are handled as unsigned 32-bit values or wider.
    QuestInfo_ q = questWith({card(7, 101, 1), card(8, 102, 3), item(9, 12), card(4000000000u, 103, 2)});
    // Sequence 9 is absent from the reply below, so only a reset inside markDrops can bring this
    // row to {false, false}.
    q.cards[2].entryFlag1 = q.cards[2].entryFlag2 = true;  // left from an earlier result
    // "new?" lands in entryFlag1 and "auto?" in entryFlag2. Sequence "99" belongs to no row, and
    // "x8" must not be read as 8: its "new?" would set entryFlag1 on row 1, which is expected to
    // stay false.
    const picojson::object reply = parse(R"({
        "drop_card_status": [
            {"sequence": "7", "status": {"new?": true, "auto?": false}},
            {"sequence": "8", "status": {"new?": false, "auto?": true}},
            {"sequence": "4000000000", "status": {"new?": true, "auto?": true}},
            {"sequence": "99", "status": {"new?": true, "auto?": true}},
            {"sequence": "x8", "status": {"new?": true, "auto?": true}}],
        "base_user_fairy": {"fairy_id": 205, "limit_break_count": 2},
        "auto_composition_message": "攻擊力提升了", "composition_success": 2})");
    std::vector<rules::Enhance> entries;
    rules::markDrops(q, reply, entries);
    const bool expected[][2] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.cards[i].entryFlag1, expected[i][0]);
        EXPECT_EQ(q.cards[i].entryFlag2, expected[i][1]);
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fairyId, 205);
    EXPECT_EQ(entries[0].limitBreak, 2);
    EXPECT_EQ(entries[0].success, 2);
    EXPECT_EQ(entries[0].message, "攻擊力提升了");
    rules::markDrops(q, reply, entries);  // the same card again adds none
    EXPECT_EQ(entries.size(), 1u);

    // Each reply breaks one condition for an enhancement: an empty message, a fairy without an id,
    // an array where an object is needed, and neither key at all.
    struct Case {
        const char* reply;
    } none[] = {{R"({"base_user_fairy": {"fairy_id": 205}, "auto_composition_message": ""})"},
                {R"({"base_user_fairy": {}, "auto_composition_message": "x"})"},
                {R"({"base_user_fairy": [1], "auto_composition_message": "x"})"},
                {R"({})"}};
    for (const Case& c : none) {
        SCOPED_TRACE(c.reply);
        // A fresh list per reply, so an entry can come only from the reply under test.
        std::vector<rules::Enhance> e;
        rules::markDrops(q, parse(c.reply), e);
        EXPECT_TRUE(e.empty());
    }
}

TEST(ResultRules, PlacesAnimationsAndWaits) {
    // Rarities 1 and 2 share one set of animations; 0, 3 and 5 share the other. The wait splits
    // differently: rarity 0 takes the animations of 3 but keeps the short 1.33 s.
    struct Put {
        int rarity;
        int put, known, fresh;
        float wait;
    } puts[] = {{0, 54, 50, 51, 1.33f}, {1, 53, 47, 49, 1.33f}, {2, 53, 47, 49, 1.33f},
                {3, 54, 50, 51, 2.33f}, {5, 54, 50, 51, 2.33f}};
    for (const Put& p : puts) {
        SCOPED_TRACE(p.rarity);
        EXPECT_EQ(rules::putAnimation(p.rarity), p.put);
        EXPECT_EQ(rules::openAnimation(p.rarity, false), p.known);
        EXPECT_EQ(rules::openAnimation(p.rarity, true), p.fresh);
        EXPECT_FLOAT_EQ(rules::middleWait(p.rarity), p.wait);
    }
    // Cards step 55 to the right and 73 down, five to a row: n = 11 is column 1, row 2, so x = 30
    // + 55 = 85 and y = 170 - 146 = 24. Items have a single row, with the same step from x = 33.
    struct At {
        int n;
        float x, y;
    } cards[] = {{0, 30, 170}, {4, 250, 170}, {5, 30, 97}, {11, 85, 24}}, items[] = {{0, 33, 17}, {4, 253, 17}};
    for (const At& a : cards) {
        EXPECT_FLOAT_EQ(rules::cardPlace(a.n).x, a.x) << a.n;
        EXPECT_FLOAT_EQ(rules::cardPlace(a.n).y, a.y) << a.n;
    }
    for (const At& a : items) {
        EXPECT_FLOAT_EQ(rules::itemPlace(a.n).x, a.x) << a.n;
        EXPECT_FLOAT_EQ(rules::itemPlace(a.n).y, a.y) << a.n;
    }
    EXPECT_STREQ(rules::successCell(1), "success_1");
    EXPECT_STREQ(rules::successCell(2), "success_2");
    // Levels other than 1 and 2 fall back to the cell of 0, so 7 still yields a usable name.
    EXPECT_STREQ(rules::successCell(0), "success_0");
    EXPECT_STREQ(rules::successCell(7), "success_0");
}

// Which rows are cards, items or neither; which items stay hidden; which
// used-up cards carry the marker.
TEST(ResultRules, KindsHiddenItemsAndMarkers) {
    // The two answers are not opposites: AP recoveries are neither card nor item. The
    // "ContentItem::" prefix alone does not decide it, since a ticket is an item.
    struct Kind {
        const char* kind;
        bool card, item;
    } kinds[] = {{"Fairy", true, false},
                 {"Oval", true, false},
                 {"ContentItem::ApRecover", false, false},
                 {"ContentItem::RaidApRecover", false, false},
                 {"Item", false, true},
                 {"ContentItem::Ticket", false, true}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(rules::isCard(k.kind), k.card) << k.kind;
        EXPECT_EQ(rules::isItem(k.kind), k.item) << k.kind;
    }
    const picojson::object reply = parse(R"({"hidden_item_ids": [12, "31", 33.0]})");
    EXPECT_TRUE(rules::isHiddenItem(reply, 12));
    EXPECT_TRUE(rules::isHiddenItem(reply, 33));
    EXPECT_FALSE(rules::isHiddenItem(reply, 31));  // a text is no id
    // 90006 is hidden even when the reply has no list, while 12 was hidden above only because it
    // was listed.
    EXPECT_TRUE(rules::isHiddenItem(picojson::object(), 90006));
    EXPECT_FALSE(rules::isHiddenItem(picojson::object(), 12));

    // One record is changed step by step. Rarity 2 is the highest that still gets a marker, and
    // entryFlag2 must be set as well.
    QuestInfo_::Card used = card(1, 101, 2);
    used.entryFlag2 = true;
    EXPECT_TRUE(rules::wantsMarker(used));
    used.rarity = 3;
    EXPECT_FALSE(rules::wantsMarker(used));
    used.rarity = 0;
    EXPECT_TRUE(rules::wantsMarker(used));
    used.entryFlag2 = false;
    EXPECT_FALSE(rules::wantsMarker(used));
}

// A non-empty next_url wins: it is percent-decoded into the page's address and the event id
// becomes 0, even with event_id 7 in the reply. An empty, null or absent next_url leaves the event
// id to decide, and a negative one such as -3 counts as 0.
TEST(ResultRules, WaysOut) {
    struct Case {
        const char* reply;
        bool page;
        const char* url;
        int event;
    } cases[] = {
        {R"({})", false, "", 0},
        {R"({"next_url": "", "event_id": 7})", false, "", 7},
        {R"({"event_id": -3})", false, "", 0},
        {R"({"next_url": null, "event_id": 2})", false, "", 2},
        {R"({"next_url": "http%3A%2F%2Fexample.org%2Fevent%3Fid%3D5", "event_id": 7})", true,
         "http://example.org/event?id=5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const rules::WayOut out = rules::wayOut(parse(c.reply));
        EXPECT_EQ(out.page, c.page);
        EXPECT_EQ(out.url, c.url);
        EXPECT_EQ(out.eventId, c.event);
    }
    EXPECT_FALSE(rules::tutorialBackToQuestSelect(parse("{}")));
    // An empty reward list counts the same as a missing one; at least one entry is needed.
    EXPECT_FALSE(rules::tutorialBackToQuestSelect(parse(R"({"small_area_complete_rewards": []})")));
    EXPECT_TRUE(rules::tutorialBackToQuestSelect(parse(R"({"small_area_complete_rewards": [{"name": "a"}]})")));
    // The story needs both the tutorial (first argument) and no area rewards, so a tutorial reply
    // with rewards leads back to quest select instead.
    EXPECT_TRUE(rules::playsEndingStory(true, parse("{}")));
    EXPECT_FALSE(rules::playsEndingStory(false, parse("{}")));
    EXPECT_FALSE(rules::playsEndingStory(true, parse(R"({"small_area_complete_rewards": [{"name": "a"}]})")));
}
