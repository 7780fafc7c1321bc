// The start-up's domain: the session of a device (a known device gets its
// player, the envelope key and the session's resource names; an unknown one
// a session without a user), the registration of a new player, the update
// check's answer, the tutorial's start with its page, and maintenance, a
// switch under which every start-up path answers 503 (the client then opens
// "maintenance.html", served here), and the diagnostic log's "errors"
// posts. Every route checks what it receives:
// the method, a JSON body with the keys the game sends, and a session where
// the game has one.
#include "routes/Startup.h"

#include <cstdlib>
#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

// The parser reports failure through a non-empty error text, so empty means the body parsed. Valid
// JSON that is not an object, such as [1], is refused too, and out is written on success alone.
bool bodyObject(const Request& rq, picojson::object& out) {
    picojson::value v;
    if (!picojson::parse(v, rq.body).empty() || !v.is<picojson::object>()) return false;
    out = v.get<picojson::object>();
    return true;
}

// An empty text counts as present here, so a caller that needs a value tests for empty as well, as
// the routes do with the uuid. A missing key or another JSON type gives false and leaves out
// untouched.
bool textMember(const picojson::object& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->second.is<std::string>()) return false;
    out = it->second.get<std::string>();
    return true;
}

std::string originOf(const Request& rq) { return "http://" + rq.header("Host") + "/"; }

// A session for the device; its reply with or without the user. Under lock.
std::string sessionReply(World::StartupState& s, const std::string& uuid, const picojson::object* user) {
    // The counter moves on with every session, so a device that asks twice holds two ids and the
    // earlier one stays valid in the map. With the counter at 7 the id ends in 7 and the next one
    // in 8.
    const std::string id = "fixture-session-" + std::to_string(s.nextSession++);
    s.sessions[id] = uuid;
    picojson::object reply;
    reply["session_id"] = picojson::value(id);
    // The key and the resource names travel only with a user; without one the reply holds nothing
    // but the session id.
    if (user) {
        reply["user"] = picojson::value(*user);
        reply["zp159_key"] = picojson::value(s.key);
        reply["resources"] = picojson::value(s.resources);
    }
    return picojson::value(reply).serialize();
}

// Works on a copy, and sets the flag last so that it wins over a "tutee?" already in the template.
picojson::object userFor(const World::StartupState& s, bool tutee) {
    picojson::object user = s.userTemplate;
    user["tutee?"] = picojson::value(tutee);
    return user;
}

const char* const kTutorialPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>tutorial</title></head>"
    "<body><p>Tutorial start (fixture page)</p></body></html>";
const char* const kMaintenancePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>maintenance</title></head>"
    "<body><p>Maintenance (fixture page)</p></body></html>";

}  // namespace

namespace startup {

// The setters take the world's lock themselves and it is not recursive, so a caller must not hold
// it. Changing the scenario forgets the registered players, even when the same name is set again,
// while sessions already given stay.
bool setScenario(World& world, const std::string& name) {
    if (name != kReturningPlayer && name != kNewPlayer) return false;
    std::lock_guard<std::mutex> hold(world.lock());
    world.startup.everyDeviceKnown = name == kReturningPlayer;
    world.startup.players.clear();
    return true;
}

void setNeedUpdate(World& world, bool on) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.startup.needUpdate = on;
}

void setAppReview(World& world, bool on) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.startup.appReview = on;
}

void setMaintenance(World& world, bool on) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.startup.maintenance = on;
}

// Zero or less switches this off, since the register route tests for more than zero.
void setRegisterWithoutUser(World& world, int count) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.startup.registerWithoutUser = count;
}

// Counts stored players only: a device known just through the "returning" scenario, or one given
// an empty registration, is not among them.
size_t registeredCount(World& world) {
    std::lock_guard<std::mutex> hold(world.lock());
    return world.startup.players.size();
}

}  // namespace startup

