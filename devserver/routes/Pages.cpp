// The game server's web pages that the footer's buttons and windows and the
// card detail panel open in the web page scene: one small HTML page each,
// titled from the world's "pages" section. The web view asks for them with
// the session in the query ("_masquerade_session"); a page asked for
// without it is refused. The player's own pages check the user id they
// name against the player record.
#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

std::string html(const std::string& title) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
           title + "</h1></body></html>";
}

Reply page(int status, const std::string& title) {
    Reply r = Reply::text(status, html(title));
    r.contentType = "text/html; charset=utf-8";
    return r;
}

}  // namespace

void installPageRoutes(Server& server, World& world) {
    picojson::object pages;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        pages = world.section("pages");
    }
    for (const auto& entry : pages) {
        if (!entry.second.is<picojson::object>()) continue;
        const picojson::object& p = entry.second.get<picojson::object>();
        auto t = p.find("title");
        const std::string title = t != p.end() && t->second.is<std::string>() ? t->second.get<std::string>() : entry.first;
        auto u = p.find("user_id");
        // "path": the page's pattern; "user_id": where the page names the
        // player ("path" for a number in the path, "query" for user_id=).
        const std::string userId = u != p.end() && u->second.is<std::string>() ? u->second.get<std::string>() : "";
        auto pattern = p.find("path");
        const std::string path = pattern != p.end() && pattern->second.is<std::string>()
                                     ? pattern->second.get<std::string>()
                                     : "/" + entry.first;
        server.route("GET", path, [&world, title, userId](const Request& rq) {
            if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return page(401, "no session");
            if (!userId.empty()) {
                std::string named = userId == "path" && !rq.matches.empty() ? rq.matches[0]
                                                                            : Routes::queryParam(rq.query, "user_id");
                std::lock_guard<std::mutex> hold(world.lock());
                auto id = world.player.user.find("id");
                std::string mine;
                if (id != world.player.user.end() && id->second.is<int64_t>())
                    mine = std::to_string(id->second.get<int64_t>());
                if (named != mine) return page(404, "no such player");
            }
            return page(200, title);
        });
    }
}

}  // namespace devserver
