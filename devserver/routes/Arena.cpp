// The arena's domain: the hub's status ("battle_arena"), the tutorial-read
// call the hub sends after its first-visit script, the arena's help page,
// and the record an arena battle's finish changes (points, wins and losses,
// the combo, a new attack history row, the rank once the rank-up count is
// reached), so the hub shows the new state when the player comes back.
//
//   GET /battle_arena                              the hub's status, from the world's "arena" section
//   GET /tutorials/read_demo?tutorial_demo_id=N    the demo N is read: it leaves the player's pending demos
//   GET /battle_arena/help?_masquerade_session=..  the help page
//
// The combo's and the fever's end are kept as seconds left in the world
// and answered as Unix seconds of this server's clock. History ids are
// 64-bit numbers. Every route checks its session header (the page: its
// session parameter) and what it receives.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "../Routes.h"
#include "../World.h"
#include "Domains.h"

namespace devserver {

namespace {

// A missing key or a value of another type reads as false, so a "free_rank" of 1 in the section
// does not count as set; it must be the JSON true.
bool flagOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<bool>() && it->second.get<bool>();
}

// A missing key or a value that is not a string gives "", so a reply member built from it stays a
// JSON string whatever the section holds.
std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// The cast picks picojson's integer form; as a double, an id above 2^53 would lose its last
// digits.
picojson::value integer(long long v) { return picojson::value(static_cast<int64_t>(v)); }

// Whole seconds of the system clock, because the results go out as Unix times; a steady clock has
// no such epoch.
long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The rank row of an id in the world's rank table; null when none.
const picojson::object* rankRow(const picojson::array& ranks, long long id) {
    // The match is by id and not by position, and the first of two equal ids wins. The pointer
    // goes into the caller's array, so it holds only while that array lives unchanged.
    for (const picojson::value& r : ranks)
        if (r.is<picojson::object>() && Routes::integer(r.get<picojson::object>(), "id") == id) return &r.get<picojson::object>();
    return nullptr;
}

// The reply of GET "battle_arena" from the arena record and the player.
picojson::object statusReply(const World& world) {
    // The state is used without a null test, and nothing here locks: the caller holds
    // World::lock() and makes sure the arena state exists.
    const World::ArenaState& a = *world.arenaState;
    const picojson::array& ranks = Routes::arrayOf(a.config, "ranks");
    picojson::object reply;

    reply["decks"] = picojson::value(Routes::objectOf(a.config, "decks"));

    picojson::object current, next;
    const picojson::object* row = rankRow(ranks, a.rank);
    // The last row's id is taken as the top rank, so the table must end with its highest id. With
    // ids 1 to 10, rank 10 is the last and rank 9 is not. An empty table gives 0, which makes rank
    // 1 the last.
    const long long lastId = ranks.empty() ? 0 : Routes::integer(ranks.back().get<picojson::object>(), "id");
    current["id"] = integer(a.rank);
    current["name"] = picojson::value(row ? textOf(*row, "name") : std::string());
    current["atk_ave"] = integer(row ? Routes::integer(*row, "atk_ave") : 0);
    current["hp_ave"] = integer(row ? Routes::integer(*row, "hp_ave") : 0);
    current["last_rank"] = picojson::value(a.rank >= lastId);
    reply["current_rank"] = picojson::value(current);
    // The next rank is the one whose id is exactly one higher, so the ids must run without gaps.
    // Without such a row, "next_rank" is still sent, as an empty object.
    if (const picojson::object* up = rankRow(ranks, a.rank + 1)) {
        next["id"] = integer(a.rank + 1);
        next["name"] = picojson::value(textOf(*up, "name"));
        next["hp_ave"] = integer(Routes::integer(*up, "hp_ave"));
        next["atk_ave"] = integer(Routes::integer(*up, "atk_ave"));
    }
    reply["next_rank"] = picojson::value(next);

    // The totals are worked out from the attack and defense counts and not stored, so they cannot
    // drift apart: 12 attack wins and 5 defense wins give 17.
    reply["total_win"] = integer(a.attackWin + a.defenseWin);
    reply["total_lose"] = integer(a.attackLose + a.defenseLose);
    reply["attack_win"] = integer(a.attackWin);
    reply["attack_lose"] = integer(a.attackLose);
    reply["defense_win"] = integer(a.defenseWin);
    reply["defense_lose"] = integer(a.defenseLose);

    // The AP recovery items are the player's own (the recovery dialog's list).
    picojson::array items;
    long long stock = 0;
    for (const picojson::value& v : Routes::arrayOf(world.player.items, "ap_recover")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& item = v.get<picojson::object>();
        picojson::object out;
        out["id"] = integer(Routes::integer(item, "id"));
        out["count"] = integer(Routes::integer(item, "count"));
        out["name"] = picojson::value(textOf(item, "name"));
        // The counts of all kinds add up: one item with 2 and another with 3 give 5. An item with
        // a count of 0 is still listed but does not by itself turn "have_ap_recover_item" on.
        stock += Routes::integer(item, "count");
        items.push_back(picojson::value(out));
    }
    reply["have_ap_recover_item"] = picojson::value(stock > 0);
    reply["ap_recover_items"] = picojson::value(items);
    reply["recove_ap_item_count"] = integer(stock);

    reply["lose_reset_count"] = integer(Routes::integer(a.config, "lose_reset_count"));
    // This count comes from the live state and not from the section, since wins take it down
    // between two replies.
    reply["rank_up_count"] = integer(a.winsToRankUp);
    reply["rank_down_count"] = integer(a.lossesToRankDown);
    reply["require_ap"] = integer(Routes::integer(a.config, "require_ap"));
    reply["entry"] = integer(Routes::integer(a.config, "entry"));
    reply["point"] = integer(a.point);
    reply["ap"] = integer(Routes::integer(world.player.user, "ap"));
    reply["combo"] = integer(a.combo);
    reply["max_combo"] = integer(a.maxCombo);
    // Numbers of the Unix clock; 0 when none runs.
    reply["combo_end_at"] = integer(a.comboEnd);
    reply["combo_battle_arena_bonus_point"] = integer(Routes::integer(a.config, "combo_battle_arena_bonus_point"));
    // The section holds a span and not an end, so the fever's end is worked out anew for each
    // reply, while the combo's end is fixed once and then repeated.
    const long long fever = Routes::integer(a.config, "fever_seconds_left");
    reply["fever_end_at"] = integer(fever > 0 ? now() + fever : 0);
    reply["free_attack_count"] = integer(Routes::integer(a.config, "free_attack_count"));
    reply["free_rank"] = picojson::value(flagOf(a.config, "free_rank"));
    reply["free_attack"] = picojson::value(flagOf(a.config, "free_attack"));
    reply["rank_up_battle"] = picojson::value(flagOf(a.config, "rank_up_battle"));
    reply["max_rank"] = integer(a.maxRank);
    reply["ranks"] = picojson::value(ranks);
    reply["attack_history"] = picojson::value(a.attackHistory);
    reply["defense_history"] = picojson::value(a.defenseHistory);
    reply["free_attack_message"] = picojson::value(textOf(a.config, "free_attack_message"));
    reply["entry_button"] = picojson::value(textOf(a.config, "entry_button"));
    reply["stay_reward_enabled"] = picojson::value(flagOf(a.config, "stay_reward_enabled"));
    reply["rank_bonus_enabled"] = picojson::value(flagOf(a.config, "rank_bonus_enabled"));
    // These are the rewards listed in the current rank's own row; a rank without a row answers an
    // empty array, so the member keeps its type.
    reply["current_rank_up_rewards"] = picojson::value(row ? Routes::arrayOf(*row, "rank_up_rewards") : picojson::array());
    return reply;
}

std::string html(const std::string& title) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
           title + "</h1></body></html>";
}

}  // namespace

