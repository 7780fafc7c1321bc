#include "World.h"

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

std::string World::httpDate(long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

void World::install(Server& server) {
    server.route("GET", "/user_cards", [this](const Request&) {
        std::string body;
        if (!readWhole(dir_ + "/masterdb/user_cards.json", body)) return Reply::json(500, "{\"error\":\"fixture\"}");
        return Reply::json(200, body);
    });
    server.route("GET", std::string("/resources/db/") + kMasterDBName, [this](const Request&) {
        Reply reply;
        if (!readWhole(dir_ + "/masterdb/" + kMasterDBName, reply.body)) return Reply::json(404, "{}");
        reply.contentType = "application/octet-stream";
        long modified = masterModified_.load();
        if (modified > 0) reply.headers.emplace_back("Last-Modified", httpDate(modified));
        return reply;
    });
}

}  // namespace devserver
