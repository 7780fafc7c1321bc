// The quest result's side of the game server: the keys a cleared stage's
// finish reply carries (read by the finish route in routes/Quest.cpp), the
// page a reply's "next_url" names and a control path.
//
//   GET /_devserver/quest_finish?stage=N&reply=NAME   stage N's next finishes answer reply NAME
//                                                     (reply= alone: the plain reply; control)
//   GET /_devserver/quest_finish                      the pages visited, one "host session query" a line
//   GET /quest_result/next.html?stage_id=N            the page "next_url" opens: a small page; the
//                                                     visit is recorded (the Host it came under and
//                                                     whether it carried the session)
#include "routes/QuestResult.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

// Section holding two objects: "replies" maps a reply name to its definition, "stages" maps a
// stage id to one of those names.
const char* const kSection = "quest_finish";

std::string encoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, or the loop would never end.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Every text below v with the addresses filled in.
void fillAddresses(picojson::value& v, const std::string& host) {
    if (v.is<std::string>()) {
        std::string text = v.get<std::string>();
        if (text.find('{') == std::string::npos) return;
        const std::string port = host.find(':') == std::string::npos ? "" : host.substr(host.find(':'));
        const std::string game = "http://" + host, other = "http://localhost" + port;
        replaceAll(text, "{game_encoded}", encoded(game));
        replaceAll(text, "{other_encoded}", encoded(other));
        replaceAll(text, "{game}", game);
        replaceAll(text, "{other}", other);
        v = picojson::value(text);
    } else if (v.is<picojson::array>()) {
        for (picojson::value& e : v.get<picojson::array>()) fillAddresses(e, host);
    } else if (v.is<picojson::object>()) {
        // Only member values are filled, member names stay as written. Numbers, booleans and null
        // match no branch and are left alone.
        for (auto& kv : v.get<picojson::object>()) fillAddresses(kv.second, host);
    }
}

// The statuses without a sequence go to the card drops, in order, the list
// repeating; those with one stay as written.
picojson::array dropStatuses(const picojson::array& statuses, const picojson::array& drops) {
    // Statuses that are not objects land in neither list and so drop out of the result.
    picojson::array fixed, cycled;
    for (const picojson::value& s : statuses) {
        if (s.is<picojson::object>() && s.get<picojson::object>().count("sequence")) fixed.push_back(s);
        else if (s.is<picojson::object>()) cycled.push_back(s);
    }
    // Without this return the modulo below would divide by zero when a drop matches.
    if (cycled.empty()) return fixed;
    std::size_t k = 0;
    for (const picojson::value& d : drops) {
        if (!d.is<picojson::object>()) continue;
        const picojson::object& o = d.get<picojson::object>();
        auto type = o.find("type");
        auto sequence = o.find("sequence");
        if (type == o.end() || !type->second.is<std::string>() || sequence == o.end()) continue;
        if (type->second.get<std::string>() != "Fairy" && type->second.get<std::string>() != "Oval") continue;
        // Works on a copy, so one status can serve several drops. The counter moves only for drops
        // that pass the checks above: statuses A and B with three such drops give A, B, A.
        picojson::object status = cycled[k++ % cycled.size()].get<picojson::object>();
        // The sequence is always written as a string, so a drop's number 3 becomes "3".
        status["sequence"] =
            sequence->second.is<std::string>() ? sequence->second : picojson::value(sequence->second.to_str());
        fixed.push_back(picojson::value(status));
    }
    return fixed;
}

}  // namespace

// Looks the name up under "replies" and works on a copy of its keys, so the addresses and drop
// statuses filled in for one request never reach the section. An empty or unknown name returns
// with found unset and no keys.
FinishKeys namedFinishKeys(const picojson::object& section, const std::string& name, const picojson::array& drops,
                           const std::string& host) {
    FinishKeys out;
    auto replies = section.find("replies");
    if (name.empty() || replies == section.end() || !replies->second.is<picojson::object>()) return out;
    const picojson::object& all = replies->second.get<picojson::object>();
    auto reply = all.find(name);
    if (reply == all.end() || !reply->second.is<picojson::object>()) return out;
    const picojson::object& r = reply->second.get<picojson::object>();
    // Set before "keys" is looked at, so a reply without keys still counts as known and the
    // control path accepts it.
    out.found = true;
    out.bare = r.count("bare") && r.at("bare").evaluate_as_boolean();
    if (r.count("keys") && r.at("keys").is<picojson::object>()) out.keys = r.at("keys").get<picojson::object>();
    for (auto& kv : out.keys) fillAddresses(kv.second, host);
    auto statuses = out.keys.find("drop_card_status");
    if (statuses != out.keys.end() && statuses->second.is<picojson::array>())
        statuses->second = picojson::value(dropStatuses(statuses->second.get<picojson::array>(), drops));
    return out;
}

