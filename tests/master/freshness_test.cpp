// The master database freshness check: the decision as a table, and the
// start-up check against a local resource server (same time, newer, absent
// header, status not 200, no server), with the headers it sends.
#include <gtest/gtest.h>

#include <string>

#include "Common/MasterData.h"
#include "MasterTestKit.h"
#include "devserver/Server.h"
#include "zephra/base/net/ZPWebRequest.h"

using testing_support::exists;

namespace {

// Routes are registered with the leading slash, while baseUrl() already ends in one, so the
// request to the other origin further down joins this same path without its first character.
const char* const kPath = "/resources/db/chibichara_mot_smile_gf_anim.ssd";

TEST(FreshnessDecision, Table) {
    struct Row {
        const char* name;
        const char* stored;
        int status;
        long modified;
        bool deleted;
        const char* held;
    };
    // With no stored time the file is deleted whatever the status: the 500 row gives true and
    // holds "". With a stored time, a status other than 200 keeps both file and time, even when
    // the header is later (404 with 1800000000). At 200 a later time wins: 1700000500 over
    // 1700000000 deletes the file and becomes the held time, while an earlier one leaves
    // 1700000500 in place. Text that is no number counts as older than 5.
    const Row rows[] = {
        {"same time", "1700000000", 200, 1700000000, false, "1700000000"},
        {"newer file", "1700000000", 200, 1700000500, true, "1700000500"},
        {"older reply", "1700000500", 200, 1700000000, false, "1700000500"},
        {"absent header, time stored", "1700000000", 200, 0, false, "1700000000"},
        {"absent header, never saved", "", 200, 0, true, ""},
        {"never saved, header", "", 200, 1700000000, true, "1700000000"},
        {"status 404 with a header", "1700000000", 404, 1800000000, false, "1700000000"},
        {"status 500, never saved", "", 500, 1800000000, true, ""},
        {"no reply", "1", -1, 0, false, "1"},
        {"stored text not a number", "abc", 200, 5, true, "5"},
    };
    for (const Row& r : rows) {
        MasterData::Freshness f = MasterData::Decide_Freshness(r.stored, r.status, r.modified);
        EXPECT_EQ(f.deleteFile, r.deleted) << r.name;
        EXPECT_EQ(f.saveTime, r.held) << r.name;
    }
}

TEST(FreshnessDecision, LastModifiedDates) {
    // The first check is a loose lower bound. The exact checks are the differences: one second on
    // the clock adds 1, and the next day at the same hour adds 86400.
    long t = MasterData::Parse_LastModified("Tue, 14 Nov 2023 22:13:20 GMT");
    long later = MasterData::Parse_LastModified("Tue, 14 Nov 2023 22:13:21 GMT");
    EXPECT_GT(t, 1699000000L);
    EXPECT_EQ(later, t + 1);
    EXPECT_EQ(MasterData::Parse_LastModified("Wed, 15 Nov 2023 22:13:20 GMT"), t + 86400);
    // Null, empty and unreadable dates come back as 0, the value the decision table uses for an
    // absent header, so a bad date cannot count as a newer file.
    EXPECT_EQ(MasterData::Parse_LastModified(nullptr), 0);
    EXPECT_EQ(MasterData::Parse_LastModified(""), 0);
    EXPECT_EQ(MasterData::Parse_LastModified("yesterday"), 0);
}

class Freshness : public mastertest::MasterTest {
protected:
    // The servers must be running before their base URLs are handed to the game data. The session
    // id is set for each test so that a request to the wrong server would have something to leak.
    // The closing route() gives a plain 200 without a date to tests that set no answer of their
    // own.
    void SetUp() override {
        mastertest::MasterTest::SetUp();
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(gameServer.start());
        gameData::Set_HostResUrl(server.baseUrl());
        gameData::Set_HostUrl(gameServer.baseUrl());
        gameData::getInstance()->setSessionId("sess-0123456789");
        route(200, "");
    }
    void TearDown() override {
        server.stop();
        gameServer.stop();
        mastertest::MasterTest::TearDown();
    }
    // The handler captures the status and the date by value, because it runs later, when a request
    // arrives and the caller's arguments may be gone. An empty date leaves the header out
    // altogether instead of sending it blank. The table test calls this once per row for the same
    // path and expects the latest answer.
    void route(int status, const std::string& lastModified) {
        server.route("GET", kPath, [status, lastModified](const devserver::Request&) {
            devserver::Reply reply = devserver::Reply::text(status, "SQLite format 3 and more bytes");
            if (!lastModified.empty()) reply.headers.push_back({"Last-Modified", lastModified});
            return reply;
        });
    }
    devserver::Server server, gameServer;
};

TEST_F(Freshness, StartUpCheckAgainstTheResourceServer) {
    const std::string date = "Tue, 14 Nov 2023 22:13:20 GMT";
    const std::string newer = "Tue, 14 Nov 2023 23:00:00 GMT";
    // The stored time comes from the same parser the check uses, so the row tests equality of
    // times and does not depend on a number written by hand.
    const std::string same = std::to_string(MasterData::Parse_LastModified(date.c_str()));
    struct Row {
        const char* name;
        std::string stored;  // "" never saved
        int status;
        std::string header;
        bool kept;
        std::string held;
    };
    // The column kept is the opposite of the decision's deleteFile. The newer date is 46 minutes
    // 40 seconds later, 2800 in the stored unit, so its row loses the file and holds the new time.
    // The 404 row carries the same newer date and must still keep the file and the old time.
    const Row rows[] = {
        {"same time", same, 200, date, true, same},
        {"newer file", same, 200, newer, false, std::to_string(MasterData::Parse_LastModified(newer.c_str()))},
        {"absent header, time stored", same, 200, "", true, same},
        {"absent header, never saved", "", 200, "", false, ""},
        {"status not 200", same, 404, newer, true, same},
    };
    for (const Row& r : rows) {
        // Installed again for each row, since the row before may have deleted the file.
        installMaster();
        if (!r.stored.empty()) {
            ASSERT_TRUE(AppDatabase::DB_SaveData(r.stored, "master_db", "time"));
        }
        route(r.status, r.header);
        // Cleared after the set-up and right before DB_Init, so that the counts below belong to
        // this row's check alone.
        server.clearRequests();
        kite::MessageBoxRecorder::getInstance()->clear();

        EXPECT_EQ(MasterData::DB_Init(), 1) << r.name;
        EXPECT_EQ(AppDatabase::MasterDBExists(), r.kept) << r.name;
        EXPECT_EQ(MasterData::Get_DBSaveTime(), r.held) << r.name;
        ASSERT_EQ(server.requestCount(), 1u) << r.name;
        const devserver::Request rq = server.requests()[0];
        EXPECT_EQ(rq.method, "GET");
        EXPECT_EQ(rq.header("Content-Type"), "application/json");
        EXPECT_EQ(rq.header("Accept"), "application/json");
        EXPECT_FALSE(rq.hasHeader("X-Session")) << "the session id went to the resource server";
        auto boxes = kite::MessageBoxRecorder::getInstance()->records();
        if (r.status == 200) {
            EXPECT_TRUE(boxes.empty()) << r.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << r.name;
            EXPECT_EQ(boxes[0].text, "伺服器錯誤:404");
        }
        // The held time is what the next load stores.
        if (r.kept) {
            // Loading needs the database file, so this runs just for rows that kept it. It proves
            // that the held time goes from memory into the save under master_db/time.
            ASSERT_EQ(MasterData::Set_MasterTable(), 1);
            EXPECT_EQ(AppDatabase::DB_GetData("master_db", "time"), r.held) << r.name;
        }
        // The rows share one documents folder. Without this removal the "never saved" row would
        // find the time left by the row before it and keep the file.
        std::remove((documents + "/save.sqlite3").c_str());
    }
}

TEST_F(Freshness, WithoutAReplyAStoredTimeKeepsTheFile) {
    installMaster();
    ASSERT_TRUE(AppDatabase::DB_SaveData("1700000000", "master_db", "time"));
    // Stopped after SetUp handed out its URL, so the request goes to an address where nothing
    // answers. TearDown stops the server a second time.
    server.stop();
    EXPECT_EQ(MasterData::DB_Init(), 1);
    EXPECT_TRUE(AppDatabase::MasterDBExists());
    EXPECT_STREQ(MasterData::Get_DBSaveTime(), "1700000000");
    EXPECT_TRUE(logged("beginGetResponse error"));
    EXPECT_TRUE(logged("jni/../../Classes/Common/AppDatabase"));
}

TEST_F(Freshness, TheSessionGoesOnlyToTheGameServer) {
    // The reply has 19 bytes, three more than the 16 that the call below hands back.
    gameServer.route("POST", "/probe", [](const devserver::Request&) {
        return devserver::Reply::text(200, "0123456789abcdefXYZ");
    });
    std::string url = gameServer.baseUrl() + "probe";
    int length = 0, status = 0;
    // Starts at -1 so that the 0 expected later shows the call wrote it for a reply without a
    // date.
    long modified = -1;
    std::string body = MasterData::_Get_HttpDBData(zephraBase::Net::WebRequest::kPOST, url.c_str(), "{\"a\":1}", &length,
                                                   &status, &modified, true);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "0123456789abcdef");  // the first 16 bytes
    EXPECT_EQ(length, 16);
    EXPECT_EQ(modified, 0);
    ASSERT_EQ(gameServer.requestCount(), 1u);
    EXPECT_EQ(gameServer.requests()[0].header("X-Session"), "sess-0123456789");
    EXPECT_EQ(gameServer.requests()[0].body, "{\"a\":1}");