// Replaces the whole state with a new one read from the section, so battle results, history rows
// and read demos gathered so far are dropped. Call it under World::lock().
void resetArena(World& world) {
    auto state = std::make_shared<World::ArenaState>();
    state->config = world.section("arena");
    const picojson::object& c = state->config;
    state->rank = Routes::integer(c, "rank", 1);
    // The best rank is never below the current one: a section with rank 5 and "max_rank" 3 starts
    // with 5.
    state->maxRank = std::max<long long>(state->rank, Routes::integer(c, "max_rank", 1));
    state->point = Routes::integer(c, "point");
    state->attackWin = Routes::integer(c, "attack_win");
    state->attackLose = Routes::integer(c, "attack_lose");
    state->defenseWin = Routes::integer(c, "defense_win");
    state->defenseLose = Routes::integer(c, "defense_lose");
    // This is the number of wins still needed, not the number gained: arenaBattleFinished counts
    // it down and refills it from "rank_up_wins".
    state->winsToRankUp = Routes::integer(c, "rank_up_count");
    state->lossesToRankDown = Routes::integer(c, "rank_down_count");
    state->combo = Routes::integer(c, "combo");
    state->maxCombo = Routes::integer(c, "max_combo");
    const long long left = Routes::integer(c, "combo_seconds_left");
    // The seconds left become a fixed end here: 600 left at second 1000 gives 1600, and later
    // replies repeat 1600 until a battle changes it. Zero or less means no combo runs.
    state->comboEnd = left > 0 ? now() + left : 0;
    state->attackHistory = Routes::arrayOf(c, "attack_history");
    state->defenseHistory = Routes::arrayOf(c, "defense_history");
    world.arenaState = state;
}

