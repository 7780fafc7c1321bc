#include "World.h"

#include "Routes.h"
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
    if (dir_.empty()) return;
    // "world.json" first, then every other description file of the folder in
    // name order; each adds its own top-level sections, so that a domain's
    // world lies in a file of its own ("quest.json", "room.json", ...).
    std::vector<std::string> names;
    if (DIR* d = ::opendir((dir_ + "/world").c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "world.json" && name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), "world.json");
    for (const std::string& name : names) {
        std::string text;
        if (!readWhole(dir_ + "/world/" + name, text)) continue;
        picojson::value doc;
        std::string error = picojson::parse(doc, text);
        if (!error.empty() || !doc.is<picojson::object>()) {
            std::fprintf(stderr, "devserver: world/%s is not a JSON object: %s\n", name.c_str(), error.c_str());
            continue;
        }
        for (const auto& kv : doc.get<picojson::object>()) {
            if (!description_.emplace(kv.first, kv.second).second)
                std::fprintf(stderr, "devserver: world/%s: section \"%s\" is described twice; the first is kept\n",
                             name.c_str(), kv.first.c_str());
        }
    }
}

const picojson::object& World::section(const std::string& name) const {
    static const picojson::object empty;
    auto it = description_.find(name);
    return it != description_.end() && it->second.is<picojson::object>() ? it->second.get<picojson::object>() : empty;
}

std::string World::httpDate(long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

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
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void World::install(Server& server) {
    // Before the served tree: its two lists are built from the world.
    installResourceCheckRoutes(server, *this);
    server.route("GET", "/user_cards", [this](const Request&) { return Reply::json(200, ownedCardsReply()); });
    server.route("GET", std::string("/resources/db/") + kMasterDBName, [this](const Request&) {
        Reply reply;
        if (!readWhole(dir_ + "/masterdb/" + kMasterDBName, reply.body)) return Reply::json(404, "{}");
        reply.contentType = "application/octet-stream";
        long modified = masterModified_.load();
        if (modified > 0) reply.headers.emplace_back("Last-Modified", httpDate(modified));
        return reply;
    });
    // Registered after the master database, which keeps its own route.
    server.route("GET", "/resources/.+", [this](const Request& rq) {
        std::string file;
        Reply reply;
        if (!resourceFile(rq.path, file) || !readWhole(file, reply.body)) return Reply::json(404, "{\"error\":\"no file\"}");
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
    installContinueRoutes(server, *this);
    installQuestRoutes(server, *this);
}

// The player's owned cards and decks as "user_cards" answers them: the
// battle section's cards and decks, so that the decks a screen shows are the
// ones the battles are fought with. Deck 0 is the main and offensive deck,
// the last full one the defensive deck.
std::string World::ownedCardsReply() const {
    const picojson::object& battles = section("battles");
    picojson::array fairies, decks;
    auto at = [](const picojson::object& o, const char* key) -> const picojson::value* {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &it->second;
    };
    if (const picojson::value* cards = at(battles, "player_cards"); cards && cards->is<picojson::array>()) {
        for (const picojson::value& c : cards->get<picojson::array>()) {
            if (!c.is<picojson::object>()) continue;
            const picojson::object& card = c.get<picojson::object>();
            picojson::object f;
            for (const char* key : {"fairy_id", "limit_break_count", "trademark_id", "hp", "attack"})
                if (const picojson::value* v = at(card, key)) f[key] = *v;
            if (const picojson::value* id = at(card, "user_fairy_id")) f["id"] = *id;
            const picojson::value* level = at(card, "level");
            f["level"] = level ? *level : picojson::value(20.0);
            fairies.push_back(picojson::value(f));
        }
    }
    if (const picojson::value* all = at(battles, "player_decks"); all && all->is<picojson::array>()) {
        const picojson::array& list = all->get<picojson::array>();
        int defensive = 0;
        for (std::size_t d = 0; d < list.size(); ++d) {
            if (!list[d].is<picojson::array>()) continue;
            bool full = list[d].get<picojson::array>().size() == 9;
            for (const picojson::value& slot : list[d].get<picojson::array>())
                full = full && Routes::integer(slot) > 0;
            if (full) defensive = static_cast<int>(d);
        }
        for (std::size_t d = 0; d < list.size() && d < 5; ++d) {
            picojson::object deck;
            deck["sort_order"] = picojson::value(static_cast<double>(d));
            deck["main"] = picojson::value(d == 0);
            deck["offensive"] = picojson::value(d == 0);
            deck["defensive"] = picojson::value(static_cast<int>(d) == defensive);
            picojson::array slots;
            if (list[d].is<picojson::array>()) {
                const picojson::array& ids = list[d].get<picojson::array>();
                for (std::size_t p = 0; p < ids.size() && p < 9; ++p) {
                    if (Routes::integer(ids[p]) <= 0) continue;
                    picojson::object entry;
                    entry["position"] = picojson::value(static_cast<double>(p));
                    entry["user_fairy_id"] = ids[p];
                    slots.push_back(picojson::value(entry));
                }
            }
            deck["deck_user_fairies"] = picojson::value(slots);
            decks.push_back(picojson::value(deck));
        }
    }
    picojson::object reply;
    reply["user_fairies"] = picojson::value(fairies);
    reply["decks"] = picojson::value(decks);
    return picojson::value(reply).serialize();
}

}  // namespace devserver
