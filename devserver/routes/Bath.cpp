// The bath room's domain: the bath's script and its finish.
//
//   POST /baths/start      the script: "user_fairies" (the main deck's first
//                          three cards, "id" and "image"), "main_user_fairy_id",
//                          "before_messages", "mivet_messages", "questions",
//                          "bath_items" with their stock; an unfinished bath
//                          (a start after a kill) answers its script again
//   POST /baths/finish     {"bath_item_id", "main_user_fairy_id", "user_fairy_ids"}:
//                          the item must be one of the two offered with a
//                          stock that is not 0, the ids those started; the
//                          item is used (a count of -1 stays), the main
//                          character's bond rises by the section's gain (at
//                          most 100), the bath closes for the room's wait;
//                          the reply carries the lines, "before_skb",
//                          "after_skb", "after_voices", "kizuna_message"
//                          (the section's "kizuna_messages" in turn)
//   GET  /_devserver/bath?scenario=NAME   a scenario of the section (control): "demo"
//                          (the bath's first-visit script pending), "open" (the room's bath open)
//
// A finish without a running bath, or whose body does not hold, is answered
// 400 and changes nothing; a repeat of the last accepted finish (a resend
// after a lost reply) answers that reply again and changes nothing. Every
// route checks its session header.
#include "Bath.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "../Routes.h"
#include "CardBox.h"
#include "Domains.h"
#include "Room.h"

namespace devserver {

namespace {

picojson::value integer(long long v) { return picojson::value(static_cast<int64_t>(v)); }

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<World::BathState>& stateOf(World& world) {
    if (!world.bathState) resetBath(world);
    return world.bathState;
}

// The card picture name the resource server keeps for an owned card.
std::string cardImage(const picojson::object& card) {
    return "fairy_" + std::to_string(Routes::integer(card, "fairy_id")) + "_" +
           std::to_string(Routes::integer(card, "limit_break_count")) + "_l1.jpg";
}

std::string startScript(World& world, World::BathState& bath) {
    const picojson::object& c = bath.config;
    bath.ids.clear();
    picojson::array fairies;
    if (world.cardBox) {
        const CardBox& box = *world.cardBox;
        for (int64_t id : box.decks[static_cast<size_t>(std::max(0, std::min(box.mainDeck, CardBox::kDecks - 1)))]) {
            if (id <= 0) continue;
            const picojson::object card = box.card(id);
            if (card.empty()) continue;
            picojson::object f;
            f["id"] = integer(id);
            f["image"] = picojson::value(cardImage(card));
            fairies.push_back(picojson::value(f));
            bath.ids.push_back(id);
            if (bath.ids.size() == 3) break;
        }
    }
    bath.mainId = bath.ids.empty() ? 0 : bath.ids.front();
    picojson::array items;
    for (const picojson::value& v : Routes::arrayOf(c, "bath_items")) {
        if (!v.is<picojson::object>()) continue;
        picojson::object item = v.get<picojson::object>();
        const long long id = Routes::integer(item, "id");
        if (!bath.stock.count(id)) bath.stock[id] = Routes::integer(item, "quantity");
        item["quantity"] = integer(bath.stock[id]);
        items.push_back(picojson::value(item));
    }
    picojson::object reply;
    reply["user_fairies"] = picojson::value(fairies);
    reply["main_user_fairy_id"] = integer(bath.mainId);
    reply["bath_items"] = picojson::value(items);
    for (const char* key : {"before_messages", "mivet_messages", "questions"})
        reply[key] = picojson::value(Routes::arrayOf(c, key));
    return picojson::value(reply).serialize();
}

// The finish body checked against the running bath; "" when it holds.
std::string checkFinish(const World::BathState& bath, const std::string& body, long long& itemId) {
    if (!bath.running) return "no bath is running";
    picojson::value parsed;
    if (!picojson::parse(parsed, body).empty() || !parsed.is<picojson::object>()) return "the body is not a JSON object";
    const picojson::object& o = parsed.get<picojson::object>();
    for (const char* key : {"bath_item_id", "main_user_fairy_id"}) {
        auto it = o.find(key);
        if (it == o.end() || !it->second.is<int64_t>()) return std::string("no whole \"") + key + "\"";
    }
    itemId = Routes::integer(o, "bath_item_id");
    if (Routes::integer(o, "main_user_fairy_id") != bath.mainId) return "\"main_user_fairy_id\" is not the bath's";
    auto ids = o.find("user_fairy_ids");
    if (ids == o.end() || !ids->second.is<picojson::array>()) return "no \"user_fairy_ids\"";
    const picojson::array& list = ids->second.get<picojson::array>();
    if (list.size() != bath.ids.size()) return "\"user_fairy_ids\" are not the bath's";
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].is<int64_t>() || list[i].get<int64_t>() != bath.ids[i]) return "\"user_fairy_ids\" are not the bath's";
    const picojson::array& offered = Routes::arrayOf(bath.config, "bath_items");
    bool found = false;
    for (size_t i = 0; i < offered.size() && i < 2; ++i)
        if (offered[i].is<picojson::object>() && Routes::integer(offered[i].get<picojson::object>(), "id") == itemId) found = true;
    if (!found) return "not an offered item";
    auto stock = bath.stock.find(itemId);
    if (stock == bath.stock.end() || stock->second == 0) return "the item is used up";
    return "";
}

}  // namespace

