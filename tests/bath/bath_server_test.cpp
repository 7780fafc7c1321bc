// The local server's bath: the script of the main deck's first three cards
// (the same again for an unfinished bath), the finish it accepts (the item
// used, the bond raised, the room's bath closed, a repeat answered alike)
// and the ones it refuses.
#include <gtest/gtest.h>

#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "devserver/Routes.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Bath.h"
#include "devserver/routes/CardBox.h"
#include "devserver/routes/Room.h"
#include "support/BlockingCall.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Sends plain requests to the local server and checks both the replies and the world behind them,
// with no scene involved. A bath is opened by baths/start and closed by an accepted baths/finish,
// so most tests call start, build a body from the deck's ids and post it. The world is shared with
// the running server, so a test takes its lock to look at it or change it. That lock is held in
// short blocks or at the very end, because a request sent while holding it could wait on the test
// itself.
class BathServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        // The world is installed before the server starts, and the address is read only after the
        // start.
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-bath");
    }
    void TearDown() override {
        server.stop();
        // gameData is one object for the whole process, so the session is cleared to keep it from
        // reaching later tests.
        gameData::getInstance()->setSessionId(nullptr);
    }
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        return testing_support::blockingCall(method, server.baseUrl() + path, body);
    }
    picojson::object start() {
        auto r = call(WebRequest::kPOST, "baths/start");
        EXPECT_EQ(r.first, 200) << r.second;
        return JSON::JSONParse(r.second.c_str());
    }
    std::vector<long long> mainDeckFirstThree() {
        std::lock_guard<std::mutex> hold(world.lock());
        std::vector<long long> ids;
        // Ids of zero or below are passed over and do not use up one of the three places. The
        // deck's order is kept, as the finish is checked against it.
        for (int64_t id : world.cardBox->decks[static_cast<size_t>(world.cardBox->mainDeck)])
            if (id > 0 && ids.size() < 3) ids.push_back(id);
        return ids;
    }
    static std::string body(long long item, long long main, const std::vector<long long>& ids) {
        std::string list;
        for (long long id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
        // Builds the same keys in the same order as the game's own finish body, with the ids
        // joined by commas, such as [7,9].
        return R"({"bath_item_id":)" + std::to_string(item) + R"(,"main_user_fairy_id":)" + std::to_string(main) +
               R"(,"user_fairy_ids":[)" + list + "]}";
    }

    devserver::Server server;
    // Members are destroyed in reverse order, so the world goes before the server; TearDown has
    // already stopped the server by then.
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(BathServerTest, TheScriptBathesTheMainDecksFirstThreeAndAnUnfinishedBathGetsItAgain) {
    const std::vector<long long> ids = mainDeckFirstThree();
    ASSERT_EQ(ids.size(), 3u);
    const picojson::object script = start();
    const picojson::array fairies = JSON::getArray(script, "user_fairies");
    ASSERT_EQ(fairies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const picojson::object f = fairies[i].get<picojson::object>();
        EXPECT_EQ(JSON::getInteger(f, "id"), ids[i]);
        EXPECT_EQ(JSON::getString(f, "image").compare(0, 6, "fairy_"), 0);
    }
    EXPECT_EQ(JSON::getInteger(script, "main_user_fairy_id"), ids[0]);
    EXPECT_EQ(JSON::getArray(script, "questions").size(), 3u);
    EXPECT_EQ(JSON::getArray(script, "bath_items").size(), 3u);
    // No finish came in between, so the second start must repeat the first script word for word.
    EXPECT_EQ(picojson::value(start()).serialize(), picojson::value(script).serialize());
    // The start call takes no body, and even an empty object is refused.
    EXPECT_EQ(call(WebRequest::kPOST, "baths/start", "{}").first, 400);
}

TEST_F(BathServerTest, AFinishUsesTheItemRaisesTheBondClosesTheBathAndARepeatChangesNothing) {
    const std::vector<long long> ids = mainDeckFirstThree();
    start();
    const std::string first = body(1, ids[0], ids);
    auto r = call(WebRequest::kPOST, "baths/finish", first.c_str());
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object reply = JSON::JSONParse(r.second.c_str());
    EXPECT_EQ(JSON::getInteger(reply, "before_skb"), 40);
    EXPECT_EQ(JSON::getInteger(reply, "after_skb"), 70);
    EXPECT_EQ(JSON::getString(reply, "kizuna_message"), "露露的羈絆提升了！");
    EXPECT_EQ(JSON::getArray(reply, "after_voices").size(), 2u);
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // Item 1 began with a stock of 2 and one was used.
        EXPECT_EQ(world.bathState->stock[1], 1);
        EXPECT_GT(world.roomState->bathEnd, 0);
    }
    // A resend of the same finish: the same reply, nothing used or raised again.
    auto again = call(WebRequest::kPOST, "baths/finish", first.c_str());
    EXPECT_EQ(again.first, 200);
    // The whole reply is compared, so the resend must again report 40 to 70 and not go on from 70.
    EXPECT_EQ(again.second, r.second);
    // The next bath: the stock shown is the one left; an item without count stays; the bond goes on from 70, the message is empty.
    const picojson::array items = JSON::getArray(start(), "bath_items");
    EXPECT_EQ(JSON::getInteger(items[0].get<picojson::object>(), "quantity"), 1);
    auto second = call(WebRequest::kPOST, "baths/finish", body(2, ids[0], ids).c_str());
    ASSERT_EQ(second.first, 200);
    const picojson::object next = JSON::JSONParse(second.second.c_str());
    EXPECT_EQ(JSON::getInteger(next, "before_skb"), 70);
    // The gain is 30 again, this time from 70.
    EXPECT_EQ(JSON::getInteger(next, "after_skb"), 100);
    EXPECT_EQ(JSON::getString(next, "kizuna_message"), "");
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(world.bathState->stock[2], -1);
    // Three finishes were answered with 200 but only two are recorded, since the resend does not
    // count as a new one.
    EXPECT_EQ(world.bathState->finishes.size(), 2u);
}

