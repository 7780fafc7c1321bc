/*
 * Answers the timestamp list, the download list and push token uploads from one state kept in the
 * World, and lets tests or control paths change that state. Installing the routes first fills the
 * state from the "resources" section; after that the setters, the handlers and the control paths
 * all work on it under the world's lock. The timestamp answer joins two sources: the listed
 * directories and their times come from the state, the file names from the disk at each request.
 * Functions here take the lock themselves, so a caller must not already hold it.
 */
#include "routes/ResourceCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {
namespace resourcecheck {

const char* const kTimestampPattern = "/resources/timestamp\\.json";
const char* const kDownloadPattern = "/resources/download\\.json";
const char* const kUpdateTokenPattern = "/users/update_token";

namespace {

std::string param(const std::string& query, const std::string& name, bool* has = nullptr) {
    return Routes::queryParam(query, name, has);
}

// Accepts only text that strtod consumes to its end: "4" and "4.5" pass, "4x" and the empty string
// don't. The result counts only when true is returned, since "4x" still writes 4 to out.
bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Regular files directly below dir, sorted.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    // A directory that can't be opened counts as empty, so a listed name with no directory on disk
    // still appears in the timestamp list, with an empty array.
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // The leading dot rules out "." and ".." as well as hidden files.
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(name);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting makes the answer the same for the same files.
    std::sort(out.begin(), out.end());
    return out;
}

// A directory name of the served tree: plain parts joined by "/".
bool plainDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = dir.find('/', start);
        std::string part = dir.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a leading, trailing or doubled slash, so "/card", "card/" and
        // "a//b" fail while "card/sub" passes. Refusing ".." keeps the name from climbing above
        // the directory it is appended to.
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Builds a whole new state and swaps it in under the lock, so a request sees the old one or the
// new one, never a mix. Entries of the wrong type are skipped one by one, and push tokens recorded
// earlier are dropped with the old state.
void readSection(World& world) {
    const picojson::object& section = world.section("resources");
    World::ResourceCheckWorld fresh;
    auto version = section.find("version");
    if (version != section.end() && version->second.is<double>()) fresh.version = version->second.get<double>();
    auto times = section.find("times");
    if (times != section.end() && times->second.is<picojson::object>())
        for (const auto& t : times->second.get<picojson::object>())
            if (t.second.is<double>() && plainDirectory(t.first))
                fresh.times[t.first] = static_cast<long>(t.second.get<double>());
    auto downloads = section.find("download");
    if (downloads != section.end() && downloads->second.is<picojson::object>())
        for (const auto& list : downloads->second.get<picojson::object>()) {
            if (!list.second.is<picojson::array>()) continue;
            // The key is created before its names are read, so an empty array still yields a
            // listed key with no entries.
            std::vector<std::string>& names = fresh.downloads[list.first];
            for (const auto& n : list.second.get<picojson::array>())
                if (n.is<std::string>()) names.push_back(n.get<std::string>());
        }
    std::lock_guard<std::mutex> hold(world.lock());
    world.resourceCheck() = fresh;
}

Reply updateToken(World& world, const Request& rq) {
    // The token is the player's: no session, no player to give it to.
    if (rq.header("X-Session").empty()) return Reply::json(401, "{\"error\":\"no session\"}");
    // Compares just the first 16 characters, the length of "application/json", so a suffix such as
    // "; charset=utf-8" is accepted.
    if (rq.header("Content-Type").compare(0, 16, "application/json") != 0)
        return Reply::json(415, "{\"error\":\"not json\"}");
    picojson::value body;
    std::string error = picojson::parse(body, rq.body);
    if (!error.empty() || !body.is<picojson::object>()) return Reply::json(400, "{\"error\":\"body\"}");
    const picojson::object& o = body.get<picojson::object>();
    auto token = o.find("push_notification_token");
    // The size check refuses extra keys, even beside a valid token.
    if (o.size() != 1 || token == o.end() || !token->second.is<std::string>())
        return Reply::json(400, "{\"error\":\"push_notification_token\"}");
    std::lock_guard<std::mutex> hold(world.lock());
    // Uploads are appended and not merged: the same token sent twice is recorded twice, each time
    // with its session.
    world.resourceCheck().pushTokens.push_back({token->second.get<std::string>(), rq.header("X-Session")});
    return Reply::json(200, "{}");
}

}  // namespace

void setListVersion(World& world, double version) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.resourceCheck().version = version;
}

void setDirectoryTime(World& world, const std::string& dir, long seconds) {
    std::lock_guard<std::mutex> hold(world.lock());
    auto& times = world.resourceCheck().times;
    if (!dir.empty()) {
        times[dir] = seconds;
        return;
    }
    // Only directories already listed are touched; with none listed, an empty dir changes nothing.
    for (auto& t : times) t.second = seconds;
}

