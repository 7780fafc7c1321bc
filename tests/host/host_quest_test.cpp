// The device program plays stages from launch with the generated touch
// scripts, against the local game and resource server: the start-up, my
// page's quest button, quest select's area and stage rows, a supporter and
// the final check's start (the start call, the stage's files), then on the
// map the opening and a tap that rolls the die, a walk, an NPC battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/routes/QuestSelect.h"
#include "engine/Image.h"
#include "support/HostPlay.h"

namespace {

// The first 32-bit word of the resume state file under the device's folder.
int32_t restoreState(const std::string& dir) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) {
            const int32_t s = restoreState(path);
            if (s >= 0) return s;
        } else if (name == "restore.rd") {
            const std::string bytes = testing_support::readFile(path);
            if (bytes.size() < 4) return -1;
            return static_cast<int32_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8 |
                                        static_cast<uint8_t>(bytes[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24);
        }
    }
    return -1;
}

// The picture's pixel at surface (x, y), as r, g, b.
std::vector<int> pixel(const std::string& file, int x, int y) {
    kite::Image* img = new kite::Image();
    std::vector<int> rgb;
    if (img->initWithImageFile(file) && x < img->getWidth() && y < img->getHeight()) {
        const std::vector<uint8_t>& p = img->getData();
        const std::size_t at = (static_cast<std::size_t>(y) * img->getWidth() + x) * 4;
        rgb = {p[at], p[at + 1], p[at + 2]};
    }
    img->release();
    return rgb;
}

// The world's set-up the scripts' "#run control" asks for: the stage lists
// the first stage's supporters (the game starts no stage without one).
std::function<void(devserver::World&)> lendSupporters(int stage) {
    return [stage](devserver::World& w) {
        std::lock_guard<std::mutex> hold(w.lock());
        devserver::questselect::lendSupporters(w, stage, 100101);
    };
}

// The requests of quest select's way to the stage and its start, in order
// ("METHOD PATH BODY"; bodies of GETs left out).
std::vector<std::string> wayToStage(const devserver::Server& server) {
    std::vector<std::string> out;
    for (const devserver::Request& q : server.requests())
        if (q.path == "/stages" || q.path.compare(0, 13, "/middle_areas") == 0 || q.path.compare(0, 12, "/small_areas") == 0 ||
            (q.path.compare(0, 8, "/stages/") == 0 &&
             (q.path.find("/supporters") != std::string::npos || q.path.find("/start.json") != std::string::npos)))
            out.push_back(q.method + " " + q.path + (q.method == "POST" ? " " + q.body : std::string()));
    return out;
}

}  // namespace

TEST(HostQuest, TheTouchScriptOpensStage100103AndRollsTheDie) {
    testing_support::HostPlay play("quest.touches", {"--until-scene", "mivet.SceneQuest", "--until-frames", "420"},
                                   lendSupporters(100103));
    const testing_support::ProgramRun& r = play.run;
    ASSERT_EQ(r.status, 0) << r.output;
    // My page's quest button, the area list, area 1001's stages, stage
    // 100103's supporters, its start with the friend the screen lists first.
    EXPECT_EQ(wayToStage(play.server),
              (std::vector<std::string>{"GET /stages", "GET /small_areas/1001/stages", "GET /stages/100103/supporters",
                                        "POST /stages/100103/start.json { \"supporter_user_id\": 2101 }"}));
    EXPECT_NE(r.output.find("starts on mivet::SceneQuest"), std::string::npos) << r.output;
    // The opening saved the first square.
    EXPECT_EQ(restoreState(play.device), 2);
    const std::string& screens = play.screens;
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"quest_opening_cover.png", "quest_opening.png", "quest_idle.png", "quest_die.png"})
        ASSERT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
    // Where the Go button waited, the die shows its face, white above its
    // middle (no face has a pip there).
    const std::vector<int> idle = pixel(screens + "/quest_idle.png", 320, 823);
    const std::vector<int> die = pixel(screens + "/quest_die.png", 320, 823);
    ASSERT_EQ(die.size(), 3u);
    EXPECT_GT(die[0] + die[1] + die[2], 3 * 230) << die[0] << "," << die[1] << "," << die[2];
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_LT(idle[0] + idle[1] + idle[2], 3 * 230) << idle[0] << "," << idle[1] << "," << idle[2];
}

