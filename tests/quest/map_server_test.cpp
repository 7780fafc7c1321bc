// The local server's stage start: the body it takes, its refusals, the
// running stage it remembers and the repeat it answers alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Routes.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Quest.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Each test runs against a fresh server and world, because gtest builds a new fixture object per
// test, so stamina and the running stage begin from the fixtures. Requests go through the client's
// own HttpConnection, and the tests then read the world directly to see what a request changed.
class QuestServer : public ::testing::Test {
protected:
    // The routes are installed before the server starts, and the base address is read only after
    // it has started. The session id set here is the one the encounter page queries repeat.
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-quest");
    }
    // The session id lives in a singleton that outlasts the fixture, so it is cleared here to keep
    // it from reaching the next test.
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    // Posts to any path under the base address, so the finish tests use it too. A null body posts
    // none, and a reply without bytes comes back as empty text beside its status.
    std::pair<int, std::string> start(const std::string& path, const char* body) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(WebRequest::kPOST, (server.baseUrl() + path).c_str(), body, &length,
                                                &status, true, false);
        // The text is built from the reported length, not up to a terminator, so a zero byte
        // inside a reply would survive the byte for byte comparison. The buffer belongs to the
        // caller; freeing null does nothing.
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    // Takes the world's lock itself. The mutex is not recursive, so a test must not call this
    // while it holds that lock.
    int64_t stamina() {
        std::lock_guard<std::mutex> hold(world.lock());
        return devserver::Routes::integer(world.player.user, "stamina");
    }

    // Members are destroyed in reverse order, the world before the server. TearDown has stopped
    // the server by then, before either one goes.
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

// With the fixture's 12 stamina, the first start leaves 7, the repeat leaves 7, and the other
// stage's cost of 4 leaves 3.
TEST_F(QuestServer, AStartAnswersTheStageAsWrittenAndTakesItsCostOnce) {
    const std::string file = testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/quest/stages/100103.json");
    const int64_t before = stamina();
    auto r = start("stages/100103/start.json", "{ \"supporter_user_id\": 0 }");
    EXPECT_EQ(r.first, 200);
    EXPECT_TRUE(r.second == file);  // byte for byte, the arrays' raw bytes included
    EXPECT_EQ(stamina(), before - 5);
    // Sent again (a reply lost, an app killed): the same reply, no second cost.
    r = start("stages/100103/start.json", "{ \"supporter_user_id\": 0 }");
    EXPECT_EQ(r.first, 200);
    EXPECT_TRUE(r.second == file);
    EXPECT_EQ(stamina(), before - 5);
    {
        std::lock_guard<std::mutex> hold(world.lock());
        EXPECT_EQ(world.questState->running, 100103);
        // Two posts, one start counted: the repeat is answered without being recorded as a new
        // start.
        EXPECT_EQ(world.questState->starts, 1);
    }
    // Another stage (with an event) runs now.
    EXPECT_EQ(start("stages/100201/start.json?event_id=1", "{ \"supporter_user_id\": 2001 }").first, 200);
    // The second stage is accepted while 100103 is still running, and it replaces that stage
    // without a finish in between.
    EXPECT_EQ(stamina(), before - 5 - 4);
    // Held to the end of the test, so it has to come after the last stamina() call, which locks
    // the same mutex.
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(world.questState->running, 100201);
}