long directoryTime(World& world, const std::string& dir) {
    std::lock_guard<std::mutex> hold(world.lock());
    const auto& times = world.resourceCheck().times;
    auto it = times.find(dir);
    return it == times.end() ? 0 : it->second;
}

void setDownloads(World& world, const std::string& key, const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.resourceCheck().downloads[key] = names;
}

void eraseDownloads(World& world, const std::string& key) {
    std::lock_guard<std::mutex> hold(world.lock());
    world.resourceCheck().downloads.erase(key);
}

std::vector<std::string> pushTokens(World& world) {
    std::vector<std::string> out;
    // The loop runs over the copy pushUploads returns, so the lock is already released while the
    // tokens are gathered.
    for (const auto& t : pushUploads(world)) out.push_back(t.token);
    return out;
}

std::vector<World::ResourceCheckWorld::Token> pushUploads(World& world) {
    std::lock_guard<std::mutex> hold(world.lock());
    return world.resourceCheck().pushTokens;
}

std::string timestampList(World& world) {
    std::map<std::string, long> times;
    picojson::object out;
    {
        // The lock covers only the copying of times and version, so the directory reads below
        // don't hold up other requests.
        std::lock_guard<std::mutex> hold(world.lock());
        times = world.resourceCheck().times;
        out["version"] = picojson::value(world.resourceCheck().version);
    }
    for (const auto& t : times) {
        // The check is repeated here because setDirectoryTime stores whatever name a test passes;
        // a name that isn't plain is left out of the answer.
        if (!plainDirectory(t.first)) continue;
        picojson::array list;
        for (const std::string& name : filesIn(world.fixturesDir() + "/resources/" + t.first)) {
            picojson::object entry;
            entry["name"] = picojson::value(name);
            entry["time"] = picojson::value(static_cast<double>(t.second));
            list.emplace_back(entry);
        }
        out[t.first] = picojson::value(list);
    }
    return picojson::value(out).serialize();
}

std::string downloadList(World& world) {
    picojson::object out;
    // Held to the end because the loop walks the stored map itself and not a copy; no disk access
    // happens meanwhile.
    std::lock_guard<std::mutex> hold(world.lock());
    for (const auto& list : world.resourceCheck().downloads) {
        picojson::array entries;
        for (const std::string& name : list.second) {
            picojson::object entry;
            entry["name"] = picojson::value(name);
            entries.emplace_back(entry);
        }
        out[list.first] = picojson::value(entries);
    }
    return picojson::value(out).serialize();
}

}  // namespace resourcecheck

void installResourceCheckRoutes(Server& server, World& world) {
    namespace rc = resourcecheck;
    // Must come before the routes so that the first request finds the section's values. The
    // handlers keep a reference to world, which therefore has to outlive the server.
    rc::readSection(world);
    server.route("GET", rc::kTimestampPattern, [&world](const Request&) { return Reply::json(200, rc::timestampList(world)); });
    server.route("GET", rc::kDownloadPattern, [&world](const Request&) { return Reply::json(200, rc::downloadList(world)); });
    server.route("POST", rc::kUpdateTokenPattern, [&world](const Request& rq) { return rc::updateToken(world, rq); });

    server.route("GET", "/_devserver/resources/version", [&world](const Request& rq) {
        double v = 0;
        if (!rc::number(rc::param(rq.query, "set"), v)) return Reply::json(400, "{\"error\":\"set\"}");
        rc::setListVersion(world, v);
        return Reply::json(200, "{\"ok\":true}");
    });
    server.route("GET", "/_devserver/resources/time", [&world](const Request& rq) {
        std::string dir = rc::param(rq.query, "dir");
        if (!dir.empty() && !rc::plainDirectory(dir)) return Reply::json(400, "{\"error\":\"dir\"}");
        double v = 0;
        // A usable "set" wins over "advance"; when "set" is missing or not a number, "advance" is
        // tried before the 400.
        if (rc::number(rc::param(rq.query, "set"), v)) {
            rc::setDirectoryTime(world, dir, static_cast<long>(v));
        } else if (rc::number(rc::param(rq.query, "advance"), v)) {
            // Reading and adding happen under one lock, so two advances at once both count: 100
            // advanced twice by 60 ends at 220. Unlike "set", this doesn't list a new directory;
            // an unlisted one changes nothing and still gets 200.
            std::lock_guard<std::mutex> hold(world.lock());
            for (auto& t : world.resourceCheck().times)
                if (dir.empty() || t.first == dir) t.second += static_cast<long>(v);
        } else {
            return Reply::json(400, "{\"error\":\"set or advance\"}");
        }
        return Reply::json(200, "{\"ok\":true}");
    });
    server.route("GET", "/_devserver/push_tokens", [&world](const Request&) {
        std::string out;
        for (const auto& t : rc::pushUploads(world)) out += t.token + " " + t.session + "\n";
        return Reply::text(200, out);
    });
}

}  // namespace devserver
