// The local server's compositions over the card box: the candidates with
// their records, the element costs on the "//" path, the execute's checks
// (400 and a reason, nothing changed), what an accepted execute changes
// (materials gone from the box and the decks, the base raised, the money
// lowered, the outcome page), the replay rule and the switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/CardBox.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Each test has its own server and world, so consumed cards, switches and the execute log do not
// carry over. TearDown stops the server before the members are destroyed, the world first, so no
// request can reach a world that is gone.
class ReinforceServerTest : public ::testing::Test {
protected:
    // The world's routes go in before the server starts, and the base URL is read after the start.
    // Host and session are global settings, and TearDown takes the session away again.
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-reinforce");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    // Sends one request and waits for its reply. The text is built from the reported length, not
    // up to a zero byte, and a null reply becomes an empty text. The status starts at 0, which no
    // HTTP reply has. The buffer is released here, after it was copied.
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const std::string* body = nullptr) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(method, (server.baseUrl() + path).c_str(), body ? body->c_str() : nullptr,
                                                &length, &status, true, false);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    std::pair<int, std::string> execute(int base, const std::string& body) {
        return call(WebRequest::kPOST, "compositions/" + std::to_string(base) + "/execute", &body);
    }
    // Drops the status, so a refusal is not visible here; where the status matters, use call().
    picojson::object get(const std::string& path) { return JSON::JSONParse(call(WebRequest::kGET, path).second.c_str()); }
    // A card that is not in the list gives an empty object, which the tests use as the sign that
    // it was consumed. Reading a field of it would not tell a missing card from a missing field.
    picojson::object elementOf(const picojson::object& top, int id) {
        for (const picojson::value& e : JSON::getArray(top, "elements"))
            if (JSON::getInteger(e.get<picojson::object>(), "user_fairy_id") == id) return e.get<picojson::object>();
        return picojson::object();
    }
    // Without a query the route only reports, so asking for the money between two steps changes
    // nothing.
    int64_t money() { return JSON::getInteger(get("_devserver/reinforce"), "money"); }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

// A deck leader (slot 1 of decks 0 and 2) of the fixture world, a card of
// deck 0 that leads none, and three cards of no deck.
constexpr int kLeader = 6001;
constexpr int kBase = 7002, kA = 7012, kB = 7013, kDeckCard = 6004;

TEST_F(ReinforceServerTest, CompositionsListTheBoxWithRecordsButtonsAndRewards) {
    const picojson::object top = get("compositions");
    EXPECT_EQ(JSON::getInteger(JSON::getObject(top, "base_user_fairy"), "user_fairy_id"), 0);
    // Compared with the box itself and not with a fixed number, so the fixture world may grow.
    EXPECT_EQ(JSON::getArray(top, "elements").size(), JSON::getArray(get("user_cards"), "user_fairies").size());
    EXPECT_TRUE(JSON::getBool(elementOf(top, kLeader), "leader?"));
    EXPECT_TRUE(JSON::getBool(elementOf(top, kLeader), "in_deck?"));
    EXPECT_FALSE(JSON::getBool(elementOf(top, kA), "in_deck?"));
    EXPECT_GT(JSON::getInteger(elementOf(top, kA), "compose_cost"), 0);
    EXPECT_EQ(JSON::getString(JSON::getObject(top, "center_button"), "image"), "");
    EXPECT_EQ(JSON::getString(JSON::getObject(top, "right_button"), "url"), "");
    // As a set, neither the order of the rewards nor several of one type matter, only which types
    // occur.
    std::set<int64_t> types;
    for (const picojson::value& r : JSON::getArray(top, "rewards")) types.insert(JSON::getInteger(r.get<picojson::object>(), "type"));
    EXPECT_EQ(types, (std::set<int64_t>{1, 2, 3, 9}));
    // The element costs on the path as the game sends it: every card but the base, and one unknown.
    const picojson::object costs = get("/compositions/" + std::to_string(kBase) + "/elements");
    // A reference into costs, which therefore has to stay alive for the whole loop.
    const picojson::array& list = JSON::getArray(costs, "elements");
    // The base is left out and one unknown card is added, so for n cards the list has n - 1 + 1 =
    // n entries. The equal size alone proves little; the loop checks both differences.
    EXPECT_EQ(list.size(), JSON::getArray(top, "elements").size());
    bool unknown = false;
    for (const picojson::value& e : list) {
        EXPECT_NE(JSON::getInteger(e.get<picojson::object>(), "user_fairy_id"), kBase);
        unknown = unknown || JSON::getInteger(e.get<picojson::object>(), "user_fairy_id") == 999999;
    }
    EXPECT_TRUE(unknown);
}