void resetBath(World& world) {
    auto bath = std::make_shared<World::BathState>();
    bath->config = world.section("bath");
    world.bathState = bath;
}

void installBathRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        resetBath(world);
    }
    World* w = &world;
    auto noSession = [](const Request& rq) { return rq.header("X-Session").empty(); };

    server.route("POST", "/baths/start", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the call takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        World::BathState& bath = *stateOf(*w);
        ++bath.starts;
        if (!bath.running) {
            bath.script = startScript(*w, bath);
            bath.running = true;
        }
        return Reply::json(200, bath.script);
    });

    server.route("POST", "/baths/finish", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        World::BathState& bath = *stateOf(*w);
        if (!bath.lastFinishBody.empty() && rq.body == bath.lastFinishBody && !bath.running)
            return Reply::json(200, bath.lastFinishReply);
        long long itemId = 0;
        const std::string why = checkFinish(bath, rq.body, itemId);
        if (!why.empty()) {
            ++bath.refused;
            return Routes::error(400, why);
        }
        const picojson::object& c = bath.config;
        long long& stock = bath.stock[itemId];
        if (stock > 0) --stock;
        if (!bath.bonds.count(bath.mainId)) bath.bonds[bath.mainId] = Routes::integer(c, "bond_before");
        const long long before = bath.bonds[bath.mainId];
        const long long after = std::min(100LL, before + Routes::integer(c, "bond_gain"));
        bath.bonds[bath.mainId] = after;
        const picojson::array& bonds = Routes::arrayOf(c, "kizuna_messages");
        std::string bond;
        if (!bonds.empty()) {
            const picojson::value& v = bonds[bath.finishes.size() % bonds.size()];
            if (v.is<std::string>()) bond = v.get<std::string>();
        }
        picojson::object reply;
        for (const char* key : {"after_messages", "messages", "after_voices"}) reply[key] = picojson::value(Routes::arrayOf(c, key));
        reply["before_skb"] = integer(before);
        reply["after_skb"] = integer(after);
        reply["kizuna_message"] = picojson::value(bond);
        bath.running = false;
        bath.finishes.push_back(rq.body);
        bath.lastFinishBody = rq.body;
        bath.lastFinishReply = picojson::value(reply).serialize();
        if (w->roomState) {
            const long long wait = Routes::integer(c, "next_bath_seconds");
            w->roomState->bathEnd = wait > 0 ? now() + wait : 0;
        }
        return Reply::json(200, bath.lastFinishReply);
    });

    server.route("GET", "/_devserver/bath", [w](const Request& rq) {
        const std::string scenario = Routes::queryParam(rq.query, "scenario");
        std::lock_guard<std::mutex> hold(w->lock());
        const picojson::object& scenarios = Routes::objectOf(stateOf(*w)->config, "scenarios");
        auto it = scenarios.find(scenario);
        if (it == scenarios.end() || !it->second.is<picojson::object>()) return Routes::error(400, "no such bath scenario");
        const picojson::object& s = it->second.get<picojson::object>();
        auto demos = s.find("tutorial_demo_ids");
        if (demos != s.end() && demos->second.is<picojson::array>()) {
            w->player.user["tutorial_demo_ids"] = demos->second;
            w->startup.userTemplate["tutorial_demo_ids"] = demos->second;
            for (auto& p : w->startup.players) p.second["tutorial_demo_ids"] = demos->second;
        }
        auto open = s.find("room_bath_open");
        if (open != s.end() && open->second.is<bool>() && open->second.get<bool>() && w->roomState) w->roomState->bathEnd = 0;
        return Reply::json(200, "{\"ok\":true}");
    });
}

}  // namespace devserver
