// The local server's card box: "user_cards" from it with boolean flags,
// the deck list "decks/bulk_update.json" checks and stores (and a repeat
// it answers as the first), the size switch, the demo switch, the posts
// the control path lists, and the battles fought with the saved decks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/CardBox.h"
#include "devserver/routes/Domains.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Each test gets a server and fixture world of its own, because gtest builds a new fixture object
// per test, so a deck saved in one test is gone in the next. Requests travel over HTTP from the
// client's own connection code: call() sends one and returns status and text, post() sends a deck
// list, and deck() and body() write its JSON. cards() and slotsOf() then read the box back, so
// most checks compare what was sent with what the server answers afterwards. Tests that look into
// the world directly must hold world.lock() while they do.
class DeckServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        // A failed start returns from SetUp here. gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-decks");
    }
    void TearDown() override {
        server.stop();
        // The session id sits in a singleton that outlives the fixture, so it is cleared here or
        // the next suite would start with it.
        gameData::getInstance()->setSessionId(nullptr);
    }
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const std::string* body = nullptr) {
        int length = 0, status = 0;
        // The joined URL is a temporary that lives until the end of this statement, which is long
        // enough for the c_str() handed to the call.
        char* bytes = HttpConnection::connect_s(method, (server.baseUrl() + path).c_str(), body ? body->c_str() : nullptr,
                                                &length, &status, true, false);
        // The text is built from the reported length, not up to a first zero byte. A null result
        // becomes an empty string, and free() on the next line accepts null too.
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    std::pair<int, std::string> post(const std::string& body) {
        return call(WebRequest::kPOST, "decks/bulk_update.json", &body);
    }
    // The status is dropped here, so a test that cares about it has to use call() itself.
    picojson::object cards() { return JSON::JSONParse(call(WebRequest::kGET, "user_cards").second.c_str()); }
    // The deck of that sort order in a "decks" list: position -> user card id.
    static std::vector<int> slotsOf(const picojson::object& reply, int deck) {
        // Positions run from 0 to 8 and a position the reply doesn't name stays 0, so 0 reads as
        // an empty slot. A deck that isn't in the list at all gives nine zeros.
        std::vector<int> slots(9, 0);
        for (const picojson::value& d : JSON::getArray(reply, "decks")) {
            const picojson::object& o = d.get<picojson::object>();
            // The deck is picked by its "sort_order", not by its place in the array.
            if (JSON::getInteger(o, "sort_order") != deck) continue;
            for (const picojson::value& s : JSON::getArray(o, "deck_user_fairies"))
                slots[JSON::getInteger(s.get<picojson::object>(), "position")] =
                    JSON::getInteger(s.get<picojson::object>(), "user_fairy_id");
        }
        return slots;
    }
    // Slots are written in the given order and nothing is checked, which lets the refusal cases
    // build decks with a doubled position, a card used twice or a flag of 2. The flags go out as
    // numbers, although "user_cards" answers them as booleans.
    static std::string deck(int order, const std::vector<std::pair<int, int>>& slots, int main = 0, int off = 0, int def = 0) {
        std::string s = "{\"deck_user_fairies\":[";
        for (size_t i = 0; i < slots.size(); ++i)
            s += (i ? "," : "") + std::string("{\"position\":") + std::to_string(slots[i].first) +
                 ",\"user_fairy_id\":" + std::to_string(slots[i].second) + "}";
        return s + "],\"defensive\":" + std::to_string(def) + ",\"main\":" + std::to_string(main) +
               ",\"offensive\":" + std::to_string(off) + ",\"sort_order\":" + std::to_string(order) + "}";
    }
    // An empty list is allowed: body({}, 0) gives {"decks":[],"mode":0}.
    static std::string body(const std::vector<std::string>& decks, int mode) {
        std::string s = "{\"decks\":[";
        for (size_t i = 0; i < decks.size(); ++i) s += (i ? "," : "") + decks[i];
        return s + "],\"mode\":" + std::to_string(mode) + "}";
    }

    // Members are destroyed in reverse order, the world before the server it was installed in.
    // TearDown has stopped the server by then.
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

// Pairs of position and user card id. All three positions matter: the same list without position 7
// is refused as "not complete". The battle test also relies on the order of the pairs.
const std::vector<std::pair<int, int>> kLeaders = {{1, 7011}, {4, 7010}, {7, 7009}};

TEST_F(DeckServerTest, UserCardsAnswersTheBoxWithBooleanFlags) {
    const picojson::object reply = cards();
    std::set<int> ids;
    for (const picojson::value& c : JSON::getArray(reply, "user_fairies"))
        ids.insert(JSON::getInteger(c.get<picojson::object>(), "id"));
    // The set drops doubles, so this counts distinct ids. The loops below name 9 + 14 = 23 ids, so
    // together the checks leave no room for any other card.
    EXPECT_EQ(ids.size(), 23u);
    for (int id = 6001; id <= 6009; ++id) EXPECT_TRUE(ids.count(id)) << id;  // the battles' nine
    for (int id = 7001; id <= 7014; ++id) EXPECT_TRUE(ids.count(id)) << id;
    const picojson::array decks = JSON::getArray(reply, "decks");
    ASSERT_EQ(decks.size(), 5u);
    const bool mains[5] = {false, true, false, false, false}, offs[5] = {true, false, false, false, false},
               defs[5] = {false, false, false, true, false};
    for (int d = 0; d < 5; ++d) {
        const picojson::object& o = decks[d].get<picojson::object>();
        // The type is checked before the value, because get<bool>() on a number would not give a
        // comparable result but fail inside picojson.
        for (const char* key : {"main", "offensive", "defensive"}) ASSERT_TRUE(o.at(key).is<bool>()) << key;
        EXPECT_EQ(o.at("main").get<bool>(), mains[d]) << d;
        EXPECT_EQ(o.at("offensive").get<bool>(), offs[d]) << d;
        EXPECT_EQ(o.at("defensive").get<bool>(), defs[d]) << d;
    }
    EXPECT_EQ(slotsOf(reply, 1), (std::vector<int>{0, 6001, 0, 0, 6005, 0, 0, 6008, 0}));
}

// Each case is answered with 400 and a reason, and the table holds only a fragment of that reason.
// Numbers are judged by how they are written: mode 1.0 is refused as no integer although it equals
// 1. Two different decks in one list are refused under mode 2, while under mode 1 the pair shown
// here fails only for claiming the same flag.
TEST_F(DeckServerTest, ADeckListIsRefusedWithAReasonUnlessEveryRuleHolds) {
    const std::string good = deck(0, kLeaders);
    const struct {
        std::string body;
        const char* reason;
    } cases[] = {
        {"[1,2]", "not a JSON object"},
        {"{\"decks\":[]}", "lacks \"mode\""},
        {"{\"decks\":[],\"mode\":1,\"extra\":0}", "unknown key \"extra\""},
        {"{\"decks\":[],\"mode\":3}", "\"mode\" is out of range"},
        {"{\"decks\":[],\"mode\":\"1\"}", "\"mode\" is not an integer"},
        {"{\"decks\":[],\"mode\":1.0}", "\"mode\" is not an integer"},
        {"{\"decks\":{},\"mode\":1}", "\"decks\" is not an array"},
        {body({deck(0, {{1, 7011}, {4, 7010}})}, 1), "not complete"},
        {body({deck(0, {{1, 7011}, {4, 7010}, {7, 999}})}, 1), "owns no card 999"},
        {body({deck(0, {{1, 7011}, {4, 7010}, {9, 7009}})}, 1), "\"position\" is out of range"},
        {body({deck(0, {{1, 7011}, {4, 7010}, {7, 7009}, {7, 7008}})}, 1), "position 7 twice"},
        {body({deck(0, {{1, 7011}, {4, 7011}, {7, 7009}})}, 1), "card 7011 twice"},
        {body({good, good}, 1), "deck 0 comes twice"},
        {body({deck(0, kLeaders, 1), deck(2, kLeaders, 1)}, 1), "the same flag"},
        {body({deck(0, kLeaders), deck(2, kLeaders)}, 2), "at most one deck"},
        {body({deck(0, kLeaders, 2)}, 1), "\"main\" is out of range"},
        {body({deck(5, kLeaders)}, 1), "\"sort_order\" is out of range"},
        {"{\"decks\":[{\"deck_user_fairies\":[],\"main\":0,\"offensive\":0,\"defensive\":0}],\"mode\":1}",
         "lacks \"sort_order\""},
    };
    for (const auto& c : cases) {
        const auto r = post(c.body);
        EXPECT_EQ(r.first, 400) << c.body;
        const std::string reason = JSON::getString(JSON::JSONParse(r.second.c_str()), "error");
        // A substring search, so the wording around the fragment may change without breaking the
        // case.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.body << " -> " << reason;
    }
    // Nothing of the refused lists was stored.
    EXPECT_EQ(slotsOf(cards(), 0)[1], 6001);
    // Without a session: 401.
    {
        gameData::getInstance()->setSessionId(nullptr);
        // The list is well formed, so the 401 comes from the missing session and not from the
        // body, whose faults are answered with 400.
        EXPECT_EQ(post(body({}, 1)).first, 401);
        gameData::getInstance()->setSessionId("sess-decks");
    }
}

TEST_F(DeckServerTest, ADeckListReplacesTheDecksItCarriesAndKeepsTheOthers) {
    EXPECT_EQ(post(body({}, 0)).first, 200);  // an empty list is a list
    // Position 0 is filled here besides 1, 4 and 7, and the deck claims the main flag that deck 1
    // holds at the start.
    const auto r = post(body({deck(2, {{0, 7001}, {1, 7011}, {4, 7010}, {7, 7009}}, 1, 0, 0)}, 1));
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object now = cards();
    EXPECT_EQ(slotsOf(now, 2), (std::vector<int>{7001, 7011, 0, 0, 7010, 0, 0, 7009, 0}));
    EXPECT_EQ(slotsOf(now, 1), (std::vector<int>{0, 6001, 0, 0, 6005, 0, 0, 6008, 0}));  // not sent: kept
    const picojson::array decks = JSON::getArray(now, "decks");
    EXPECT_TRUE(decks[2].get<picojson::object>().at("main").get<bool>());
    // Deck 1 kept its cards but lost its flag: main belongs to one deck at a time, so giving it to
    // deck 2 takes it from the former holder.
    EXPECT_FALSE(decks[1].get<picojson::object>().at("main").get<bool>());
    EXPECT_TRUE(decks[0].get<picojson::object>().at("offensive").get<bool>());  // no deck sent offensive: kept
    // The posts as the control path lists them.
    const picojson::object list = JSON::JSONParse(call(WebRequest::kGET, "_devserver/decks").second.c_str());
    const picojson::array posts = JSON::getArray(list, "posts");
    // The empty list counts as a post too, and the posts are listed in order of arrival.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(JSON::getInteger(posts[0].get<picojson::object>(), "mode"), 0);
    EXPECT_EQ(JSON::getInteger(posts[1].get<picojson::object>(), "mode"), 1);
    EXPECT_EQ(JSON::getArray(posts[1].get<picojson::object>(), "decks").size(), 1u);
}

TEST_F(DeckServerTest, ARepeatOfTheLastPostIsAnsweredAsTheFirstAndChangesNothing) {
    const std::string a = body({deck(2, kLeaders)}, 1);
    const std::string b = body({deck(2, {{1, 7008}, {4, 7007}, {7, 7006}})}, 1);
    const auto first = post(a);
    ASSERT_EQ(first.first, 200);
    ASSERT_EQ(post(b).first, 200);
    const auto again = post(b);  // a resend after a kill or a Retry
    EXPECT_EQ(again.first, 200);
    // 7008 comes from the second list; the first one had put 7011 in this position.
    EXPECT_EQ(slotsOf(cards(), 2)[1], 7008);
    // The lock is taken only after the last request, so the test never waits for the server while
    // holding it.
    std::lock_guard<std::mutex> hold(world.lock());
    // The repeat is recorded as well, but marked. The second post is not a repeat, because it
    // differs from the one before it.
    ASSERT_EQ(world.cardBox->posts.size(), 3u);
    EXPECT_FALSE(world.cardBox->posts[1].repeat);
    EXPECT_TRUE(world.cardBox->posts[2].repeat);
}

TEST_F(DeckServerTest, TheSizeSwitchFillsTheBoxWithCopiesADeckMayHold) {
    for (int n : {500, 1000}) {
        ASSERT_EQ(call(WebRequest::kGET, "_devserver/decks?cards=" + std::to_string(n)).first, 200);
        const picojson::array all = JSON::getArray(cards(), "user_fairies");
        ASSERT_EQ(all.size(), static_cast<size_t>(n));
        std::set<int> ids;
        for (const picojson::value& c : all) {
            const picojson::object& o = c.get<picojson::object>();
            ids.insert(JSON::getInteger(o, "id"));
        }
        // As many distinct ids as cards: the copies don't share the id of the card they copy.
        EXPECT_EQ(ids.size(), static_cast<size_t>(n));
    }
    // This copy needs the larger box. Of 1000 cards 23 are the box's own, which leaves 977 copies,
    // while 500 cards would leave only 477. The test counts on copy ids running on from
    // kFirstCopyId.
    const int copy = static_cast<int>(devserver::CardBox::kFirstCopyId) + 900;
    EXPECT_EQ(post(body({deck(4, {{1, copy}, {4, 7010}, {7, 7009}})}, 2)).first, 200);
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/decks?cards=x").first, 400);
}

TEST_F(DeckServerTest, BattlesFightWithTheDeckLastSaved) {
    ASSERT_EQ(post(body({deck(0, kLeaders, 0, 1, 0)}, 1)).first, 200);
    picojson::object reply;
    {
        // questStartReply is called directly instead of over HTTP, so the test takes the lock
        // itself. The braces release it before the next post, and the later guard needs that too,
        // since one thread must not lock a std::mutex twice.
        std::lock_guard<std::mutex> hold(world.lock());
        reply = devserver::questStartReply(world, "npc_battles", 0, false);
    }
    const picojson::array attack = JSON::getArray(reply, "attack_deck");
    ASSERT_EQ(attack.size(), 3u);
    // The fairies behind cards 7011, 7010 and 7009, in the order of kLeaders, so one index serves
    // both lists and also checks that the attack deck comes in order of position.
    const int fairies[3] = {211, 210, 209};
    for (int i = 0; i < 3; ++i) {
        const picojson::object& c = attack[i].get<picojson::object>();
        EXPECT_EQ(JSON::getInteger(c, "position"), kLeaders[i].first);
        EXPECT_EQ(JSON::getInteger(c, "fairy_id"), fairies[i]);
    }
    EXPECT_EQ(JSON::getInteger(attack[0].get<picojson::object>(), "hp"), 3300);
    // A deck of the battles' own cards keeps their battle values.
    ASSERT_EQ(post(body({deck(0, {{1, 6001}, {4, 6005}, {7, 6008}})}, 1)).first, 200);
    std::lock_guard<std::mutex> hold(world.lock());
    const picojson::array again = JSON::getArray(devserver::questStartReply(world, "npc_battles", 0, false), "attack_deck");
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(JSON::getInteger(again[0].get<picojson::object>(), "base_hp"), 1300);
}

TEST_F(DeckServerTest, TheDemoSwitchLeavesTheDeckTutorialPendingForTheNextStart) {
    ASSERT_EQ(call(WebRequest::kGET, "_devserver/decks?demo=1").first, 200);
    const picojson::object user = JSON::JSONParse(call(WebRequest::kGET, "users/home.json").second.c_str());
    const picojson::array ids = JSON::getArray(user, "tutorial_demo_ids");
    ASSERT_EQ(ids.size(), 1u);
    // picojson hands numbers out as double, so this proves the id is a number and not a string
    // before it is read.
    ASSERT_TRUE(ids[0].is<double>());
    EXPECT_EQ(ids[0].get<double>(), 2);
    // Reporting the demo as read is what clears it: the next home request no longer lists it.
    ASSERT_EQ(call(WebRequest::kGET, "tutorials/read_demo?tutorial_demo_id=2").first, 200);
    EXPECT_TRUE(JSON::getArray(JSON::JSONParse(call(WebRequest::kGET, "users/home.json").second.c_str()),
                               "tutorial_demo_ids").empty());
}

}  // namespace
