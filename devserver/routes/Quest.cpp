// The quest map's server: the world's stages, the stage start and the
// suspend before a departure.
//
//   POST /stages/<id>/start.json[?event_id=N]   body exactly { "supporter_user_id": N }
//   POST /stages/<id>/suspend.json              the running stage's progress (below)
//   POST /stages/<id>/finish.json               the running stage's end (below); the stage then ends;
//                                               a cleared stage's reply carries the world's keys
//                                               for it (routes/QuestResult.h)
//   GET  /effects/qst_finish_edge.html?stage_id=S the finish page a cleared 100102 names
//   GET  /effects/qst_encounter_kagami.html?level=L&stage_id=S&symbol_id=Y
//   GET  /effects/qst_encounter_mikoshop.html?stage_id=S
//        the encounter pages the map opens in the web view after a
//        suspend: a small page naming the encounter; 401 without the web
//        view's "_masquerade_session", 400 unless the query names the
//        running stage (and, for the kagami page, a whole level and the
//        "symbol_id" of one of that stage's symbols, or 0 for a raid's,
//        which names none), 404 for a query
//        with other keys.
//   POST /greets/stage_create                   body exactly { "to_user_id":N }, a greeting player of the running stage
//   POST /fellow_requests/ask_stage_do?ask_id=N no body, a greeting square's player of the running stage
//                                               or the supporter of the stage started last (the result's request)
//   GET  /_devserver/quest_supporter?user_id=N   the supporter of the stage started last, for a device that
//                                               comes to its quest result without a start on this server
//
// The reply is the stage's start reply as fixtures/quest wrote it (the
// stage data the map reads, with "name" and "cost", which quest select
// would take from its stage list), byte for byte. A start needs the
// session and takes the stage's cost from the player's stamina; the stage
// is then the running one. The same start again while its stage runs (a
// resend after a lost reply or a kill) answers the same reply and takes no
// stamina. Refusals: 401 without a session, 404 for a stage the world does
// not have, 400 with {"error": reason} for another body (the tutorial's
// 300101 also takes none), a query other than a whole "event_id", a
// supporter or an event quest select's world does not give the stage
// (questselect::startRefusal), or too little stamina.
#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include <set>

#include "Routes.h"
#include "routes/Domains.h"
#include "routes/Quest.h"
#include "routes/QuestResult.h"
#include "routes/QuestSelect.h"