// The body is matched down to its spacing, and the number must fit 32 bits: 4294967296 is one more
// than the largest unsigned value. A well-formed request for an unknown stage gets 404 instead of
// 400, and only the 400 replies are checked for an error text.
TEST_F(QuestServer, WhatTheStartRefuses) {
    const struct {
        const char* name;
        const char* path;
        const char* body;
        int status;
    } cases[] = {
        {"another spacing", "stages/100103/start.json", "{\"supporter_user_id\":0}", 400},
        {"another key", "stages/100103/start.json", "{ \"supporter_id\": 0 }", 400},
        {"no number", "stages/100103/start.json", "{ \"supporter_user_id\": \"0\" }", 400},
        {"past 32 bits", "stages/100103/start.json", "{ \"supporter_user_id\": 4294967296 }", 400},
        {"no body", "stages/100103/start.json", nullptr, 400},
        {"an event that is no number", "stages/100103/start.json?event_id=x", "{ \"supporter_user_id\": 0 }", 400},
        {"another query", "stages/100103/start.json?debug=1", "{ \"supporter_user_id\": 0 }", 400},
        {"no such stage", "stages/999999/start.json", "{ \"supporter_user_id\": 0 }", 404},
    };
    for (const auto& c : cases) {
        const auto r = start(c.path, c.body);
        EXPECT_EQ(r.first, c.status) << c.name << ": " << r.second;
        if (c.status == 400) {
            EXPECT_FALSE(JSON::getString(JSON::JSONParse(r.second.c_str()), "error").empty()) << c.name;
        }
    }
    // Still the fixture's full amount, so none of the refused requests took a cost.
    EXPECT_EQ(stamina(), 12);
    // Without a session, and with too little stamina.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(start("stages/100103/start.json", "{ \"supporter_user_id\": 0 }").first, 401);
    gameData::getInstance()->setSessionId("sess-quest");
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // One less than the 5 that stage 100103 costs. The block releases the lock before the next
        // request goes out.
        world.player.user["stamina"] = picojson::value(int64_t(4));
    }
    EXPECT_EQ(start("stages/100103/start.json", "{ \"supporter_user_id\": 0 }").first, 400);
    std::lock_guard<std::mutex> hold(world.lock());
    // Zero means that no stage runs; no refusal above left one behind.
    EXPECT_EQ(world.questState->running, 0);
}

// The encounter pages the map opens after a suspend: only for the running
// stage and, for the kagami page, one of that stage's symbols; only with
// the web view's session.
TEST_F(QuestServer, TheEncounterPagesAnswerOnlyForTheRunningStageAndItsSymbols) {
    // Fetches a page and keeps only its status. The session has to be in the query: the client's
    // own id is set throughout this test, yet the cases without one in the query expect 401.
    auto page = [&](const std::string& query) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(WebRequest::kGET, (server.baseUrl() + "effects/" + query).c_str(), nullptr,
                                                &length, &status, true, false);
        std::free(bytes);
        return status;
    };
    const std::string kagami = "qst_encounter_kagami.html?";
    const std::string miko = "qst_encounter_mikoshop.html?";
    const std::string session = "&_masquerade_session=sess-quest";
    // No stage runs yet.
    EXPECT_EQ(page(miko + "stage_id=100101" + session), 400);
    const auto started = start("stages/100101/start.json", "{ \"supporter_user_id\": 2101 }");
    ASSERT_EQ(started.first, 200) << started.second;
    // A missing or empty session gives 401, and a wrong value under the right keys gives 400. A
    // wrong set of keys, with one missing, doubled or added, gives 404. Numbers must be whole, so
    // "1x" and an empty level are refused, while symbol 0 with level 0 passes although it names no
    // symbol.
    const struct {
        const char* name;
        std::string query;
        int status;
    } cases[] = {
        {"the kagami page", kagami + "level=14&stage_id=100101&symbol_id=1" + session, 200},
        {"the miko shop", miko + "stage_id=100101" + session, 200},
        {"a raid's, naming no symbol", kagami + "level=0&stage_id=100101&symbol_id=0" + session, 200},
        {"no session", kagami + "level=14&stage_id=100101&symbol_id=1", 401},
        {"an empty session", miko + "stage_id=100101&_masquerade_session=", 401},
        {"another stage", kagami + "level=14&stage_id=100103&symbol_id=1" + session, 400},
        {"the shop of another stage", miko + "stage_id=100103" + session, 400},
        {"a symbol the stage lacks", kagami + "level=14&stage_id=100101&symbol_id=9" + session, 400},
        {"a symbol that is no number", kagami + "level=14&stage_id=100101&symbol_id=1x" + session, 400},
        {"a level that is no number", kagami + "level=&stage_id=100101&symbol_id=1" + session, 400},
        {"no symbol", kagami + "level=14&stage_id=100101" + session, 404},
        {"a key twice", miko + "stage_id=100101&stage_id=100101" + session, 404},
        {"another key", miko + "stage_id=100101&debug=1" + session, 404},
    };
    for (const auto& c : cases) EXPECT_EQ(page(c.query), c.status) << c.name;
}

}  // namespace

