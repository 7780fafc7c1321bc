// The character room's domain: the room with its data fields, the report
// of what the player collected, the owned themes and mini characters and
// which of them the room shows, and the bath's status and its opening for
// stamina.
//
//   GET  /user_room.json                              the room ("user", "user_room", "room_rank", the ids shown)
//   POST /user_room.json                              a report {"segment", "crop_data_fields": [35]}: the refilled room
//   GET  /user_room_themes.json                       {"room_themes": [...]}
//   POST /user_room_themes/<user theme id>/set_default.json   the theme shown (an owned one)
//   GET  /user_mini_mivets.json                       {"user_mini_mivets": [...]}
//   POST /user_mini_mivets/<user mini id>.json        the mini character shown (an owned one)
//   POST /baths/status                                the bath: open ("in_time") or its rest time and price
//   POST /baths/use_stamina                           pays the price: stamina lowered, the bath open
//   GET  /_devserver/room?scenario=first-visit        a scenario of the section (control)
//
// A report is accepted only when each of its 35 values (server order) is 0
// or the whole amount of its field, which must be collectable, and its
// segment is the stored one held to 0..999999 plus their sum, held to
// 999999; otherwise 400 and nothing changes. Collected fields take the
// section's refill in turn. A repeat of the last accepted report (a resend
// after a lost reply) answers that reply again and changes nothing. Every
// route checks its session header and what it receives.
#include "Room.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "../Routes.h"
#include "Domains.h"

