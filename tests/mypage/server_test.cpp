// The local server's my page routes: the session check, the two replies as
// the client reads them (URLs on the server's own origin and on the other
// one), the pages and who may ask for them, and the control path's switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Scene/MypageReplyCodec.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Runs the local server in the test's own process and asks it over real HTTP through the client's
// connection code, so that route, transport and reply reader are tested together. SetUp installs
// the fixture world's routes, starts the server, then points the client at its address and gives
// it a session. The tests fetch text through path() or get() and hand it to MypageReply, which
// fills an HTTP_INFO and, for the message, the gameData singleton too. That singleton outlives a
// test, so TearDown drops it.
class MypageServer : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());  // the session goes to the game server only
        gameData::getInstance()->setSessionId("sess-mypage");
    }
    void TearDown() override {
        // Stopped here and not left to the destructors: world is declared after server, so it is
        // destroyed first.
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
        gameData::deleteInstance();
    }
    std::pair<int, std::string> get(const std::string& url) {
        int length = 0, status = 0;
        // The buffer is the caller's to free. A null reply becomes an empty text, and the status
        // still tells the outcome.
        char* bytes = HttpConnection::connect_s(WebRequest::kGET, url.c_str(), nullptr, &length, &status, true, false);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        std::free(bytes);
        return {status, text};
    }
    std::pair<int, std::string> path(const std::string& p) { return get(server.baseUrl() + p); }
    // Same port, other host name: the request reaches this very server, yet counts as another
    // origin than baseUrl().
    std::string foreign() const { return "http://localhost:" + std::to_string(server.port()) + "/"; }

    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

TEST_F(MypageServer, TheRepliesAsTheClientReadsThem) {
    auto banners = path("banners");
    ASSERT_EQ(banners.first, 200) << banners.second;
    MypageReply::HTTP_INFO info;
    MypageReply::readBanners(banners.second.c_str(), info);
    ASSERT_EQ(info.banners.size(), 4u);
    EXPECT_EQ(info.banners[0].url, server.baseUrl() + "mypage/events/spring");
    EXPECT_EQ(info.banners[1].native, "battlearena");
    EXPECT_EQ(info.banners[3].native, "link");
    EXPECT_EQ(info.eventBanner.url, foreign() + "mypage/events/festival");

    auto message = path("users/message");
    ASSERT_EQ(message.first, 200) << message.second;
    // Fills the same info as the banner reply did; the one-shot fields go to gameData instead.
    MypageReply::readMessage(message.second.c_str(), info, *gameData::getInstance());
    ASSERT_EQ(info.news.size(), 5u);
    EXPECT_EQ(info.news[0].kind, 9);
    EXPECT_EQ(info.news[3].kind, 13);
    EXPECT_EQ(info.news[3].url, "");
    EXPECT_FALSE(info.forceTopic);
    EXPECT_FALSE(gameData::getInstance()->userProfile.oneshot);
    EXPECT_EQ(info.leaderVoice[1], "null");
}

TEST_F(MypageServer, EachRouteChecksWhatItIsSent) {
    // Begins with "?", so further parameters must follow it with "&", as tab_id does below.
    const std::string s = "?_masquerade_session=sess-mypage";
    struct Case {
        std::string url;
        int status;
    };
    const Case cases[] = {
        {server.baseUrl() + "mypage/events/spring" + s, 200},
        {server.baseUrl() + "mypage/events/spring", 401},   // a game page without the session
        {server.baseUrl() + "topics/31/" + s + "&tab_id=3", 200},
        {server.baseUrl() + "notices/12" + s, 200},
        {server.baseUrl() + "oneshot/welcome" + s, 200},
        {foreign() + "mypage/events/festival", 200},
        {foreign() + "mypage/events/festival" + s, 400},    // the session sent to another site
    };
    // The client holds a session throughout this loop, yet the second case expects 401: a page
    // wants the session in its query.
    for (const Case& c : cases) EXPECT_EQ(get(c.url).first, c.status) << c.url;

    // The lists need the session header, which only game-server requests carry.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(path("banners").first, 401);
    EXPECT_EQ(path("users/message").first, 401);
}

TEST_F(MypageServer, TheControlPathSwitchesTheMessageAndTheGauge) {
    // The switches change the world's state, so they show in later replies and not in this one.
    ASSERT_EQ(path("_devserver/mypage?oneshot=1&force_topic=1&news=12&skb_gauge=20").first, 200);
    MypageReply::HTTP_INFO info;
    MypageReply::readMessage(path("users/message").second.c_str(), info, *gameData::getInstance());
    EXPECT_TRUE(info.forceTopic);
    ASSERT_EQ(info.news.size(), 12u);
    EXPECT_EQ(info.news[0].text, "新活動「春之祭典」開始了！");  // the world's first, then notices
    // Entries added beyond the fixture's five are numbered by position from 1, so index 11 is
    // notice 12.
    EXPECT_EQ(info.news[11].url, "notices/12");
    EXPECT_TRUE(gameData::getInstance()->userProfile.oneshot);
    EXPECT_STREQ(gameData::getInstance()->userProfile.oneshotPath, "/oneshot/welcome");
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse(path("users/home.json").second.c_str()), "skb_gauge"), 20);

    ASSERT_EQ(path("_devserver/mypage?news=2").first, 200);
    // A fresh record, so that nothing read from the twelve-entry reply can remain in the count.
    info = MypageReply::HTTP_INFO();
    MypageReply::readMessage(path("users/message").second.c_str(), info, *gameData::getInstance());
    EXPECT_EQ(info.news.size(), 2u);
    // One bad value per request, so each switch's own check has to refuse it.
    for (const char* bad : {"oneshot=yes", "force_topic=2", "news=-1", "news=x", "skb_gauge=low"})
        EXPECT_EQ(path(std::string("_devserver/mypage?") + bad).first, 400) << bad;
}

}  // namespace
