// The arena hub's reply and rules without a scene: the reply read into its
// records, the defence-history count against the seen id, the seen id's
// save value, the challenge's way in, the combo timer's text and the
// entry-button name check.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Battle/ArenaReplyCodec.h"

using namespace mivet::ArenaReply;

namespace {

// Nested objects, every list, 64-bit defence ids, reals and a few members
// of the wrong kind.
const char kReply[] = R"({
  "decks": {"leader_id": 101, "hp": 3600, "atk": 2400.9},
  "current_rank": {"id": 3, "name": "白銀", "atk_ave": 1400, "hp_ave": 2000, "last_rank": false},
  "next_rank": {"id": 4, "name": "黃金", "hp_ave": 2400, "atk_ave": 1700},
  "total_win": 27, "total_lose": 11, "attack_win": 18, "attack_lose": 7, "defense_win": 9, "defense_lose": 4,
  "have_ap_recover_item": true,
  "ap_recover_items": [{"id": 2, "count": 1, "name": "AP回復藥"}, {"id": 6, "count": 3, "name": "AP回復糖"}, 7],
  "lose_reset_count": 3, "rank_up_count": 1, "rank_down_count": 2, "require_ap": 10, "entry": 1,
  "recove_ap_item_count": 4, "point": 1250, "ap": 15, "combo": 2, "max_combo": 6,
  "combo_end_at": 1700003600.75, "combo_battle_arena_bonus_point": 20, "fever_end_at": 1700007200.2,
  "free_attack_count": 2, "free_rank": true, "free_attack": false, "rank_up_battle": true, "max_rank": 4,
  "ranks": [
    {"id": 1, "name": "青銅", "capacity": 0, "rank_bonus": {"attack_bonus": 0.5, "hp_bonus": 1.5},
     "rank_up_rewards": [{"content_id": 1, "content_type": "Item", "name": "體力回復藥", "quantity": 2},
                         {"content_id": 101, "content_type": "Fairy", "name": "月光精靈", "quantity": 1}],
     "rank_stay_rewards": [{"content_id": 2, "content_type": "Item", "name": "AP回復藥", "quantity": 1}]},
    {"id": 2, "name": "赤銅", "capacity": 500}
  ],
  "attack_history": [
    {"id": 99, "target_user_name": "露露", "target_user_leader_id": 106, "target_user_cst": 45,
     "target_user_defense_win_count": 9, "target_user_defense_lose_count": 2,
     "target_user_attack_win_count": 70, "result": 1, "rank_up": 1, "rank_down": 1, "limit_break_count": 2}
  ],
  "defense_history": [
    {"id": 4294967302, "target_user_name": "阿凱", "target_user_leader_id": 101, "target_user_cst": 30,
     "target_user_attack_win_count": 12, "target_user_attack_lose_count": 3,
     "target_user_defense_win_count": 70, "result": 0, "rank_down": 1, "rank_up": 0, "limit_break_count": 1},
    {"id": 9007199254740992, "target_user_name": "x"}
  ],
  "free_attack_message": "<col=2>免費</col=1>挑戰", "entry_button": "btl_entry_event.png",
  "stay_reward_enabled": true, "rank_bonus_enabled": false,
  "current_rank_up_rewards": [{"content_id": 5, "content_type": "ContentItem", "name": "禮物", "quantity": 3}]
})";

}  // namespace

