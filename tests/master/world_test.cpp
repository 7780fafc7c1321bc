// The local server's world as the game reads it: the owned cards reply and
// the master database with its "Last-Modified".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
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
