// The arena hub's views on a device: the kit's base (clean director,
// fixed font metric, a cache holding the kit's and the hub's layouts and
// pictures and the fixture master database, a manual wall clock, the
// widget sounds logged) and the local server with the fixture world, whose
// "battle_arena" answers the reply the test writes and whose "user_cards"
// gives the player three cards in the offensive deck (leader: card 107
// with one limit break).
//
//   picojson::object r = arena_views::reply();     // a hub in rank 3 of 7
//   r["combo"] = picojson::value(int64_t(12));
//   SceneBattleArena* hub = open(r);              // running, in its state 3
//   Node* w = window(SceneBattleArena::kWindowRank);
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Scene/SceneBattleArena.h"
#include "kit/KitTestBase.h"

namespace arena_views {

inline picojson::value num(double v) { return picojson::value(v); }
inline picojson::value text(const std::string& s) { return picojson::value(s); }

inline picojson::value reward(int id, const char* type, const char* name, int quantity) {
    picojson::object o;
    o["content_id"] = num(id);
    o["content_type"] = text(type);
    o["name"] = text(name);
    o["quantity"] = num(quantity);
    return picojson::value(o);
}

// A rank of the table: a card and an item on rank-up, an item for staying
// from rank 3 on.
inline picojson::value rank(int id, const char* name, int capacity) {
    picojson::object o;
    o["id"] = num(id);
    o["name"] = text(name);
    o["capacity"] = num(capacity);
    o["rank_up_rewards"] = picojson::value(picojson::array{reward(1, "Item", "體力回復藥", id),
                                                           reward(102, "Fairy", "火焰舞姬", 1)});
    picojson::array stay;
    if (id >= 3) stay.push_back(reward(2, "Item", "AP回復藥", id - 2));
    o["rank_stay_rewards"] = picojson::value(stay);
    picojson::object bonus;
    bonus["attack_bonus"] = num(0.5 * (id - 1));
    bonus["hp_bonus"] = num(0.3 * (id - 1));
    o["rank_bonus"] = picojson::value(bonus);
    return picojson::value(o);
}

inline picojson::value ranks(int n) {
    static const char* const names[] = {"青銅", "赤銅", "白銀", "黃金", "白金", "翡翠", "鑽石", "星辰", "月華", "日冕"};
    picojson::array a;
    for (int i = 1; i <= n; ++i) a.push_back(rank(i, names[(i - 1) % 10], i == 1 ? 0 : 600 / i));
    return picojson::value(a);
}

// One history row; defence rows carry an id and the opponent's attack record.
inline picojson::value history(bool defence, int64_t id, const char* name, int leader, int limitBreaks, int result,
                               int rankFlag) {
    picojson::object o;
    if (defence) o["id"] = num(static_cast<double>(id));
    o["target_user_name"] = text(name);
    o["target_user_leader_id"] = num(leader);
    o["target_user_cst"] = num(30 + leader % 7);
    o[defence ? "target_user_attack_win_count" : "target_user_defense_win_count"] = num(leader % 13);
    o[defence ? "target_user_attack_lose_count" : "target_user_defense_lose_count"] = num(leader % 5);
    o["result"] = num(result);
    o[defence ? "rank_down" : "rank_up"] = num(rankFlag);
    o["limit_break_count"] = num(limitBreaks);
    return picojson::value(o);
}

inline picojson::value histories(bool defence, int n) {
    static const struct {
        const char* name;
        int leader, lb;
    } who[] = {{"夜風", 102, 0}, {"小雪", 104, 2}, {"星河", 107, 1}, {"阿晶", 105, 0}, {"赤焰", 102, 0}};
    picojson::array a;
    for (int i = 0; i < n; ++i)
        a.push_back(history(defence, 9000000000LL + 10 - i, who[i % 5].name, who[i % 5].leader, who[i % 5].lb,
                            (i + (defence ? 1 : 0)) % 2, i % 3 == 0));
    return picojson::value(a);
}

// A player in rank 3 of 7 (rank 4 reached before), a combo of 3 running,
// two attacks and two defences.
inline picojson::object reply(int64_t nowSeconds) {
    picojson::object r;
    picojson::object decks;
    decks["leader_id"] = num(101);
    decks["hp"] = num(3600);
    decks["atk"] = num(2400);
    r["decks"] = picojson::value(decks);
    picojson::object current;
    current["id"] = num(3);
    current["name"] = text("白銀");
    current["atk_ave"] = num(1400);
    current["hp_ave"] = num(2000);
    current["last_rank"] = picojson::value(false);
    r["current_rank"] = picojson::value(current);
    picojson::object next;
    next["id"] = num(4);
    next["name"] = text("黃金");
    next["atk_ave"] = num(1700);
    next["hp_ave"] = num(2400);
    r["next_rank"] = picojson::value(next);
    r["total_win"] = num(27);
    r["total_lose"] = num(11);
    r["attack_win"] = num(18);
    r["attack_lose"] = num(7);
    r["defense_win"] = num(9);
    r["defense_lose"] = num(4);
    r["rank_up_count"] = num(2);
    r["rank_down_count"] = num(0);
    r["lose_reset_count"] = num(3);
    r["require_ap"] = num(10);
    r["point"] = num(1250);
    r["ap"] = num(30);
    r["combo"] = num(3);
    r["max_combo"] = num(6);
    r["combo_end_at"] = num(static_cast<double>(nowSeconds + 1800));
    r["combo_battle_arena_bonus_point"] = num(20);
    r["max_rank"] = num(4);
    r["ranks"] = ranks(7);
    r["attack_history"] = histories(false, 2);
    r["defense_history"] = histories(true, 2);
    r["stay_reward_enabled"] = picojson::value(true);
    r["rank_bonus_enabled"] = picojson::value(true);
    r["current_rank_up_rewards"] =
        picojson::value(picojson::array{reward(1, "Item", "體力回復藥", 3), reward(105, "Fairy", "強化素材・晶石", 1)});
    r["entry_button"] = text("");
    return r;
}

class ArenaViewsTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The hub entered against the reply, stepped to its state 3.
    mivet::SceneBattleArena* open(const picojson::object& reply);
    // The hub gone, the director and the client clean for the next open.
    void closeHub();
    int64_t nowSeconds() const { return clockMicros / 1000000; }

    // ---- the hub's nodes
    kite::Node* fade(int index) const;
    kite::Node* topView() const;
    kite::Node* window(int type) const;
    // The reward detail's holder layer (child 15 of its window).
    kite::Node* detailHolder() const;
    // Frames until no action runs on the window (zoom done), at most 60.
    void settle(kite::Node* node);
    // Presses a SpriteButton of the top view, as a finger does.
    void pressTopButton(int tag);

    mivet::SceneBattleArena* hub = nullptr;
};

}  // namespace arena_views
