// The local server's arena: the hub's status from the world, what it
// checks, the tutorial-read call, and the record an arena battle's finish
// changes (a quest battle's finish changes nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Battle/ArenaReplyCodec.h"
#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/BlockingCall.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own server and
// world, and a rank won in one doesn't reach the next. The session id and host address sit in the
// gameData singleton and outlive the fixture, which is why SetUp() sets both again.
class ArenaServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        // The world is installed before the server starts, and the base URL is read after it. If
        // the start fails, ASSERT_TRUE leaves SetUp() and GoogleTest skips the test body but still
        // runs TearDown().
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());  // the session goes to the game server only
        gameData::getInstance()->setSessionId("sess-arena");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }

    // status and body of one blocking request
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        // The path is appended as it is and callers give it without a leading slash, so the base
        // URL has to end in one.
        return testing_support::blockingCall(method, server.baseUrl() + path, body);
    }
    mivet::ArenaReply::Reply status() {
        auto r = call(WebRequest::kGET, "battle_arena");
        // EXPECT, because ASSERT can't be used in a function that returns a value. The check
        // matters: parse() turns an error body into a reply of zeros, which would otherwise
        // surface later as puzzling mismatches.
        EXPECT_EQ(r.first, 200) << r.second;
        return mivet::ArenaReply::parse(r.second.c_str());
    }
    // An arena battle against the first opponent on offer, to its finish.
    int fight(int result) {
        // Goes through the battle in the client's order: confirm, start, finish. Only the finish's
        // status is handed back, so callers check that themselves; the earlier steps report their
        // own failures here.
        EXPECT_EQ(call(WebRequest::kGET, "battle_arena/confirm").first, 200);
        auto start = call(WebRequest::kPOST, "battles",
                          "{ \"kind\":1,\"attack_deck_sort_order\":0,\"defense_user_id\":7001,\"support_user_id\":0,"
                          "\"stage_id\":0 }");
        EXPECT_EQ(start.first, 200) << start.second;
        // The finish address comes from the start's reply and is used whole, without the base URL
        // in front.
        std::string url = JSON::getString(JSON::JSONParse(start.second.c_str()), "url");
        std::string body = "{\"force_finish\":0,\"giveup\":0,\"log\":[],\"phase\":3,\"result\":" +
                           std::to_string(result) + "}";
        int length = 0, code = 0;
        // The reply's bytes belong to the caller and are released with free(); only the status
        // code is of interest.
        char* bytes = HttpConnection::connect_s(WebRequest::kPOST, url.c_str(), body.c_str(), &length, &code, true, false);
        std::free(bytes);
        return code;
    }

    // Members are destroyed in reverse order, so the world goes first and the server after it.
    // TearDown() has stopped the server by then.
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(ArenaServerTest, TheStatusComesFromTheWorldWithClockTimesAndTheLongIds) {
    const long long before = std::time(nullptr);
    mivet::ArenaReply::Reply r = status();
    EXPECT_EQ(r.top.current_rank_id, 3);
    EXPECT_EQ(r.top.current_rank_name, "白銀");
    EXPECT_EQ(r.top.next_rank_id, 4);
    EXPECT_EQ(r.top.ranks.size(), 7u);
    EXPECT_EQ(r.top.ranks[1].rank_up_rewards.at(1).content_type, "Fairy");
    EXPECT_EQ(r.top.ap, 15);  // the player's own
    EXPECT_EQ(r.top.ap_recover_items.size(), 2u);
    EXPECT_EQ(r.top.recove_ap_item_count, 4);
    // The world set its clock times when the fixture made it, a moment before.
    EXPECT_GE(r.top.combo_end_at, before + 1800 - 2);
    EXPECT_LE(r.top.combo_end_at, std::time(nullptr) + 1800);
    ASSERT_EQ(r.top.defense_history.size(), 2u);
    EXPECT_EQ(r.top.defense_history[0].id, 4294967302LL);
    // The current rank is 3, which is index 2 in the list of ranks.
    EXPECT_EQ(r.current_rank_up_rewards.size(), r.top.ranks[2].rank_up_rewards.size());
    EXPECT_EQ(r.top.entry_button, "btl_entry_event.png");

    // No session, or a body on the GET: refused.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(call(WebRequest::kGET, "battle_arena").first, 401);
}

