// The quest map's server: the world's stages and the stage start.
//
//   POST /stages/<id>/start.json[?event_id=N]   body exactly { "supporter_user_id": N }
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

#include "Routes.h"
#include "routes/Domains.h"
#include "routes/Quest.h"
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
        ++q.starts;
        return Reply::json(200, stage->second);
    });
}

}  // namespace devserver
