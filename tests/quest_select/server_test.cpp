// The local server's quest select lists: what each route checks, the lists
// as the client reads them (numbers written as texts), an event's own
// lists, the switch of the entry list and the player control path; the
// stage's supporters and what the stage start takes of them and the events;
// a first visit's prologue, an epilogue after a clear, and the link pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Quest/AreaListReader.h"
#include "Quest/HelperListRules.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Net::WebRequest;

namespace {

// Googletest builds a new fixture object for each test, so a change made through a control path in
// one test does not reach the next. The session id and host URL live in gameData's singleton and
// do outlast the fixture.
class QuestSelectServer : public ::testing::Test {
protected:
    // The order matters: the world puts its routes on the server before it starts, and the base
    // URL is read only once the start has succeeded. The session id comes last, so every test
    // begins with a session.
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        world.install(server);
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());  // the session goes to the game server only
        gameData::getInstance()->setSessionId("sess-quest");
    }
    // The session id is cleared because gameData outlives the test; a later test would otherwise
    // start with this one's session.
    void TearDown() override {
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
    }
    // Returns the HTTP status with the body, so one call serves both the route checks and the list
    // reads. A call that yields no buffer gives an empty text, and the status stays 0 unless
    // connect_s sets it.
    std::pair<int, std::string> get(const std::string& path, const char* body = nullptr) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(WebRequest::kGET, (server.baseUrl() + path).c_str(), body, &length,
                                                &status, true, false);
        // The text is built from the reported length, so it neither needs a terminating zero nor
        // stops at one inside the body.
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        // The buffer belongs to the caller and is released once copied. Freeing a null pointer
        // does nothing, so the failed case needs no branch.
        std::free(bytes);
        return {status, text};
    }
    // The list as the client reads it.
    AreaList& read(const std::string& path, int event = 0) {
        // What comes back is a reference to the fixture's one list, not a copy. The next read
        // refills it, so finish checking one result before reading another, even where the two
        // have different names.
        auto r = get(path);
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns a reference. After a wrong status the body is still handed to
        // the reader.
        EXPECT_EQ(r.first, 200) << path << ": " << r.second;
        std::vector<AreaListReader::Download> files;
        picojson::array links;
        AreaListReader::read(r.second.c_str(), event, 0, AreaListReader::Reward(), list, files, links);
        return list;
    }
    devserver::Server server;
    // Members are destroyed in reverse order, so the world goes before the server its routes are
    // installed on. TearDown has stopped the server by then.
    devserver::World world{MIVET_FIXTURES_DIR};
    AreaList list;
};

TEST_F(QuestSelectServer, EachRouteChecksItsSessionItsAreaAndItsEvent) {
    // An unknown area and an area outside the given event both answer 404, while an event id that
    // is unknown, zero or not a number answers 400. Area 1001 shows the difference: 200 alone, 404
    // with event 5.
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"stages", 200},
        {"stages?event_id=5", 200},
        {"middle_areas/1/small_areas", 200},
        {"middle_areas/2/small_areas", 404},
        {"small_areas/1001/stages", 200},
        {"small_areas/9999/stages", 404},
        {"small_areas/1001/stages?event_id=5", 404},  // not one of the event's areas
        {"small_areas/5001/stages?event_id=5", 200},
        {"stages?event_id=9", 400},
        {"stages?event_id=0", 400},
        {"stages?event_id=five", 400},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.path).first, c.status) << c.path;
    // The session is dropped only after the table, whose cases all need it. The same "stages" path
    // answered 200 there, so the 401 comes from the missing session alone.
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(get("stages").first, 401);
}

