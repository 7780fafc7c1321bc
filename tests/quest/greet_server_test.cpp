// The local server's greeting calls: a hello only to a greeting player of
// the running stage (its greeting squares' and greeting symbols' players)
// with exactly the body the game sends, a friend request only to a
// greeting square's player with no body; each taken one is recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Quest.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

class GreetServer : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-greet");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    void run(int stage) {
        std::lock_guard<std::mutex> hold(world.lock());
        world.questState->running = stage;
    }
    int post(const std::string& path, const char* body) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(WebRequest::kPOST, (server.baseUrl() + path).c_str(), body, &length,
                                                &status, true, false);
        std::free(bytes);
        return status;
    }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(GreetServer, TakesOnlyTheRunningStagesGreetingPlayersInTheGamesForm) {
    const struct {
        int stage;  // running
        const char* path;
        const char* body;
        int status;
    } rows[] = {
        {100106, "greets/stage_create", "{ \"to_user_id\":3000000123 }", 200},  // the greeting square's player
        {100106, "greets/stage_create", "{ \"to_user_id\":2002 }", 200},        // the greeting symbol's player
        {100106, "greets/stage_create", "{\"to_user_id\":2002}", 400},          // another spacing
        {100106, "greets/stage_create", "{ \"to_user_id\":7001 }", 400},        // nobody greets there
        {100101, "greets/stage_create", "{ \"to_user_id\":2001 }", 400},        // a kagami's player
        {100101, "greets/stage_create", "{ \"to_user_id\":2002 }", 200},
        {0, "greets/stage_create", "{ \"to_user_id\":2002 }", 400},             // no stage running
        {100106, "fellow_requests/ask_stage_do?ask_id=3000000123", nullptr, 200},
        {100106, "fellow_requests/ask_stage_do?ask_id=2002", nullptr, 400},     // a symbol takes none
        {100106, "fellow_requests/ask_stage_do?ask_id=3000000123", "{}", 400},  // no body
        {100106, "fellow_requests/ask_stage_do?ask_id=3000000123&x=1", nullptr, 400},
    };
    for (const auto& r : rows) {
        run(r.stage);
        EXPECT_EQ(post(r.path, r.body), r.status) << r.path << " " << (r.body ? r.body : "(none)") << " on " << r.stage;
    }
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(world.questState->greets, (std::vector<std::string>{"3000000123", "2002", "2002"}));
    EXPECT_EQ(world.questState->fellowAsks, std::vector<std::string>{"3000000123"});
}

TEST_F(GreetServer, RefusesACallWithoutTheSession) {
    run(100106);
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(post("greets/stage_create", "{ \"to_user_id\":2002 }"), 401);
    EXPECT_EQ(post("fellow_requests/ask_stage_do?ask_id=3000000123", nullptr), 401);
}

}  // namespace
