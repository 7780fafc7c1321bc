// The small deterministic world the local server speaks for: the player's
// owned cards and decks, the master database, and the resource tree, all
// read from the generated fixtures.
//
//   devserver::World world(MIVET_FIXTURES_DIR);
//   world.setMasterLastModified(1700000000);
//   world.install(server);   // GET /user_cards, GET /resources/db/<master database>,
//                            // GET /resources/<path> from <fixtures>/resources
//   server.fault("/resources/card/card_1001.png", cut);   // faults per file, as for any path
//
// Any thread.
#pragma once
#include <atomic>
#include <string>

#include "Server.h"

namespace devserver {

class World {
public:
    static constexpr const char* kMasterDBName = "chibichara_mot_smile_gf_anim.ssd";

    explicit World(std::string fixturesDir) : dir_(std::move(fixturesDir)) {}
    void install(Server& server);
    // The master database's "Last-Modified" (seconds since the epoch); 0
    // sends no such header.
    void setMasterLastModified(long seconds) { masterModified_.store(seconds); }

    // The same time as an HTTP date ("Tue, 14 Nov 2023 22:13:20 GMT").
    static std::string httpDate(long seconds);

    // The file below <fixtures>/resources a request path names
    // ("/resources/card/a.png"); false for a path with an empty, "." or ".."
    // part, or one outside "/resources/".
    bool resourceFile(const std::string& path, std::string& file) const;

private:
    std::string dir_;
    std::atomic<long> masterModified_{0};
};

}  // namespace devserver
