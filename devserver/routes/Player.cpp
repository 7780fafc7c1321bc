// The player's domain: the player record the header bar refreshes, and the
// recovery items of the recovery-item dialog, whose uses change the
// player's stamina or AP and the item's stock (so two uses in a row see the
// first). Every route checks what it receives: a session header, the
// method, and the body the game sends (a JSON object naming the item kind
// for the list; nothing for a use).
#include <chrono>
#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

const char* const kKinds[] = {"stamina_recover", "ap_recover"};

long now() {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// When the value reaches its maximum by natural recovery: now when it is full.
long fullAt(const picojson::object& user, const char* value, const char* max, int secondsPerPoint) {
    int64_t missing = Routes::integer(user, max) - Routes::integer(user, value);
    return now() + static_cast<long>(missing > 0 ? missing * secondsPerPoint : 0);
}

bool sessionMissing(const Request& rq) { return rq.header("X-Session").empty(); }

}  // namespace

void installPlayerRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        const picojson::object& section = world.section("player");
        auto user = section.find("user");
        if (user != section.end() && user->second.is<picojson::object>())
            world.player.user = user->second.get<picojson::object>();
        auto items = section.find("items");
        if (items != section.end() && items->second.is<picojson::object>())
            world.player.items = items->second.get<picojson::object>();
        auto seconds = section.find("recover_seconds");
        if (seconds != section.end() && seconds->second.is<picojson::object>()) {
            const picojson::object& s = seconds->second.get<picojson::object>();
            if (Routes::integer(s, "stamina") > 0) world.player.staminaSeconds = static_cast<int>(Routes::integer(s, "stamina"));
            if (Routes::integer(s, "ap") > 0) world.player.apSeconds = static_cast<int>(Routes::integer(s, "ap"));
        }
    }

    // The player record, as the header stores it: the "user" object itself.
    server.route("GET", "/users/home\\.json", [&world](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(world.lock());
        return Reply::json(200, picojson::value(world.player.user).serialize());
    });

    // {"type": "stamina_recover" | "ap_recover"} -> the items of that kind,
    // both recovery end times and the player's stamina and AP.
    server.route("POST", "/items/recover_item_list", [&world](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        picojson::value body;
        if (!picojson::parse(body, rq.body).empty() || !body.is<picojson::object>())
            return Routes::error(400, "the body is not a JSON object");
        const picojson::object& request = body.get<picojson::object>();
        auto type = request.find("type");
        std::string kind = type != request.end() && type->second.is<std::string>() ? type->second.get<std::string>() : "";
        if (kind != kKinds[0] && kind != kKinds[1]) return Routes::error(400, "unknown type");
        std::lock_guard<std::mutex> hold(world.lock());
        const picojson::object& user = world.player.user;
        picojson::object reply;
        auto items = world.player.items.find(kind);
        reply["items"] = items != world.player.items.end() && items->second.is<picojson::array>()
                             ? items->second
                             : picojson::value(picojson::array());
        reply["stamina_recover_time"] =
            picojson::value(static_cast<int64_t>(fullAt(user, "stamina", "max_stamina", world.player.staminaSeconds)));
        reply["ap_recover_time"] =
            picojson::value(static_cast<int64_t>(fullAt(user, "ap", "max_ap", world.player.apSeconds)));
        reply["stamina"] = picojson::value(Routes::integer(user, "stamina"));
        reply["ap"] = picojson::value(Routes::integer(user, "ap"));
        return Reply::json(200, picojson::value(reply).serialize());
    });

    // One item used: its stock drops by one and the value it restores rises
    // by its "recover", up to the maximum; the reply carries the new value.
    server.route("POST", "/items/([0-9]+)/use_recover_item\\.json", [&world](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a use takes no body");
        const int64_t id = std::stoll(rq.matches[0]);
        std::lock_guard<std::mutex> hold(world.lock());
        for (int k = 0; k < 2; ++k) {
            auto list = world.player.items.find(kKinds[k]);
            if (list == world.player.items.end() || !list->second.is<picojson::array>()) continue;
            for (picojson::value& entry : list->second.get<picojson::array>()) {
                if (!entry.is<picojson::object>()) continue;
                picojson::object& item = entry.get<picojson::object>();
                if (Routes::integer(item, "id") != id) continue;
                const int64_t count = Routes::integer(item, "count");
                if (count < 1) return Routes::error(400, "no stock");
                item["count"] = picojson::value(count - 1);
                const char* value = k == 0 ? "stamina" : "ap";
                const char* max = k == 0 ? "max_stamina" : "max_ap";
                picojson::object& user = world.player.user;
                int64_t after = Routes::integer(user, value) + Routes::integer(item, "recover");
                if (after > Routes::integer(user, max)) after = Routes::integer(user, max);
                user[value] = picojson::value(after);
                picojson::object reply;
                reply["after_status_point"] = picojson::value(after);
                return Reply::json(200, picojson::value(reply).serialize());
            }
        }
        return Routes::error(404, "no such item");
    });
}

}  // namespace devserver