namespace devserver {

namespace {

// Upper bound of the stored segment. Both the check of a report and the clamping use it, so the
// two must stay in step.
constexpr long long kMaxSegment = 999999;

picojson::value integer(long long v) { return picojson::value(static_cast<int64_t>(v)); }

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

bool isNumber(const picojson::value& v) { return v.is<int64_t>() || v.is<double>(); }

// A whole number (no fraction) in v.
bool wholeNumber(const picojson::value& v, long long& out) {
    // An int64 is taken as it is, without passing through double, which would lose precision in
    // large values.
    if (v.is<int64_t>()) {
        out = v.get<int64_t>();
        return true;
    }
    if (!v.is<double>()) return false;
    const double d = v.get<double>();
    // The cast drops the fraction, so 2.0 compares equal and gives 2, while 2.5 becomes 2 and is
    // refused.
    if (d != static_cast<double>(static_cast<long long>(d))) return false;
    out = static_cast<long long>(d);
    return true;
}

long long clampSegment(long long v) { return std::max(0LL, std::min(kMaxSegment, v)); }

// The owned entry whose key holds id; null when none.
const picojson::object* owned(const picojson::array& list, const char* key, long long id) {
    // The pointer returned leads into the list itself, so it holds only while the list is
    // unchanged; the callers use it under the world's lock.
    for (const picojson::value& v : list)
        if (v.is<picojson::object>() && Routes::integer(v.get<picojson::object>(), key) == id) return &v.get<picojson::object>();
    return nullptr;
}

// bathEnd is a moment in epoch seconds, so the rest shrinks by itself with the clock: an end 90
// seconds ahead gives 90, one already past gives 0. A bathEnd of 0 therefore always means open.
long long restBath(const World::RoomState& room) { return std::max(0LL, room.bathEnd - now()); }

picojson::object bathReply(const World& world, const World::RoomState& room) {
    // Read once so that "in_time" and "rest_time" agree even if the second changes while the reply
    // is built.
    const long long rest = restBath(room);
    picojson::object reply;
    reply["in_time"] = picojson::value(rest == 0);
    reply["rest_time"] = integer(rest);
    reply["need_stamina"] = integer(room.payStamina);
    reply["pay_stamina"] = integer(room.payStamina);
    reply["stamina"] = integer(Routes::integer(world.player.user, "stamina"));
    reply["message"] = picojson::value(room.bathMessage);
    return reply;
}

picojson::object roomReply(const World& world, const World::RoomState& room) {
    picojson::object user;
    user["rest_bath_time"] = integer(restBath(room));
    user["stamina"] = integer(Routes::integer(world.player.user, "stamina"));
    picojson::object reply;
    reply["user"] = picojson::value(user);
    reply["user_room"] = picojson::value(roomObject(room));
    reply["room_rank"] = picojson::value(Routes::objectOf(room.config, "room_rank"));
    reply["room_theme_id"] = integer(room.themeId);
    reply["mini_mivet_id"] = integer(room.miniId);
    return reply;
}

// A report's body checked against the room; "" when it holds, else why not.
std::string checkReport(const World::RoomState& room, const std::string& body, std::vector<long long>& crops,
                        long long& segment) {
    // The room is const here and changes only in applyReport, so a refusal at any point leaves it
    // as it was. crops and segment may be partly filled by then, and the caller must use them only
    // after "" is returned.
    picojson::value parsed;
    const std::string err = picojson::parse(parsed, body);
    if (!err.empty() || !parsed.is<picojson::object>()) return "the body is not a JSON object";
    const picojson::object& o = parsed.get<picojson::object>();
    auto s = o.find("segment");
    if (s == o.end() || !wholeNumber(s->second, segment)) return "no whole \"segment\"";
    const picojson::array& values = Routes::arrayOf(o, "crop_data_fields");
    // The exact count is also what keeps the index into room.fields below within its range.
    if (values.size() != static_cast<size_t>(World::RoomState::kFields)) return "\"crop_data_fields\" is not 35 values";
    long long sum = 0;
    crops.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        long long v = 0;
        if (!isNumber(values[i]) || !wholeNumber(values[i], v)) return "a crop value is not a whole number";
        // A zero means the field was not collected, so its state doesn't matter and its crop stays
        // 0.
        if (v == 0) continue;
        const auto& field = room.fields[i];
        // A field can be collected when its first number is at least 1, and only for the full
        // second number. With (2, 50) stored, 50 passes, 30 is refused; with (0, 50), even 50 is
        // refused.
        if (field.first < 1 || v != field.second) return "crop " + std::to_string(i) + " is not its field's amount";
        crops[i] = v;
        sum += v;
    }
    // The sum is capped the same way as the stored value: from 999900, crops worth 250 must be
    // reported as 999999, not 1000150.
    if (segment != std::min(clampSegment(room.segment) + sum, kMaxSegment)) return "\"segment\" does not add up";
    return "";
}

// Expects crops and segment that checkReport has accepted and checks nothing again.
void applyReport(World::RoomState& room, const std::vector<long long>& crops, long long segment) {
    long long sum = 0;
    for (size_t i = 0; i < crops.size(); ++i) {
        if (crops[i] == 0) continue;
        sum += crops[i];
        // Without a usable refill the field becomes (0, 0), which checkReport no longer takes as
        // collectable.
        std::pair<long long, long long> next(0, 0);
        if (!room.refill.empty()) {
            // The counter lives in the room and runs on across reports, wrapping at the end of the
            // list: with three entries and the counter at 2, the next two collected fields take
            // entries 2 and 0. A malformed entry uses up its turn too.
            const picojson::value& r = room.refill[room.nextRefill++ % room.refill.size()];
            if (r.is<picojson::array>() && r.get<picojson::array>().size() == 2)
                next = {Routes::integer(r.get<picojson::array>()[0]), Routes::integer(r.get<picojson::array>()[1])};
        }
        room.fields[i] = next;
        // roomObject sends only the first fieldsSent fields, so the count must reach past the
        // refilled one: index 7 needs at least 8.
        room.fieldsSent = std::max(room.fieldsSent, i + 1);
    }
    room.segment = segment;
    // The total takes the full sum and isn't capped: at 999900 with crops worth 250, the segment
    // stops at 999999 but the total still grows by 250.
    room.totalSegment += sum;
}

// Creates the state on first use, so handlers can dereference the result without a null check.
// Call it with the world's lock held, since neither it nor resetRoom takes the lock.
std::shared_ptr<World::RoomState>& stateOf(World& world) {
    if (!world.roomState) resetRoom(world);
    return world.roomState;
}

}  // namespace

// ---------------------------------------------------------------- the state