// Runs one literal through parse() and checks where each value lands. The nested "decks",
// "current_rank" and "next_rank" objects come out as flat members of r.top, so "leader_id" inside
// "decks" is read back as deck_leader_id.
TEST(ArenaReply, AFixtureReplyFillsEveryRecord) {
    Reply r = parse(kReply);
    // A reference into r, so r has to stay alive for as long as t is used.
    const HTTP_INFO_TOP& t = r.top;
    EXPECT_EQ(t.deck_leader_id, 101);
    EXPECT_EQ(t.deck_atk, 2400);  // truncated
    EXPECT_EQ(t.current_rank_id, 3);
    EXPECT_EQ(t.current_rank_name, "白銀");
    EXPECT_EQ(t.current_rank_atk_ave, 1400);
    EXPECT_FALSE(t.last_rank);
    EXPECT_EQ(t.next_rank_id, 4);
    EXPECT_EQ(t.next_rank_name, "黃金");
    // The two averages stand in a different order in "next_rank" than in "current_rank", and they
    // differ (2400 and 1700), so swapping them or reading by position would show here.
    EXPECT_EQ(t.next_rank_hp_ave, 2400);
    EXPECT_EQ(t.next_rank_atk_ave, 1700);
    EXPECT_EQ(t.total_win, 27);
    EXPECT_EQ(t.defense_lose, 4);
    EXPECT_TRUE(t.have_ap_recover_item);
    // ASSERT stops the test here if the count is off, since the next lines index entry 1. The list
    // in the reply has three entries: ids 2 and 6, then a bare 7 that is dropped without
    // disturbing its neighbours.
    ASSERT_EQ(t.ap_recover_items.size(), 2u);  // the number entry is no item
    EXPECT_EQ(t.ap_recover_items[1].id, 6);
    EXPECT_EQ(t.ap_recover_items[1].count, 3);
    EXPECT_EQ(t.ap_recover_items[1].name, "AP回復糖");
    EXPECT_EQ(t.rank_up_count, 1);
    EXPECT_EQ(t.rank_down_count, 2);
    EXPECT_EQ(t.lose_reset_count, 3);
    EXPECT_EQ(t.require_ap, 10);
    EXPECT_EQ(t.recove_ap_item_count, 4);
    EXPECT_EQ(t.point, 1250);
    // The reply says 1700003600.75, so this line tells cutting from rounding: rounding would give
    // 1700003601. The fever end below has .2 and would come out the same either way.
    EXPECT_EQ(t.combo_end_at, 1700003600);
    EXPECT_EQ(t.fever_end_at, 1700007200);
    EXPECT_EQ(t.free_attack_count, 2);
    EXPECT_TRUE(t.free_rank);
    EXPECT_TRUE(t.rank_up_battle);
    EXPECT_EQ(t.max_rank, 4);
    EXPECT_EQ(t.free_attack_message, "<col=2>免費</col=1>挑戰");
    EXPECT_EQ(t.entry_button, "btl_entry_event.png");

    ASSERT_EQ(t.ranks.size(), 2u);
    const HTTP_INFO_RANKS& first = t.ranks[0];
    EXPECT_EQ(first.name, "青銅");
    EXPECT_DOUBLE_EQ(first.attack_bonus, 0.5);
    EXPECT_DOUBLE_EQ(first.hp_bonus, 1.5);
    ASSERT_EQ(first.rank_up_rewards.size(), 2u);
    EXPECT_EQ(first.rank_up_rewards[1].content_type, "Fairy");
    EXPECT_EQ(first.rank_up_rewards[1].content_id, 101);
    ASSERT_EQ(first.rank_stay_rewards.size(), 1u);
    EXPECT_EQ(first.rank_stay_rewards[0].quantity, 1);
    // The second rank has only id, name and capacity in the reply. Its absent reward lists read as
    // empty and its absent "rank_bonus" as 0, with nothing carried over from the first rank.
    EXPECT_EQ(t.ranks[1].capacity, 500);
    EXPECT_TRUE(t.ranks[1].rank_up_rewards.empty());
    EXPECT_DOUBLE_EQ(t.ranks[1].hp_bonus, 0);

    // Attack rows: no id, the opponent's defence record, the rank-up flag.
    ASSERT_EQ(t.attack_history.size(), 1u);
    // The row in the reply does carry "id": 99, yet an attack row keeps id 0. It also has 70 as
    // the opponent's attack wins, so a 9 here can only come from the defence wins.
    const HTTP_INFO_ATTACK_HISTORIES& a = t.attack_history[0];
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.target_user_win_count, 9);
    EXPECT_EQ(a.target_user_lose_count, 2);
    EXPECT_EQ(a.rank_flag, 1);
    EXPECT_EQ(a.limit_break_count, 2);
    // Defence rows: 64-bit ids, the opponent's attack record, the rank-down flag.
    ASSERT_EQ(t.defense_history.size(), 2u);
    // The id is 2^32 + 6 and would shrink to 6 if it passed through 32 bits. Here 70 sits on the
    // opponent's defence wins, the reverse of the attack row, and "rank_down" is 1 while "rank_up"
    // is 0, so the flag has to come from "rank_down".
    const HTTP_INFO_ATTACK_HISTORIES& d = t.defense_history[0];
    EXPECT_EQ(d.id, 4294967302LL);
    EXPECT_EQ(d.target_user_win_count, 12);
    EXPECT_EQ(d.target_user_lose_count, 3);
    EXPECT_EQ(d.rank_flag, 1);
    // This is 2^53, the end of the range in which a double holds every whole number exactly. The
    // row has just an id and a name, so its result falls back to 0.
    EXPECT_EQ(t.defense_history[1].id, 9007199254740992LL);
    EXPECT_EQ(t.defense_history[1].result, 0);

    // These switches and the current rank's rewards belong to Reply itself, not to r.top, although
    // they are on the same level of the JSON as the hub's other keys.
    EXPECT_TRUE(r.stay_reward_enabled);
    EXPECT_FALSE(r.rank_bonus_enabled);
    ASSERT_EQ(r.current_rank_up_rewards.size(), 1u);
    EXPECT_EQ(r.current_rank_up_rewards[0].content_type, "ContentItem");
    EXPECT_EQ(r.current_rank_up_rewards[0].quantity, 3);
}

