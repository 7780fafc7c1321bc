// The character room's part-time jobs:
//
//   GET  /parttimes.json                               {"parttimes": [offers]}
//   POST /parttimes/<id>/user_parttimes.json           a start {"user_fairy_ids": [1 to 3 owned ids]}
//   GET  /user_parttimes.json                          "{}", or the job, its offer, "lock?" and "unlock_data"
//   POST /parttimes/<id>/user_parttimes/finish.json    500 before the end; else the job and the refilled room
//   GET  /_devserver/jobs?advance=N                    the running job N seconds older (control)
//   GET  /_devserver/jobs?reset=1                      no job, the record cleared (control)
//   GET  /_devserver/jobs?start=ID&cards=A,B           a job started as the game starts one (control)
//
// A start names an offer and one to three distinct owned cards of
// distinct characters, with no job running; else 400. The job ends at this
// server's clock + "exec_time" x 3600 and brings back the offer's
// "result" (segment, exp, point, drops). The state says "lock?" while the
// room's grid still holds more data than "unlock_data". A finish of the
// running job at or after its end puts the offer's "refill" into the
// room's empty fields (level 0) in order, adds the job's segment to the
// room and closes the job. A repeated start or finish (a resend) gets its
// first reply and changes nothing (the replay rule). Every route checks
// its session header.
#include "Jobs.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "../Routes.h"
#include "Domains.h"
#include "Room.h"
#include "CardBox.h"