void resetRoom(World& world) {
    // Starts from a new object, so counters, the refill position and the remembered last report go
    // too. The old state is replaced only at the end, and a reference taken from it earlier must
    // not be used afterwards.
    auto room = std::make_shared<World::RoomState>();
    room->config = world.section("room");
    // Refers to the room's own copy of the section, which the replies keep reading later for
    // "room_rank".
    const picojson::object& c = room->config;
    room->segment = Routes::integer(c, "segment");
    room->totalSegment = Routes::integer(c, "total_segment");
    // Fields the section doesn't give stay at (-1, -1), which is below 1 and so not collectable.
    room->fields.fill({-1, -1});
    const picojson::array& fields = Routes::arrayOf(c, "data_fields");
    // Entries beyond kFields are ignored. A shorter list is remembered by its length, so the reply
    // has as many fields as the section gave.
    room->fieldsSent = std::min<size_t>(fields.size(), World::RoomState::kFields);
    for (size_t i = 0; i < room->fieldsSent; ++i) {
        // A malformed pair is left at (-1, -1) but keeps its place, so the later fields don't
        // shift to other indexes.
        if (!fields[i].is<picojson::array>() || fields[i].get<picojson::array>().size() != 2) continue;
        const picojson::array& pair = fields[i].get<picojson::array>();
        room->fields[i] = {Routes::integer(pair[0], -1), Routes::integer(pair[1], -1)};
    }
    room->refill = Routes::arrayOf(c, "refill");
    room->themeId = Routes::integer(c, "room_theme_id");
    room->miniId = Routes::integer(c, "mini_mivet_id");
    room->themes = Routes::arrayOf(c, "themes");
    room->minis = Routes::arrayOf(c, "minis");
    const picojson::object& bath = Routes::objectOf(c, "bath");
    const long long rest = Routes::integer(bath, "rest_bath_seconds");
    // The section gives a duration, turned here into an end time counted from the reset; zero or
    // less means the bath starts open.
    room->bathEnd = rest > 0 ? now() + rest : 0;
    room->payStamina = Routes::integer(bath, "pay_stamina");
    room->bathMessage = textOf(bath, "message");
    world.roomState = room;
}

picojson::object roomObject(const World::RoomState& room) {
    picojson::object o;
    o["segment"] = integer(room.segment);
    o["total_segment"] = integer(room.totalSegment);
    picojson::array fields;
    for (size_t i = 0; i < room.fieldsSent; ++i) {
        picojson::array pair;
        pair.push_back(integer(room.fields[i].first));
        pair.push_back(integer(room.fields[i].second));
        fields.push_back(picojson::value(pair));
    }
    o["data_fields"] = picojson::value(fields);
    return o;
}

long long roomDataSum(const World::RoomState& room) {
    long long sum = 0;
    // Covers the whole array, not just the fields sent, and counts only collectable ones: (3, 50),
    // (0, 20) and (2, -1) add up to 50.
    for (const auto& f : room.fields)
        if (f.first >= 1) sum += std::max(0LL, f.second);
    return sum;
}

// Takes no lock, so the caller must hold the world's. False means the name was refused and nothing
// changed; a scenario without "tutorial_demo_ids" is accepted and changes nothing.
bool setRoomScenario(World& world, const std::string& name) {
    const picojson::object& scenarios = Routes::objectOf(world.section("room"), "scenarios");
    auto it = scenarios.find(name);
    // "about" is refused even when the section has an object under that key.
    if (name == "about" || it == scenarios.end() || !it->second.is<picojson::object>()) return false;
    const picojson::object& s = it->second.get<picojson::object>();
    auto demos = s.find("tutorial_demo_ids");
    if (demos != s.end() && demos->second.is<picojson::array>()) {
        // The ids go to the current user, the template and each player already stored, so the
        // three agree on the scenario.
        world.player.user["tutorial_demo_ids"] = demos->second;
        world.startup.userTemplate["tutorial_demo_ids"] = demos->second;
        for (auto& p : world.startup.players) p.second["tutorial_demo_ids"] = demos->second;
    }
    return true;
}

// ---------------------------------------------------------------- the routes