namespace {

// The finish: the running stage's keys and drops it can give; the stage
// then ends, and a repeat answers the first reply.
TEST_F(QuestServer, TheFinishTakesTheRunningStagesEndOnce) {
    ASSERT_EQ(start("stages/100103/start.json", "{ \"supporter_user_id\": 0 }").first, 200);
    const picojson::object stage = JSON::JSONParse(
        testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/quest/stages/100103.json").c_str());
    // The id is taken from the stage's own fixture, so the finish reports a square that this stage
    // really has.
    const std::string chip = JSON::getString(JSON::getArray(stage, "results")[0].get<picojson::object>(), "id");
    // Left open after the comma: each body adds its status and drops and closes the brace.
    const std::string head =
        "{\"user_id\":1,\"stage_id\":100103,\"supporter_user_id\":0,\"deck_sort_order\":0,\"challenge_count\":2,"
        "\"total_exp\":10,\"total_point\":5,\"check_ids\":[\"" + chip + "\"],";
    const std::string oval = "{\"sequence\":\"3\",\"id\":6,\"type\":\"Oval\",\"hash\":\"\",\"name\":\"n\",\"rarity\":3,\"quantity\":1}";
    const std::string badge = "{\"sequence\":\"0\",\"id\":3001,\"type\":\"Badge\",\"hash\":\"\",\"name\":\"n\",\"quantity\":1}";
    // Each body breaks one rule. The deck case is written out in full because the shared head
    // fixes the deck at 0. Its empty lists are not what is refused, since the finish of 100102
    // below is accepted with the same ones; leaving the drops key out is.
    const struct {
        const char* name;
        std::string body;
    } refused[] = {
        {"deck past 4", "{\"user_id\":1,\"stage_id\":100103,\"supporter_user_id\":0,\"deck_sort_order\":5,"
                        "\"challenge_count\":2,\"total_exp\":10,\"total_point\":5,\"check_ids\":[],\"status\":1,\"drops\":[]}"},
        {"status 3", head + "\"status\":3,\"drops\":[]}"},
        {"a drop the stage never gives", head + "\"status\":1,\"drops\":[" +
                                             "{\"sequence\":\"3\",\"id\":999,\"type\":\"Oval\",\"hash\":\"\",\"name\":\"n\",\"rarity\":3,\"quantity\":1}]}"},
        {"a sequence as a number", head + "\"status\":1,\"drops\":[{\"sequence\":3,\"id\":6,\"type\":\"Oval\"}]}"},
        {"no drops", head + "\"status\":1}"},
    };
    // These run before the good finish, which also shows that a refusal leaves the stage running:
    // the same stage can still be finished afterwards.
    for (const auto& c : refused) {
        const auto r = start("stages/100103/finish.json", c.body.c_str());
        EXPECT_EQ(r.first, 400) << c.name << ": " << r.second;
        EXPECT_FALSE(JSON::getString(JSON::JSONParse(r.second.c_str()), "error").empty()) << c.name;
    }
    const std::string body = head + "\"status\":1,\"drops\":[" + oval + "," + badge + "]}";
    const auto first = start("stages/100103/finish.json", body.c_str());
    ASSERT_EQ(first.first, 200) << first.second;
    const picojson::object reply = JSON::JSONParse(first.second.c_str());
    EXPECT_EQ(JSON::getArray(reply, "drops").size(), 2u);
    EXPECT_EQ(reply.count("finish_edge"), 0u);  // 100103 opens no finish page
    // After a kill the same finish again: the first reply, nothing more taken.
    EXPECT_EQ(start("stages/100103/finish.json", body.c_str()), first);
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(world.questState->finishes.size(), 1u);
    EXPECT_EQ(world.questState->running, 0);
}

TEST_F(QuestServer, AClearedFinishPageStageNamesItsPage) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // Set directly instead of through a start request, so the finish finds its stage running
        // without any stamina being spent.
        world.questState->running = 100102;
    }
    const std::string body =
        "{\"user_id\":1,\"stage_id\":100102,\"supporter_user_id\":0,\"deck_sort_order\":0,\"challenge_count\":1,"
        "\"total_exp\":0,\"total_point\":0,\"check_ids\":[],\"status\":1,\"drops\":[]}";
    const auto r = start("stages/100102/finish.json", body.c_str());
    ASSERT_EQ(r.first, 200) << r.second;
    const std::string url = JSON::getString(JSON::getObject(JSON::JSONParse(r.second.c_str()), "finish_edge"), "url");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the page's address begins with this server's.
    ASSERT_EQ(url.rfind(server.baseUrl(), 0), 0u) << url;
    int length = 0, status = 0;
    // The session is appended with an ampersand, so the address in the reply must already carry a
    // query.
    char* page = HttpConnection::connect_s(WebRequest::kGET, (url + "&_masquerade_session=s").c_str(), nullptr, &length,
                                           &status, true, false);
    std::free(page);
    EXPECT_EQ(status, 200);
}

}  // namespace
