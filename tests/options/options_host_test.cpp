// The device program plays the options from launch with the generated
// touch script (options_tour): from the arena hub's footer menu into the
// options, a slider, a push switch, a name and an age group typed and sent,
// then the account alone, registered by typing and changed (after the
// server refused a wrong current password), against the local server; the
// server's record afterwards, and the device's output, which tells typed
// text only by its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Options.h"
#include "support/TestSupport.h"

namespace {

using HostRun = testing_support::ProgramRun;

HostRun host(const testing_support::TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(all, tmp.file("host.log"));
}

// The file of that name somewhere below dir ("" when there is none).
std::string findFile(const std::string& dir, const std::string& name) {
    for (const std::string& entry : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + entry;
        if (entry == name) return path;
        if (testing_support::isDirectory(path)) {
            const std::string found = findFile(path, name);
            if (!found.empty()) return found;
        }
    }
    return "";
}

// One saved setting of the device's save database ("" when absent).
std::string setting(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT vol FROM " + table + " WHERE id = 1";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace

TEST(OptionsHost, TheTourChangesSoundPushNameAgeAndRegistersAndChangesTheAccount) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string screens = tmp.file("screens");
    HostRun r = host(tmp, {"--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                           "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                           std::string(MIVET_FIXTURES_DIR) + "/touches/options_tour.touches", "--frames", "5000000",
                           "--until-scene", "SceneOption#2", "--until-frames", "5200", "--screenshots", screens});
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;

    // The music slider dragged to level 2 and the sound back on, saved when the full options were left.
    const std::string save = findFile(tmp.file("device"), "save.sqlite3");
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(setting(save, "bgm_volume"), "22");
    EXPECT_EQ(setting(save, "sound_flag"), "1");

    std::lock_guard<std::mutex> hold(world.lock());
    const devserver::World::OptionsState& o = *world.optionsState;
    EXPECT_EQ(o.pushUpdates, 1);
    EXPECT_TRUE(o.push[2].get<picojson::object>().at("permitted").get<bool>());
    EXPECT_EQ(o.userUpdates, 1);
    EXPECT_EQ(world.player.user.at("name").get<std::string>(), "測試玩家二世");
    EXPECT_EQ(o.generation, 0);
    EXPECT_EQ(o.registrations, 1);
    EXPECT_EQ(o.accountUpdates, 1);
    EXPECT_TRUE(o.account.registered);
    EXPECT_EQ(o.account.email, "player.new@mivet.example");
    EXPECT_EQ(o.account.password, "new\"pass\\二");
    EXPECT_EQ(o.account.question, 8);
    EXPECT_EQ(o.account.answer, "高雄");

    // The passwords and the answer were typed, never printed.
    EXPECT_NE(r.output.find("type 8 characters"), std::string::npos);
    for (const char* secret : {"pa\"ss", "new\"pass", "wrong-pass", "高雄", "台北"})
        EXPECT_EQ(r.output.find(secret), std::string::npos) << secret;
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* shot : {"options_sound.png", "options_push_switched.png", "options_player_saved.png",
                             "account_check_popup.png", "account_display.png", "account_changed.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), shot), shots.end()) << shot;
}