TEST_F(QuestSelectServer, TheListsReadAsTheWorldDescribesThem) {
    // Numbers the client reads through their text form go out as texts.
    const picojson::object raw = JSON::JSONParse(get("small_areas/1001/stages").second.c_str());
    const picojson::array stages = JSON::getArray(raw, "stages");
    // Stops the test here, since the next line indexes the first element.
    ASSERT_FALSE(stages.empty());
    EXPECT_TRUE(stages[0].get<picojson::object>().at("id").is<std::string>());
    EXPECT_TRUE(JSON::getObject(raw, "small_area").at("complete_percent").is<std::string>());

    AreaList& areas = read("middle_areas/1/small_areas");
    EXPECT_EQ(areas.kind, 1);
    // Five of the six areas are active, so indexes 0 to 4 hold the active ones and index 5 the
    // inactive one checked below.
    EXPECT_EQ(areas.activeCount, 5);
    EXPECT_EQ(areas.totalCount, 6);
    EXPECT_EQ(areas.records[0].id, 3001);
    EXPECT_EQ(areas.records[1].completion, 100);
    EXPECT_EQ(areas.records[2].completion, 50);
    EXPECT_TRUE(areas.records[3].isNew);
    EXPECT_FALSE(areas.records[5].active);
    EXPECT_EQ(areas.lastActiveId, 1004);
    EXPECT_STREQ(areas.music, "BGM_QuestSelect.m4a");

    AreaList& forest = read("small_areas/1001/stages");
    EXPECT_EQ(forest.kind, 2);
    EXPECT_EQ(forest.activeCount, 6);
    EXPECT_EQ(forest.totalCount, 7);
    // One value for each of the six active rows, by index; the seventh row is inactive and its
    // badge is not checked.
    const int badges[] = {3, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(forest.records[i].badge, badges[i]) << i;
    EXPECT_EQ(forest.records[0].id, 100101);
    EXPECT_EQ(forest.records[3].id, 100104);
    EXPECT_EQ(forest.records[4].cost, 6);

    // From here on "forest" and "areas" show the lake's data too, as all three names refer to the
    // same list.
    AreaList& lake = read("small_areas/1002/stages");
    EXPECT_EQ(lake.totalCount, 3);  // its inactive extra stage closes the list
    EXPECT_STREQ(lake.music, ".m4a");  // no music of its own
    EXPECT_FALSE(lake.records[0].useBadge);

    AreaList& tower = read("small_areas/1004/stages");
    EXPECT_TRUE(tower.records[0].isBoss());
    EXPECT_EQ(tower.records[0].enemyDeck[0], 1);
    EXPECT_EQ(tower.records[0].enemyDeck[1], 2);
    EXPECT_EQ(tower.records[0].enemyDeck[2], 3);

    EXPECT_TRUE(read("small_areas/1003/stages").hideEpisodeBack);
    // The event is given twice: in the query for the server, and as an argument for the reader.
    // The same path without it was read as kind 1 above.
    AreaList& event = read("middle_areas/1/small_areas?event_id=5", 5);
    EXPECT_EQ(event.kind, 3);
    EXPECT_EQ(event.records[0].id, 5001);
    EXPECT_TRUE(event.linksPresent);
}

TEST_F(QuestSelectServer, TheEntryListSwitchAndThePlayerValues) {
    EXPECT_EQ(read("stages").kind, 1);
    // The switch is kept by the server: the path "stages" now answers with area 1002's stage list
    // until another control call sets it back.
    EXPECT_EQ(get("_devserver/quest_select?entry=stages&area=1002").first, 200);
    EXPECT_EQ(read("stages").kind, 2);
    // Looks at the fixture's list directly, which the read on the line before has just filled.
    EXPECT_EQ(list.id, 1002);
    EXPECT_EQ(get("_devserver/quest_select?entry=sideways").first, 400);
    EXPECT_EQ(get("_devserver/quest_select?entry=areas").first, 200);
    EXPECT_EQ(read("stages").kind, 1);

    // The values are read back through the player record the client itself asks for, so this
    // covers the control path and the record's route together.
    EXPECT_EQ(get("_devserver/player?stamina=3&fairy_count=120&max_fellow=30").first, 200);
    picojson::object user = JSON::JSONParse(get("users/home.json").second.c_str());
    EXPECT_EQ(JSON::getInteger(user, "stamina"), 3);
    EXPECT_EQ(JSON::getInteger(user, "fairy_count"), 120);
    EXPECT_EQ(JSON::getInteger(user, "max_fellow"), 30);
    // One refused pair changes nothing.
    EXPECT_EQ(get("_devserver/player?stamina=9&level=99").first, 400);
    EXPECT_EQ(get("_devserver/player?stamina=x").first, 400);
    EXPECT_EQ(get("_devserver/player").first, 400);
    // The record has to be fetched again, as "user" is a parsed copy. Stamina is still 3, not 9,
    // although its pair was valid and came first: the refused "level" pair held back the whole
    // request.
    user = JSON::JSONParse(get("users/home.json").second.c_str());
    EXPECT_EQ(JSON::getInteger(user, "stamina"), 3);
    EXPECT_EQ(JSON::getInteger(user, "level"), 12);
}

}  // namespace

