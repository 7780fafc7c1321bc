// The local server's point exchange: the list (the arena's point, every
// offer but those of a left-out type), an exchange that lowers the point
// and a positive stock and grants the offer (a card into the card box),
// the refusals (400 with a reason, nothing changed), a call sent again
// answered as the first, and the switches of its control path.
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
#include "devserver/routes/CardBox.h"
#include "devserver/routes/Exchange.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

class ExchangeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-exchange");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(method, (server.baseUrl() + path).c_str(), body, &length, &status, true, false);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    picojson::object list() { return JSON::JSONParse(call(WebRequest::kGET, "battle_arena_point_exchange").second.c_str()); }
    std::pair<int, std::string> exchange(int id, const char* body = nullptr) {
        return call(WebRequest::kPOST, "battle_arena_point_exchange/" + std::to_string(id) + "/exchange", body);
    }
    int64_t point() { return JSON::getInteger(list(), "point"); }
    int64_t stock(int id) {
        std::lock_guard<std::mutex> hold(world.lock());
        return world.exchangeState->stockOf(id);
    }
    size_t boxSize() {
        std::lock_guard<std::mutex> hold(world.lock());
        return world.cardBox->cards.size();
    }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(ExchangeServerTest, ListsEveryOfferWithTheArenasPoint) {
    const picojson::object reply = list();
    EXPECT_EQ(JSON::getInteger(reply, "point"), 1250);
    const picojson::array& offers = JSON::getArray(reply, "exchanges");
    EXPECT_EQ(offers.size(), 12u);  // the sold-out one too: the client drops it
    for (const picojson::value& o : offers) {
        // The result's texts stay with the server until the exchange.
        EXPECT_EQ(o.get<picojson::object>().count("after_comment"), 0u);
        EXPECT_EQ(o.get<picojson::object>().count("card_message"), 0u);
    }
    call(WebRequest::kGET, "_devserver/exchange?empty_tab=BathItem");
    for (const picojson::value& o : JSON::getArray(list(), "exchanges"))
        EXPECT_NE(JSON::getString(o.get<picojson::object>(), "content_type"), "BathItem");
}

TEST_F(ExchangeServerTest, AnExchangeSpendsThePointLowersTheStockAndGrantsTheOffer) {
    const size_t cards = boxSize();
    auto r = exchange(13);  // card 203, 800 points, stock 5
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object result = JSON::JSONParse(r.second.c_str());
    EXPECT_EQ(JSON::getString(result, "content_type"), "Fairy");
    EXPECT_EQ(JSON::getInteger(result, "content_id"), 203);
    EXPECT_EQ(JSON::getInteger(result, "point"), 450);
    EXPECT_EQ(JSON::getInteger(result, "price"), 800);
    EXPECT_EQ(JSON::getString(result, "card_message"), "溪谷刀客加入了你的卡片盒。");
    EXPECT_EQ(JSON::getString(JSON::getObject(result, "content"), "name"), "溪谷刀客");
    EXPECT_EQ(stock(13), 4);
    ASSERT_EQ(boxSize(), cards + 1);
    {
        std::lock_guard<std::mutex> hold(world.lock());
        const picojson::object& card = world.cardBox->cards.back().get<picojson::object>();
        EXPECT_EQ(JSON::getInteger(card, "fairy_id"), 203);
        EXPECT_EQ(JSON::getInteger(card, "level"), 1);
    }
    // Unlimited stock stays -1; an item grants no card.
    ASSERT_EQ(list().count("point"), 1u);  // a list request in between: a new call
    ASSERT_EQ(exchange(1).first, 200);
    EXPECT_EQ(stock(1), -1);
    EXPECT_EQ(point(), 350);
    EXPECT_EQ(boxSize(), cards + 1);
}

TEST_F(ExchangeServerTest, RefusesWhatCannotBeExchangedAndChangesNothing) {
    call(WebRequest::kGET, "_devserver/exchange?point=1250");
    const struct {
        int id;
        const char* body;
        const char* reason;
    } cases[] = {
        {99, nullptr, "no offer 99"},
        {4, nullptr, "offer 4 is sold out"},
        {12, nullptr, "offer 12 costs more than the balance"},  // 1251 against 1250
        {1, "{}", "an exchange takes no body"},
    };
    for (const auto& c : cases) {
        auto r = exchange(c.id, c.body);
        EXPECT_EQ(r.first, 400) << c.id;
        EXPECT_NE(r.second.find(c.reason), std::string::npos) << r.second;
    }
    EXPECT_EQ(point(), 1250);
    EXPECT_EQ(stock(1), -1);
    // The balance exactly is enough.
    EXPECT_EQ(exchange(11).first, 200);
    EXPECT_EQ(point(), 0);
    EXPECT_EQ(stock(11), 0);
}

TEST_F(ExchangeServerTest, TheSameCallSentAgainGetsTheFirstReplyAndChangesNothing) {
    list();
    const auto first = exchange(3);  // the last one in stock
    ASSERT_EQ(first.first, 200);
    const size_t cards = boxSize();
    const auto again = exchange(3);
    EXPECT_EQ(again, first);
    EXPECT_EQ(point(), 950);
    EXPECT_EQ(stock(3), 0);
    EXPECT_EQ(boxSize(), cards);
    {
        std::lock_guard<std::mutex> hold(world.lock());
        ASSERT_EQ(world.exchangeState->posts.size(), 2u);
        EXPECT_TRUE(world.exchangeState->posts[1].repeat);
        EXPECT_EQ(world.exchangeState->granted.size(), 1u);
    }
    // After a new list the same offer is a new call: sold out now.
    EXPECT_EQ(exchange(3).first, 400);
}

TEST_F(ExchangeServerTest, TheEmptyReplySwitchAnswersAnEmptyObjectAndChangesNothing) {
    call(WebRequest::kGET, "_devserver/exchange?empty_reply=1");
    const auto r = exchange(1);
    EXPECT_EQ(r.first, 200);
    EXPECT_EQ(r.second, "{}");
    EXPECT_EQ(point(), 1250);
    call(WebRequest::kGET, "_devserver/exchange?reset=1");
    EXPECT_EQ(exchange(1).first, 200);
    EXPECT_EQ(point(), 1150);
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/exchange?point=-5").first, 400);
}

}  // namespace
