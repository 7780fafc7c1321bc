/*
 * Turns the arena reply's JSON into plain records and answers the hub's small questions from them.
 * Parsing reads each key on its own, so a missing or odd part leaves only its own fields empty and
 * the rest still fills. The history ids then feed the count of new defences, whose seen id is
 * stored and read back through the pair of save-value functions. The remaining functions work on
 * their arguments alone and keep no state.
 */
#include "Battle/ArenaReplyCodec.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "zephra/base/io/ZPPlainFileName.h"

namespace mivet {
namespace ArenaReply {

namespace {

// A number as a 64-bit id: truncated, held in range; anything else 0.
int64_t idOf(const picojson::object& row, const char* key) {
    double value = JSON::getDouble(row, key);
    // NaN fails every comparison, so it would slip past both range tests below and reach a cast
    // that is undefined for it.
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // 2^63 is the first double past the range.
    if (t >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    // Strictly below, because -2^63 is itself a valid int64_t and converts exactly.
    if (t < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

// The two reward structs are separate types with the same field names, so one template fills both.
// Array elements that are not objects are skipped, which can make the result shorter than the
// array.
template <class Reward>
std::vector<Reward> rewardsOf(const picojson::object& object, const char* key) {
    std::vector<Reward> out;
    for (const picojson::value& v : JSON::getArray(object, key)) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& row = v.get<picojson::object>();
        Reward reward;
        reward.content_id = JSON::getInteger(row, "content_id");
        reward.content_type = JSON::getString(row, "content_type");
        reward.name = JSON::getString(row, "name");
        reward.quantity = JSON::getInteger(row, "quantity");
        out.push_back(std::move(reward));
    }
    return out;
}

// Reads either list into the same record. The flag picks the array and the keys that differ: the
// opponent attacked in a defence row, so its attack record is read there, and its defence record
// in an attack row.
std::vector<HTTP_INFO_ATTACK_HISTORIES> historiesOf(const picojson::object& reply, bool defence) {
    std::vector<HTTP_INFO_ATTACK_HISTORIES> out;
    for (const picojson::value& v : JSON::getArray(reply, defence ? "defense_history" : "attack_history")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& row = v.get<picojson::object>();
        HTTP_INFO_ATTACK_HISTORIES h;
        // Attack rows keep id 0, so they are no use to countDefences.
        if (defence) h.id = idOf(row, "id");
        h.target_user_name = JSON::getString(row, "target_user_name");
        h.target_user_leader_id = JSON::getInteger(row, "target_user_leader_id");
        h.target_user_cst = JSON::getInteger(row, "target_user_cst");
        h.target_user_win_count =
            JSON::getInteger(row, defence ? "target_user_attack_win_count" : "target_user_defense_win_count");
        h.target_user_lose_count =
            JSON::getInteger(row, defence ? "target_user_attack_lose_count" : "target_user_defense_lose_count");
        h.result = JSON::getInteger(row, "result");
        h.rank_flag = JSON::getInteger(row, defence ? "rank_down" : "rank_up");
        h.limit_break_count = JSON::getInteger(row, "limit_break_count");
        out.push_back(std::move(h));
    }
    return out;
}

}  // namespace

Reply parse(const char* text) { return parse(JSON::JSONParse(text)); }

Reply parse(const picojson::object& reply) {
    Reply out;
    HTTP_INFO_TOP& top = out.top;
    const picojson::object decks = JSON::getObject(reply, "decks");
    top.deck_leader_id = JSON::getInteger(decks, "leader_id");
    top.deck_hp = JSON::getInteger(decks, "hp");
    top.deck_atk = JSON::getInteger(decks, "atk");
    const picojson::object current = JSON::getObject(reply, "current_rank");
    top.current_rank_id = JSON::getInteger(current, "id");
    top.current_rank_name = JSON::getString(current, "name");
    top.current_rank_atk_ave = JSON::getInteger(current, "atk_ave");
    top.current_rank_hp_ave = JSON::getInteger(current, "hp_ave");
    top.last_rank = JSON::getBool(current, "last_rank");
    const picojson::object next = JSON::getObject(reply, "next_rank");
    top.next_rank_id = JSON::getInteger(next, "id");
    top.next_rank_name = JSON::getString(next, "name");
    top.next_rank_hp_ave = JSON::getInteger(next, "hp_ave");
    top.next_rank_atk_ave = JSON::getInteger(next, "atk_ave");
    top.total_win = JSON::getInteger(reply, "total_win");
    top.total_lose = JSON::getInteger(reply, "total_lose");
    top.attack_win = JSON::getInteger(reply, "attack_win");
    top.attack_lose = JSON::getInteger(reply, "attack_lose");
    top.defense_win = JSON::getInteger(reply, "defense_win");
    top.defense_lose = JSON::getInteger(reply, "defense_lose");
    top.have_ap_recover_item = JSON::getBool(reply, "have_ap_recover_item");
    for (const picojson::value& v : JSON::getArray(reply, "ap_recover_items")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& row = v.get<picojson::object>();
        HTTP_RECOVERY item;
        item.id = JSON::getInteger(row, "id");
        item.count = JSON::getInteger(row, "count");
        item.name = JSON::getString(row, "name");
        top.ap_recover_items.push_back(std::move(item));
    }
    top.lose_reset_count = JSON::getInteger(reply, "lose_reset_count");
    top.rank_up_count = JSON::getInteger(reply, "rank_up_count");
    top.rank_down_count = JSON::getInteger(reply, "rank_down_count");
    top.require_ap = JSON::getInteger(reply, "require_ap");
    top.entry = JSON::getInteger(reply, "entry");
    top.recove_ap_item_count = JSON::getInteger(reply, "recove_ap_item_count");
    top.point = JSON::getInteger(reply, "point");
    top.ap = JSON::getInteger(reply, "ap");
    top.combo = JSON::getInteger(reply, "combo");
    top.max_combo = JSON::getInteger(reply, "max_combo");
    top.combo_end_at = JSON::getInteger(reply, "combo_end_at");
    top.combo_battle_arena_bonus_point = JSON::getInteger(reply, "combo_battle_arena_bonus_point");
    top.fever_end_at = JSON::getInteger(reply, "fever_end_at");
    top.free_attack_count = JSON::getInteger(reply, "free_attack_count");
    top.free_rank = JSON::getBool(reply, "free_rank");
    top.free_attack = JSON::getBool(reply, "free_attack");
    top.rank_up_battle = JSON::getBool(reply, "rank_up_battle");
    // A reply without the key leaves the constructed 1 (the first rank).
    if (reply.count("max_rank")) top.max_rank = JSON::getInteger(reply, "max_rank");
    for (const picojson::value& v : JSON::getArray(reply, "ranks")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& row = v.get<picojson::object>();
        HTTP_INFO_RANKS rank;
        rank.id = JSON::getInteger(row, "id");
        rank.name = JSON::getString(row, "name");
        rank.capacity = JSON::getInteger(row, "capacity");
        rank.rank_up_rewards = rewardsOf<HTTP_INFO_RANKS_REWARDS>(row, "rank_up_rewards");
        rank.rank_stay_rewards = rewardsOf<HTTP_INFO_RANKS_STAY_REWARDS>(row, "rank_stay_rewards");
        const picojson::object bonus = JSON::getObject(row, "rank_bonus");
        rank.attack_bonus = JSON::getDouble(bonus, "attack_bonus");
        rank.hp_bonus = JSON::getDouble(bonus, "hp_bonus");
        top.ranks.push_back(std::move(rank));
    }
    top.attack_history = historiesOf(reply, false);
    top.defense_history = historiesOf(reply, true);
    top.free_attack_message = JSON::getString(reply, "free_attack_message");
    top.entry_button = JSON::getString(reply, "entry_button");

    out.stay_reward_enabled = JSON::getBool(reply, "stay_reward_enabled");
    out.rank_bonus_enabled = JSON::getBool(reply, "rank_bonus_enabled");
    out.current_rank_up_rewards = rewardsOf<HTTP_INFO_RANKS_REWARDS>(reply, "current_rank_up_rewards");
    return out;
}

// Works in one pass, and the rows may come in any order. With ids 5, 12 and 9 and a seen id of 9,
// highestId is 12, newCount is 1 and nothing needs saving. With a seen id of 40 the same rows give
// newCount 0 and saveHighest true, so the caller goes back to 12. highestId starts at 0, so
// negative ids never raise it.
DefenceCount countDefences(const std::vector<HTTP_INFO_ATTACK_HISTORIES>& defences, int64_t seenId) {
    DefenceCount out;
    for (const HTTP_INFO_ATTACK_HISTORIES& row : defences) {
        if (row.id > out.highestId) out.highestId = row.id;
        if (row.id > seenId) ++out.newCount;
    }
    // Without rows there is nothing to compare with: the saved id stays, so
    // old defences are not counted again once the list fills.
    out.saveHighest = !defences.empty() && seenId > out.highestId;
    return out;
}

picojson::object seenIdValue(int64_t id) {
    // A double holds whole numbers exactly up to 2^53; an id beyond that may come back rounded.
    picojson::object value;
    // The number kind: the 32-bit setter would cut a large id.
    JSON::setObject(value, "last_def_his_id", static_cast<double>(id));
    return value;
}

// Reading goes through idOf as the reply's ids do, so both sides of the comparison are truncated
// and limited alike. A missing key gives 0, and then every row with a positive id counts as new.
int64_t seenIdFrom(const picojson::object& saved) { return idOf(saved, "last_def_his_id"); }

// The order of the tests decides. The AP test comes first, so with 3 AP and a require_ap of 5 the
// result is RecoverAp even when free_rank is set; exactly 5 AP is enough. A free rank in turn wins
// over free attacks that are left.
Challenge challengeFor(const HTTP_INFO_TOP& top, int playerAp) {
    if (playerAp < top.require_ap) return Challenge::RecoverAp;
    if (top.free_rank) return Challenge::EntryFreeRank;
    if (top.free_attack_count > 0) return Challenge::EntryFreeAttack;
    return Challenge::EntryNormal;
}

int entryDialogHeight(Challenge kind) {
    switch (kind) {
        case Challenge::EntryFreeRank: return 95;
        case Challenge::EntryFreeAttack: return 147;
        // Serves EntryNormal, and RecoverAp as well, which has no height of its own here.
        default: return 124;
    }
}

// An end at 1000 seen at 701 leaves 299 seconds: 299 / 60 = 4 and 299 % 60 = 59, so "04:59". Hours
// are dropped: 3725 seconds left read "02:05", not "62:05".
std::string comboTimeText(int32_t comboEndAt, int64_t nowSeconds) {
    // The subtraction runs in 64 bits because nowSeconds is int64_t, so a clock value past the
    // 32-bit range does not overflow.
    int64_t left = (comboEndAt > 0 ? comboEndAt : 0) - nowSeconds;
    if (comboEndAt < 1 || left < 1) return "00:00";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(left / 60 % 60), static_cast<int>(left % 60));
    return text;
}

// isPlain sees the name only up to its first zero byte, as it gets a C string. The loop covers the
// full size, so a zero byte inside the name is refused there, as are spaces, slashes and bytes
// outside ASCII. Names over 63 bytes are refused first.
bool isSafeImageName(const std::string& name) {
    if (name.size() > 63 || !zephraBase::IO::PlainFileName::isPlain(name.c_str())) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace ArenaReply
}  // namespace mivet
