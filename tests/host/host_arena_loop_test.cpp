// The device program plays the arena loop from launch with the generated
// touch script: the start-up, the hub's challenge, the pre-battle panel, a
// battle fought line by line to its verdict, the finish call, the result's
// screens and the hub again, against the local game and resource server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <picojson.h>

#include <cstdlib>

#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

namespace {

using HostRun = testing_support::ProgramRun;

HostRun host(const testing_support::TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(all, tmp.file("host.log"));
}

// The hub's status as the server answers it now.
picojson::object arenaStatus(const devserver::Server& server) {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    gameData::Set_HostUrl(server.baseUrl());  // the session goes to the game server only
    gameData::getInstance()->setSessionId("sess-loop");
    int length = 0, status = 0;
    char* bytes = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, (server.baseUrl() + "battle_arena").c_str(),
                                            nullptr, &length, &status, true, false);
    picojson::value v;
    if (bytes && status == 200) picojson::parse(v, std::string(bytes, static_cast<size_t>(length)));
    std::free(bytes);
    gameData::getInstance()->setSessionId(nullptr);
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
}

long long number(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<int64_t>() ? it->second.get<int64_t>() : -1;
}

size_t rows(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::array>() ? it->second.get<picojson::array>().size() : 0;
}

}  // namespace

TEST(HostArenaLoop, TheTouchScriptPlaysAnArenaBattleAndComesBackToTheHubWithTheNewRecord) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const picojson::object before = arenaStatus(server);
    ASSERT_GT(number(before, "point"), 0);
    const std::string screens = tmp.file("screens");
    // Every wait of the script is anchored on a screen's arrival or a moment
    // of the game; the frame limit only stops a run that lost its way.
    HostRun r = host(tmp, {"--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                           "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                           std::string(MIVET_FIXTURES_DIR) + "/touches/arena_loop.touches", "--frames", "5000000",
                           "--until-moment", "arena-hub-idle#2", "--until-frames", "60", "--screenshots",
                           screens});
    ASSERT_EQ(r.status, 0) << r.output;
    // My page's footer leads to the hub.
    EXPECT_NE(r.output.find("touch section 3 starts on mypage-idle"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("touch section 4 starts on mivet::SceneBattleArena"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("touch section 6 starts on SceneBattle"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("touch section 7 starts on arena-line-choice"), std::string::npos) << r.output;
    // The battle's own pictures are all on the device from its first frame.
    for (const char* picture : {"number_battle", "font22_q", "font30_q", "cmm_balloon_1"})
        EXPECT_EQ(r.output.find(std::string("texture ") + picture), std::string::npos) << picture;
    EXPECT_NE(r.output.find("reached arena-hub-idle"), std::string::npos) << r.output;
    std::string start, finish;
    int hubCalls = 0;
    for (const devserver::Request& q : server.requests()) {
        if (q.method == "POST" && q.path == "/battles") start = q.body;
        if (q.method == "POST" && q.path == "/battles/1/finish") finish = q.body;
        if (q.method == "GET" && q.path == "/battle_arena") ++hubCalls;
    }
    // The hub asked before the battle and again after it: the second
    // answer is the server's record after the finish.
    EXPECT_EQ(hubCalls, 3);  // ours before the run, the device's two
    const picojson::object after = arenaStatus(server);
    server.stop();
    EXPECT_GT(number(after, "point"), number(before, "point"));
    EXPECT_EQ(number(after, "total_win"), number(before, "total_win") + 1);
    EXPECT_EQ(number(after, "attack_win"), number(before, "attack_win") + 1);
    EXPECT_EQ(rows(after, "attack_history"), rows(before, "attack_history") + 1);
    ASSERT_FALSE(start.empty()) << "no arena start call";
    ASSERT_FALSE(finish.empty()) << "no finish call";
    // Fought with the offensive deck's nine cards, the world's battle is won.
    EXPECT_NE(finish.find("\"result\":1"), std::string::npos) << finish;
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"loop_line_select.png", "loop_skill_window.png", "loop_result.png", "loop_record.png",
                             "loop_hub_after.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}