namespace devserver {

namespace {

struct JobsState {
    JobsRecord record;
    std::string startKey;    // the running job's start, as the replay rule keys it
    picojson::object offer;  // the running job's offer
};

std::map<const World*, std::shared_ptr<JobsState>>& registry() {
    static std::map<const World*, std::shared_ptr<JobsState>> states;
    return states;
}

// Under the world's lock.
JobsState& stateOf(World& world) {
    std::shared_ptr<JobsState>& s = registry()[&world];
    if (!s) s = std::make_shared<JobsState>();
    return *s;
}

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

picojson::value integer(long long v) { return picojson::value(static_cast<int64_t>(v)); }

const picojson::array& offers(const World& world) { return Routes::arrayOf(world.section("jobs"), "parttimes"); }

const picojson::object* offerOf(const World& world, long long id) {
    for (const picojson::value& v : offers(world))
        if (v.is<picojson::object>() && Routes::integer(v.get<picojson::object>(), "id") == id) return &v.get<picojson::object>();
    return nullptr;
}

picojson::object jobObject(const JobsState& s, bool withMembers) {
    const picojson::object& result = Routes::objectOf(s.offer, "result");
    picojson::object o;
    o["id"] = integer(s.record.jobId);
    o["parttime_id"] = integer(s.record.parttimeId);
    o["segment"] = integer(Routes::integer(result, "segment"));
    o["exp"] = integer(Routes::integer(result, "exp"));
    o["point"] = integer(Routes::integer(result, "point"));
    o["end_parttime_at"] = integer(s.record.end);
    o["drops"] = picojson::value(Routes::arrayOf(result, "drops"));
    if (withMembers) {
        picojson::array ids;
        for (long long id : s.record.members) ids.push_back(integer(id));
        o["user_fairy_ids"] = picojson::value(ids);
    }
    return o;
}

// A start's body checked; "" when it holds, else why not.
std::string checkStart(World& world, const JobsState& s, const picojson::object* offer, const std::string& body,
                       std::vector<long long>& ids) {
    if (!offer) return "no such part-time job";
    if (s.record.running) return "a part-time job is running";
    picojson::value parsed;
    if (!picojson::parse(parsed, body).empty() || !parsed.is<picojson::object>()) return "the body is not a JSON object";
    const picojson::array& list = Routes::arrayOf(parsed.get<picojson::object>(), "user_fairy_ids");
    if (list.empty() || list.size() > 3) return "one to three cards";
    std::set<long long> seen, characters;
    for (const picojson::value& v : list) {
        if (!v.is<int64_t>()) return "a card id is not a whole number";
        const long long id = v.get<int64_t>();
        if (!world.cardBox || !world.cardBox->owns(id)) return "card " + std::to_string(id) + " is not owned";
        if (!seen.insert(id).second) return "card " + std::to_string(id) + " twice";
        const long long character = Routes::integer(world.cardBox->card(id), "mivet_id");
        if (character > 0 && !characters.insert(character).second) return "two cards of one character";
        ids.push_back(id);
    }
    return "";
}

void refillRoom(World& world, const picojson::object& offer, long long segment) {
    if (!world.roomState) resetRoom(world);
    World::RoomState& room = *world.roomState;
    const picojson::array& refill = Routes::arrayOf(offer, "refill");
    size_t next = 0;
    for (size_t i = 0; i < room.fields.size() && next < refill.size(); ++i) {
        if (i >= room.fieldsSent || room.fields[i].first != 0) continue;
        const picojson::value& r = refill[next++];
        if (!r.is<picojson::array>() || r.get<picojson::array>().size() != 2) continue;
        room.fields[i] = {Routes::integer(r.get<picojson::array>()[0]), Routes::integer(r.get<picojson::array>()[1])};
    }
    room.segment = std::min(999999LL, std::max(0LL, room.segment) + std::max(0LL, segment));
}

// A start of offer id with body; under the world's lock.
Reply startJob(World& world, const std::string& id, const std::string& body) {
    JobsState& s = stateOf(world);
    const picojson::object* offer = offerOf(world, std::atoll(id.c_str()));
    std::vector<long long> ids;
    const std::string why = checkStart(world, s, offer, body, ids);
    if (!why.empty()) {
        ++s.record.refusedStarts;
        return Routes::error(400, why);
    }
    s.offer = *offer;
    s.startKey = "job start " + id + " " + body;
    // This job's finish is a call of its own.
    world.replays().forget("job finish " + id);
    s.record.running = true;
    s.record.parttimeId = std::atoll(id.c_str());
    s.record.jobId = 900 + s.record.starts + 1;
    s.record.members = ids;
    s.record.end = now() + Routes::integer(*offer, "exec_time") * 3600;
    ++s.record.starts;
    picojson::object reply;
    reply["user_parttime"] = picojson::value(jobObject(s, true));
    return Reply::json(200, picojson::value(reply).serialize());
}

}  // namespace

JobsRecord jobsRecord(World& world) { return stateOf(world).record; }

void advanceJob(World& world, long long seconds) { stateOf(world).record.end -= seconds; }

void installJobRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        stateOf(world) = JobsState();
    }
    World* w = &world;
    auto noSession = [](const Request& rq) { return rq.header("X-Session").empty(); };

    server.route("GET", "/parttimes.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["parttimes"] = picojson::value(offers(*w));
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/parttimes/(\\d+)/user_parttimes.json",
                 w->replays().wrap([](const Request& rq) { return "job start " + rq.matches[0] + " " + rq.body; },
                                   [w, noSession](const Request& rq) {
                                       if (noSession(rq)) return Routes::error(401, "no session");
                                       std::lock_guard<std::mutex> hold(w->lock());
                                       return startJob(*w, rq.matches[0], rq.body);
                                   }));

    server.route("GET", "/user_parttimes.json", [w, noSession](const Request& rq) {
        if (noSession(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        JobsState& s = stateOf(*w);
        ++s.record.stateAsks;
        if (!s.record.running) return Reply::json(200, "{}");
        if (!w->roomState) resetRoom(*w);
        const long long unlock = Routes::integer(w->section("jobs"), "unlock_data");
        picojson::object reply;
        reply["user_parttime"] = picojson::value(jobObject(s, true));
        reply["parttime"] = picojson::value(s.offer);
        reply["lock?"] = picojson::value(roomDataSum(*w->roomState) > unlock);
        reply["unlock_data"] = integer(unlock);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/parttimes/(\\d+)/user_parttimes/finish.json",
                 w->replays().wrap(
                     [](const Request& rq) { return "job finish " + rq.matches[0]; },
                     [w, noSession](const Request& rq) {
                         if (noSession(rq)) return Routes::error(401, "no session");
                         std::lock_guard<std::mutex> hold(w->lock());
                         JobsState& s = stateOf(*w);
                         if (!s.record.running || std::stoll(rq.matches[0]) != s.record.parttimeId)
                             return Routes::error(400, "no such part-time job running");
                         if (now() < s.record.end) {
                             ++s.record.earlyFinishes;
                             return Routes::error(500, "the part-time job has not ended");
                         }
                         const picojson::object job = jobObject(s, false);
                         refillRoom(*w, s.offer, Routes::integer(Routes::objectOf(s.offer, "result"), "segment"));
                         s.record.running = false;
                         // The same start may come again as a new job.
                         w->replays().forget(s.startKey);
                         ++s.record.finishes;
                         picojson::object reply;
                         reply["user_parttime"] = picojson::value(job);
                         reply["user_room"] = picojson::value(roomObject(*w->roomState));
                         return Reply::json(200, picojson::value(reply).serialize());
                     }));

    server.route("GET", "/_devserver/jobs", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        JobsState& s = stateOf(*w);
        // A job started as the game starts one (a run that was killed after its start).
        const std::string start = Routes::queryParam(rq.query, "start");
        if (!start.empty()) {
            const Reply started = startJob(*w, start, "{\"user_fairy_ids\":[" + Routes::queryParam(rq.query, "cards") + "]}");
            if (started.status != 200) return started;
        }
        bool has = false;
        const std::string advance = Routes::queryParam(rq.query, "advance", &has);
        if (has) s.record.end -= std::atoll(advance.c_str());
        if (!Routes::queryParam(rq.query, "reset").empty()) s = JobsState();
        picojson::object reply;
        reply["running"] = picojson::value(s.record.running);
        reply["end"] = integer(s.record.end);
        reply["left"] = integer(s.record.running ? s.record.end - now() : 0);
        reply["starts"] = integer(s.record.starts);
        reply["finishes"] = integer(s.record.finishes);
        return Reply::json(200, picojson::value(reply).serialize());
    });
}

}  // namespace devserver
