// The battle server: the arena's opponent on offer, the quest and arena
// start calls, and each started battle's finish URL, over the world's
// "battles" section.
//
//   GET  /battle_arena/confirm          the offer; each further confirm is a change of opponent
//                                       (400 once no change is left)
//   POST /npc_battles, /symbol_npc_battles, /boss_battles   quest starts (and the arena's computer opponent)
//   POST /battles                       the arena against another player
//   POST /battles/<id>/finish           the result of a started battle (again after a continue)
//   GET  /battle_arena/results/<id>     the page an arena result's "next_url" names
//   GET  /_devserver/battle_finish?shape=NAME   the next finishes answer with that shape
//
// Every start and finish body must be the client's text exactly (the start
// bodies' printf form, the finish body's members in key order): anything
// else is answered 400 with {"error": reason}. A start reply carries both
// decks with the player's cards of the deck the body names (the card box's
// deck, routes/CardBox.h: what the deck scene saved last), the tuning
// values, "skill_effects", "support_master" (quest battles with a
// supporter), the finish and continue URLs on this server and the music.
// A quest opponent named in the world's "npc_opponents" section (by its
// id: { "deck": [...], "bgm": "" }) fights with that deck instead of its
// kind's.
//
// The start and finish calls are under the replay rule (ReplayRule.h): a
// start whose path and body are those of a battle started and not yet
// finished gets that battle's start reply again (no new battle, no
// confirm needed); a finish of a battle already finished gets its first
// finish reply again and credits nothing. A continue (routes/Continue.cpp)
// lets the battle's next finish count.
//
// A finish is answered with the world's "finish" reply of its outcome
// ("win" or "lose": the result, the records, the points, the level groups,
// the rank-up rewards, the bond message, "next_url"), overlaid with the
// members of the shape the control path chose from "finish" → "shapes"
// (none at the start): the reward and popup cases the result screens
// show.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>
#include "Routes.h"

#include "../World.h"
#include "Domains.h"
#include "Quest.h"