// The handlers keep a pointer to the world, so it must outlive the server's use of these routes.
void installStartupRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        World::StartupState& s = world.startup;
        // The world's player is the base and the section's "user" is laid over it key by key, so
        // the section need only name the fields that differ.
        s.userTemplate = world.player.user;
        const picojson::object& section = world.section("startup");
        auto it = section.find("user");
        if (it != section.end() && it->second.is<picojson::object>())
            for (const auto& kv : it->second.get<picojson::object>()) s.userTemplate[kv.first] = kv.second;
        it = section.find("resources");
        if (it != section.end() && it->second.is<picojson::array>()) s.resources = it->second.get<picojson::array>();
        it = section.find("scenario");
        // Any text other than "new" makes every device known; without the key the flag keeps the
        // value it had.
        if (it != section.end() && it->second.is<std::string>())
            s.everyDeviceKnown = it->second.get<std::string>() != startup::kNewPlayer;
    }
    World* w = &world;

    server.route("POST", "/users/sessions", [w](const Request& rq) {
        picojson::object body;
        std::string uuid;
        if (!bodyObject(rq, body) || !textMember(body, "uuid", uuid) || uuid.empty())
            return Routes::error(400, "a session needs {\"uuid\"}");
        // Taken after the body check, so a malformed request gets its 400 even during maintenance,
        // and held until the reply is built because sessionReply changes shared state.
        std::lock_guard<std::mutex> hold(w->lock());
        World::StartupState& s = w->startup;
        if (s.maintenance) return Routes::error(503, "maintenance");
        // A registered player comes before the scenario's answer, so its own stored record is
        // sent.
        auto known = s.players.find(uuid);
        if (known != s.players.end()) return Reply::json(200, sessionReply(s, uuid, &known->second));
        if (s.everyDeviceKnown) {
            // Made afresh for each session and not stored, so the device does not become a
            // registered one.
            picojson::object user = userFor(s, s.returningTutee);
            return Reply::json(200, sessionReply(s, uuid, &user));
        }
        return Reply::json(200, sessionReply(s, uuid, nullptr));
    });

    server.route("POST", "/users/register", [w](const Request& rq) {
        picojson::object body;
        std::string uuid, token;
        // The token must be present as a text but may be empty, unlike the uuid.
        if (!bodyObject(rq, body) || !textMember(body, "uuid", uuid) || uuid.empty() ||
            !textMember(body, "push_notification_token", token))
            return Routes::error(400, "a registration needs {\"uuid\", \"push_notification_token\"}");
        std::lock_guard<std::mutex> hold(w->lock());
        World::StartupState& s = w->startup;
        if (s.maintenance) return Routes::error(503, "maintenance");
        // Each such reply uses up one of the count and stores no player: with 2 set, the third
        // registration is the first to succeed.
        if (s.registerWithoutUser > 0) {
            --s.registerWithoutUser;
            return Reply::json(200, sessionReply(s, uuid, nullptr));
        }
        auto known = s.players.find(uuid);
        // Registering again finds the stored player and leaves it as it is; only a new uuid gets a
        // record from the template.
        if (known == s.players.end()) known = s.players.emplace(uuid, userFor(s, s.newPlayerTutee)).first;
        return Reply::json(200, sessionReply(s, uuid, &known->second));
    });

    server.route("GET", "/client_requirements/need_update", [w](const Request&) {
        std::lock_guard<std::mutex> hold(w->lock());
        const World::StartupState& s = w->startup;
        if (s.maintenance) return Routes::error(503, "maintenance");
        picojson::object reply;
        reply["need_update"] = picojson::value(s.needUpdate);
        reply["app_review"] = picojson::value(s.appReview);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("GET", "/tutorials/prepare_start", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        // The id must be one that sessionReply handed out; a missing header fails the same lookup.
        if (!w->startup.sessions.count(rq.header("X-Session"))) return Routes::error(401, "no session");
        picojson::object reply;
        reply["tutorial_url"] = picojson::value(originOf(rq) + "tutorials/start_page");
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("GET", "/tutorials/start_page", [](const Request&) {
        Reply r = Reply::text(200, kTutorialPage);
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
    server.route("GET", "/maintenance.html", [](const Request&) {
        Reply r = Reply::text(200, kMaintenancePage);
        r.contentType = "text/html; charset=utf-8";
        return r;
    });

    // The diagnostic log's post of its level 1 and 2 lines.
    server.route("POST", "/errors", [](const Request& rq) {
        picojson::object body;
        std::string text;
        // An empty error text is accepted; the key only has to hold a text.
        if (!bodyObject(rq, body) || !textMember(body, "error", text)) return Routes::error(400, "a report needs {\"error\"}");
        return Reply::json(200, "{}");
    });

    // Control path: the scenario and the switches (routes/Startup.h).
    server.route("GET", "/_devserver/startup", [w](const Request& rq) {
        const std::string scenario = Routes::queryParam(rq.query, "scenario");
        // Done before the switches, so an unknown scenario answers 400 with nothing changed. No
        // lock is held here, as each setter takes it in turn.
        if (!scenario.empty() && !startup::setScenario(*w, scenario)) return Routes::error(400, "no such scenario");
        // An absent or empty parameter leaves its switch alone; "1" and "true" turn it on and any
        // other text turns it off.
        auto flag = [&](const char* name, void (*set)(World&, bool)) {
            const std::string v = Routes::queryParam(rq.query, name);
            if (!v.empty()) set(*w, v == "1" || v == "true");
        };
        flag("need_update", startup::setNeedUpdate);
        flag("app_review", startup::setAppReview);
        flag("maintenance", startup::setMaintenance);
        const std::string empty = Routes::queryParam(rq.query, "register_without_user");
        // Text that is not a number reads as 0, which ends the empty registrations.
        if (!empty.empty()) startup::setRegisterWithoutUser(*w, std::atoi(empty.c_str()));
        return Reply::text(200, "ok\n");
    });
}

}  // namespace devserver