// The finish route calls this with its lock already held, so it must not lock again: the mutex is
// not recursive. The path is the one noted at the battle's start, and the offer is an index into
// the arena's opponents.
void arenaBattleFinished(World& world, const std::string& startPath, int result, int offer) {
    // Quest battles come through the same finish route and must leave the arena alone. The arena's
    // computer battles are posted to the quests' "/npc_battles" but are noted as
    // "arena_npc_battles", which tells them apart here.
    if (startPath != "battles" && startPath != "arena_npc_battles") return;
    if (!world.arenaState) resetArena(world);
    World::ArenaState& a = *world.arenaState;
    const picojson::object& c = a.config;
    const bool won = result == 1;
    const picojson::array& opponents = Routes::arrayOf(Routes::objectOf(world.section("battles"), "arena"), "opponents");
    picojson::object opponent;
    // The sign is tested before the cast, as a negative offer would turn into a huge index. An
    // offer outside the list leaves the opponent empty: the battle still counts, and its history
    // row has an empty name and zeros.
    if (offer >= 0 && static_cast<size_t>(offer) < opponents.size() && opponents[static_cast<size_t>(offer)].is<picojson::object>())
        opponent = opponents[static_cast<size_t>(offer)].get<picojson::object>();

    bool rankUp = false;
    if (won) {
        ++a.attackWin;
        a.point += Routes::integer(c, "win_point", 30);
        a.combo += 1;
        // Runs after the increment, so a combo going from 4 to 5 lifts a best of 4 to 5 with the
        // same win.
        a.maxCombo = std::max(a.maxCombo, a.combo);
        const long long span = Routes::integer(c, "combo_span_seconds", 3600);
        // Each win starts the span again from now: with a span of 3600, wins at seconds 0 and 3000
        // put the end at 6600.
        a.comboEnd = now() + span;
        // The count drops before the test, so a count of 1 ranks up with this win, while 3 becomes
        // 2 and waits.
        if (--a.winsToRankUp <= 0) {
            const picojson::array& ranks = Routes::arrayOf(c, "ranks");
            // The rank moves only when the table has a row for it. At the top the rank stays, and
            // the history row says no rank-up.
            if (rankRow(ranks, a.rank + 1)) {
                ++a.rank;
                a.maxRank = std::max(a.maxRank, a.rank);
                rankUp = true;
            }
            // Refilled whether or not the rank moved; left at 0, the count would make every later
            // win try a rank-up.
            a.winsToRankUp = Routes::integer(c, "rank_up_wins", 3);
        }
    } else {
        // A loss also adds points, by its own amount. The running combo ends, but the best combo
        // stays.
        ++a.attackLose;
        a.point += Routes::integer(c, "lose_point", 5);
        a.combo = 0;
        a.comboEnd = 0;
    }
    // The battle spent its AP (a free rank or a free attack costs none).
    if (!flagOf(c, "free_rank") && Routes::integer(c, "free_attack_count") <= 0) {
        picojson::object& user = world.player.user;
        // AP stops at 0: with 3 AP and a cost of 5 the player keeps 0 and not -2.
        const long long ap = std::max<long long>(0LL, Routes::integer(user, "ap") - Routes::integer(c, "require_ap"));
        user["ap"] = integer(ap);
    }

    picojson::object row;
    const bool npc = flagOf(opponent, "npc");
    row["target_user_name"] = picojson::value(npc ? textOf(opponent, "npc_name") : textOf(opponent, "name"));
    row["target_user_leader_id"] = integer(Routes::integer(opponent, "deck_leader_fairy_id"));
    row["target_user_cst"] = integer(Routes::integer(opponent, "deck_cst"));
    // The row shows the opponent's record as it stands after this battle, from the other side:
    // with 10 defense wins, the player's loss gives 11 and the player's win leaves 10. The
    // opponent's entry in the world is not changed.
    row["target_user_defense_win_count"] = integer(Routes::integer(opponent, "deffense_win") + (won ? 0 : 1));
    row["target_user_defense_lose_count"] = integer(Routes::integer(opponent, "deffense_lose") + (won ? 1 : 0));
    row["result"] = integer(won ? 1 : 0);
    row["rank_up"] = integer(rankUp ? 1 : 0);
    row["limit_break_count"] = integer(Routes::integer(opponent, "limit_break_count"));
    // The newest battle goes in front, so the list the status sends runs from newest to oldest.
    a.attackHistory.insert(a.attackHistory.begin(), picojson::value(row));
    ++a.finished;
}