TEST(ArenaReply, MissingKeysAndFailureRepliesReadAsZerosWithTheFirstRankReached) {
    // The cast is needed because the loop's list must have a single element type: the literals
    // become const char*, and a bare nullptr would not match them. An empty object, broken text, a
    // list at the top level and a null pointer must all give the same default reply.
    for (const char* text : {"{}", "{ error: code=500}", "not json", "[1,2]", static_cast<const char*>(nullptr)}) {
        Reply r = parse(text);
        EXPECT_EQ(r.top.current_rank_id, 0) << (text ? text : "null");
        EXPECT_EQ(r.top.require_ap, 0);
        // The one default here that isn't zero, false or empty: without a "max_rank" key the first
        // rank counts as reached.
        EXPECT_EQ(r.top.max_rank, 1);
        EXPECT_TRUE(r.top.ranks.empty());
        EXPECT_TRUE(r.top.defense_history.empty());
        EXPECT_EQ(r.top.entry_button, "");
        EXPECT_FALSE(r.stay_reward_enabled);
    }
    // A present "max_rank" is taken as it is, 0 included.
    EXPECT_EQ(parse(R"({"max_rank": 0})").top.max_rank, 0);
    // An object where a list belongs, a text where a number belongs.
    Reply odd = parse(R"({"ranks": {"id": 1}, "point": "12x", "decks": 5})");
    // A member of the wrong kind spoils only itself. The object gives no ranks, "12x" gives its
    // leading digits as 12, and a number in place of "decks" leaves the deck members at 0.
    EXPECT_TRUE(odd.top.ranks.empty());
    EXPECT_EQ(odd.top.point, 12);
    EXPECT_EQ(odd.top.deck_leader_id, 0);
}

// countDefences() takes the largest id wherever it stands in the list and counts the ids above the
// seen one. For ids 9, 8, 7, 6 and seen id 7 that is highest 9 and two new rows. The save flag is
// set only when the list has rows and the seen id lies above all of them, as with 40 against 4 and
// 3; an empty list leaves it unset.
TEST(ArenaReply, DefencesAreCountedAgainstTheSeenId) {
    struct Case {
        const char* what;
        std::vector<int64_t> ids;
        int64_t seen;
        int64_t highest, count;
        bool save;
    } cases[] = {
        {"first visit: every row is new", {5, 7, 6}, 0, 7, 3, false},
        {"two newer than the seen id", {9, 8, 7, 6}, 7, 9, 2, false},
        {"all seen", {9, 8}, 9, 9, 0, false},
        {"saved id ahead of the server's list: lowered", {4, 3}, 40, 4, 0, true},
        {"empty history keeps the saved id", {}, 40, 0, 0, false},
        {"64-bit ids", {4294967302LL, 4294967301LL}, 4294967301LL, 4294967302LL, 1, false},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no rows leak from one case to the next. Only the id is
        // filled in; the other members keep their defaults and play no part in the expected
        // counts.
        std::vector<HTTP_INFO_ATTACK_HISTORIES> rows;
        for (int64_t id : c.ids) {
            rows.emplace_back();
            rows.back().id = id;
        }
        DefenceCount got = countDefences(rows, c.seen);
        EXPECT_EQ(got.highestId, c.highest) << c.what;
        EXPECT_EQ(got.newCount, c.count) << c.what;
        EXPECT_EQ(got.saveHighest, c.save) << c.what;
    }
}

