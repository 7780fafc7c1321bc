/*
 * Loads the world description once, then registers the routes that serve it. The constructor
 * merges the JSON files' top-level sections into description_, which section hands out by
 * reference. install adds the file routes and each domain's routes; the file handlers capture this
 * and read from disk on every request, so the World must live as long as requests are served. The
 * card reply is built under lock_, while the master database's time is an atomic read without it.
 */
#include "World.h"

#include "Routes.h"
#include "routes/CardBox.h"
#include "routes/Domains.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace devserver {

namespace {
// False only when the file cannot be opened; an empty file gives true and an empty string.
bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
}  // namespace

World::World(std::string fixturesDir) : dir_(std::move(fixturesDir)) {
    // Without a folder the paths below would start at the filesystem root, so every section stays
    // empty.
    if (dir_.empty()) return;
    // "world.json" first, then every other description file of the folder in
    // name order; each adds its own top-level sections, so that a domain's
    // world lies in a file of its own ("quest.json", "room.json", ...).
    std::vector<std::string> names;
    if (DIR* d = ::opendir((dir_ + "/world").c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            // The size test drops a file named just ".json"; "world.json" is left out here because
            // it is put in front after the sort.
            if (name != "world.json" && name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), "world.json");
    for (const std::string& name : names) {
        std::string text;
        // A file that cannot be opened is skipped silently; one that opens but is not a JSON
        // object is reported.
        if (!readWhole(dir_ + "/world/" + name, text)) continue;
        picojson::value doc;
        std::string error = picojson::parse(doc, text);
        if (!error.empty() || !doc.is<picojson::object>()) {
            std::fprintf(stderr, "devserver: world/%s is not a JSON object: %s\n", name.c_str(), error.c_str());
            continue;
        }
        for (const auto& kv : doc.get<picojson::object>()) {
            // emplace never overwrites, so the earlier file wins: a "quest" section in world.json
            // beats one in quest.json.
            if (!description_.emplace(kv.first, kv.second).second)
                std::fprintf(stderr, "devserver: world/%s: section \"%s\" is described twice; the first is kept\n",
                             name.c_str(), kv.first.c_str());
        }
    }
}

const picojson::object& World::section(const std::string& name) const {
    // Static, so the reference returned for a missing section, or one that is not an object, stays
    // valid after the call.
    static const picojson::object empty;
    auto it = description_.find(name);
    return it != description_.end() && it->second.is<picojson::object>() ? it->second.get<picojson::object>() : empty;
}

std::string World::httpDate(long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's own tm, so several threads can format dates at once.
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// Checks the path part by part: "/resources/card/a.png" gives "card" and "a.png", then dir_ +
// "/resources/card/a.png". A doubled or trailing slash yields an empty part and fails. file may be
// set even when the result is false, as the stat comes last.
bool World::resourceFile(const std::string& path, std::string& file) const {
    const std::string prefix = "/resources/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = path.substr(prefix.size());
    size_t start = 0;
    for (;;) {
        size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    file = dir_ + "/resources/" + rest;
    struct stat st {};
    // Only regular files count, so a path naming a directory is refused.
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void World::install(Server& server) {
    // Before the served tree: its two lists are built from the world.
    installResourceCheckRoutes(server, *this);
    installDeckRoutes(server, *this);
    server.route("GET", std::string("/resources/db/") + kMasterDBName, [this](const Request&) {
        Reply reply;
        if (!readWhole(dir_ + "/masterdb/" + kMasterDBName, reply.body)) return Reply::json(404, "{}");
        reply.contentType = "application/octet-stream";
        // Read per request, so a time set after install shows in the next reply.
        long modified = masterModified_.load();
        if (modified > 0) reply.headers.emplace_back("Last-Modified", httpDate(modified));
        return reply;
    });
    // Registered after the master database, which keeps its own route.
    server.route("GET", "/resources/.+", [this](const Request& rq) {
        std::string file;
        Reply reply;
        // A refused path and an unreadable file get the same 404.
        if (!resourceFile(rq.path, file) || !readWhole(file, reply.body)) return Reply::json(404, "{\"error\":\"no file\"}");
        // The type follows the request path's suffix alone; the content is not examined.
        reply.contentType = rq.path.size() > 5 && rq.path.compare(rq.path.size() - 5, 5, ".json") == 0
                                ? "application/json"
                                : "application/octet-stream";
        return reply;
    });
    // Every domain's routes (routes/Domains.h), in the order listed there.
    installPlayerRoutes(server, *this);
    installStartupRoutes(server, *this);
    installPageRoutes(server, *this);
    installBattleRoutes(server, *this);
    installArenaRoutes(server, *this);
    installQuestSelectRoutes(server, *this);
    installMypageRoutes(server, *this);
    installRoomRoutes(server, *this);
    installJobRoutes(server, *this);
    installBathRoutes(server, *this);
    installOptionsRoutes(server, *this);
    installExchangeRoutes(server, *this);
    installDataExchangeRoutes(server, *this);
    installReinforceRoutes(server, *this);
    installContinueRoutes(server, *this);
    installWebPageRoutes(server, *this);
    installQuestResultRoutes(server, *this);
    installQuestRoutes(server, *this);
}

// lock_ is not recursive, so a caller already holding lock() must not call this.
std::string World::ownedCardsReply() {
    std::lock_guard<std::mutex> hold(lock_);
    // Before the card box exists, the reply still carries both lists, empty.
    return cardBox ? cardBox->reply() : std::string("{\"decks\":[],\"user_fairies\":[]}");
}

}  // namespace devserver
