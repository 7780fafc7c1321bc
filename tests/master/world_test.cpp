// The local server's world as the game reads it: the owned cards reply and
// the master database with its "Last-Modified".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <string>

#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include <picojson.h>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

TEST(DevserverWorld, ServesTheOwnedCardsAndTheMasterDatabase) {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    std::string base = server.baseUrl();

    int length = 0, status = 0;
    char* body = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, (base + "user_cards").c_str(), nullptr,
                                           &length, &status, true, false);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(MasterData::Set_UserCardsData(std::string(body, static_cast<size_t>(length))));
    std::free(body);
    EXPECT_FALSE(gameData::getInstance()->ownedCards.empty());

    long modified = -1;
    std::string url = base + "resources/db/" + devserver::World::kMasterDBName;
    MasterData::_Get_HttpDBData(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status, &modified,
                                false);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(modified, 0);  // no header until a time is set
    world.setMasterLastModified(1700000000);
    MasterData::_Get_HttpDBData(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status, &modified,
                                false);
    EXPECT_EQ(modified, 1700000000);
    EXPECT_EQ(devserver::World::httpDate(1700000000), "Tue, 14 Nov 2023 22:13:20 GMT");
    server.stop();
}

namespace {

std::string call(HttpConnection::Method method, const std::string& url, const char* body = nullptr) {
    int length = 0, status = 0;
    char* reply = HttpConnection::connect_s(method, url.c_str(), body, &length, &status, true, false);
    std::string text = reply && status == 200 ? std::string(reply, static_cast<size_t>(length)) : std::string();
    std::free(reply);
    return text;
}

}  // namespace

// The owned cards reply reads the world's decks; an arena start after it
// still fights with the deck's cards (reading the decks once turned their
// integer ids into numbers the start reply no longer matched).
TEST(DevserverWorld, AnArenaStartAfterTheOwnedCardsStillFightsWithTheDecksCards) {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string base = server.baseUrl();
    ASSERT_FALSE(call(zephraBase::Net::WebRequest::kGET, base + "user_cards").empty());
    picojson::value offer;
    ASSERT_TRUE(picojson::parse(offer, call(zephraBase::Net::WebRequest::kGET, base + "battle_arena/confirm")).empty());
    const picojson::value& target = offer.get("target_user");
    const std::string body = "{ \"kind\":" + offer.get("kind").to_str() +
                             ",\"attack_deck_sort_order\":0,\"defense_user_id\":" + target.get("defense_user_id").to_str() +
                             ",\"support_user_id\":0,\"stage_id\":0 }";
    picojson::value start;
    ASSERT_TRUE(picojson::parse(start, call(zephraBase::Net::WebRequest::kPOST, base + "battles", body.c_str())).empty())
        << body;
    ASSERT_TRUE(start.get("attack_deck").is<picojson::array>()) << start.serialize();
    EXPECT_EQ(start.get("attack_deck").get<picojson::array>().size(), 9u);
    server.stop();
}

// A domain's world may lie in a file of its own beside "world.json": its
// sections are read after that file's, and a section described twice keeps
// the first description.
TEST(DevserverWorld, ReadsTheDomainsFilesBesideTheWorldDescription) {
    char folder[] = "/tmp/mivet-world-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder;
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/world").c_str()), 0);
    auto write = [&](const char* name, const char* text) {
        FILE* f = std::fopen((dir + "/world/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("world.json", "{\"player\": {\"from\": \"world\"}}");
    write("b_room.json", "{\"room\": {\"cells\": 35}, \"player\": {\"from\": \"room\"}}");
    write("a_quest.json", "{\"quest\": {\"stages\": [100101]}}");
    write("broken.json", "[1, 2");
    devserver::World world(dir);
    EXPECT_EQ(world.section("player").at("from").get<std::string>(), "world");
    EXPECT_EQ(world.section("room").at("cells").get<double>(), 35);
    ASSERT_TRUE(world.section("quest").at("stages").is<picojson::array>());
    EXPECT_TRUE(world.section("broken").empty());
    ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}