TEST(ArenaReply, TheSeenIdIsSavedAsANumberThatKeepsItsHighBits) {
    const int64_t id = 4294967302LL;  // above the 32-bit range
    picojson::object value = seenIdValue(id);
    // operator[] adds a null value when the key is absent, so a wrong key name fails this check
    // instead of throwing.
    ASSERT_TRUE(value["last_def_his_id"].is<double>());
    const std::string text = JSON::serialize(value);
    // Goes through text, as a saved value would, and not just through the object in memory. An
    // absent or non-numeric value reads as 0, which countDefences() treats as a first visit where
    // every row is new.
    EXPECT_EQ(seenIdFrom(JSON::JSONParse(text.c_str())), id) << text;
    EXPECT_EQ(seenIdFrom(JSON::JSONParse("{}")), 0);
    EXPECT_EQ(seenIdFrom(JSON::JSONParse(R"({"last_def_his_id": "x"})")), 0);
}

TEST(ArenaReply, TheChallengeOpensTheEntryDialogOnlyWithEnoughAp) {
    struct Case {
        int ap, cost;
        bool freeRank;
        int freeCount;
        Challenge way;
        // Compared only for the ways that open the entry dialog; the 124 in the RecoverAp row is
        // never looked at.
        int height;
    } cases[] = {
        {10, 10, false, 0, Challenge::EntryNormal, 124},     // AP exactly the cost
        {9, 10, false, 0, Challenge::RecoverAp, 124},        // one short: the recovery-item dialog
        {10, 10, true, 3, Challenge::EntryFreeRank, 95},     // a free rank whatever the free count
        {10, 10, false, 1, Challenge::EntryFreeAttack, 147}, // one free attack left
        {0, 0, false, 0, Challenge::EntryNormal, 124},       // a failed reply: cost 0
    };
    for (const Case& c : cases) {
        HTTP_INFO_TOP top;
        top.require_ap = c.cost;
        top.free_rank = c.freeRank;
        top.free_attack_count = c.freeCount;
        // The player's AP goes in as an argument, while top.ap stays at its default. The cost and
        // the free-battle members do come from top.
        Challenge way = challengeFor(top, c.ap);
        EXPECT_EQ(way, c.way) << c.ap << " AP, cost " << c.cost;
        if (way != Challenge::RecoverAp) {
            EXPECT_EQ(entryDialogHeight(way), c.height);
        }
    }
}

// The text is built from the seconds between the end and a given now, so the test needs no clock.
// 299 seconds are 4 * 60 + 59, shown as "04:59". 3661 seconds are 61 minutes and 1 second, and 61
// mod 60 leaves "01:01". An end at or before now stays at "00:00" and never turns negative.
TEST(ArenaReply, TheComboTimerShowsMinutesAndSecondsLeft) {
    const int64_t now = 1700000000;
    struct Case {
        int32_t end;
        const char* text;
    } cases[] = {
        {1700000000 + 299, "04:59"},
        {1700000000 + 1, "00:01"},
        {1700000000, "00:00"},          // below one second
        {1700000000 - 50, "00:00"},     // over
        {0, "00:00"},                   // no combo end
        {-5, "00:00"},
        {1700000000 + 3600 + 61, "01:01"},  // hours are not shown: minutes mod 60
    };
    for (const Case& c : cases) EXPECT_EQ(comboTimeText(c.end, now), c.text) << c.end;
}

TEST(ArenaReply, OnlySafePlainNamesBecomeTheEntryButtonImage) {
    // An extension isn't required, and capitals, digits, hyphens and underscores pass.
    for (const char* ok : {"btl_entry_event.png", "A-1.png", "x"}) EXPECT_TRUE(isSafeImageName(ok)) << ok;
    // Dots are the subtle part: a single one between other characters is fine, but a name made of
    // dots alone or with two in a row is refused, even without a slash ("x..png"). Blanks, percent
    // signs, line breaks and letters outside ASCII are refused too.
    for (const char* bad : {"", ".", "..", "../x.png", "a/b.png", "a\\b.png", "a b.png", "a%2f.png", "é.png",
                            "a\n.png", "x..png"})
        EXPECT_FALSE(isSafeImageName(bad)) << bad;
    EXPECT_FALSE(isSafeImageName(std::string(64, 'a')));  // the download queue's longest name is 63
    EXPECT_TRUE(isSafeImageName(std::string(63, 'a')));
}
