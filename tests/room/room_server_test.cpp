// The local server's character room: the room from the world, the report
// it accepts and the one it refuses (and a repeat of an accepted one), the
// theme and mini character it sets only for what the player owns, the
// bath's status and its opening for stamina, and the first-visit scenario.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Routes.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Room.h"
#include "support/BlockingCall.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Each test gets its own server and world. Requests go through the real HTTP path with call(),
// while a test that needs to see or alter the world directly takes world.lock() and gives it up
// before the next request.
class RoomServerTest : public ::testing::Test {
protected:
    // The routes are installed before the server starts, and the host URL is taken from the
    // started server. If the start fails, the assertion ends SetUp and gtest skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-room");
    }
    // gameData is shared by the whole process, so the session id is cleared here or the next test
    // would inherit it. The host URL may stay, since the next SetUp overwrites it.
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }

    // Gives the HTTP status and the body. The path is joined straight onto baseUrl(), so it is
    // written without a leading slash. A null body differs from "{}": the bath's status takes the
    // first and refuses the second.
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        return testing_support::blockingCall(method, server.baseUrl() + path, body);
    }
    // EXPECT is used because gtest's fatal assertions need a void function. After a wrong status
    // the parsing still goes on, with the reply's text in the failure message.
    picojson::object room() {
        auto r = call(WebRequest::kGET, "user_room.json");
        EXPECT_EQ(r.first, 200) << r.second;
        return JSON::getObject(JSON::JSONParse(r.second.c_str()), "user_room");
    }
    // A report of 35 values with crops at the given server positions.
    static std::string report(long long segment, std::initializer_list<std::pair<int, long long>> crops) {
        // Positions not named in crops send 0. For example report(1245, {{0, 5}, {5, 40}}) sends 5
        // first, 40 sixth and 33 zeros. The positions are not checked here and must lie in 0 to
        // 34.
        long long values[35] = {};
        for (const auto& c : crops) values[c.first] = c.second;
        std::string text = "{\"crop_data_fields\":[";
        for (int i = 0; i < 35; ++i) text += (i ? "," : "") + std::to_string(values[i]);
        return text + "],\"segment\":" + std::to_string(segment) + "}";
    }
    // Takes the lock itself. The mutex is not recursive, so a caller must not hold it already.
    void setSegment(long long segment) {
        std::lock_guard<std::mutex> hold(world.lock());
        world.roomState->segment = segment;
    }

    // Members are destroyed in reverse order, the world before the server. The server therefore
    // has to be stopped in TearDown, while the world it answers from still exists.
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(RoomServerTest, TheRoomIsTheWorldsWithItsFieldsInServerOrder) {
    auto r = call(WebRequest::kGET, "user_room.json");
    ASSERT_EQ(r.first, 200);
    const picojson::object reply = JSON::JSONParse(r.second.c_str());
    const picojson::object userRoom = JSON::getObject(reply, "user_room");
    EXPECT_EQ(JSON::getInteger(userRoom, "segment"), 1200);
    EXPECT_EQ(JSON::getInteger(userRoom, "total_segment"), 95);
    const picojson::array fields = JSON::getArray(userRoom, "data_fields");
    ASSERT_EQ(fields.size(), 31u);  // shorter than 35
    EXPECT_EQ(picojson::value(fields[5]).serialize(), "[7,40]");
    EXPECT_EQ(picojson::value(fields[8]).serialize(), "[-3,0]");
    EXPECT_EQ(JSON::getInteger(reply, "room_theme_id"), 1);
    EXPECT_EQ(JSON::getInteger(reply, "mini_mivet_id"), 1);
    // The time left runs down between the world's creation and the answer, so 1491 to 1500 is
    // accepted instead of one exact value.
    const int rest = JSON::getInteger(JSON::getObject(reply, "user"), "rest_bath_time");
    EXPECT_GT(rest, 1490);
    EXPECT_LE(rest, 1500);
    // Without the session nothing.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(call(WebRequest::kGET, "user_room.json").first, 401);
}

