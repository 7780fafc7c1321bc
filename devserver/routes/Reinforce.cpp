// The reinforce domain over the one card box (routes/CardBox.h) and the
// world's "reinforce" section:
//
//   GET  /compositions                      the base, every card of the box as a candidate
//                                           ("in_deck?", "leader?", "compose_cost"), the
//                                           event buttons and rewards
//   GET  //compositions/<id>/elements       the materials' costs for base <id> (as the game
//                                           sends it, "//" and all), and one for a card the
//                                           player does not own
//   POST /compositions/<id>/execute         {"element_ids":[...]}: consumes the materials,
//                                           raises the base, takes the money; answers the
//                                           outcome page's "return_url"
//   GET  /compositions/results/<n>          the outcome page of execute n
//   GET  /compositions/campaign             the left event button's page
//   GET  /_devserver/reinforce              the executes received and the money, as JSON;
//                                           ?no_return_url=1|0, ?money=N, ?empty=1|0 (no
//                                           candidates), ?cards=N (the box's size switch),
//                                           ?base=ID (the reply's base), ?reset=1
//
// An execute is checked as a careful server would: the base is owned,
// the body is exactly {"element_ids": [...]} with 1 to 20 integers, each a
// card the player owns, distinct, not the base, no deck's leader, and the
// player's money covers the materials' cost. Anything else is 400 {"error":
// reason} and changes nothing. Consumed materials leave the box and their
// deck slots; the base gains EXP (100 a level, up to its maximum level).
//
// Replays: an execute whose path and body are those of the execute before it
// (a resend after a kill or a Retry) is answered with that execute's reply
// and changes nothing.
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../Routes.h"
#include "../World.h"
#include "CardBox.h"
#include "Domains.h"

