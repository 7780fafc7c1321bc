// The local server's data exchange: the list (every offer but those of a
// left-out type), an exchange that lowers the room's data and a positive
// stock, the refusals (400 with a reason, nothing changed), a call sent
// again answered as the first, and the switches of its control path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/DataExchange.h"
#include "devserver/routes/Room.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Each test gets a new server and a new world, since gtest builds a fresh fixture object for each
// one. The session id and host address live in the gameData singleton instead, so SetUp sets both
// and TearDown clears the session.
class DataExchangeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        // A failure here skips the test body, but gtest still runs TearDown, so stop() is also
        // called on a server that did not start.
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-data-exchange");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    // Returns the status and the reply's bytes, with an empty text when connect_s gives no buffer.
    // The buffer belongs to the caller and is released with free once it has been copied by its
    // length.
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(method, (server.baseUrl() + path).c_str(), body, &length, &status, true, false);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    // Not a plain read for the server: a list between two exchanges makes the second count as a
    // new call, and the tests below use it for that.
    picojson::array list() {
        return JSON::getArray(JSON::JSONParse(call(WebRequest::kGET, "segment_exchanges.json").second.c_str()),
                              "segment_exchanges");
    }
    std::pair<int, std::string> exchange(int id, const char* body = nullptr) {
        return call(WebRequest::kPOST, "segment_exchanges/" + std::to_string(id) + "/exchange.json", body);
    }
    long long segment() {
        // The guard covers just this read and is released on return, so no request goes out with
        // the lock held.
        std::lock_guard<std::mutex> hold(world.lock());
        return world.roomState->segment;
    }
    int64_t stock(int id) {
        std::lock_guard<std::mutex> hold(world.lock());
        return world.dataExchangeState->stockOf(id);
    }

    // Members are destroyed in reverse order, the world first. The stop in TearDown keeps the
    // server from running on after the world installed in it is gone.
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(DataExchangeServerTest, ListsEveryOfferAndLeavesOutASwitchedOffType) {
    const picojson::array offers = list();
    EXPECT_EQ(offers.size(), 13u);  // the sold-out one too: the client drops it
    // One bit for each type, with 16 for a type not named here: 1 + 2 + 4 + 8 + 16 = 31 means that
    // all four named types and at least one other were listed.
    int kinds = 0;
    for (const picojson::value& o : offers) {
        const std::string type = JSON::getString(o.get<picojson::object>(), "content_type");
        kinds |= type == "Item" ? 1 : type == "Fairy" ? 2 : type == "RoomTheme" ? 4 : type == "BathItem" ? 8 : 16;
    }
    EXPECT_EQ(kinds, 31);
    // The switch stays set for later requests. Two of the 13 offers are bath items, hence 11
    // below.
    call(WebRequest::kGET, "_devserver/data_exchange?empty_tab=BathItem");
    const picojson::array left = list();
    EXPECT_EQ(left.size(), 11u);
    for (const picojson::value& o : left)
        EXPECT_NE(JSON::getString(o.get<picojson::object>(), "content_type"), "BathItem");
}

TEST_F(DataExchangeServerTest, AnExchangeSpendsTheRoomDataAndLowersAPositiveStock) {
    ASSERT_EQ(segment(), 1200);
    auto r = exchange(3);  // item 33, 50, the last in stock
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object result = JSON::JSONParse(r.second.c_str());
    EXPECT_EQ(JSON::getString(result, "content_type"), "Item");
    EXPECT_EQ(JSON::getInteger(result, "content_id"), 33);
    EXPECT_EQ(JSON::getInteger(result, "price"), 50);
    EXPECT_EQ(JSON::getInteger(result, "segment"), 1150);
    EXPECT_EQ(segment(), 1150);
    EXPECT_EQ(stock(3), 0);
    list();  // a list in between: the next call is a new one
    // The theme costs 800, which takes 1150 to 350. Its stock of -1 means unlimited and must not
    // be counted down.
    ASSERT_EQ(exchange(22).first, 200);  // a room theme of unlimited stock
    EXPECT_EQ(stock(22), -1);
    EXPECT_EQ(segment(), 350);
    // Held to the end of the test, so segment() and stock() must not be called from here on: they
    // lock the same mutex, which is not recursive.
    std::lock_guard<std::mutex> hold(world.lock());
    ASSERT_EQ(world.dataExchangeState->granted.size(), 2u);
    EXPECT_EQ(world.dataExchangeState->granted[1].type, "RoomTheme");
    EXPECT_EQ(world.dataExchangeState->granted[1].contentId, 4);
}