TEST_F(ReinforceServerTest, AnExecuteIsCheckedAndARefusalChangesNothing) {
    const int64_t before = money();
    const size_t cards = JSON::getArray(get("user_cards"), "user_fairies").size();
    // Each row holds a request and a piece of the reason expected for it, so the test also sees
    // which rule refused. The last row has 21 ids and among them the leader 6001, yet expects the
    // reason about the number: that check has to come before the one for leaders.
    const struct {
        int base;
        std::string body;
        const char* reason;
    } cases[] = {
        {kBase, "{\"element_ids\":[]}", "no materials"},
        {kBase, "[7012]", "not a JSON object"},
        {kBase, "{\"element_ids\":[7012],\"x\":1}", "exactly"},
        {kBase, "{\"element_ids\":[7012,7012]}", "twice"},
        {kBase, "{\"element_ids\":[7002]}", "the base is one"},
        {kBase, "{\"element_ids\":[424242]}", "not owned"},
        {kBase, "{\"element_ids\":[6001]}", "leads a deck"},
        {kBase, "{\"element_ids\":[\"7012\"]}", "not an integer"},
        {424242, "{\"element_ids\":[7012]}", "the base is not"},
        {kBase,
         "{\"element_ids\":[7001,7003,7004,7005,7006,7007,7008,7009,7012,7013,7014,6001,6002,6003,6004,6005,6006,6007,6008,"
         "6009,7010]}",
         "more than 20"},
    };
    for (const auto& c : cases) {
        const auto reply = execute(c.base, c.body);
        // EXPECT lets the remaining rows run after a failure, and the body in the message tells
        // which row it was.
        EXPECT_EQ(reply.first, 400) << c.body;
        EXPECT_NE(reply.second.find(c.reason), std::string::npos) << c.body << " -> " << reply.second;
    }
    get("_devserver/reinforce?money=10");
    // The same card and base are accepted in other tests; here the 10 left are less than the cost,
    // so money is the only reason to refuse.
    const auto poor = execute(kBase, "{\"element_ids\":[7012]}");
    EXPECT_EQ(poor.first, 400);
    EXPECT_NE(poor.second.find("money"), std::string::npos);
    // A refusal must not take what little there is. After this the old amount is put back.
    EXPECT_EQ(money(), 10);
    get("_devserver/reinforce?money=" + std::to_string(before));
    // One count at the end covers all refusals: had a single one consumed a card, the box would be
    // smaller.
    EXPECT_EQ(JSON::getArray(get("user_cards"), "user_fairies").size(), cards);
}