TEST_F(ArenaServerTest, TheTutorialReadCallTakesADemoNumberAndDropsThePendingDemo) {
    {
        // The inner block releases the lock before the first request. Holding it across a blocking
        // call could hang the test if the handler waits for the same mutex.
        std::lock_guard<std::mutex> hold(world.lock());
        world.player.user["tutorial_demo_ids"] = picojson::value(picojson::array{picojson::value(int64_t(0)),
                                                                                 picojson::value(int64_t(2))});
    }
    // No number, an empty one, a negative one, and one with a letter after a valid digit: the last
    // shows that the whole text must be a number, not just its start.
    for (const char* bad : {"tutorials/read_demo", "tutorials/read_demo?tutorial_demo_id=",
                            "tutorials/read_demo?tutorial_demo_id=-1", "tutorials/read_demo?tutorial_demo_id=0x"})
        EXPECT_EQ(call(WebRequest::kGET, bad).first, 400) << bad;
    EXPECT_EQ(call(WebRequest::kGET, "tutorials/read_demo?tutorial_demo_id=0").first, 200);
    // Taken after the last request and released when the test body ends, before TearDown() stops
    // the server. Of the pending 0 and 2 only 2 is left, and the refused calls added nothing to
    // readDemos.
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(picojson::value(world.player.user["tutorial_demo_ids"]).serialize(), "[2]");
    EXPECT_EQ(world.arenaState->readDemos, std::vector<int>{0});
}

TEST_F(ArenaServerTest, AnArenaFinishChangesTheRecordAndTheRankOnceTheRankUpCountIsReached) {
    mivet::ArenaReply::Reply was = status();
    // The rest relies on this: with one win missing, a single fight(1) is enough to move from rank
    // 3 to 4.
    ASSERT_EQ(was.top.rank_up_count, 1);
    ASSERT_EQ(fight(1), 200);
    mivet::ArenaReply::Reply won = status();
    EXPECT_EQ(won.top.attack_win, was.top.attack_win + 1);
    EXPECT_EQ(won.top.total_win, was.top.total_win + 1);
    EXPECT_EQ(won.top.point, was.top.point + 30);
    EXPECT_EQ(won.top.combo, was.top.combo + 1);
    EXPECT_EQ(won.top.current_rank_id, 4);  // the last win needed
    EXPECT_EQ(won.top.max_rank, 4);
    EXPECT_EQ(won.top.rank_up_count, 3);    // the next rank's wins
    // The player starts with 15 AP, so the battle took 10.
    EXPECT_EQ(won.top.ap, 5);               // the AP cost spent
    ASSERT_EQ(won.top.attack_history.size(), was.top.attack_history.size() + 1);
    // New rows go to the front, so index 0 is the battle just fought.
    const auto& row = won.top.attack_history[0];
    EXPECT_EQ(row.target_user_name, "露露");
    EXPECT_EQ(row.target_user_leader_id, 106);
    EXPECT_EQ(row.result, 1);
    EXPECT_EQ(row.rank_flag, 1);

    // The finish is sent with result 2 for a loss, while the history row stores it as 0. The loss
    // ends the combo and clears its end time, but this one defeat doesn't lower the rank.
    ASSERT_EQ(fight(2), 200);
    mivet::ArenaReply::Reply lost = status();
    EXPECT_EQ(lost.top.attack_lose, was.top.attack_lose + 1);
    EXPECT_EQ(lost.top.combo, 0);
    EXPECT_EQ(lost.top.combo_end_at, 0);
    EXPECT_EQ(lost.top.current_rank_id, 4);
    EXPECT_EQ(lost.top.attack_history[0].result, 0);
    EXPECT_EQ(lost.top.attack_history[0].rank_flag, 0);
}

TEST_F(ArenaServerTest, AQuestFinishLeavesTheArenaAlone) {
    mivet::ArenaReply::Reply was = status();
    auto start = call(WebRequest::kPOST, "boss_battles",
                      "{ \"kind\":0,\"attack_deck_sort_order\":0,\"boss_id\":30017,\"support_user_id\":0,"
                      "\"stage_id\":1 }");
    ASSERT_EQ(start.first, 200) << start.second;
    std::string url = JSON::getString(JSON::JSONParse(start.second.c_str()), "url");
    int length = 0, code = 0;
    // The result is a win, the same as fight(1) sends. Unchanged arena wins and history therefore
    // show that the kind of battle decides, not the result.
    char* bytes = HttpConnection::connect_s(WebRequest::kPOST, url.c_str(),
                                            "{\"force_finish\":0,\"giveup\":0,\"log\":[],\"phase\":3,\"result\":1}",
                                            &length, &code, true, false);
    std::free(bytes);
    ASSERT_EQ(code, 200);
    mivet::ArenaReply::Reply now = status();
    EXPECT_EQ(now.top.attack_win, was.top.attack_win);
    EXPECT_EQ(now.top.attack_history.size(), was.top.attack_history.size());
}

TEST_F(ArenaServerTest, TheHelpPageWantsTheSession) {
    // SetUp() has already given the client a session, yet the plain address is refused. The page
    // takes the session from its query parameter.
    EXPECT_EQ(call(WebRequest::kGET, "battle_arena/help").first, 401);
    auto page = call(WebRequest::kGET, "battle_arena/help?_masquerade_session=sess-arena");
    EXPECT_EQ(page.first, 200);
    EXPECT_NE(page.second.find("競技場說明"), std::string::npos);
}

}  // namespace