void installRoomRoutes(Server& server, World& world) {
    {
        // resetRoom doesn't lock, so the lock is taken here, in a scope of its own that ends
        // before the routes are added.
        std::lock_guard<std::mutex> hold(world.lock());
        resetRoom(world);
    }
    // The handlers copy this pointer, so the world has to outlive the server.
    World* w = &world;
    auto noSession = [](const Request& rq) { return rq.header("X-Session").empty(); };

    server.route("GET", "/user_room.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        return Reply::json(200, picojson::value(roomReply(*w, *stateOf(*w))).serialize());
    });

    server.route("POST", "/user_room.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        World::RoomState& room = *stateOf(*w);
        // Has to come before checkReport: the accepted report already moved the segment and
        // refilled the fields, so the same body would normally fail the check now. The bodies are
        // compared byte by byte, and the empty test keeps an empty first body from matching the
        // initial state.
        if (!room.lastReportBody.empty() && rq.body == room.lastReportBody) return Reply::json(200, room.lastReportReply);
        std::vector<long long> crops;
        long long segment = 0;
        const std::string why = checkReport(room, rq.body, crops, segment);
        if (!why.empty()) {
            // Counts reports that fail the check; a missing session or a resend isn't counted. The
            // remembered reply stays, so the last accepted report can still be repeated after a
            // refusal.
            ++room.refused;
            return Routes::error(400, why);
        }
        applyReport(room, crops, segment);
        picojson::object reply;
        reply["user_room"] = picojson::value(roomObject(room));
        reply["room_rank"] = picojson::value(Routes::objectOf(room.config, "room_rank"));
        // Body and reply are stored together, after the room has changed, so a resend gets the
        // very text sent the first time.
        room.lastReportBody = rq.body;
        room.lastReportReply = picojson::value(reply).serialize();
        ++room.reports;
        return Reply::json(200, room.lastReportReply);
    });

    server.route("GET", "/user_room_themes.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["room_themes"] = picojson::value(stateOf(*w)->themes);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/user_room_themes/([0-9]{1,9})/set_default.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the call takes no body");
        // The pattern lets through one to nine digits only, so stoll can neither fail to parse nor
        // overflow.
        const long long id = std::stoll(rq.matches[0]);
        std::lock_guard<std::mutex> hold(w->lock());
        World::RoomState& room = *stateOf(*w);
        const picojson::object* theme = owned(room.themes, "user_room_theme_id", id);
        if (!theme) return Routes::error(400, "not an owned theme");
        // Two ids are involved: the path names the player's own entry, while the room stores the
        // "room_theme_id" found in that entry. If the path's 12 belongs to an entry with theme 3,
        // themeId becomes 3 and themeSets records 12.
        room.themeId = Routes::integer(*theme, "room_theme_id");
        room.themeSets.push_back(id);
        return Reply::json(200, picojson::value(*theme).serialize());
    });

    server.route("GET", "/user_mini_mivets.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["user_mini_mivets"] = picojson::value(stateOf(*w)->minis);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/user_mini_mivets/([0-9]{1,9}).json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the call takes no body");
        const long long id = std::stoll(rq.matches[0]);
        std::lock_guard<std::mutex> hold(w->lock());
        World::RoomState& room = *stateOf(*w);
        const picojson::object* mini = owned(room.minis, "user_mini_mivet_id", id);
        if (!mini) return Routes::error(400, "not an owned mini character");
        // As with themes, the room keeps the character's id from the entry, and miniSets logs the
        // id from the path; choosing the same one again adds another record.
        room.miniId = Routes::integer(*mini, "mini_mivet_id");
        room.miniSets.push_back(id);
        return Reply::json(200, picojson::value(*mini).serialize());
    });

    server.route("POST", "/baths/status", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the call takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        return Reply::json(200, picojson::value(bathReply(*w, *stateOf(*w))).serialize());
    });

    server.route("POST", "/baths/use_stamina", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the call takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        World::RoomState& room = *stateOf(*w);
        // An open bath costs nothing: the call then skips the payment and answers the current
        // status, so a repeat after paying doesn't charge twice.
        if (restBath(room) > 0) {
            picojson::object& user = w->player.user;
            const long long stamina = Routes::integer(user, "stamina");
            // Checked before anything is written, so a refusal leaves stamina and bath alone.
            // Having exactly the price is enough: 20 pays 20 and leaves 0.
            if (stamina < room.payStamina) return Routes::error(400, "not enough stamina");
            user["stamina"] = integer(stamina - room.payStamina);
            room.bathEnd = 0;
            ++room.staminaUses;
        }
        // Built after the payment, so it carries the lowered stamina, a rest time of 0 and
        // "in_time" true.
        return Reply::json(200, picojson::value(bathReply(*w, room)).serialize());
    });

    server.route("GET", "/_devserver/room", [w](const Request& rq) {
        const std::string scenario = Routes::queryParam(rq.query, "scenario");
        // Held across setRoomScenario, which changes the user and the startup players without
        // locking.
        std::lock_guard<std::mutex> hold(w->lock());
        if (!setRoomScenario(*w, scenario)) return Routes::error(400, "no such room scenario");
        return Reply::json(200, "{\"ok\":true}");
    });
}

}  // namespace devserver