namespace {

// Adds POST to the fixture above. Deriving from it reuses the set-up and does not run the base
// fixture's tests again.
class QuestStartServer : public QuestSelectServer {
protected:
    // Only the status is returned, as the tests look at whether a start is accepted; the reply is
    // still freed. A null body stands for a request without one.
    int post(const std::string& path, const char* body) {
        int length = 0, status = 0;
        char* bytes = HttpConnection::connect_s(WebRequest::kPOST, (server.baseUrl() + path).c_str(), body, &length,
                                                &status, true, false);
        std::free(bytes);
        return status;
    }
};

TEST_F(QuestStartServer, TheSupportersInTheirGroupsAsTheScreenReadsThem) {
    auto r = get("stages/100101/supporters");
    ASSERT_EQ(r.first, 200) << r.second;
    const picojson::object reply = JSON::JSONParse(r.second.c_str());
    // This local list hides the fixture's area list of the same name.
    HelperList list;
    int32_t friends = 0, members = 0;
    // The mask chooses which supporters are listed, but both counts are filled whatever it is:
    // friends is 3 here while only the two members are listed.
    HelperListRules::fill(list, reply, HelperListRules::kMaskMembers, friends, members);
    EXPECT_EQ(friends, 3);
    EXPECT_EQ(members, 2);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.records[0].relation, HelperCell::kFriend | HelperCell::kMember);  // a friend who is a member
    // A fill replaces what the list held: the count is 4, not the two members plus four.
    HelperListRules::fill(list, reply, HelperListRules::kMaskOthers, friends, members);
    EXPECT_EQ(list.count, 4);
    // A stage the world lists none for: three empty groups; no session: 401.
    r = get("stages/100103/supporters");
    // The body is compared as text, so key order and spacing count too.
    EXPECT_EQ(r.second, R"({"fellow_users":[],"guild_users":[],"other_users":[]})");
    gameData::getInstance()->setSessionId(nullptr);
    EXPECT_EQ(get("stages/100101/supporters").first, 401);
}

TEST_F(QuestStartServer, TheStartTakesOnlyTheStagesSupporterAndItsEvent) {
    // Supporter 2101 appears twice on purpose: accepted for stage 100101 alone, refused once event
    // 5 is named. A missing body is likewise refused for 100101 but accepted for 300101. The
    // refusals come first, so none of them follows an accepted start.
    const struct {
        const char* what;
        const char* path;
        const char* body;
        int status;
    } cases[] = {
        {"not the stage's supporter", "stages/100101/start.json", "{ \"supporter_user_id\": 2001 }", 400},
        {"no supporter for a stage with some", "stages/100101/start.json", "{ \"supporter_user_id\": 0 }", 400},
        {"an event that does not list it", "stages/100101/start.json?event_id=5", "{ \"supporter_user_id\": 2101 }", 400},
        {"an event the world has not", "stages/100201/start.json?event_id=9", "{ \"supporter_user_id\": 2001 }", 400},
        {"another stage without a body", "stages/100101/start.json", nullptr, 400},
        {"the stage's friend", "stages/100101/start.json", "{ \"supporter_user_id\": 2101 }", 200},
        {"the tutorial without a body", "stages/300101/start.json", nullptr, 200},
        {"the event's stage", "stages/100201/start.json?event_id=1", "{ \"supporter_user_id\": 2002 }", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.path, c.body), c.status) << c.what;
}