    // Same host, another port: another origin.
    std::string other = server.baseUrl() + "resources/db/chibichara_mot_smile_gf_anim.ssd";
    // The default route answers with a body here too, but the last argument is false, so the
    // length is 0. The call on the game server passed true and got 16 bytes.
    MasterData::_Get_HttpDBData(zephraBase::Net::WebRequest::kGET, other.c_str(), nullptr, &length, &status,
                                &modified, false);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("X-Session"));

    // An id holding control characters never reaches the wire, not even the
    // game server's.
    for (const char* bad : {"sess\x01id", "sess\x7fid", "sess\tid"}) {
        // The control characters are 1, 127 and 9, each at index 4, which is what the failure
        // message prints. The request itself must still go out and get its 200; just the header is
        // dropped.
        gameData::getInstance()->setSessionId(bad);
        gameServer.clearRequests();
        MasterData::_Get_HttpDBData(zephraBase::Net::WebRequest::kPOST, url.c_str(), "{}", &length, &status, &modified,
                                    false);
        EXPECT_EQ(status, 200);
        ASSERT_EQ(gameServer.requestCount(), 1u);
        EXPECT_FALSE(gameServer.requests()[0].hasHeader("X-Session")) << static_cast<int>(bad[4]);
    }
}

}  // namespace