TEST_F(RoomServerTest, AReportOfWholeAmountsAddingUpRefillsTheTakenFieldsAndARepeatChangesNothing) {
    // The crops come to 5 + 40 = 45, so the segment must be 1200 + 45 = 1245, and the total goes
    // from 95 to 140.
    auto r = call(WebRequest::kPOST, "user_room.json", report(1245, {{0, 5}, {5, 40}}).c_str());
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object answered = JSON::getObject(JSON::JSONParse(r.second.c_str()), "user_room");
    EXPECT_EQ(JSON::getInteger(answered, "segment"), 1245);
    EXPECT_EQ(JSON::getInteger(answered, "total_segment"), 140);
    const picojson::array fields = JSON::getArray(answered, "data_fields");
    EXPECT_EQ(picojson::value(fields[0]).serialize(), "[2,9]");  // the refill, in turn
    EXPECT_EQ(picojson::value(fields[5]).serialize(), "[1,4]");
    EXPECT_EQ(picojson::value(fields[1]).serialize(), "[2,8]");  // untouched
    // The same report again (a resend): the same answer, nothing counted twice.
    auto again = call(WebRequest::kPOST, "user_room.json", report(1245, {{0, 5}, {5, 40}}).c_str());
    EXPECT_EQ(again.first, 200);
    // Taken as a new report this one would not add up, since 1245 + 45 is 1290. The server has to
    // recognise the repeat, and the whole body is compared, refilled fields included.
    EXPECT_EQ(again.second, r.second);
    EXPECT_EQ(JSON::getInteger(room(), "segment"), 1245);
    // Nothing collected: accepted, the segment unchanged.
    EXPECT_EQ(call(WebRequest::kPOST, "user_room.json", report(1245, {}).c_str()).first, 200);
    std::lock_guard<std::mutex> hold(world.lock());
    // Three posts were answered with 200, yet the count is 2: the first report and the empty one.
    EXPECT_EQ(world.roomState->reports, 2);
    EXPECT_EQ(world.roomState->refused, 0);
}

TEST_F(RoomServerTest, AReportThatDoesNotMatchTheRoomIsRefusedAndChangesNothing) {
    const std::string notThirtyFive = "{\"crop_data_fields\":[5],\"segment\":1205}";
    // Apart from the broken ones, a body spoils a single thing so that its refusal has one cause.
    // Taking 3 from the 5 of field 0 comes with a fitting 1203, and 5.5 with a fitting 1205.5,
    // while 1206 is wrong because 1200 + 5 is 1205.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"part of an amount", report(1203, {{0, 3}})},
        {"a locked field", report(1201, {{9, 1}})},
        {"an empty field", report(1200, {{6, 0}, {8, 0}})},  // zeros are fine: accepted below
        {"the segment does not add up", report(1206, {{0, 5}})},
        {"35 values needed", notThirtyFive},
        {"not JSON", "segment=1205"},
        {"a fraction", "{\"crop_data_fields\":[5.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                       "\"segment\":1205.5}"},
    };
    for (const Case& c : cases) {
        const int status = call(WebRequest::kPOST, "user_room.json", c.body.c_str()).first;
        // The label also picks out the accepted case, so its text here and in the table must stay
        // the same. That report collects nothing, and the later cases still meet the same room.
        if (std::string(c.what) == "an empty field") EXPECT_EQ(status, 200) << c.what;
        else EXPECT_EQ(status, 400) << c.what;
    }
    EXPECT_EQ(JSON::getInteger(room(), "segment"), 1200);
    EXPECT_EQ(JSON::getInteger(room(), "total_segment"), 95);
}

TEST_F(RoomServerTest, TheReportedSegmentIsTheStoredOneHeldToTheCounterPlusTheCrops) {
    // The stored value is first held to 0 to 999999, then the crops are added and the sum is held
    // to the same top. So -5 counts as 0 and 0 + 5 = 5 is accepted, while the plain sum -5 + 5 = 0
    // is refused. 1200000 counts as 999999 and stays there, and 999990 + 5 = 999995 needs no
    // limit.
    struct Case {
        long long stored, sent;
        int status;
    } cases[] = {{1200000, 999999, 200}, {-5, 5, 200}, {-5, 0, 400}, {999990, 999995, 200}};
    for (const Case& c : cases) {
        setSegment(c.stored);
        {
            // An accepted report refills field 0 with another amount, so every round puts the 5
            // back. The block ends before the request to free the lock, and setSegment stays
            // outside it because it locks too.
            std::lock_guard<std::mutex> hold(world.lock());
            world.roomState->fields[0] = {1, 5};
        }
        EXPECT_EQ(call(WebRequest::kPOST, "user_room.json", report(c.sent, {{0, 5}}).c_str()).first, c.status)
            << c.stored << " -> " << c.sent;
    }
}

