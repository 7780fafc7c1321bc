// The local server's part-time jobs: what a start must name (an offer, one
// to three distinct owned cards of distinct characters, no job running),
// the state with its lock, the finish refused before the end and answered
// once after it (a repeat gets the first reply), the control path's move.
#include <gtest/gtest.h>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Jobs.h"
#include "devserver/routes/Room.h"
#include "support/BlockingCall.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

class JobServer : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-jobs");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    std::pair<int, std::string> call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        return testing_support::blockingCall(method, server.baseUrl() + path, body);
    }
    devserver::JobsRecord record() {
        std::lock_guard<std::mutex> hold(world.lock());
        return devserver::jobsRecord(world);
    }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(JobServer, AStartNamesAnOfferAndOneToThreeOwnedCardsOfDistinctCharacters) {
    struct Case {
        const char* path;
        const char* body;
        int status;
    } cases[] = {
        {"parttimes/99/user_parttimes.json", R"({"user_fairy_ids":[6001]})", 400},      // no such offer
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[]})", 400},
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6001,6002,6003,6004]})", 400},
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[777]})", 400},          // not owned
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6001,6001]})", 400},
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6001,6007]})", 400},    // one character twice
        {"parttimes/1/user_parttimes.json", "[1]", 400},
        {"parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6001,6002,6003]})", 200},
        {"parttimes/2/user_parttimes.json", R"({"user_fairy_ids":[6004]})", 400},         // a job is running
    };
    for (const Case& c : cases) EXPECT_EQ(call(WebRequest::kPOST, c.path, c.body).first, c.status) << c.body;
    const devserver::JobsRecord r = record();
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.refusedStarts, 8);
    EXPECT_EQ(r.members, (std::vector<long long>{6001, 6002, 6003}));
}

TEST_F(JobServer, TheFinishIsRefusedBeforeTheEndAndAnsweredOnceAfterIt) {
    EXPECT_EQ(call(WebRequest::kGET, "user_parttimes.json").second, "{}");
    ASSERT_EQ(call(WebRequest::kPOST, "parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6002]})").first, 200);
    const auto state = call(WebRequest::kGET, "user_parttimes.json");
    const picojson::object o = JSON::JSONParse(state.second.c_str());
    EXPECT_FALSE(JSON::getBool(o, "lock?"));  // the fixture's grid holds 156, the mark is 200
    EXPECT_EQ(JSON::getInteger(JSON::getObject(o, "parttime"), "exec_time"), 1);
    EXPECT_EQ(call(WebRequest::kPOST, "parttimes/1/user_parttimes/finish.json").first, 500);
    EXPECT_EQ(call(WebRequest::kPOST, "parttimes/2/user_parttimes/finish.json").first, 400);  // not the running one
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/jobs?advance=3600").first, 200);
    const auto first = call(WebRequest::kPOST, "parttimes/1/user_parttimes/finish.json");
    ASSERT_EQ(first.first, 200) << first.second;
    const picojson::object done = JSON::JSONParse(first.second.c_str());
    EXPECT_EQ(JSON::getInteger(JSON::getObject(done, "user_parttime"), "point"), 240);
    // The refill went into the room's empty field (entry 6): level 3, 25.
    const picojson::array fields = JSON::getArray(JSON::getObject(done, "user_room"), "data_fields");
    ASSERT_GT(fields.size(), 6u);
    EXPECT_EQ(fields[6].serialize(), "[3,25]");
    // A resend of the finish gets the same reply and changes nothing; the job is closed.
    EXPECT_EQ(call(WebRequest::kPOST, "parttimes/1/user_parttimes/finish.json").second, first.second);
    EXPECT_EQ(record().finishes, 1);
    EXPECT_EQ(call(WebRequest::kGET, "user_parttimes.json").second, "{}");
    // The same start again is a new job.
    EXPECT_EQ(call(WebRequest::kPOST, "parttimes/1/user_parttimes.json", R"({"user_fairy_ids":[6002]})").first, 200);
    EXPECT_EQ(record().starts, 2);
}

}  // namespace
