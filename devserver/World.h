// The small deterministic world the local server speaks for: the player's
// owned cards and decks, the master database, and the resource tree, all
// read from the generated fixtures; the domains' own data comes from the
// world description "world/world.json" and the other "world/*.json" files
// beside it (read in name order), one top-level section per domain.
//
//   devserver::World world(MIVET_FIXTURES_DIR);
//   world.setMasterLastModified(1700000000);
//   world.install(server);   // GET /resources/db/<master database>,
//                            // GET /resources/<path> from <fixtures>/resources
//   server.fault("/resources/card/card_1001.png", cut);   // faults per file, as for any path
//
// Any thread.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <picojson.h>

#include "ReplayRule.h"
#include "Server.h"

namespace devserver {

struct CardBox;

class World {
public:
    static constexpr const char* kMasterDBName = "chibichara_mot_smile_gf_anim.ssd";

    // Reads the world description; a missing or broken one leaves every
    // section empty.
    explicit World(std::string fixturesDir);
    // The resource and owned-cards routes, then every domain's (routes/Domains.h).
    void install(Server& server);

    // One top-level section of the world description as it was read (an
    // empty object when there is none). Domains copy what they change into
    // state of their own and guard it with lock().
    const picojson::object& section(const std::string& name) const;
    // The "user_cards" reply: the card box's cards and decks (none before
    // the routes are installed). Takes lock().
    std::string ownedCardsReply();
    std::mutex& lock() { return lock_; }
    const std::string& fixturesDir() const { return dir_; }
    // The master database's "Last-Modified" (seconds since the epoch); 0
    // sends no such header.
    void setMasterLastModified(long seconds) { masterModified_.store(seconds); }

    // The same time as an HTTP date ("Tue, 14 Nov 2023 22:13:20 GMT").
    static std::string httpDate(long seconds);

    // The file below <fixtures>/resources a request path names
    // ("/resources/card/a.png"); false for a path with an empty, "." or ".."
    // part, or one outside "/resources/".
    bool resourceFile(const std::string& path, std::string& file) const;

    // ---- the replay rule every state-changing route answers repeats by
    // (ReplayRule.h): one record for the whole server.
    ReplayRule& replays() { return replays_; }

    // ---- resource check and push tokens (routes/ResourceCheck.cpp) ----------
    // The timestamp list's version and each listed directory's time, the
    // optional downloads, and the push tokens "users/update_token" accepted.
    // Read from the "resources" section when the routes are installed; moved
    // through routes/ResourceCheck.h or the control paths. Under lock().
    struct ResourceCheckWorld {
        double version = 0;
        std::map<std::string, long> times;                        // directory -> seconds since the epoch
        std::map<std::string, std::vector<std::string>> downloads;  // "snd", "voice" -> file names
        struct Token {
            std::string token;
            std::string session;  // the X-Session it came with ("" when none)
        };
        std::vector<Token> pushTokens;
    };
    ResourceCheckWorld& resourceCheck() { return resourceCheck_; }

    // ---- player domain (routes/Player.cpp) -------------------------------
    // The player record ("users/home.json") and the recovery items, copied
    // from the world's "player" section when the routes are installed. The
    // item uses change them; tests may set them. Guard with lock().
    struct PlayerState {
        picojson::object user;    // the keys of the game's player record
        picojson::object items;   // "stamina_recover", "ap_recover": arrays of items
        int staminaSeconds = 180;  // natural recovery: seconds per point
        int apSeconds = 60;
    };
    PlayerState player;

    // ---- start-up (routes/Startup.cpp): sessions, registration, the update
    // check's answer, maintenance and the tutorial's start; guarded by lock().
    struct StartupState {
        bool everyDeviceKnown = true;  // "returning": any device key is a player's
        std::map<std::string, picojson::object> players;  // registered device key -> user
        picojson::object userTemplate;  // the user a session or registration gives
        bool newPlayerTutee = true;     // a registered player starts inside the tutorial
        bool returningTutee = false;    // a known player is still inside the tutorial
        picojson::array resources;      // the session's "resources" (type 17 names)
        std::string key = "zp-fixture-key";
        bool needUpdate = false;
        bool appReview = false;
        bool maintenance = false;        // every start-up path answers 503
        int registerWithoutUser = 0;     // that many registrations answered without a user
        std::map<std::string, std::string> sessions;  // session id -> device key
        int nextSession = 1;
    };
    StartupState startup;

    // ---- battles (routes/Battle.cpp): the arena's offer, the battles started
    // and their finishes, guarded by lock().
    struct BattleState;
    std::shared_ptr<BattleState> battleState;

    // ---- the arena (routes/Arena.cpp): the hub's record, from the world's
    // "arena" section when the routes are installed; an arena battle's
    // finish changes it. Guarded by lock().
    struct ArenaState {
        picojson::object config;  // the section as read
        long long rank = 1, maxRank = 1, point = 0;
        long long attackWin = 0, attackLose = 0, defenseWin = 0, defenseLose = 0;
        long long winsToRankUp = 0, lossesToRankDown = 0;
        long long combo = 0, maxCombo = 0, comboEnd = 0;  // comboEnd: Unix seconds, 0 none
        picojson::array attackHistory, defenseHistory;
        std::vector<int> readDemos;  // "tutorials/read_demo" calls, in order
        int finished = 0;            // arena battles finished
    };
    std::shared_ptr<ArenaState> arenaState;
    // ---- the player's card box (routes/CardBox.h): owned cards and decks for
    // "user_cards", the deck saves, the battles and reinforce; made when the
    // routes are installed, guarded by lock().
    std::shared_ptr<CardBox> cardBox;
    // ---- the continue after a defeat (routes/Continue.h), guarded by lock().
    struct ContinueState;
    std::shared_ptr<ContinueState> continueState;
    // ---- the quest map (routes/Quest.h): the world's stages and the running one, guarded by lock().
    struct QuestState;
    std::shared_ptr<QuestState> questState;
    // ---- the quest result's finish replies and pages (routes/QuestResult.h), guarded by lock().
    struct QuestResultState;
    std::shared_ptr<QuestResultState> questResultState;
    // ---- quest select's lists (routes/QuestSelect.h), guarded by lock().
    struct QuestSelectState;
    std::shared_ptr<QuestSelectState> questSelectState;
    // ---- my page's banners, home message and pages (routes/Mypage.h), guarded by lock().
    struct MypageState;
    std::shared_ptr<MypageState> mypageState;
    // ---- the character room (routes/Room.h), guarded by lock().
    struct RoomState;
    std::shared_ptr<RoomState> roomState;
    // ---- the bath's script, stock and bonds (routes/Bath.h), guarded by lock().
    struct BathState;
    std::shared_ptr<BathState> bathState;
    // ---- the options and the game account (routes/Options.h), guarded by lock().
    struct OptionsState;
    std::shared_ptr<OptionsState> optionsState;
    // ---- the exchange shops (routes/Exchange.h), guarded by lock().
    struct ExchangeState;
    std::shared_ptr<ExchangeState> exchangeState;
    // ---- the data exchange (routes/DataExchange.h), guarded by lock().
    struct DataExchangeState;
    std::shared_ptr<DataExchangeState> dataExchangeState;
    // ---- reinforce's switches and the executes received (routes/Reinforce.cpp), guarded by lock().
    struct ReinforceState;
    std::shared_ptr<ReinforceState> reinforceState;

private:
    ReplayRule replays_;
    ResourceCheckWorld resourceCheck_;
    std::string dir_;
    std::atomic<long> masterModified_{0};
    picojson::object description_;
    std::mutex lock_;
};

}  // namespace devserver