TEST_F(ReinforceServerTest, AnAcceptedExecuteConsumesRaisesPaysAndIsAnsweredOnceForARepeat) {
    const picojson::object top = get("compositions");
    // The costs are read before the execute, because afterwards the three cards are no longer
    // listed.
    const int64_t cost = JSON::getInteger(elementOf(top, kA), "compose_cost") +
                         JSON::getInteger(elementOf(top, kB), "compose_cost") +
                         JSON::getInteger(elementOf(top, kDeckCard), "compose_cost");
    const int64_t levelBefore = JSON::getInteger(elementOf(top, kBase), "level");
    const int64_t before = money();
    // Kept in a variable because the repeat must send the same body to the same base to be taken
    // for a resend.
    const std::string body = "{\"element_ids\":[7012,7013,6004]}";
    const auto reply = execute(kBase, body);
    ASSERT_EQ(reply.first, 200) << reply.second;
    const std::string url = JSON::getString(JSON::JSONParse(reply.second.c_str()), "return_url");
    EXPECT_EQ(url, "compositions/results/1");
    EXPECT_EQ(money(), before - cost);
    const picojson::object after = get("compositions");
    EXPECT_TRUE(elementOf(after, kA).empty());
    EXPECT_TRUE(elementOf(after, kB).empty());
    EXPECT_TRUE(elementOf(after, kDeckCard).empty());
    // Only a rise is required, not a certain level, so the test does not depend on the experience
    // the materials give.
    EXPECT_GT(JSON::getInteger(elementOf(after, kBase), "level"), levelBefore);
    // The consumed deck card left its deck.
    for (const picojson::value& d : JSON::getArray(get("user_cards"), "decks"))
        for (const picojson::value& s : JSON::getArray(d.get<picojson::object>(), "deck_user_fairies"))
            EXPECT_NE(JSON::getInteger(s.get<picojson::object>(), "user_fairy_id"), kDeckCard);
    // The resend after a kill: the first reply, nothing changed.
    const auto again = execute(kBase, body);
    // Compares status and text together. If the repeat were handled as a new execute, it would be
    // refused, as its materials are no longer owned.
    EXPECT_EQ(again, reply);
    EXPECT_EQ(money(), before - cost);
    const picojson::array executes = JSON::getArray(get("_devserver/reinforce"), "executes");
    // The repeat is logged too, as the second entry with its flag, though it paid and consumed
    // nothing.
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_TRUE(JSON::getBool(executes[1].get<picojson::object>(), "repeat"));
    // The outcome page wants the session in its query.
    EXPECT_EQ(call(WebRequest::kGET, url).first, 401);
    const auto page = call(WebRequest::kGET, url + "?_masquerade_session=s");
    EXPECT_EQ(page.first, 200);
    EXPECT_NE(page.second.find("card 7002"), std::string::npos);
}

TEST_F(ReinforceServerTest, SwitchesTakeTheReturnUrlTheCandidatesAndGrowTheBox) {
    get("_devserver/reinforce?no_return_url=1&base=7002");
    const picojson::object top = get("compositions");
    EXPECT_EQ(JSON::getInteger(JSON::getObject(top, "base_user_fairy"), "user_fairy_id"), kBase);
    const auto reply = execute(kBase, "{\"element_ids\":[7012]}");
    EXPECT_EQ(reply.first, 200);
    // The key must be missing altogether; an empty string would be another case for the game. The
    // execute itself is still accepted.
    EXPECT_EQ(JSON::JSONParse(reply.second.c_str()).count("return_url"), 0u);
    get("_devserver/reinforce?empty=1");
    EXPECT_TRUE(JSON::getArray(get("compositions"), "elements").empty());
    get("_devserver/reinforce?empty=0&cards=1000");
    // The size switch sets the total and does not add to it: it is 1000 even though 7012 has just
    // been consumed.
    EXPECT_EQ(JSON::getArray(get("compositions"), "elements").size(), 1000u);
    // A copy of the size switch can be consumed like any card.
    const auto copy = execute(kBase, "{\"element_ids\":[100001]}");
    EXPECT_EQ(copy.first, 200) << copy.second;
    // 1000 cards less the one copy consumed.
    EXPECT_EQ(JSON::getArray(get("compositions"), "elements").size(), 999u);
    get("_devserver/reinforce?reset=1");
    // The reset clears the log and also brings back the consumed 7012.
    EXPECT_TRUE(JSON::getArray(get("_devserver/reinforce"), "executes").empty());
    EXPECT_FALSE(elementOf(get("compositions"), kA).empty());
}

}  // namespace
