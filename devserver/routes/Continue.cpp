// The continue after a lost quest battle: the list of continue items, the
// start reply's continue URL (a POST each started battle answers), the use
// of a continue item (the path without ".json"; the recovery dialog's
// ".json" path is the player domain's) and the shop page, which offers the
// way back to the battle when opened from it. Like the battle routes, the
// calls take the battle's word for the player (no session header needed);
// the page wants "_masquerade_session" in its query, like every page; the
// POSTs must come without a body.
#include "routes/Continue.h"

#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

std::string text(const picojson::object& o, const char* key, const std::string& otherwise) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : otherwise;
}

// A path number of at most nine digits (always an int32).
bool smallNumber(const std::string& s) { return !s.empty() && s.size() <= 9; }

Reply page(int status, const std::string& title, const std::string& body) {
    Reply r = Reply::text(status, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                      "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>");
    r.contentType = "text/html; charset=utf-8";
    return r;
}

}  // namespace

void installContinueRoutes(Server& server, World& world) {
    std::string shopTitle = "shops";
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.continueState = std::make_shared<World::ContinueState>();
        const picojson::object& section = world.section("continue");
        auto items = section.find("items");
        if (items != section.end() && items->second.is<picojson::array>())
            world.continueState->items = items->second.get<picojson::array>();
        const picojson::object& pages = world.section("pages");
        auto shops = pages.find("shops");
        if (shops != pages.end() && shops->second.is<picojson::object>())
            shopTitle = text(shops->second.get<picojson::object>(), "title", shopTitle);
    }
    World* w = &world;

    // The continue items the player holds, first the one a continue uses.
    server.route("GET", "/items/recover_item_list/continue", [w](const Request&) {
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["items"] = picojson::value(w->continueState->items);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    // The start reply's "continue_url": the battle goes on.
    server.route("POST", "/battles/([0-9]+)/continue", [w](const Request& rq) {
        if (!rq.body.empty()) return Routes::error(400, "a continue takes no body");
        if (!smallNumber(rq.matches[0])) return Routes::error(404, "no such battle");
        const int id = std::stoi(rq.matches[0]);
        // The battle goes on: its next finish is a new one, not a repeat.
        w->replays().forget(battleFinishKey(id));
        std::lock_guard<std::mutex> hold(w->lock());
        ++w->continueState->continueCalls[id];
        return Reply::json(200, "{}");
    });

    // One continue item used: its stock drops by one.
    server.route("POST", "/items/([0-9]+)/use_recover_item", [w](const Request& rq) {
        if (!rq.body.empty()) return Routes::error(400, "a use takes no body");
        if (!smallNumber(rq.matches[0])) return Routes::error(404, "no such item");
        const int id = std::stoi(rq.matches[0]);
        std::lock_guard<std::mutex> hold(w->lock());
        for (picojson::value& entry : w->continueState->items) {
            if (!entry.is<picojson::object>()) continue;
            picojson::object& item = entry.get<picojson::object>();
            if (Routes::integer(item, "id") != id) continue;
            const int64_t count = Routes::integer(item, "count");
            if (count < 1) return Routes::error(400, "no stock");
            item["count"] = picojson::value(count - 1);
            w->continueState->uses.push_back(id);
            picojson::object reply;
            reply["count"] = picojson::value(count - 1);
            return Reply::json(200, picojson::value(reply).serialize());
        }
        return Routes::error(404, "no such item");
    });

    // The shop page; opened from a lost battle ("battle_continue=1") it
    // carries the page command that takes the player back to the battle.
    server.route("GET", "/shops", [shopTitle](const Request& rq) {
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return page(401, "no session", "");
        if (Routes::queryParam(rq.query, "battle_continue") != "1") return page(200, shopTitle, "");
        return page(200, shopTitle, "<p><a id=\"battle_continue\" href=\"webview://battles?continue=1\">戰鬥</a></p>");
    });
}

}  // namespace devserver
