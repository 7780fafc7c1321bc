// The local server's side of the resource check and the push token, spoken
// to with the client's blocking form: the timestamp list names every served
// file of a listed directory with that directory's time, the control paths
// move the version and the times (and refuse what they cannot read), the
// download list follows the world, and the token upload takes only the
// shape the game sends, with a session.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "ResourceTestKit.h"
#include "routes/ResourceCheck.h"

using zephraBase::Net::WebRequest;
namespace rc = devserver::resourcecheck;

namespace {

// The defaults double as the result of a call that got nowhere: status 0 matches no expected
// status, and the text stays empty.
struct Answer {
    int status = 0;
    std::string text;
};

// The fixture turns the game client's blocking request into a plain status and text, so a test can
// send a request over the local server and then compare the reply with the state held in `world`.
class CheckRoutes : public restest::ResourceTest {
protected:
    void SetUp() override {
        restest::ResourceTest::SetUp();
        gameData::Set_HostUrl(server.baseUrl());  // the session goes only to the game server
    }
    // The session id lives in a singleton that outlasts the test object, so it is cleared here;
    // otherwise a session set by one test would still be there for the next.
    void TearDown() override {
        gameData::getInstance()->setSessionId(nullptr);
        restest::ResourceTest::TearDown();
    }
    // `path` has no leading slash, because the base URL already ends in one. The bytes come back
    // in a buffer the caller owns and releases with std::free, which accepts null, so a call
    // without a reply needs no branch of its own.
    Answer call(WebRequest::tagMETHOD method, const std::string& path, const char* body = nullptr) {
        Answer a;
        int length = 0;
        char* bytes = HttpConnection::connect_s(method, (server.baseUrl() + path).c_str(), body, &length, &a.status,
                                                true, false);
        // The copy is bounded by the reported length and not by a terminator, and a length of zero
        // or less gives an empty text.
        if (bytes) a.text.assign(bytes, static_cast<size_t>(length > 0 ? length : 0));
        std::free(bytes);
        return a;
    }
    // A wrong status is reported with EXPECT because a function that returns a value cannot use
    // ASSERT; the text is still parsed and the caller's own checks run.
    picojson::object list(const std::string& path) {
        Answer a = call(WebRequest::kGET, path);
        EXPECT_EQ(a.status, 200) << path;
        return JSON::JSONParse(a.text.c_str(), a.text.size());
    }
    // The times the timestamp list gives a directory's files, by name.
    std::map<std::string, double> times(const picojson::object& reply, const std::string& dir) {
        // The map is ordered by name and keeps one time per name, so if a name were listed twice
        // the later entry would win.
        std::map<std::string, double> out;
        for (const picojson::value& v : JSON::getArray(reply, dir.c_str())) {
            const picojson::object& e = v.get<picojson::object>();
            out[JSON::getString(e, "name")] = JSON::getDouble(e, "time");
        }
        return out;
    }
};

}  // namespace

TEST_F(CheckRoutes, TheTimestampListFollowsTheWorldsVersionAndDirectoryTimes) {
    picojson::object reply = list("resources/timestamp.json");
    EXPECT_EQ(JSON::getDouble(reply, "version"), 3);
    std::map<std::string, double> cards = times(reply, "card");
    // Checked fatally, since the loop below would pass without testing anything on an empty map.
    ASSERT_EQ(cards.count("card_1001.png"), 1u);
    for (const auto& c : cards) EXPECT_EQ(c.second, 1700000000) << c.first;
    EXPECT_EQ(times(reply, "bg").count("bg_main.jpg"), 1u);

    // The rows run in order against one world: three changes first, then four requests that must
    // be refused. The list read afterwards shows both that the changes took and that the refusals
    // altered nothing. "..%2Fdb" is "../db" once decoded.
    struct Row {
        const char* path;
        int status;
    } rows[] = {
        {"_devserver/resources/version?set=4", 200},
        {"_devserver/resources/time?dir=card&advance=60", 200},
        {"_devserver/resources/time?dir=bg&set=1750000000", 200},
        {"_devserver/resources/version?set=four", 400},
        {"_devserver/resources/time?dir=card", 400},
        {"_devserver/resources/time?dir=..%2Fdb&set=1", 400},
        {"_devserver/resources/time?dir=card&advance=1e", 400},
    };
    for (const Row& r : rows) EXPECT_EQ(call(WebRequest::kGET, r.path).status, r.status) << r.path;
    reply = list("resources/timestamp.json");
    EXPECT_EQ(JSON::getDouble(reply, "version"), 4);
    // 1700000000 advanced by 60. A file missing from the list would read as 0 through operator[]
    // and fail here.
    EXPECT_EQ(times(reply, "card")["card_1001.png"], 1700000060);
    EXPECT_EQ(times(reply, "bg")["bg_main.jpg"], 1750000000);
    // A directory no request named keeps its starting time. Reading begin() relies on at least one
    // chibi file being listed.
    EXPECT_EQ(times(reply, "chibi").begin()->second, 1700000000);

    // No directory: every listed one.
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/resources/time?set=1800000000").status, 200);
    for (const char* dir : {"card", "bg", "chibi"}) EXPECT_EQ(rc::directoryTime(world, dir), 1800000000) << dir;
}

TEST_F(CheckRoutes, TheDownloadListHoldsWhatTheWorldOffers) {
    picojson::object reply = list("resources/download.json");
    // The size is asserted before the first element is indexed.
    ASSERT_EQ(JSON::getArray(reply, "snd").size(), 2u);
    EXPECT_EQ(JSON::getString(JSON::getArray(reply, "snd")[0].get<picojson::object>(), "name"), "bgm_title.ogg");
    EXPECT_EQ(JSON::getArray(reply, "voice").size(), 1u);
    // Setting replaces the directory's list, so two names become one; erasing drops the key itself
    // from the reply, so the client sees no "voice" at all, not an empty array.
    rc::setDownloads(world, "snd", {"bgm_battle.ogg"});
    rc::eraseDownloads(world, "voice");
    reply = list("resources/download.json");
    EXPECT_EQ(reply.count("voice"), 0u);
    ASSERT_EQ(JSON::getArray(reply, "snd").size(), 1u);
}

TEST_F(CheckRoutes, TheTokenUploadTakesOnlyTheGamesShapeWithASession) {
    // Each refused row carries its own token where it has one (t0, t2), so a token stored by
    // mistake would show up by name in the final comparison.
    struct Row {
        const char* name;
        const char* session;
        const char* body;
        int status;
    } rows[] = {
        {"no session", nullptr, "{\"push_notification_token\":\"t0\"}", 401},
        {"not JSON", "sess-1", "push_notification_token=t1", 400},
        {"a number", "sess-1", "{\"push_notification_token\":1}", 400},
        {"another key too", "sess-1", "{\"push_notification_token\":\"t2\",\"user\":9}", 400},
        {"no body", "sess-1", nullptr, 400},
        {"the game's body", "sess-1", "{\"push_notification_token\":\"t3\"}", 200},
        {"again, another session", "sess-2", "{\"push_notification_token\":\"t4\"}", 200},
    };
    for (const Row& r : rows) {
        gameData::getInstance()->setSessionId(r.session);
        EXPECT_EQ(call(WebRequest::kPOST, "users/update_token", r.body).status, r.status) << r.name;
    }
    // Tokens are kept in the order they arrived, and the second session's token is added beside
    // the first.
    EXPECT_EQ(rc::pushTokens(world), (std::vector<std::string>{"t3", "t4"}));
    EXPECT_EQ(call(WebRequest::kGET, "_devserver/push_tokens").text, "t3 sess-1\nt4 sess-2\n");
}