// The controls that let a script reach a stage through the lists: a stage
// lent another's supporters lists them and takes only them; a stage row
// added to an area comes after its last active row, where the list centres.
TEST_F(QuestStartServer, LentSupportersAndAnAddedStageRow) {
    EXPECT_EQ(get("_devserver/quest_select/supporters?stage=100103&like=100101").first, 200);
    EXPECT_EQ(get("stages/100103/supporters").second, get("stages/100101/supporters").second);
    // Id 0 is refused because the stage now has supporters to choose from, lent ones included.
    EXPECT_EQ(post("stages/100103/start.json", "{ \"supporter_user_id\": 0 }"), 400);
    EXPECT_EQ(post("stages/100103/start.json", "{ \"supporter_user_id\": 2101 }"), 200);
    EXPECT_EQ(get("_devserver/quest_select/supporters?stage=100104&like=100103").first, 200);  // lent on
    // A stage with nothing to lend is 404, while leaving out "like", as in the next call, is 400.
    EXPECT_EQ(get("_devserver/quest_select/supporters?stage=100104&like=100105").first, 404);  // none to lend
    EXPECT_EQ(get("_devserver/quest_select/supporters?stage=100104").first, 400);

    EXPECT_EQ(get("_devserver/quest_select/stage?area=1002&stage=100903").first, 200);
    const AreaList& stages = read("small_areas/1002/stages");
    // With four active rows, index 3 is the last of them, so the added stage must be found there
    // and also be the last active id.
    ASSERT_EQ(stages.activeCount, 4);
    EXPECT_EQ(stages.records[3].id, 100903);
    EXPECT_EQ(stages.lastActiveId, 100903);
    EXPECT_EQ(stages.records[4].id, 100204);  // the inactive row stays last
    EXPECT_EQ(get("_devserver/quest_select/stage?area=9999&stage=100903").first, 404);
    EXPECT_EQ(get("_devserver/quest_select/stage?area=1002").first, 400);
}

TEST_F(QuestSelectServer, StoriesFollowTheVisitsAndTheClears) {
    // The event's area plays its prologue on the first visit only.
    AreaList& first = read("small_areas/6001/stages?event_id=1", 1);
    // The request itself counts as the visit, so an extra read before this check would use up the
    // prologue. The check also has to precede the next read, which refills the same list.
    EXPECT_TRUE(first.prologue);
    EXPECT_STREQ(first.prologueFile, "area_st_6001.sc");
    AreaList& again = read("small_areas/6001/stages?event_id=1", 1);
    EXPECT_FALSE(again.prologue);
    EXPECT_TRUE(again.prologueRecollection);

    // The first chapter's epilogue once its last stage is cleared, once.
    EXPECT_FALSE(read("small_areas/1001/stages").epilogue);
    // Marks the stage cleared on the server without playing it. The refused call after it leaves
    // that in place, as the epilogue still comes.
    EXPECT_EQ(get("_devserver/quest_select/clear?stage=100106").first, 200);
    EXPECT_EQ(get("_devserver/quest_select/clear?stage=x").first, 400);
    // This read uses the epilogue up; the next one offers it only as a recollection.
    EXPECT_TRUE(read("small_areas/1001/stages").epilogue);
    AreaList& after = read("small_areas/1001/stages");
    EXPECT_FALSE(after.epilogue);
    EXPECT_TRUE(after.epilogueRecollection);
}

TEST_F(QuestSelectServer, TheLinksAndTheirPages) {
    picojson::array links;
    std::vector<AreaListReader::Download> files;
    // Calls the reader directly because the fixture's read() drops the links it receives.
    AreaListReader::read(get("stages").second.c_str(), 0, 0, AreaListReader::Reward(), list, files, links);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_TRUE(JSON::getBool(links[0].get<picojson::object>(), "pickup"));
    EXPECT_EQ(JSON::getArray(links[1].get<picojson::object>(), "buttons").size(), 3u);
    // An empty title means only the status is checked. The fixture's session is set throughout,
    // yet "events/9/go" without the query parameter answers 401, so these pages go by the session
    // in the query.
    const struct {
        const char* path;
        int status;
        const char* title;
    } pages[] = {
        {"events/7?_masquerade_session=s", 200, "限時活動 星之祭典"},
        {"events/9/go?_masquerade_session=s", 200, "每日任務 出發"},
        {"events/5/ranking?_masquerade_session=s", 200, "星之祭典 排名"},  // an event's own link
        {"tutorials/finish?_masquerade_session=s", 200, "新手教學完成"},
        {"events/9/go", 401, ""},
        {"events/404?_masquerade_session=s", 404, ""},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.path);
        const auto r = get(p.path);
        EXPECT_EQ(r.first, p.status);
        // The whole title element is searched for, so a page whose title merely contains the
        // expected words does not pass.
        if (*p.title) EXPECT_NE(r.second.find(std::string("<title>") + p.title + "</title>"), std::string::npos);
    }
}

}  // namespace