TEST(HostQuest, TheWalkScriptWalksStage100104RoundItsLoop) {
    testing_support::HostPlay play("quest-walk.touches", {"--until-scene", "mivet.SceneQuest", "--until-frames", "1500"},
                                   lendSupporters(100104));
    const testing_support::ProgramRun& r = play.run;
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> way = wayToStage(play.server);
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(way.back(), "POST /stages/100104/start.json { \"supporter_user_id\": 2101 }");
    // Steps that ended on squares without a gimmick were saved.
    EXPECT_EQ(restoreState(play.device), 3);
    const std::vector<std::string> shots = testing_support::listDir(play.screens);
    EXPECT_NE(std::find(shots.begin(), shots.end(), "quest_walk_1490.png"), shots.end());
}

// Stage 100105's NPC square: the stage is suspended, the player refreshed
// and the battle against the NPC started. The server's log shows what the
// map sent on its way out, in order. (The run ends once the battle is up:
// how the scripted battle goes depends on when the replies arrive.)
TEST(HostQuest, TheBattleScriptSuspendsTheStageRefreshesThePlayerAndStartsItsNpcBattle) {
    testing_support::HostPlay play("quest-battle-100105.touches", {"--until-scene", "SceneBattle", "--until-frames", "60"},
                                   lendSupporters(100105));
    const testing_support::ProgramRun& r = play.run;
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<devserver::Request> log = play.server.requests();
    auto find = [&](const char* method, const char* path, std::size_t from) {
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i].method == method && log[i].path == path) return i;
        return log.size();
    };
    std::size_t suspends = 0;
    for (const devserver::Request& q : log) suspends += q.path == "/stages/100105/suspend.json";
    EXPECT_EQ(suspends, 1u);
    const std::size_t suspend = find("POST", "/stages/100105/suspend.json", 0);
    ASSERT_LT(suspend, log.size());
    const devserver::Request& s = log[suspend];
    EXPECT_EQ(s.replyStatus, 200) << s.body;
    picojson::value v;
    ASSERT_TRUE(picojson::parse(v, s.body).empty()) << s.body;
    ASSERT_TRUE(v.is<picojson::object>());
    const picojson::object& body = v.get<picojson::object>();
    EXPECT_EQ(body.size(), 8u) << s.body;
    EXPECT_EQ(body.at("user_id").get<int64_t>(), 1001);
    EXPECT_EQ(body.at("stage_id").get<int64_t>(), 100105);
    EXPECT_EQ(body.at("supporter_user_id").get<int64_t>(), 2101);  // the friend chosen on quest select
    EXPECT_EQ(body.at("deck_sort_order").get<int64_t>(), 2);  // the player's main deck, the second
    EXPECT_EQ(body.at("challenge_count").get<int64_t>(), 2);
    // Every square and piece walked from the start up to the NPC square,
    // each id a text: the same route whatever the die rolled.
    const picojson::array& ids = body.at("check_ids").get<picojson::array>();
    EXPECT_EQ(ids.size(), 15u) << s.body;
    for (const picojson::value& id : ids) EXPECT_TRUE(id.is<std::string>()) << s.body;
    EXPECT_GE(body.at("total_exp").get<int64_t>(), 0);
    EXPECT_GE(body.at("total_point").get<int64_t>(), 0);
    // Then the player's refresh, with the session and no body; then the
    // battle against the stage's NPC.
    const std::size_t home = find("GET", "/users/home.json", suspend + 1);
    ASSERT_LT(home, log.size());
    EXPECT_EQ(log[home].replyStatus, 200);
    EXPECT_TRUE(log[home].body.empty());
    EXPECT_FALSE(log[home].header("X-Session").empty());
    const std::size_t battle = find("POST", "/npc_battles", home + 1);
    ASSERT_LT(battle, log.size());
    EXPECT_EQ(log[battle].replyStatus, 200) << log[battle].body;
    EXPECT_NE(log[battle].body.find("\"npc_user_id\":7001"), std::string::npos) << log[battle].body;
    EXPECT_NE(log[battle].body.find("\"stage_id\":100105"), std::string::npos) << log[battle].body;
}