namespace devserver {

struct World::BattleState {
    bool confirmed = false;  // a confirm since the last start
    int offer = 0;           // the opponent on offer
    int changesLeft = 0;
    int nextBattle = 1;
    struct Started {
        std::string path;
        int deck = 0;
        std::string startKey;  // the replay rule's key of its start call
        int credited = 0;      // finishes that counted
    };
    std::map<int, Started> battles;
    std::string finishShape;  // a key of "finish" -> "shapes"; empty: the plain replies
};

namespace {

const picojson::value& at(const picojson::object& o, const std::string& key) {
    static const picojson::value null;
    auto it = o.find(key);
    return it == o.end() ? null : it->second;
}

const picojson::object& objectAt(const picojson::object& o, const std::string& key) {
    static const picojson::object empty;
    const picojson::value& v = at(o, key);
    return v.is<picojson::object>() ? v.get<picojson::object>() : empty;
}

const picojson::array& arrayAt(const picojson::object& o, const std::string& key) {
    static const picojson::array empty;
    const picojson::value& v = at(o, key);
    return v.is<picojson::array>() ? v.get<picojson::array>() : empty;
}

// The client prints its numbers with %d: a captured number that does not
// fit an int32 is refused before it is converted.
bool int32Groups(const std::smatch& m, std::initializer_list<int> groups) {
    for (int g : groups) {
        errno = 0;
        char* end = nullptr;
        const std::string text = m[static_cast<size_t>(g)].str();
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE || end == text.c_str() || *end || v < INT32_MIN || v > INT32_MAX) return false;
    }
    return true;
}

bool int32Text(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return errno != ERANGE && end != text.c_str() && !*end && v >= INT32_MIN && v <= INT32_MAX;
}

Reply refuse(const std::string& reason) {
    picojson::object o;
    o["error"] = picojson::value(reason);
    return Reply::json(400, picojson::value(o).serialize());
}

// The player's cards of one deck, each with its deck position.
picojson::array attackDeck(const picojson::object& battles, int deck) {
    picojson::array out;
    const picojson::array& decks = arrayAt(battles, "player_decks");
    if (deck < 0 || static_cast<size_t>(deck) >= decks.size() || !decks[static_cast<size_t>(deck)].is<picojson::array>())
        return out;
    const picojson::array& slots = decks[static_cast<size_t>(deck)].get<picojson::array>();
    for (size_t pos = 0; pos < slots.size() && pos < 9; ++pos) {
        const long long uid = slots[pos].is<int64_t>() ? slots[pos].get<int64_t>() : 0;
        if (uid <= 0) continue;
        for (const picojson::value& c : arrayAt(battles, "player_cards")) {
            if (!c.is<picojson::object>() || Routes::integer(c.get<picojson::object>(), "user_fairy_id") != uid) continue;
            picojson::object card = c.get<picojson::object>();
            card.erase("user_fairy_id");
            card["position"] = picojson::value(static_cast<int64_t>(pos));
            out.push_back(picojson::value(card));
            break;
        }
    }
    return out;
}

// A start call's identity: a repeat of it is the same battle while that
// battle is not finished.
std::string startKey(const Request& rq) { return "start " + rq.path + " " + rq.body; }

std::string hostOf(const Request& rq) {
    const std::string host = rq.header("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host) + "/";
}

}  // namespace

picojson::object battleStartReply(const picojson::object& battles, int deck, const picojson::object& opponent,
                                  bool supporter, const std::string& base) {
    picojson::object reply;
    reply["attack_deck"] = picojson::value(attackDeck(battles, deck));
    reply["defense_deck"] = picojson::value(arrayAt(opponent, "deck"));
    reply["skill_effects"] = picojson::value(objectAt(battles, "skill_effects"));
    reply["support_master"] = picojson::value(supporter ? objectAt(battles, "support_master") : picojson::object());
    reply["url"] = picojson::value(base + "/finish");
    reply["continue_url"] = picojson::value(base + "/continue");
    reply["bgm"] = picojson::value(at(opponent, "bgm").is<std::string>() ? at(opponent, "bgm").get<std::string>() : "");
    for (const auto& m : objectAt(battles, "tuning")) reply[m.first] = m.second;
    return reply;
}

picojson::object questStartReply(const World& world, const std::string& path, int deck, bool supporter) {
    const picojson::object battles = battlesWithCardBox(world);
    return battleStartReply(battles, deck, objectAt(objectAt(battles, "opponents"), path), supporter,
                            "http://127.0.0.1/battles/0");
}

namespace {

// A start reply for the battle the state just numbered.
Reply startReply(const Request& rq, const picojson::object& battles, World::BattleState& state, int deck,
                 const picojson::object& opponent, bool supporter, const std::string& path) {
    const int id = state.nextBattle++;
    state.battles[id] = {path, deck, startKey(rq), 0};
    state.confirmed = false;
    const picojson::object reply =
        battleStartReply(battles, deck, opponent, supporter, hostOf(rq) + "battles/" + std::to_string(id));
    return Reply::json(200, picojson::value(reply).serialize());
}

// The opponents a running stage offers: its rivals, its chips' NPCs and
// its symbols' users ("npc_user_id"), its boss ("boss_id").
std::vector<std::string> stageOpponents(const std::string& stageReply, const std::string& key) {
    std::vector<std::string> out;
    picojson::value v;
    picojson::parse(v, stageReply);
    if (!v.is<picojson::object>()) return out;
    const picojson::object& o = v.get<picojson::object>();
    auto idOf = [](const picojson::object& who) {
        auto it = who.find("id");
        if (it == who.end()) return std::string();
        if (it->second.is<std::string>()) return it->second.get<std::string>();
        if (it->second.is<int64_t>()) return std::to_string(it->second.get<int64_t>());
        return std::string();
    };
    if (key == "boss_id") {
        out.push_back(idOf(objectAt(o, "boss")));
        return out;
    }
    for (const picojson::value& r : Routes::arrayOf(o, "rivals"))
        if (r.is<picojson::object>()) out.push_back(idOf(r.get<picojson::object>()));
    for (const picojson::value& c : Routes::arrayOf(o, "results"))
        if (c.is<picojson::object>())
            out.push_back(idOf(objectAt(Routes::objectOf(c.get<picojson::object>(), "other"), "npc_user")));
    for (const picojson::value& sy : Routes::arrayOf(o, "symbols"))
        if (sy.is<picojson::object>()) {
            out.push_back(idOf(objectAt(sy.get<picojson::object>(), "user")));
            out.push_back(idOf(objectAt(sy.get<picojson::object>(), "npc_user")));
        }
    return out;
}

const char kQuestBody[] =
    "^\\{ \"kind\":(-?\\d+),\"attack_deck_sort_order\":(-?\\d+),\"(boss_id|npc_user_id|defense_user_id)\":(-?\\d+),"
    "\"support_user_id\":(-?\\d+),\"stage_id\":(-?\\d+) \\}$";
const char kArenaNpcBody[] =
    "^\\{ \"npc_name\":(\"(?:[^\"\\\\]|\\\\.)*\"),\"npc_sample_user_id\":(-?\\d+),\"kind\":(-?\\d+),"
    "\"attack_deck_sort_order\":(-?\\d+),\"npc_user_id\":(-?\\d+),\"stage_id\":(-?\\d+),\"symbol_id\":(-?\\d+) \\}$";
const char kFinishBody[] =
    "^\\{\"force_finish\":(-?\\d+),\"giveup\":(-?\\d+),\"log\":(\\[.*\\]),\"phase\":(-?\\d+),\"result\":(-?\\d+)\\}$";

}  // namespace

std::string battleFinishKey(int battleId) { return "finish " + std::to_string(battleId); }

BattleRecord battleRecord(World& world) {
    BattleRecord r;
    std::vector<std::pair<std::string, std::string>> keys;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        if (!world.battleState) return r;
        for (const auto& b : world.battleState->battles) {
            ++r.started;
            r.credited += static_cast<size_t>(b.second.credited);
            keys.push_back({b.second.startKey, battleFinishKey(b.first)});
        }
    }
    for (const auto& k : keys) r.repeats += world.replays().repeats(k.first) + world.replays().repeats(k.second);
    return r;
}

void installBattleRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.battleState = std::make_shared<World::BattleState>();
    }
    World* w = &world;

    server.route("GET", "/battle_arena/confirm", [w](const Request&) {
        std::lock_guard<std::mutex> hold(w->lock());
        World::BattleState& state = *w->battleState;
        const picojson::object& arena = objectAt(w->section("battles"), "arena");
        const picojson::array& opponents = arrayAt(arena, "opponents");
        if (opponents.empty()) return Reply::json(500, "{\"error\":\"no arena opponents in the world\"}");
        if (!state.confirmed) {
            state.confirmed = true;
            state.offer = 0;
            state.changesLeft = static_cast<int>(Routes::integer(arena, "change_count"));
        } else if (state.changesLeft > 0) {
            --state.changesLeft;
            state.offer = (state.offer + 1) % static_cast<int>(opponents.size());
        } else {
            return refuse("no opponent changes left");
        }
        picojson::object reply;
        for (const auto& m : arena)
            if (m.first != "opponents" && m.first != "bgm" && m.first != "combo_seconds_left")
                reply[m.first] = m.second;
        reply["change_count"] = picojson::value(static_cast<int64_t>(state.changesLeft));
        // A combo still running: its end this many seconds from now.
        if (at(arena, "combo_seconds_left").is<int64_t>())
            reply["combo_end_at"] = picojson::value(static_cast<int64_t>(std::time(nullptr)) +
                                                    at(arena, "combo_seconds_left").get<int64_t>());
        picojson::object target = opponents[static_cast<size_t>(state.offer)].get<picojson::object>();
        target.erase("deck");
        reply["target_user"] = picojson::value(target);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    // The quest starts: the opponent kind by path, the key by leave reason.
    auto quest = [w](const std::string& path, const std::string& key) {
        return [w, path, key](const Request& rq) {
            std::smatch m;
            static const std::regex shape(kQuestBody);
            if (!std::regex_match(rq.body, m, shape)) return refuse("the body is not the quest start text");
            if (!int32Groups(m, {1, 2, 4, 5, 6})) return refuse("a number of the body is out of the int32 range");
            if (m[1] != "0") return refuse("kind must be 0 in a quest start");
            if (m[3] != key) return refuse("the opponent key must be " + key);
            const int deck = std::stoi(m[2]);
            if (deck < 0 || deck > 4) return refuse("attack_deck_sort_order out of range");
            std::lock_guard<std::mutex> hold(w->lock());
            // While a stage runs, the battle must be that stage's, against one of its opponents.
            if (w->questState && w->questState->running != 0) {
                const int running = w->questState->running;
                if (m[6] != std::to_string(running)) return refuse("stage_id must be the running stage's");
                const auto stage = w->questState->stages.find(running);
                const std::vector<std::string> people =
                    stage == w->questState->stages.end() ? std::vector<std::string>() : stageOpponents(stage->second, key);
                bool known = false;
                for (const std::string& p : people) known = known || (!p.empty() && p == m[4].str());
                if (!known) return refuse("the opponent is not one of the running stage's");
            }
            const picojson::object battles = battlesWithCardBox(*w);
            // An opponent the world gives a deck of its own ("npc_opponents", by its id) fights
            // with it; the rest with their kind's.
            const picojson::object& own = objectAt(w->section("npc_opponents"), m[4].str());
            const picojson::object& opponent = own.empty() ? objectAt(objectAt(battles, "opponents"), path) : own;
            return startReply(rq, battles, *w->battleState, deck, opponent, std::stoll(m[5]) > 0, path);
        };
    };
    ReplayRule& replays = world.replays();
    server.route("POST", "/boss_battles", replays.wrap(startKey, quest("boss_battles", "boss_id")));
    server.route("POST", "/symbol_npc_battles", replays.wrap(startKey, quest("symbol_npc_battles", "npc_user_id")));
    auto questNpc = quest("npc_battles", "npc_user_id");

    server.route("POST", "/npc_battles", replays.wrap(startKey, [w, questNpc](const Request& rq) {
        if (rq.body.rfind("{ \"npc_name\":", 0) != 0) return questNpc(rq);
        std::smatch m;
        static const std::regex shape(kArenaNpcBody);
        if (!std::regex_match(rq.body, m, shape)) return refuse("the body is not the arena computer start text");
        if (!int32Groups(m, {2, 3, 4, 5, 6, 7})) return refuse("a number of the body is out of the int32 range");
        std::lock_guard<std::mutex> hold(w->lock());
        const picojson::object battles = battlesWithCardBox(*w);
        const picojson::object& arena = objectAt(battles, "arena");
        const picojson::array& opponents = arrayAt(arena, "opponents");
        World::BattleState& state = *w->battleState;
        if (!state.confirmed || opponents.empty()) return refuse("no opponent on offer");
        const picojson::object& offer = opponents[static_cast<size_t>(state.offer)].get<picojson::object>();
        picojson::value name;
        std::string error = picojson::parse(name, m[1].str());
        if (!error.empty() || !name.is<std::string>() || !at(offer, "npc").is<bool>() || !at(offer, "npc").get<bool>() ||
            name.get<std::string>() != at(offer, "npc_name").to_str())
            return refuse("npc_name is not the offered computer opponent's");
        if (std::stoll(m[2]) != Routes::integer(offer, "npc_sample_user_id")) return refuse("npc_sample_user_id mismatch");
        if (std::stoll(m[3]) != Routes::integer(arena, "kind")) return refuse("kind is not the offer's");
        if (std::stoll(m[5]) != Routes::integer(offer, "defense_user_id")) return refuse("npc_user_id mismatch");
        if (m[6] != "0" || m[7] != "0") return refuse("stage_id and symbol_id must be 0");
        const int deck = std::stoi(m[4]);
        if (deck < 0 || deck > 4) return refuse("attack_deck_sort_order out of range");
        picojson::object opponent = offer;
        opponent["bgm"] = at(arena, "bgm");
        return startReply(rq, battles, state, deck, opponent, false, "arena_npc_battles");
    }));

    server.route("POST", "/battles", replays.wrap(startKey, [w](const Request& rq) {
        std::smatch m;
        static const std::regex shape(kQuestBody);
        if (!std::regex_match(rq.body, m, shape)) return refuse("the body is not the arena start text");
        if (!int32Groups(m, {1, 2, 4, 5, 6})) return refuse("a number of the body is out of the int32 range");
        if (m[3] != "defense_user_id") return refuse("the opponent key must be defense_user_id");
        if (m[5] != "0" || m[6] != "0") return refuse("support_user_id and stage_id must be 0");
        std::lock_guard<std::mutex> hold(w->lock());
        const picojson::object battles = battlesWithCardBox(*w);
        const picojson::object& arena = objectAt(battles, "arena");
        const picojson::array& opponents = arrayAt(arena, "opponents");
        World::BattleState& state = *w->battleState;
        if (!state.confirmed || opponents.empty()) return refuse("no opponent on offer");
        const picojson::object& offer = opponents[static_cast<size_t>(state.offer)].get<picojson::object>();
        if (at(offer, "npc").is<bool>() && at(offer, "npc").get<bool>()) return refuse("the offer is a computer opponent");
        if (std::stoll(m[1]) != Routes::integer(arena, "kind")) return refuse("kind is not the offer's");
        if (std::stoll(m[4]) != Routes::integer(offer, "defense_user_id")) return refuse("defense_user_id mismatch");
        const int deck = std::stoi(m[2]);
        if (deck < 0 || deck > 4) return refuse("attack_deck_sort_order out of range");
        picojson::object opponent = offer;
        opponent["bgm"] = at(arena, "bgm");
        return startReply(rq, battles, state, deck, opponent, false, "battles");
    }));

    auto finishKey = [](const Request& rq) {
        return int32Text(rq.matches[0]) ? battleFinishKey(std::stoi(rq.matches[0])) : std::string();
    };
    server.route("POST", "/battles/(\\d+)/finish", replays.wrap(finishKey, [w](const Request& rq) {
        if (!int32Text(rq.matches[0])) return Reply::json(404, "{\"error\":\"no such battle\"}");
        const int id = std::stoi(rq.matches[0]);
        std::smatch m;
        static const std::regex shape(kFinishBody);
        if (!std::regex_match(rq.body, m, shape)) return refuse("the body is not the finish text");
        if (!int32Groups(m, {1, 2, 4, 5})) return refuse("a number of the body is out of the int32 range");
        picojson::value log;
        if (!picojson::parse(log, m[3].str()).empty() || !log.is<picojson::array>())
            return refuse("log is not an array");
        for (const picojson::value& e : log.get<picojson::array>()) {
            if (!e.is<picojson::object>() || !at(e.get<picojson::object>(), "side").is<std::string>() ||
                !at(e.get<picojson::object>(), "log_type").is<int64_t>())
                return refuse("a log entry lacks side or log_type");
        }
        // Compact, members in key order, integers as integers: written again
        // from what it holds, the body is the same text.
        const std::string again = "{\"force_finish\":" + m[1].str() + ",\"giveup\":" + m[2].str() +
                                  ",\"log\":" + log.serialize() + ",\"phase\":" + m[4].str() + ",\"result\":" + m[5].str() + "}";
        if (again != rq.body) return refuse("the finish body is not compact JSON in key order");
        const int force = std::stoi(m[1]), giveup = std::stoi(m[2]), phase = std::stoi(m[4]), result = std::stoi(m[5]);
        if (result != 1 && result != 2) return refuse("result must be 1 or 2");
        if (giveup != 0 && giveup != 1) return refuse("giveup must be 0 or 1");
        if (giveup == 1 && result != 2) return refuse("a give-up is a loss");
        if (phase < 1 || phase > 11) return refuse("phase out of range");
        if (force != (phase > 10 ? 1 : 0)) return refuse("force_finish does not match phase");
        std::lock_guard<std::mutex> hold(w->lock());
        if (!w->battleState->battles.count(id)) return Reply::json(404, "{\"error\":\"no such battle\"}");
        World::BattleState::Started& started = w->battleState->battles[id];
        arenaBattleFinished(*w, started.path, result, w->battleState->offer);
        ++started.credited;
        // Finished: the same start body begins a new battle from now on.
        w->replays().forget(started.startKey);
        const picojson::object& finish = objectAt(w->section("battles"), "finish");
        picojson::object reply = objectAt(finish, result == 1 ? "win" : "lose");
        const std::string& chosen = w->battleState->finishShape;
        if (!chosen.empty())
            for (const auto& m : objectAt(objectAt(finish, "shapes"), chosen)) reply[m.first] = m.second;
        return Reply::json(200, picojson::value(reply).serialize());
    }));

    server.route("GET", "/_devserver/battle_finish", [w](const Request& rq) {
        const std::string shape = Routes::queryParam(rq.query, "shape");
        std::lock_guard<std::mutex> hold(w->lock());
        if (!shape.empty() && !at(objectAt(objectAt(w->section("battles"), "finish"), "shapes"), shape).is<picojson::object>())
            return Reply::json(404, "{\"error\":\"no such finish shape\"}");
        w->battleState->finishShape = shape;
        return Reply::text(200, "ok");
    });

    // The arena result's follow-up page, opened in the web view with the
    // session appended.
    server.route("GET", "/battle_arena/results/(\\d+)", [](const Request& rq) {
        Reply r = Reply::text(Routes::queryParam(rq.query, "_masquerade_session").empty() ? 401 : 200,
                              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>arena result " +
                                  rq.matches[0] + "</title></head><body></body></html>");
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
}

}  // namespace devserver
