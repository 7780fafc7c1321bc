// The local server's finish replies for the quest result: each stage of the
// world answers its kind, the control path points a stage at another, and
// the page a reply's "next_url" names on our host and on another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/JSON.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Quest.h"
#include "devserver/routes/QuestResult.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

class InfoServer : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-result");
    }
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    std::pair<int, std::string> call(HttpConnection::Method method, const std::string& url, const char* body) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(method, url.c_str(), body, &length, &status, true, false);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    std::pair<int, std::string> get(const std::string& path) {
        return call(WebRequest::kGET, server.baseUrl() + path, nullptr);
    }
    // The stage cleared with one oval and one card (the oval is one 100103 gives; others take none).
    // A repeat of a body gets its first reply: another exp makes another call.
    std::pair<int, std::string> finish(int stage, int exp = 10) {
        int challenge = 0;
        {
            std::lock_guard<std::mutex> hold(world.lock());
            world.questState->running = stage;
            challenge = JSON::getInteger(JSON::JSONParse(world.questState->stages.at(stage).c_str()), "challenge_count");
        }
        const std::string drops =
            stage == 100103 ? "{\"sequence\":\"3\",\"id\":6,\"type\":\"Oval\",\"hash\":\"\",\"name\":\"n\",\"rarity\":3,\"quantity\":1},"
                              "{\"sequence\":\"7\",\"id\":6,\"type\":\"Oval\",\"hash\":\"\",\"name\":\"n\",\"rarity\":3,\"quantity\":1}"
                            : "";
        const std::string body = "{\"user_id\":1,\"stage_id\":" + std::to_string(stage) +
                                 ",\"supporter_user_id\":0,\"deck_sort_order\":0,\"challenge_count\":" +
                                 std::to_string(challenge) +
                                 ",\"total_exp\":" + std::to_string(exp) + ",\"total_point\":5,\"check_ids\":[],\"status\":1,\"drops\":[" + drops + "]}";
        return call(WebRequest::kPOST, server.baseUrl() + "stages/" + std::to_string(stage) + "/finish.json",
                    body.c_str());
    }
    picojson::object finished(int stage, int exp = 10) {
        const auto r = finish(stage, exp);
        EXPECT_EQ(r.first, 200) << stage << ": " << r.second;
        return JSON::JSONParse(r.second.c_str());
    }
    static std::string decoded(const std::string& text) {
        std::string out;
        UtilFunc::url_decode(text.c_str(), out);
        return out;
    }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(InfoServer, EachStageAnswersItsKind) {
    // The first stage completes its squares: 80 to 100.
    picojson::object r = finished(100101);
    EXPECT_EQ(JSON::getString(r, "before_square_complete"), "80");
    EXPECT_EQ(JSON::getString(r, "after_square_complete"), "100");
    EXPECT_EQ(JSON::getInteger(r, "stage_id"), 100101);  // the route's own keys stay

    // The boss stage: its finish page and two area rewards.
    r = finished(100102);
    EXPECT_FALSE(JSON::getString(JSON::getObject(r, "finish_edge"), "url").empty());
    EXPECT_EQ(JSON::getArray(r, "small_area_complete_rewards").size(), 2u);

    // The whole stage: the drops' statuses take the sequences of the card drops, in order.
    r = finished(100103);
    const picojson::array statuses = JSON::getArray(r, "drop_card_status");
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(JSON::getString(statuses[0].get<picojson::object>(), "sequence"), "3");
    EXPECT_EQ(JSON::getString(statuses[1].get<picojson::object>(), "sequence"), "7");
    EXPECT_TRUE(JSON::getBool(JSON::getObject(statuses[0].get<picojson::object>(), "status"), "new?"));
    EXPECT_TRUE(JSON::getBool(JSON::getObject(statuses[1].get<picojson::object>(), "status"), "auto?"));
    EXPECT_EQ(JSON::getInteger(JSON::getObject(r, "base_user_fairy"), "fairy_id"), 101);
    EXPECT_EQ(JSON::getArray(r, "event_rewards").size(), 4u);
    EXPECT_EQ(JSON::getArray(r, "drops").size(), 2u);

    r = finished(100104);
    EXPECT_TRUE(JSON::getBool(JSON::getObject(r, "next_stage"), "extra_stage"));
    EXPECT_TRUE(JSON::getArray(r, "level_up_fairy_names").empty());
    EXPECT_EQ(JSON::getArray(r, "level_up_user_fairy_ids").size(), 3u);

    // An empty reply, alone.
    EXPECT_EQ(finish(100105).second, "{}");

    r = finished(100201);
    EXPECT_EQ(JSON::getInteger(r, "event_id"), 1);
    EXPECT_EQ(JSON::getString(r, "raid_ap_recover"), "8");

    r = finished(300101);
    EXPECT_EQ(JSON::getString(JSON::getArray(r, "small_area_complete_rewards")[0].get<picojson::object>(), "type"),
              "Fairy");
}

TEST_F(InfoServer, TheNextPageOnOurHostAndOnAnother) {
    picojson::object r = finished(100106);
    EXPECT_EQ(JSON::getInteger(r, "event_id"), 1);
    const std::string own = decoded(JSON::getString(r, "next_url"));
    EXPECT_EQ(own, server.baseUrl() + "quest_result/next.html?stage_id=100106");
    EXPECT_EQ(call(WebRequest::kGET, own + "&_masquerade_session=sess-result", nullptr).first, 200);

    ASSERT_EQ(get("_devserver/quest_finish?stage=100106&reply=other_page").first, 200);
    r = finished(100106, 11);
    const std::string other = decoded(JSON::getString(r, "next_url"));
    EXPECT_EQ(other.rfind("http://localhost:" + std::to_string(server.port()) + "/quest_result/next.html", 0), 0u)
        << other;
    EXPECT_EQ(call(WebRequest::kGET, other, nullptr).first, 200);

    // The visits as recorded: under which host, with the session or without; the session itself is not kept.
    const std::string visits = get("_devserver/quest_finish").second;
    EXPECT_NE(visits.find("127.0.0.1:" + std::to_string(server.port()) + " 1 stage_id=100106\n"), std::string::npos)
        << visits;
    EXPECT_NE(visits.find("localhost:" + std::to_string(server.port()) + " 0 stage_id=100106\n"), std::string::npos)
        << visits;
    EXPECT_EQ(visits.find("sess-result"), std::string::npos);
}

TEST_F(InfoServer, TheControlPathChoosesAStagesReply) {
    // The tutorial without area rewards, then the plain reply (the world adds nothing).
    ASSERT_EQ(get("_devserver/quest_finish?stage=300101&reply=tutorial_plain").first, 200);
    EXPECT_EQ(finished(300101).count("small_area_complete_rewards"), 0u);
    ASSERT_EQ(get("_devserver/quest_finish?stage=100101&reply=").first, 200);
    picojson::object r = finished(100101, 11);
    EXPECT_EQ(r.count("after_square_complete"), 0u);
    EXPECT_EQ(JSON::getString(r, "result"), "ok");
    // Refusals: a reply the world lacks, a query without both keys.
    EXPECT_EQ(get("_devserver/quest_finish?stage=100101&reply=none_such").first, 404);
    EXPECT_EQ(get("_devserver/quest_finish?stage=x&reply=whole").first, 400);
    EXPECT_EQ(get("_devserver/quest_finish?reply=whole").first, 400);
}

}  // namespace