namespace devserver {

struct World::ReinforceState {
    picojson::object section;
    int64_t baseId = 0;
    bool noReturnUrl = false;
    bool empty = false;
    struct Execute {
        std::string path, body, reason;
        int status = 0;
        bool repeat = false;
    };
    std::vector<Execute> executes;
    std::string lastKey, lastReply;
    int lastStatus = 0;
    // The outcome of each accepted execute: the base's id and its level after.
    std::vector<std::pair<int64_t, int64_t>> results;
};

namespace {

const picojson::value& at(const picojson::object& o, const std::string& key) {
    static const picojson::value null;
    auto it = o.find(key);
    return it == o.end() ? null : it->second;
}

picojson::value integer(int64_t v) { return picojson::value(v); }

picojson::object objectAt(const picojson::object& o, const std::string& key) {
    const picojson::value& v = at(o, key);
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
}

Reply page(int status, const std::string& title, const std::string& text) {
    Reply r = Reply::text(status, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                      "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>");
    r.contentType = "text/html; charset=utf-8";
    return r;
}

bool inDeck(const CardBox& box, int64_t id) {
    for (const auto& d : box.decks)
        for (int64_t s : d)
            if (s == id) return true;
    return false;
}

// Slot 1 of a deck holds its leader.
bool isLeader(const CardBox& box, int64_t id) {
    for (const auto& d : box.decks)
        if (d[1] == id) return true;
    return false;
}

int64_t costOf(const World::ReinforceState& s, const picojson::object& card) {
    const picojson::object cost = objectAt(s.section, "cost");
    return Routes::integer(cost, "per_rarity", 100) * (Routes::integer(card, "rarity") + 1) +
           Routes::integer(cost, "per_level", 10) * Routes::integer(card, "level", 1);
}

// A box card as the game reads a candidate: "user_fairy_id" beside the
// owned-card keys.
picojson::object candidate(const World::ReinforceState& s, const CardBox& box, const picojson::object& card) {
    picojson::object c = card;
    const int64_t id = Routes::integer(card, "id");
    c["user_fairy_id"] = integer(id);
    c["in_deck?"] = picojson::value(inDeck(box, id));
    c["leader?"] = picojson::value(isLeader(box, id));
    c["compose_cost"] = integer(costOf(s, card));
    return c;
}

std::string topReply(const World::ReinforceState& s, const CardBox& box) {
    picojson::object reply;
    picojson::object base = box.card(s.baseId);
    reply["base_user_fairy"] =
        picojson::value(base.empty() ? picojson::object{{"user_fairy_id", integer(0)}} : candidate(s, box, base));
    picojson::array elements;
    if (!s.empty)
        for (const picojson::value& c : box.allCards())
            elements.push_back(picojson::value(candidate(s, box, c.get<picojson::object>())));
    reply["elements"] = picojson::value(elements);
    reply["selected_limit_count"] = integer(20);
    for (const char* key : {"left_button", "center_button", "right_button"})
        reply[key] = picojson::value(objectAt(s.section, key));
    const picojson::value& rewards = at(s.section, "rewards");
    reply["rewards"] = rewards.is<picojson::array>() ? rewards : picojson::value(picojson::array());
    return picojson::value(reply).serialize();
}

bool checkExecute(const World::ReinforceState& s, const CardBox& box, const World& world, int64_t baseId,
                  const std::string& body, std::vector<int64_t>& ids, int64_t& cost, std::string& reason) {
    if (!box.owns(baseId)) return reason = "the base is not a card the player owns", false;
    picojson::value v;
    if (!picojson::parse(v, body).empty() || !v.is<picojson::object>()) return reason = "the body is not a JSON object", false;
    const picojson::object& o = v.get<picojson::object>();
    if (o.size() != 1 || !at(o, "element_ids").is<picojson::array>())
        return reason = "the body is not exactly {\"element_ids\": [...]}", false;
    const picojson::array& list = at(o, "element_ids").get<picojson::array>();
    if (list.empty()) return reason = "no materials", false;
    if (list.size() > 20) return reason = "more than 20 materials", false;
    std::set<int64_t> seen;
    cost = 0;
    for (const picojson::value& e : list) {
        if (!e.is<int64_t>()) return reason = "a material id is not an integer", false;
        const int64_t id = e.get<int64_t>();
        if (!box.owns(id)) return reason = "material " + std::to_string(id) + " is not owned", false;
        if (!seen.insert(id).second) return reason = "material " + std::to_string(id) + " is listed twice", false;
        if (id == baseId) return reason = "the base is one of its materials", false;
        if (isLeader(box, id)) return reason = "material " + std::to_string(id) + " leads a deck", false;
        cost += costOf(s, box.card(id));
        ids.push_back(id);
    }
    if (Routes::integer(world.player.user, "money") < cost) return reason = "not enough money", false;
    return true;
}

// Consumes the materials, raises the base; the base's level after.
int64_t compose(World::ReinforceState& s, CardBox& box, World& world, int64_t baseId, const std::vector<int64_t>& ids,
                int64_t cost) {
    // The size switch's copies become cards of their own so that they can be consumed.
    box.cards = box.allCards();
    box.size = 0;
    const std::set<int64_t> gone(ids.begin(), ids.end());
    box.cards.erase(std::remove_if(box.cards.begin(), box.cards.end(),
                                   [&](const picojson::value& c) {
                                       return gone.count(Routes::integer(c.get<picojson::object>(), "id")) > 0;
                                   }),
                    box.cards.end());
    for (auto& d : box.decks)
        for (int64_t& slot : d)
            if (gone.count(slot)) slot = 0;
    int64_t level = 0;
    for (picojson::value& c : box.cards) {
        picojson::object& card = c.get<picojson::object>();
        if (Routes::integer(card, "id") != baseId) continue;
        const int64_t maxLevel = std::max<int64_t>(1, Routes::integer(card, "max_level", 1));
        level = std::min(maxLevel, Routes::integer(card, "level", 1));
        int64_t exp = Routes::integer(card, "percent_exp") +
                      Routes::integer(s.section, "exp_per_material", 60) * static_cast<int64_t>(ids.size());
        level = std::min(maxLevel, level + exp / 100);
        card["level"] = integer(level);
        card["percent_exp"] = integer(level == maxLevel ? 100 : exp % 100);
    }
    world.player.user["money"] = integer(Routes::integer(world.player.user, "money") - cost);
    s.results.emplace_back(baseId, level);
    return level;
}

void reset(World& world) {
    World::ReinforceState& s = *world.reinforceState;
    s.section = world.section("reinforce");
    s.baseId = Routes::integer(s.section, "base_user_fairy_id", 0);
    s.noReturnUrl = s.empty = false;
    s.executes.clear();
    s.results.clear();
    s.lastKey.clear();
    s.lastReply.clear();
    s.lastStatus = 0;
}

}  // namespace

void installReinforceRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.reinforceState = std::make_shared<World::ReinforceState>();
        reset(world);
    }
    World* w = &world;

    server.route("GET", "/compositions", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        return Reply::json(200, topReply(*w->reinforceState, *w->cardBox));
    });

    server.route("GET", "//compositions/([0-9]+)/elements", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        const World::ReinforceState& s = *w->reinforceState;
        const CardBox& box = *w->cardBox;
        const int64_t baseId = std::stoll(rq.matches[0].substr(0, 12));
        if (!box.owns(baseId)) return Routes::error(404, "no such base");
        picojson::array elements;
        if (!s.empty) {
            for (const picojson::value& c : box.allCards()) {
                const picojson::object& card = c.get<picojson::object>();
                const int64_t id = Routes::integer(card, "id");
                if (id == baseId) continue;
                elements.push_back(picojson::value(
                    picojson::object{{"user_fairy_id", integer(id)}, {"compose_cost", integer(costOf(s, card))}}));
            }
            // A card the player does not own: the game skips it.
            elements.push_back(
                picojson::value(picojson::object{{"user_fairy_id", integer(999999)}, {"compose_cost", integer(1)}}));
        }
        return Reply::json(200, picojson::value(picojson::object{{"elements", picojson::value(elements)}}).serialize());
    });

    server.route("POST", "/compositions/([0-9]+)/execute", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        World::ReinforceState& s = *w->reinforceState;
        CardBox& box = *w->cardBox;
        World::ReinforceState::Execute e;
        e.path = rq.path;
        e.body = rq.body;
        const std::string key = rq.path + "\n" + rq.body;
        if (!s.lastKey.empty() && key == s.lastKey) {
            e.repeat = true;
            e.status = s.lastStatus;
            s.executes.push_back(e);
            return Reply::json(s.lastStatus, s.lastReply);
        }
        const int64_t baseId = std::stoll(rq.matches[0].substr(0, 12));
        std::vector<int64_t> ids;
        int64_t cost = 0;
        Reply reply;
        if (!checkExecute(s, box, *w, baseId, rq.body, ids, cost, e.reason)) {
            reply = Routes::error(400, e.reason);
        } else {
            compose(s, box, *w, baseId, ids, cost);
            picojson::object o;
            o["consumed"] = integer(static_cast<int64_t>(ids.size()));
            if (!s.noReturnUrl) o["return_url"] = picojson::value("compositions/results/" + std::to_string(s.results.size()));
            reply = Reply::json(200, picojson::value(o).serialize());
        }
        e.status = reply.status;
        s.executes.push_back(e);
        s.lastKey = key;
        s.lastReply = reply.body;
        s.lastStatus = reply.status;
        return reply;
    });

    server.route("GET", "/compositions/results/([0-9]+)", [w](const Request& rq) {
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return page(401, "no session", "");
        std::lock_guard<std::mutex> hold(w->lock());
        const World::ReinforceState& s = *w->reinforceState;
        const size_t n = static_cast<size_t>(std::stoll(rq.matches[0].substr(0, 12)));
        if (n < 1 || n > s.results.size()) return page(404, "no such composition", "");
        const auto& r = s.results[n - 1];
        return page(200, "強化結果", "card " + std::to_string(r.first) + " Lv." + std::to_string(r.second));
    });

    server.route("GET", "/compositions/campaign", [](const Request& rq) {
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return page(401, "no session", "");
        return page(200, "強化大成功活動", "");
    });

    server.route("GET", "/_devserver/reinforce", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        World::ReinforceState& s = *w->reinforceState;
        CardBox& box = *w->cardBox;
        if (Routes::queryParam(rq.query, "reset") == "1") {
            reset(*w);
            box.load(*w);
        }
        auto number = [&rq](const char* name, int64_t& out) {
            const std::string v = Routes::queryParam(rq.query, name);
            if (v.empty()) return true;
            if (v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos) return false;
            out = std::stoll(v);
            return true;
        };
        int64_t money = -1, cards = -1, base = -1;
        if (!number("money", money) || !number("cards", cards) || !number("base", base))
            return Routes::error(400, "not a number");
        if (money >= 0) w->player.user["money"] = integer(money);
        if (cards >= 0) box.setSize(static_cast<int>(cards));
        if (base >= 0) s.baseId = base;
        const std::string noUrl = Routes::queryParam(rq.query, "no_return_url");
        if (!noUrl.empty()) s.noReturnUrl = noUrl == "1";
        const std::string empty = Routes::queryParam(rq.query, "empty");
        if (!empty.empty()) s.empty = empty == "1";
        picojson::array executes;
        for (const auto& e : s.executes) {
            picojson::object o;
            o["path"] = picojson::value(e.path);
            o["body"] = picojson::value(e.body);
            o["status"] = integer(e.status);
            o["repeat"] = picojson::value(e.repeat);
            if (!e.reason.empty()) o["error"] = picojson::value(e.reason);
            executes.push_back(picojson::value(o));
        }
        picojson::object reply;
        reply["executes"] = picojson::value(executes);
        reply["money"] = integer(Routes::integer(w->player.user, "money"));
        reply["cards"] = integer(static_cast<int64_t>(box.allCards().size()));
        return Reply::json(200, picojson::value(reply).serialize());
    });
}

}  // namespace devserver