TEST_F(DataExchangeServerTest, RefusesWhatCannotBeExchangedAndChangesNothing) {
    const struct {
        int id;
        const char* body;
        const char* reason;
    } cases[] = {
        {99, nullptr, "no offer 99"},
        {4, nullptr, "offer 4 is sold out"},
        {13, nullptr, "offer 13 costs more than the room data"},  // 1201 against 1200
        {1, "{}", "an exchange takes no body"},
    };
    for (const auto& c : cases) {
        auto r = exchange(c.id, c.body);
        EXPECT_EQ(r.first, 400) << c.id;
        EXPECT_NE(r.second.find(c.reason), std::string::npos) << r.second;
    }
    EXPECT_EQ(segment(), 1200);
    // Offer 13 still had one in stock, so its price was the sole ground for refusing it.
    EXPECT_EQ(stock(13), 1);
    // No session: refused before anything is read.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(exchange(1).first, 401);
    gameData::getInstance()->setSessionId("sess-data-exchange");
    // The room data exactly is enough.
    EXPECT_EQ(exchange(12).first, 200);
    EXPECT_EQ(segment(), 0);
}

TEST_F(DataExchangeServerTest, TheSameCallSentAgainGetsTheFirstReplyAndChangesNothing) {
    list();
    const auto first = exchange(3);
    ASSERT_EQ(first.first, 200);
    const auto again = exchange(3);
    EXPECT_EQ(again, first);
    EXPECT_EQ(segment(), 1150);
    {
        // The block releases the lock before the list and the exchange that follow. The record
        // keeps both calls, while just the first one granted anything.
        std::lock_guard<std::mutex> hold(world.lock());
        ASSERT_EQ(world.dataExchangeState->posts.size(), 2u);
        EXPECT_TRUE(world.dataExchangeState->posts[1].repeat);
        EXPECT_EQ(world.dataExchangeState->granted.size(), 1u);
    }
    list();
    EXPECT_EQ(exchange(3).first, 400);  // a new call after the list: sold out now
}

TEST_F(DataExchangeServerTest, TheNotJsonSwitchAnswersTextAndChangesNothing) {
    // The text comes with status 200, so a client can tell it from a real reply only by its body.
    call(WebRequest::kGET, "_devserver/data_exchange?not_json=1");
    const auto r = exchange(1);
    EXPECT_EQ(r.first, 200);
    EXPECT_EQ(r.second, "exchanged");
    EXPECT_EQ(segment(), 1200);
    call(WebRequest::kGET, "_devserver/data_exchange?reset=1&segment=300");
    EXPECT_EQ(segment(), 300);
    // The status would be 200 with the text reply too. The fall from 300 to 270, the offer's price
    // of 30, shows that reset turned the switch off.
    EXPECT_EQ(exchange(1).first, 200);
    EXPECT_EQ(segment(), 270);
    // The negative amount is refused, and the record read next still holds 270.
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/data_exchange?segment=-5").first, 400);
    const picojson::object record = JSON::JSONParse(call(WebRequest::kGET, "_devserver/data_exchange").second.c_str());
    EXPECT_EQ(JSON::getInteger(record, "segment"), 270);
    EXPECT_EQ(JSON::getArray(record, "posts").size(), 1u);  // reset forgot the first
}

}  // namespace