void installArenaRoutes(Server& server, World& world) {
    {
        // The block frees the lock before the routes are added; each handler takes it again for
        // its own call.
        std::lock_guard<std::mutex> hold(world.lock());
        resetArena(world);
    }
    // The handlers keep this pointer, so the world must outlive the server's routes.
    World* w = &world;

    server.route("GET", "/battle_arena", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a GET takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        // Gives statusReply the state it reads without a test.
        if (!w->arenaState) resetArena(*w);
        return Reply::json(200, picojson::value(statusReply(*w)).serialize());
    });

    // The demo leaves the player's pending demos (the session's and the
    // player record's "tutorial_demo_ids"), so the next start-up skips it.
    server.route("GET", "/tutorials/read_demo", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        bool has = false;
        const std::string text = Routes::queryParam(rq.query, "tutorial_demo_id", &has);
        // Nine digits reach at most 999999999, which fits an int: std::stoll cannot throw, and the
        // later cast loses nothing. A sign or a space is refused too.
        if (!has || text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
            return Routes::error(400, "tutorial_demo_id is not a demo number");
        const long long demo = std::stoll(text);
        std::lock_guard<std::mutex> hold(w->lock());
        // Takes every copy of the id out and keeps the order of the rest: dropping 3 from [3, 7,
        // 3] leaves [7]. A record without such an array stays as it is.
        auto drop = [demo](picojson::object& user) {
            auto it = user.find("tutorial_demo_ids");
            if (it == user.end() || !it->second.is<picojson::array>()) return;
            picojson::array& ids = it->second.get<picojson::array>();
            ids.erase(std::remove_if(ids.begin(), ids.end(),
                                     [demo](const picojson::value& v) {
                                         // The type is tested first, so an entry that is not a
                                         // number is kept and never compared.
                                         return (v.is<int64_t>() || v.is<double>()) && Routes::integer(v) == demo;
                                     }),
                      ids.end());
        };
        drop(w->player.user);
        drop(w->startup.userTemplate);
        for (auto& p : w->startup.players) drop(p.second);
        // Noted on each accepted call, even when the demo was not pending, so a repeated call adds
        // the id again.
        w->arenaState->readDemos.push_back(static_cast<int>(demo));
        picojson::object reply;
        reply["tutorial_demo_id"] = integer(demo);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("GET", "/battle_arena/help", [w](const Request& rq) {
        Reply r;
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) {
            r = Reply::text(401, html("no session"));
        } else {
            std::lock_guard<std::mutex> hold(w->lock());
            const std::string title = textOf(w->arenaState->config, "help_title");
            r = Reply::text(200, html(title.empty() ? "battle_arena/help" : title));
        }
        // Set after both branches, so the 401 page goes out as HTML like the help page.
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
}

}  // namespace devserver
