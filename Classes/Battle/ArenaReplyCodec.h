// The arena hub's reply ("battle_arena") as records, and the hub's rules
// that need no scene: the defence-history count, the challenge's way in,
// the combo timer's text and the entry-button name check.
//
//   ArenaReply::Reply reply = ArenaReply::parse(text);      // never fails: missing keys read 0 / false / ""
//   int rank = reply.top.current_rank_id;
//   ArenaReply::DefenceCount seen = ArenaReply::countDefences(reply.top.defense_history, savedSeenId);
//   if (seen.saveHighest) { ... write seen.highestId ... }
//   ArenaReply::Challenge way = ArenaReply::challengeFor(reply.top, profileAp);
//   std::string left = ArenaReply::comboTimeText(reply.top.combo_end_at, nowSeconds);   // "04:59"
//
// The reply is read with the JSON layer: a reply that is not JSON, or a
// failure text ("{ error: code=%d}"), gives the all-empty records, which
// the hub shows as they are. History ids are 64-bit (read as the number
// kind, truncated); every other number is a 32-bit int, truncated.
//
// Pure value operations; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JSON.h"

namespace mivet {
namespace ArenaReply {

// One reward of a rank: on rank-up, or for staying in it.
struct HTTP_INFO_RANKS_REWARDS {
    int32_t content_id = 0;
    std::string content_type;  // "Fairy", "Item", "Oval", "ContentItem", ...
    std::string name;
    int32_t quantity = 0;
};
struct HTTP_INFO_RANKS_STAY_REWARDS {
    int32_t content_id = 0;
    std::string content_type;
    std::string name;
    int32_t quantity = 0;
};

// One row of "ranks".
struct HTTP_INFO_RANKS {
    int32_t id = 0;
    std::string name;
    int32_t capacity = 0;
    std::vector<HTTP_INFO_RANKS_REWARDS> rank_up_rewards;
    std::vector<HTTP_INFO_RANKS_STAY_REWARDS> rank_stay_rewards;
    double attack_bonus = 0;  // "rank_bonus": "attack_bonus"
    double hp_bonus = 0;      // "rank_bonus": "hp_bonus"
};

// One row of either history list. The opponent's wins and losses are the
// opponent's defence record in an attack row and its attack record in a
// defence row; the rank flag is "rank_up" in attack rows, "rank_down" in
// defence rows.
struct HTTP_INFO_ATTACK_HISTORIES {
    int64_t id = 0;  // defence rows only; attack rows keep 0
    std::string target_user_name;
    int32_t target_user_leader_id = 0;
    int32_t target_user_cst = 0;
    int32_t target_user_win_count = 0;
    int32_t target_user_lose_count = 0;
    int32_t result = 0;  // non-zero: won
    int32_t rank_flag = 0;
    int32_t limit_break_count = 0;
};

// One AP recovery item.
struct HTTP_RECOVERY {
    int32_t id = 0;
    int32_t count = 0;
    std::string name;
};

// The hub's status, in the reply's member order.
struct HTTP_INFO_TOP {
    int32_t deck_leader_id = 0;  // "decks"
    int32_t deck_hp = 0;
    int32_t deck_atk = 0;
    int32_t current_rank_id = 0;  // "current_rank"
    std::string current_rank_name;
    int32_t current_rank_atk_ave = 0;
    int32_t current_rank_hp_ave = 0;
    bool last_rank = false;  // the current rank is the highest
    int32_t next_rank_id = 0;  // "next_rank"
    std::string next_rank_name;
    int32_t next_rank_hp_ave = 0;
    int32_t next_rank_atk_ave = 0;
    int32_t total_win = 0;
    int32_t total_lose = 0;
    int32_t attack_win = 0;
    int32_t attack_lose = 0;
    int32_t defense_win = 0;
    int32_t defense_lose = 0;
    bool have_ap_recover_item = false;
    std::vector<HTTP_RECOVERY> ap_recover_items;
    int32_t lose_reset_count = 0;
    int32_t rank_up_count = 0;
    int32_t rank_down_count = 0;
    int32_t require_ap = 0;  // the AP cost of a challenge
    int32_t entry = 0;
    int32_t recove_ap_item_count = 0;
    int32_t point = 0;
    int32_t ap = 0;
    int32_t combo = 0;
    int32_t max_combo = 0;
    int32_t combo_end_at = 0;  // Unix seconds
    int32_t combo_battle_arena_bonus_point = 0;
    int32_t fever_end_at = 0;  // Unix seconds
    int32_t free_attack_count = 0;
    bool free_rank = false;
    bool free_attack = false;
    bool rank_up_battle = false;
    int32_t max_rank = 1;  // the highest rank reached; 1 until a reply says otherwise
    std::vector<HTTP_INFO_RANKS> ranks;
    std::vector<HTTP_INFO_ATTACK_HISTORIES> attack_history;
    std::vector<HTTP_INFO_ATTACK_HISTORIES> defense_history;
    std::string free_attack_message;  // may hold colour tags
    std::string entry_button;         // image file name (resource type 19); "" none
};

// Everything the hub takes from one reply.
struct Reply {
    HTTP_INFO_TOP top;
    bool stay_reward_enabled = false;
    bool rank_bonus_enabled = false;
    std::vector<HTTP_INFO_RANKS_REWARDS> current_rank_up_rewards;
};

// The reply text (null: the empty records).
Reply parse(const char* text);
// The same from a parsed object.
Reply parse(const picojson::object& reply);

// The defence histories against the id the player saw last.
struct DefenceCount {
    int64_t highestId = 0;  // the highest id of the rows (0 without rows)
    int64_t newCount = 0;   // rows whose id is above the seen id
    // The seen id is ahead of every row (the server's list was reset): the
    // highest id is to be saved and becomes the seen id. Never without rows,
    // so an empty list or a failed reply keeps the saved id.
    bool saveHighest = false;
};
DefenceCount countDefences(const std::vector<HTTP_INFO_ATTACK_HISTORIES>& defences, int64_t seenId);

// The save value of the seen id: {"last_def_his_id": id} (a number).
picojson::object seenIdValue(int64_t id);
// The seen id from the save value; 0 when it holds none.
int64_t seenIdFrom(const picojson::object& saved);

// What a press of the entry button opens.
enum class Challenge {
    EntryNormal = 0,      // the entry dialog, kind 0 (AP spent)
    EntryFreeRank = 1,    // kind 1: the free rank
    EntryFreeAttack = 2,  // kind 2: a free attack left
    RecoverAp = 3,        // not enough AP: the recovery-item dialog
};
Challenge challengeFor(const HTTP_INFO_TOP& top, int playerAp);
// The entry dialog's window height of a kind (95, 147 or 124).
int entryDialogHeight(Challenge kind);

// "%02d:%02d" of the combo time left (minutes mod 60, seconds), "00:00"
// once it is below a second or without an end time.
std::string comboTimeText(int32_t comboEndAt, int64_t nowSeconds);

// The entry-button image is taken only as a plain file name of the
// characters [A-Za-z0-9._-]; anything else keeps the built-in image.
bool isSafeImageName(const std::string& name);

}  // namespace ArenaReply
}  // namespace mivet