// Takes no lock, though the control path changes the same state under world.lock(). The caller
// must already hold it; locking a std::mutex again here would deadlock.
FinishKeys stageFinishKeys(World& world, int stageId, const picojson::array& drops, const std::string& host) {
    const picojson::object& section = world.section(kSection);
    std::string name;
    const World::QuestResultState& s = *world.questResultState;
    auto chosen = s.chosen.find(stageId);
    // A choice made through the control path wins over the section's "stages", even when it is the
    // empty name: that one finds no reply, which is how a stage is put back to the plain finish.
    if (chosen != s.chosen.end()) {
        name = chosen->second;
    } else {
        auto stages = section.find("stages");
        if (stages != section.end() && stages->second.is<picojson::object>()) {
            const picojson::object& map = stages->second.get<picojson::object>();
            auto it = map.find(std::to_string(stageId));
            if (it != map.end() && it->second.is<std::string>()) name = it->second.get<std::string>();
        }
    }
    return namedFinishKeys(section, name, drops, host);
}

// Must run before stageFinishKeys, which dereferences the state created here. The handlers keep a
// pointer to the world, so it has to outlive the server's routes.
void installQuestResultRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.questResultState = std::make_shared<World::QuestResultState>();
    }
    World* w = &world;
    server.route("GET", "/_devserver/quest_finish", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        World::QuestResultState& s = *w->questResultState;
        bool hasStage = false, hasReply = false;
        const std::string stage = Routes::queryParam(rq.query, "stage", &hasStage);
        const std::string reply = Routes::queryParam(rq.query, "reply", &hasReply);
        // Only a query with neither parameter lists the pages; one with just one of them falls
        // through to the 400 below.
        if (!hasStage && !hasReply) {
            std::ostringstream list;
            for (const auto& p : s.pages) list << p.host << ' ' << (p.session ? 1 : 0) << ' ' << p.query << '\n';
            return Reply::text(200, list.str());
        }
        char* end = nullptr;
        const long id = std::strtol(stage.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12x" leaves end on the 'x' and is
        // refused. An empty stage needs its own test, because end then points at the terminator.
        // "reply=" passes, a missing reply does not.
        if (!hasStage || stage.empty() || *end || !hasReply) return Routes::error(400, "the query is not stage=N&reply=NAME");
        // Only found matters here, so empty drops and host will do. An unknown name is refused
        // now, since a later finish would just treat it as having no keys.
        if (!reply.empty() && !namedFinishKeys(w->section(kSection), reply, {}, "").found)
            return Routes::error(404, "no reply " + reply);
        // Replaces an earlier choice for the stage and is not used up by a finish.
        s.chosen[static_cast<int>(id)] = reply;
        return Reply::json(200, "{\"result\":\"ok\"}");
    });
    server.route("GET", "/quest_result/next\\.html", [w](const Request& rq) {
        {
            std::lock_guard<std::mutex> hold(w->lock());
            World::QuestResultState::PageVisit visit;
            visit.host = rq.header("Host");
            // A parameter that is present but empty counts as no session.
            visit.session = !Routes::queryParam(rq.query, "_masquerade_session").empty();
            // The session itself is not kept: the record is listed in the clear.
            std::istringstream in(rq.query);
            // Rebuilds the query without the session pair, whose prefix is 20 characters long:
            // "stage_id=7&_masquerade_session=abc&x=1" is recorded as "stage_id=7&x=1".
            std::string pair;
            while (std::getline(in, pair, '&'))
                if (pair.compare(0, 20, "_masquerade_session=") != 0)
                    visit.query += (visit.query.empty() ? "" : "&") + pair;
            w->questResultState->pages.push_back(visit);
        }
        Reply r = Reply::text(200,
                              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>活動結果</title></head>"
                              "<body><h1>活動結果</h1></body></html>");
        // The body is markup with UTF-8 text, so the type is set explicitly for a browser to
        // render it as a page.
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
}

}  // namespace devserver