namespace devserver {

namespace {

bool int32Text(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return errno != ERANGE && end != text.c_str() && !*end && v >= INT32_MIN && v <= INT32_MAX;
}

void loadStages(World& world) {
    const std::string dir = world.fixturesDir() + "/quest/stages";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        const std::string id = name.substr(0, name.size() - 5);
        if (!int32Text(id)) continue;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        world.questState->stages[std::atoi(id.c_str())] = text.str();
    }
    ::closedir(d);
}

// A number the stage data holds as a text (or as a number), as its text.
std::string numberText(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return "";
    if (it->second.is<std::string>()) return it->second.get<std::string>();
    if (it->second.is<int64_t>()) return std::to_string(it->second.get<int64_t>());
    return "";
}

// The suspend body: exactly the eight keys, the running stage's numbers, a
// deck of 1 to 5 and chip ids (decimal texts) of the stage. Empty when it
// fits; the reason otherwise.
std::string suspendRefusal(const std::string& body, int stageId, const std::string& stageReply) {
    picojson::value v;
    if (!picojson::parse(v, body).empty() || !v.is<picojson::object>()) return "the body is not a JSON object";
    const picojson::object& o = v.get<picojson::object>();
    static const char* const kKeys[] = {"user_id",     "stage_id",  "supporter_user_id", "deck_sort_order",
                                        "challenge_count", "total_exp", "total_point",       "check_ids"};
    if (o.size() != 8) return "the body must hold exactly the eight suspend keys";
    for (const char* k : kKeys)
        if (!o.count(k)) return std::string("missing ") + k;
    for (const char* k : kKeys)
        if (std::string(k) != "check_ids" && !o.at(k).is<int64_t>()) return std::string(k) + " is not an integer";
    if (o.at("stage_id").get<int64_t>() != stageId) return "stage_id is not the path's stage";
    const int64_t deck = o.at("deck_sort_order").get<int64_t>();
    if (deck < 1 || deck > 5) return "deck_sort_order must be 1 to 5";
    if (!o.at("check_ids").is<picojson::array>()) return "check_ids is not a list";
    picojson::value stage;
    picojson::parse(stage, stageReply);
    std::set<std::string> chips;
    if (stage.is<picojson::object>()) {
        const picojson::object& so = stage.get<picojson::object>();
        auto results = so.find("results");
        if (results != so.end() && results->second.is<picojson::array>())
            for (const picojson::value& c : results->second.get<picojson::array>())
                if (c.is<picojson::object>()) chips.insert(numberText(c.get<picojson::object>(), "id"));
        if (std::atoll(numberText(so, "challenge_count").c_str()) != o.at("challenge_count").get<int64_t>())
            return "challenge_count is not the stage's";
    }
    for (const picojson::value& id : o.at("check_ids").get<picojson::array>()) {
        if (!id.is<std::string>()) return "a check id is not a text";
        if (!chips.count(id.get<std::string>())) return "check id " + id.get<std::string>() + " is no chip of the stage";
    }
    return "";
}

// What a stage can give: the (type, id) of every drop and badge its data
// names (chips' and symbols' "drop", rivals' "drops" and "badge", some held
// as JSON texts).
void collectDrops(const picojson::value& v, bool under, std::set<std::string>& out) {
    if (v.is<std::string>() && under) {
        picojson::value inner;
        if (picojson::parse(inner, v.get<std::string>()).empty()) collectDrops(inner, true, out);
    } else if (v.is<picojson::array>()) {
        for (const picojson::value& e : v.get<picojson::array>()) collectDrops(e, under, out);
    } else if (v.is<picojson::object>()) {
        const picojson::object& o = v.get<picojson::object>();
        if (under && o.count("id") && o.count("type") && o.at("type").is<std::string>())
            out.insert(o.at("type").get<std::string>() + "/" + numberText(o, "id"));
        for (const auto& kv : o)
            collectDrops(kv.second, kv.first == "drop" || kv.first == "drops" || kv.first == "badge", out);
    }
}

// The finish body: the suspend keys (deck 0 to 4), "status" 1 or 2 and
// "drops", each one the stage can give. Empty when it fits.
std::string finishRefusal(const std::string& body, int stageId, const std::string& stageReply) {
    picojson::value v;
    if (!picojson::parse(v, body).empty() || !v.is<picojson::object>()) return "the body is not a JSON object";
    picojson::object o = v.get<picojson::object>();
    if (o.size() != 10 || !o.count("status") || !o.count("drops")) return "the body must hold exactly the ten finish keys";
    if (!o.at("status").is<int64_t>() || (o.at("status").get<int64_t>() != 1 && o.at("status").get<int64_t>() != 2))
        return "status must be 1 or 2";
    if (!o.at("drops").is<picojson::array>()) return "drops is not a list";
    const picojson::array drops = o.at("drops").get<picojson::array>();
    o.erase("status");
    o.erase("drops");
    // The deck is sent as it stands, the suspend's one higher.
    if (o.count("deck_sort_order") && o.at("deck_sort_order").is<int64_t>())
        o["deck_sort_order"] = picojson::value(o.at("deck_sort_order").get<int64_t>() + 1);
    const std::string why = suspendRefusal(picojson::value(o).serialize(), stageId, stageReply);
    if (!why.empty()) return why == "deck_sort_order must be 1 to 5" ? "deck_sort_order must be 0 to 4" : why;
    picojson::value stage;
    picojson::parse(stage, stageReply);
    std::set<std::string> gives;
    collectDrops(stage, false, gives);
    for (const picojson::value& d : drops) {
        if (!d.is<picojson::object>()) return "a drop is not an object";
        const picojson::object& dobj = d.get<picojson::object>();
        if (!dobj.count("sequence") || !dobj.at("sequence").is<std::string>()) return "a drop's sequence is not a text";
        if (!dobj.count("type") || !dobj.at("type").is<std::string>() || !dobj.count("id") ||
            !dobj.at("id").is<int64_t>())
            return "a drop has no type and id";
        const std::string key = dobj.at("type").get<std::string>() + "/" + numberText(dobj, "id");
        if (!gives.count(key)) return "drop " + key + " is none the stage gives";
    }
    return "";
}

// The query's keys are exactly these (the session aside), each once.
bool queryHolds(const std::string& query, const std::set<std::string>& keys) {
    std::set<std::string> seen;
    std::istringstream in(query);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        const std::string key = pair.substr(0, pair.find('='));
        if (key == "_masquerade_session") continue;
        if (!keys.count(key) || !seen.insert(key).second) return false;
    }
    return seen.size() == keys.size();
}