TEST_F(RoomServerTest, OnlyAnOwnedThemeOrMiniCharacterIsSet) {
    auto themes = call(WebRequest::kGET, "user_room_themes.json");
    ASSERT_EQ(themes.first, 200);
    EXPECT_EQ(JSON::getArray(JSON::JSONParse(themes.second.c_str()), "room_themes").size(), 7u);
    auto minis = call(WebRequest::kGET, "user_mini_mivets.json");
    EXPECT_EQ(JSON::getArray(JSON::JSONParse(minis.second.c_str()), "user_mini_mivets").size(), 3u);

    EXPECT_EQ(call(WebRequest::kPOST, "user_room_themes/17/set_default.json").first, 200);
    EXPECT_EQ(call(WebRequest::kPOST, "user_room_themes/0/set_default.json").first, 400);
    EXPECT_EQ(call(WebRequest::kPOST, "user_room_themes/7/set_default.json").first, 400);  // a theme id, not a user one
    EXPECT_EQ(call(WebRequest::kPOST, "user_mini_mivets/23.json").first, 200);
    EXPECT_EQ(call(WebRequest::kPOST, "user_mini_mivets/99.json").first, 400);
    // Read after the refused posts, so it also shows that they left the accepted choice alone.
    // User theme 17 is theme 7 and user mini character 23 is character 11: the post takes the
    // player's own id, the room reports the general one.
    const picojson::object reply = JSON::JSONParse(call(WebRequest::kGET, "user_room.json").second.c_str());
    EXPECT_EQ(JSON::getInteger(reply, "room_theme_id"), 7);
    EXPECT_EQ(JSON::getInteger(reply, "mini_mivet_id"), 11);
}

TEST_F(RoomServerTest, TheBathOpensForItsStaminaPrice) {
    auto status = call(WebRequest::kPOST, "baths/status");
    ASSERT_EQ(status.first, 200);
    picojson::object s = JSON::JSONParse(status.second.c_str());
    EXPECT_FALSE(JSON::getBool(s, "in_time"));
    EXPECT_EQ(JSON::getInteger(s, "pay_stamina"), 10);
    EXPECT_EQ(JSON::getInteger(s, "need_stamina"), 10);
    EXPECT_EQ(JSON::getInteger(s, "stamina"), 12);
    EXPECT_GT(JSON::getInteger(s, "rest_time"), 0);
    EXPECT_EQ(call(WebRequest::kPOST, "baths/status", "{}").first, 400);  // no body

    auto used = call(WebRequest::kPOST, "baths/use_stamina");
    ASSERT_EQ(used.first, 200);
    picojson::object u = JSON::JSONParse(used.second.c_str());
    EXPECT_TRUE(JSON::getBool(u, "in_time"));
    EXPECT_EQ(JSON::getInteger(u, "rest_time"), 0);
    // The player starts with 12 and the price is 10, which leaves 2.
    EXPECT_EQ(JSON::getInteger(u, "stamina"), 2);
    // Open now: nothing more is paid.
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse(call(WebRequest::kPOST, "baths/use_stamina").second.c_str()), "stamina"), 2);
    std::lock_guard<std::mutex> hold(world.lock());
    // The stored player must agree with the answers, and two posts must count as one paid use.
    EXPECT_EQ(devserver::Routes::integer(world.player.user, "stamina"), 2);
    EXPECT_EQ(world.roomState->staminaUses, 1);
}

TEST_F(RoomServerTest, AClosedBathWithTooLittleStaminaStaysClosed) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // 9 is one below the price of 10. The cast picks picojson's integer constructor, as a
        // plain int would be ambiguous between several.
        world.player.user["stamina"] = picojson::value(static_cast<int64_t>(9));
    }
    EXPECT_EQ(call(WebRequest::kPOST, "baths/use_stamina").first, 400);
    EXPECT_FALSE(JSON::getBool(JSON::JSONParse(call(WebRequest::kPOST, "baths/status").second.c_str()), "in_time"));
}

TEST_F(RoomServerTest, TheFirstVisitScenarioLeavesTheRoomsDemoPending) {
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/room?scenario=first-visit").first, 200);
    // An unknown scenario is refused. It comes second, so the checks below also show that it does
    // not undo the first.
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/room?scenario=nothing").first, 400);
    std::lock_guard<std::mutex> hold(world.lock());
    EXPECT_EQ(picojson::value(world.player.user["tutorial_demo_ids"]).serialize(), "[1]");
    // The scenario has to reach the startup's user template as well as the current player.
    EXPECT_EQ(picojson::value(world.startup.userTemplate["tutorial_demo_ids"]).serialize(), "[1]");
}

}  // namespace