TEST_F(BathServerTest, AFinishThatDoesNotHoldIsRefusedAndChangesNothing) {
    const std::vector<long long> ids = mainDeckFirstThree();
    EXPECT_EQ(call(WebRequest::kPOST, "baths/finish", body(1, ids[0], ids).c_str()).first, 400);  // no bath
    // With a bath open, the refusals below come from the bodies and not from a missing start.
    start();
    // The same three ids with the first two swapped, so only their order is wrong.
    const std::vector<long long> shuffled{ids[1], ids[0], ids[2]};
    for (const std::string& bad : {body(3, ids[0], ids),        // offered third: not shown
                                   body(9, ids[0], ids),        // no such item
                                   body(1, ids[1], ids),        // another main character
                                   body(1, ids[0], shuffled),   // the ids out of order
                                   body(1, ids[0], {ids[0]}),   // too few
                                   std::string(R"({"bath_item_id":"1"})"), std::string("not json")})
        EXPECT_EQ(call(WebRequest::kPOST, "baths/finish", bad.c_str()).first, 400) << bad;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // Item 2 normally has no count; a stock of 0 makes it used up, so a body that would
        // otherwise be accepted is refused.
        world.bathState->stock[2] = 0;
    }
    EXPECT_EQ(call(WebRequest::kPOST, "baths/finish", body(2, ids[0], ids).c_str()).first, 400);  // used up
    std::lock_guard<std::mutex> hold(world.lock());
    // After all the refusals the bath is still open, no finish is recorded and item 1 keeps its
    // full stock of 2.
    EXPECT_TRUE(world.bathState->running);
    EXPECT_TRUE(world.bathState->finishes.empty());
    EXPECT_EQ(world.bathState->stock[1], 2);
}

}  // namespace