// Why an encounter page's query does not fit the running stage; empty when it does.
std::string encounterRefusal(World& world, const std::string& query, bool kagami) {
    const std::string stage = Routes::queryParam(query, "stage_id");
    std::lock_guard<std::mutex> hold(world.lock());
    const World::QuestState& q = *world.questState;
    if (q.running == 0 || !int32Text(stage) || std::atoi(stage.c_str()) != q.running)
        return "stage_id is not the running stage";
    if (!kagami) return "";
    if (!int32Text(Routes::queryParam(query, "level"))) return "level is not a whole number";
    const std::string symbol = Routes::queryParam(query, "symbol_id");
    // The raid encounters (a raid event square, a raid boss) name no symbol:
    // the map sends the encounter's fields as they stand, 0 on a fresh map.
    if (symbol == "0") return "";
    picojson::value data;
    auto reply = q.stages.find(q.running);
    if (reply != q.stages.end()) picojson::parse(data, reply->second);
    if (data.is<picojson::object>())
        for (const picojson::value& s : Routes::arrayOf(data.get<picojson::object>(), "symbols"))
            if (s.is<picojson::object>() && int32Text(symbol) &&
                Routes::integer(s.get<picojson::object>(), "symbol_id", -1) == std::atoll(symbol.c_str()))
                return "";
    return "symbol_id is no symbol of the running stage";
}

// The running stage's greeting players: those of its greeting squares
// ("other"."user" of a chip with "free_square" 2) and, when `symbols`, the
// users of its greeting symbols (type 2 in "symbol_dat"), as id texts.
std::set<std::string> greetingUsers(const std::string& stageReply, bool symbols) {
    std::set<std::string> users;
    picojson::value stage;
    picojson::parse(stage, stageReply);
    if (!stage.is<picojson::object>()) return users;
    const picojson::object& so = stage.get<picojson::object>();
    auto results = so.find("results");
    if (results != so.end() && results->second.is<picojson::array>())
        for (const picojson::value& c : results->second.get<picojson::array>()) {
            if (!c.is<picojson::object>()) continue;
            auto other = c.get<picojson::object>().find("other");
            if (other == c.get<picojson::object>().end() || !other->second.is<picojson::object>()) continue;
            const picojson::object& o = other->second.get<picojson::object>();
            auto user = o.find("user");
            if (numberText(o, "free_square") == "2" && user != o.end() && user->second.is<picojson::object>())
                users.insert(numberText(user->second.get<picojson::object>(), "id"));
        }
    if (!symbols) return users;
    // "symbol_dat": 16-bit words, the count, then per symbol its length, seq, type, ...
    std::set<int64_t> greetingSeqs;
    auto dat = so.find("symbol_dat");
    if (dat != so.end() && dat->second.is<std::string>()) {
        const std::string& b = dat->second.get<std::string>();
        auto word = [&](std::size_t i) {
            return i * 2 + 1 < b.size() ? int(uint8_t(b[i * 2])) | (int(uint8_t(b[i * 2 + 1])) << 8) : -1;
        };
        const int count = word(0);
        std::size_t at = 1;
        for (int n = 0; n < count; ++n) {
            const int length = word(at);
            if (length < 4) break;
            if (word(at + 2) == 2) greetingSeqs.insert(word(at + 1));
            at += static_cast<std::size_t>(length);
        }
    }
    auto list = so.find("symbols");
    if (list != so.end() && list->second.is<picojson::array>())
        for (const picojson::value& e : list->second.get<picojson::array>()) {
            if (!e.is<picojson::object>()) continue;
            const picojson::object& o = e.get<picojson::object>();
            auto seq = o.find("seq_number");
            auto user = o.find("user");
            if (seq == o.end() || !seq->second.is<int64_t>() || !greetingSeqs.count(seq->second.get<int64_t>())) continue;
            if (user != o.end() && user->second.is<picojson::object>())
                users.insert(numberText(user->second.get<picojson::object>(), "id"));
        }
    return users;
}

// A call on "stages/<id>/...": the running stage's id and stored reply, or
// the refusal (no session, no such stage, not the running one). The caller
// holds the world's lock.
struct RunningStageCall {
    int id = 0;
    const std::string* stage = nullptr;
    Reply refusal;
};
RunningStageCall runningStageCall(World::QuestState& q, const Request& rq) {
    RunningStageCall call;
    if (rq.header("X-Session").empty()) {
        call.refusal = Routes::error(401, "no session");
    } else if (!int32Text(rq.matches[0])) {
        call.refusal = Routes::error(404, "no such stage");
    } else {
        call.id = std::atoi(rq.matches[0].c_str());
        auto stage = q.stages.find(call.id);
        if (stage == q.stages.end()) call.refusal = Routes::error(404, "no such stage");
        else if (q.running != call.id) call.refusal = Routes::error(400, "the stage is not the running one");
        else call.stage = &stage->second;
    }
    return call;
}

}  // namespace

void installQuestRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.questState = std::make_shared<World::QuestState>();
        loadStages(world);
    }
    World* w = &world;
    server.route("POST", "/stages/(-?[0-9]+)/start\\.json", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        static const std::regex kBody("^\\{ \"supporter_user_id\": (-?[0-9]+) \\}$");
        std::smatch m;
        // The tutorial's first stage is started without a body (no supporter).
        const bool tutorial = rq.matches[0] == "300101" && rq.body.empty();
        if (!tutorial && (!std::regex_match(rq.body, m, kBody) || !int32Text(m[1].str())))
            return Routes::error(400, "the body is not { \"supporter_user_id\": N }");
        const long long supporter = tutorial ? 0 : std::atoll(m[1].str().c_str());
        if (!rq.query.empty()) {
            bool has = false;
            const std::string event = Routes::queryParam(rq.query, "event_id", &has);
            if (!has || !int32Text(event) || rq.query != "event_id=" + event)
                return Routes::error(400, "the query is not event_id=N");
        }
        if (!int32Text(rq.matches[0])) return Routes::error(404, "no such stage");
        const int id = std::atoi(rq.matches[0].c_str());
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestState& q = *w->questState;
        auto stage = q.stages.find(id);
        if (stage == q.stages.end()) return Routes::error(404, "no such stage");
        // Quest select's side: the stage's supporter and its event.
        const std::string refusal =
            questselect::startRefusal(*w, id, supporter, std::atoll(Routes::queryParam(rq.query, "event_id").c_str()));
        if (!refusal.empty()) return Routes::error(400, refusal);
        const std::string started = rq.body + "?" + rq.query;
        if (q.running == id && q.runningBody == started) return Reply::json(200, stage->second);
        picojson::value data;
        picojson::parse(data, stage->second);
        const int64_t cost = data.is<picojson::object>() ? Routes::integer(data.get<picojson::object>(), "cost") : 0;
        picojson::object& user = w->player.user;
        const int64_t stamina = Routes::integer(user, "stamina");
        if (stamina < cost) return Routes::error(400, "not enough stamina");
        user["stamina"] = picojson::value(stamina - cost);
        q.running = id;
        q.runningBody = started;
        q.lastSupporter = supporter;
        ++q.starts;
        return Reply::json(200, stage->second);
    });

    // The suspend: only the running stage's; a repeat after a kill or a
    // Retry gets the first reply and records nothing more.
    auto suspendKey = [](const Request& rq) { return "suspend " + rq.path + " " + rq.body; };
    server.route("POST", "/stages/(-?[0-9]+)/suspend\\.json", world.replays().wrap(suspendKey, [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestState& q = *w->questState;
        const RunningStageCall call = runningStageCall(q, rq);
        if (!call.stage) return call.refusal;
        const int id = call.id;
        const std::string why = suspendRefusal(rq.body, id, *call.stage);
        if (!why.empty()) return Routes::error(400, why);
        q.suspends.push_back(rq.body);
        return Reply::json(200, "{\"result\":\"ok\"}");
    }));

    // The finish: only the running stage's, which then ends; a repeat after
    // a kill or a Retry gets the first reply and records nothing more.
    auto finishKey = [](const Request& rq) { return "finish " + rq.path + " " + rq.body; };
    server.route("POST", "/stages/(-?[0-9]+)/finish\\.json", world.replays().wrap(finishKey, [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestState& q = *w->questState;
        const RunningStageCall call = runningStageCall(q, rq);
        if (!call.stage) return call.refusal;
        const int id = call.id;
        const std::string why = finishRefusal(rq.body, id, *call.stage);
        if (!why.empty()) return Routes::error(400, why);
        q.finishes.push_back(rq.body);
        q.running = 0;
        q.runningBody.clear();
        picojson::value body, data;
        picojson::parse(body, rq.body);
        picojson::parse(data, *call.stage);
        const picojson::object& b = body.get<picojson::object>();
        picojson::object reply;
        reply["result"] = picojson::value("ok");
        reply["status"] = b.at("status");
        if (b.at("status").get<int64_t>() == 1) {
            // What the quest result reads: the stage, the gains and every drop.
            reply["stage_id"] = picojson::value(static_cast<int64_t>(id));
            reply["total_exp"] = b.at("total_exp");
            reply["total_point"] = b.at("total_point");
            reply["drops"] = b.at("drops");
            reply["user"] = picojson::value(w->player.user);
            questselect::noteCleared(*w, id);  // the area's story may follow
            const bool edge = data.is<picojson::object>() && data.get<picojson::object>().count("finish_edge") &&
                              data.get<picojson::object>().at("finish_edge").evaluate_as_boolean();
            if (edge) {
                const std::string host = rq.header("Host");
                picojson::object page;
                page["url"] = picojson::value("http://" + (host.empty() ? std::string("127.0.0.1") : host) +
                                              "/effects/qst_finish_edge.html?stage_id=" + std::to_string(id));
                reply["finish_edge"] = picojson::value(page);
            }
            // What the quest result shows beyond the drops: the world's keys for this stage.
            const std::string host = rq.header("Host").empty() ? std::string("127.0.0.1") : rq.header("Host");
            FinishKeys more = stageFinishKeys(*w, id, b.at("drops").get<picojson::array>(), host);
            if (more.bare) reply = more.keys;
            else
                for (auto& kv : more.keys) reply[kv.first] = kv.second;
        }
        return Reply::json(200, picojson::value(reply).serialize());
    }));
    server.route("GET", "/effects/qst_finish_edge\\.html", [](const Request& rq) {
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return Reply::page(401, "no session");
        if (!queryHolds(rq.query, {"stage_id"})) return Reply::page(404, "no such page");
        return Reply::page(200, "STAGE CLEAR");
    });

    // The encounter pages.
    const struct {
        const char* path;
        bool kagami;
        const char* title;
    } kPages[] = {{"/effects/qst_encounter_kagami\\.html", true, "鏡之對決"},
                  {"/effects/qst_encounter_mikoshop\\.html", false, "巫女商店"}};
    for (const auto& page : kPages) {
        const bool kagami = page.kagami;
        const std::string title = page.title;
        server.route("GET", page.path, [w, kagami, title](const Request& rq) {
            if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return Reply::page(401, "no session");
            const std::set<std::string> keys =
                kagami ? std::set<std::string>{"level", "stage_id", "symbol_id"} : std::set<std::string>{"stage_id"};
            if (!queryHolds(rq.query, keys)) return Reply::page(404, "no such page");
            const std::string why = encounterRefusal(*w, rq.query, kagami);
            if (!why.empty()) return Reply::page(400, why);
            return Reply::page(200, title);
        });
    }

    // A greeting: the hello to a player the running stage put on the way.
    server.route("POST", "/greets/stage_create", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        static const std::regex kBody("^\\{ \"to_user_id\":(-?[0-9]+) \\}$");
        std::smatch m;
        if (!std::regex_match(rq.body, m, kBody)) return Routes::error(400, "the body is not { \"to_user_id\":N }");
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestState& q = *w->questState;
        auto stage = q.stages.find(q.running);
        if (stage == q.stages.end()) return Routes::error(400, "no stage is running");
        if (!greetingUsers(stage->second, true).count(m[1].str()))
            return Routes::error(400, "user " + m[1].str() + " is no greeting player of the running stage");
        q.greets.push_back(m[1].str());
        return Reply::json(200, "{\"result\":\"ok\"}");
    });
    server.route("GET", "/_devserver/quest_supporter", [w](const Request& rq) {
        bool has = false;
        const std::string id = Routes::queryParam(rq.query, "user_id", &has);
        if (!has || !int32Text(id) || rq.query != "user_id=" + id) return Routes::error(400, "the query is not user_id=N");
        std::lock_guard<std::mutex> hold(w->lock());
        w->questState->lastSupporter = std::atoll(id.c_str());
        return Reply::json(200, "{\"ok\":true}");
    });
    // A friend request to a greeting square's player.
    server.route("POST", "/fellow_requests/ask_stage_do", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "the request takes no body");
        bool has = false;
        const std::string ask = Routes::queryParam(rq.query, "ask_id", &has);
        static const std::regex kId("^-?[0-9]+$");
        if (!has || !std::regex_match(ask, kId) || rq.query != "ask_id=" + ask)
            return Routes::error(400, "the query is not ask_id=N");
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestState& q = *w->questState;
        // The quest result's request: the last stage's supporter, after its finish too.
        if (q.lastSupporter != 0 && ask == std::to_string(q.lastSupporter)) {
            q.fellowAsks.push_back(ask);
            return Reply::json(200, "{\"result\":\"ok\"}");
        }
        auto stage = q.stages.find(q.running);
        if (stage == q.stages.end()) return Routes::error(400, "no stage is running");
        if (!greetingUsers(stage->second, false).count(ask))
            return Routes::error(400, "user " + ask + " is no greeting square's player of the running stage");
        q.fellowAsks.push_back(ask);
        return Reply::json(200, "{\"result\":\"ok\"}");
    });
}

}  // namespace devserver
