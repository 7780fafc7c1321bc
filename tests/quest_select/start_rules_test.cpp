// The supporter screen's and the stage start's rules without a scene: which
// supporters a tab lists and with which flags, the seven orders and their
// exchange rule, the tab the screen opens on, the stored order, the stamina
// checks, the final check's numbers and line limits, the start call and
// what counts as its reply, and the record kept of a supporter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Quest/HelperListRules.h"
#include "Quest/QuestStartRules.h"

namespace hrules = HelperListRules;
namespace srules = QuestStartRules;

namespace {

picojson::object parse(const char* text) { return JSON::JSONParse(text); }

std::vector<std::string> ids(const HelperList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) out.push_back(list.records[i].userId);
    return out;
}

const char* const kReply = R"({
  "fellow_users": [
    {"id": "11", "name": "f1", "gacha_point": "10", "connected_at": "500",
     "leader_user_fairy": {"fairy_id": "101", "rarity": "3", "hp": 900}},
    {}],
  "guild_users": [
    {"id": 21, "name": "m1", "fellow?": true, "guild?": true, "connected_at": 7},
    {"id": "22", "name": "m2", "fellow?": false, "guild?": true}],
  "other_users": [
    {"id": "31", "name": "o1", "connected_at": "900", "level": "12"},
    {"id": "x31", "name": "not a number"},
    {"id": "4294967296", "name": "past 32 bits"},
    {}]
})";

TEST(HelperListRules, EachTabListsItsGroupWithItsFlags) {
    const picojson::object reply = parse(kReply);
    HelperList list;
    int32_t friends = -1, members = -1;
    const struct {
        int tab;
        std::vector<std::string> ids;
        std::vector<int> flags;
    } cases[] = {
        {hrules::kTabFriends, {"11"}, {HelperCell::kFriend}},
        {hrules::kTabMembers, {"21", "22"}, {HelperCell::kFriend | HelperCell::kMember, HelperCell::kMember}},
        {hrules::kTabOthers, {"31"}, {0}},  // ids that are no 32-bit decimal and empty objects are left out
        {hrules::kTabNone, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        hrules::fill(list, reply, hrules::maskOfTab(c.tab), friends, members);
        EXPECT_EQ(ids(list), c.ids);
        for (int i = 0; i < list.count && i < static_cast<int>(c.flags.size()); ++i) EXPECT_EQ(list.records[i].relation, c.flags[i]);
        EXPECT_EQ(friends, 2);  // the groups' sizes, empty objects included
        EXPECT_EQ(members, 2);
    }
    // Others carry no "connected_at"; numbers are read through their text form.
    hrules::fill(list, reply, hrules::kMaskOthers, friends, members);
    EXPECT_EQ(list.records[0].connectedAt, 0);
    EXPECT_EQ(list.records[0].userLevel, 12);
    hrules::fill(list, reply, hrules::kMaskFriends, friends, members);
    EXPECT_EQ(list.records[0].connectedAt, 500);
    EXPECT_EQ(list.records[0].leaderCardId, 101);
    EXPECT_EQ(list.records[0].hp, 900);
    EXPECT_EQ(hrules::contentHeight(3), 66 * 3 + 29);
}

TEST(HelperListRules, TheSevenOrdersAndTheirExchangeRule) {
    HelperList list;
    // id, hours since login, connected at, element, level, attack, hp, points
    const int rows[4][8] = {
        {1, 5, 100, 2, 30, 800, 1500, 0},
        {2, 1, 300, 3, 10, 1200, 900, 1200},
        {3, 9, 200, 0, 50, 500, 2000, 50},
        {4, 3, 50, 1, 20, 1000, 1100, 300},
    };
    const struct {
        int order;
        std::vector<std::string> ids;
    } cases[] = {
        {0, {"2", "4", "1", "3"}},  // fewest hours first
        {1, {"2", "3", "1", "4"}},  // latest first
        {2, {"3", "4", "1", "2"}},  // element ascending
        {3, {"3", "1", "4", "2"}},  // level, highest first
        {4, {"2", "4", "1", "3"}},  // attack
        {5, {"3", "1", "4", "2"}},  // HP
        {6, {"2", "4", "3", "1"}},  // points
        {7, {"1", "2", "3", "4"}},  // no such order: unsorted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        list.clear();
        for (const auto& r : rows) {
            HelperCell& cell = list.records[list.count++];
            std::snprintf(cell.userId, sizeof cell.userId, "%d", r[0]);
            cell.hoursSinceLogin = r[1];
            cell.connectedAt = r[2];
            cell.element = r[3];
            cell.userLevel = r[4];
            cell.attack = r[5];
            cell.hp = r[6];
            cell.points = r[7];
        }
        hrules::sort(list, c.order);
        EXPECT_EQ(ids(list), c.ids);
    }
    // Ties never exchange, but an exchange past them moves them: a b c with
    // points 5 5 9 sorts to c b a.
    list.clear();
    for (const char* id : {"a", "b", "c"}) {
        HelperCell& cell = list.records[list.count++];
        std::snprintf(cell.userId, sizeof cell.userId, "%s", id);
        cell.points = id[0] == 'c' ? 9 : 5;
    }
    hrules::sort(list, 6);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(HelperListRules, TheFirstTabAndTheStoredOrder) {
    const struct {
        int friends, members, friendPoints, memberPoints, tab;
    } tabs[] = {
        {0, 0, 0, 0, hrules::kTabOthers},    // no friends, no members
        {2, 1, 0, 0, hrules::kTabOthers},    // none of them gives points
        {1, 0, 5, 0, hrules::kTabFriends},
        {1, 1, 5, 5, hrules::kTabFriends},
        {1, 2, 0, 7, hrules::kTabMembers},   // members give points, friends do not
        {0, 2, 0, 7, hrules::kTabMembers},
    };
    for (const auto& t : tabs)
        EXPECT_EQ(hrules::initialTab(t.friends, t.members, t.friendPoints, t.memberPoints), t.tab)
            << t.friends << " " << t.members << " " << t.friendPoints << " " << t.memberPoints;
    int32_t count = 0;
    EXPECT_EQ(hrules::groupPoints(parse(kReply), "fellow_users", count), 10);
    EXPECT_EQ(count, 2);

    EXPECT_EQ(hrules::storedOrder("3"), 3);
    EXPECT_EQ(hrules::storedOrder("0"), 0);
    for (const char* junk : {"", "7", "-1", "x", "3x", "66"}) EXPECT_EQ(hrules::storedOrder(junk), 6) << junk;
    EXPECT_EQ(hrules::elementIcon(4), nullptr);
    EXPECT_EQ(hrules::elementIcon(-1), nullptr);
    EXPECT_STREQ(hrules::elementIcon(1), "cmm_mkl_pw.png");
    EXPECT_EQ(hrules::pointDigits(9), 1);
    EXPECT_EQ(hrules::pointDigits(10), 2);
    EXPECT_EQ(hrules::pointDigits(1200), 3);
}

TEST(HelperListRules, TheRecordKeptOfASupporter) {
    HelperList list;
    int32_t f = 0, m = 0;
    hrules::fill(list, parse(R"({"other_users": [{"id": "77", "name": "o", "level": 9, "leader_user_fairy": {
        "fairy_id": 105, "name": "n", "sub_name": "s", "level": 3, "max_level": 40, "hp": 10, "attack": 20, "rarity": 3,
        "trademark_id": 2, "limit_break_count": 1, "rest_limit_break_count": 2, "max_limit_break_count": 3,
        "leader_skill": {"name": "L", "description": "LD"}, "free_skill": {"name": "F", "description": "FD", "level": 4},
        "unique_skill": {"name": "U", "description": "UD"}}}]})"),
                 hrules::kMaskOthers, f, m);
    ASSERT_EQ(list.count, 1);
    const picojson::value record(hrules::supportData(list.records[0]));
    EXPECT_EQ(record.serialize(),
              R"({"attack":20,"card_rarity":3,"fairy_id":105,"fairy_level":3,"fairy_name":"n","fairy_subname":"s",)"
              R"("free_skill":{"description":"FD","level":4,"name":"F"},"hp":10,"id":"77",)"
              R"("leader_skill":{"description":"LD","name":"L"},"level":9,"limit_break_count":1,"max_level":40,)"
              R"("max_limit_break_count":3,"name":"o","rest_limit_break_count":2,"trademark_id":2,)"
              R"("unique_skill":{"description":"UD","name":"U"}})");
    EXPECT_EQ(hrules::userIdOf(list.records[0]), 77);
}

TEST(QuestStartRules, StaminaChecks) {
    const struct {
        int stamina, max, cost;
        srules::Stamina result;
    } cases[] = {
        {5, 50, 5, srules::Stamina::Enough},       // equal to the cost
        {4, 50, 5, srules::Stamina::Recover},      // one short, within the maximum
        {4, 5, 5, srules::Stamina::Recover},
        {4, 4, 5, srules::Stamina::OverMaximum},   // the maximum is below the cost
        {60, 50, 55, srules::Stamina::Enough},
    };
    for (const auto& c : cases)
        EXPECT_EQ(srules::staminaCheck(c.stamina, c.max, c.cost), c.result) << c.stamina << "/" << c.max << " " << c.cost;
}

TEST(QuestStartRules, TheStageLineAndTheLineLimits) {
    const struct {
        int stage;
        bool event;
        int area, number;
        float shift;
    } cases[] = {
        {300101, false, 1, 1, -24},
        {100212, false, 2, 12, -12},
        {512345, false, 123, 45, 0},
        {512345, true, 23, 45, 0},  // in an event only the last two digits of s / 100
        {500101, true, 1, 1, -24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        const int area = srules::areaNumber(c.stage, c.event);
        const int number = srules::stageNumber(c.stage);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(srules::lineShift(area, number), c.shift);
    }
    // The cost limit of each line: the remainder goes to the first lines.
    const struct {
        int total, line0, line1, line2;
    } limits[] = {{30, 10, 10, 10}, {31, 11, 10, 10}, {32, 11, 11, 10}};
    for (const auto& l : limits) {
        gameData::getInstance()->userProfile.maxLineCost = l.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(0), l.line0) << l.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(1), l.line1) << l.total;
        EXPECT_EQ(UtilFunc::Get_LineCost(2), l.line2) << l.total;
    }
}

TEST(QuestStartRules, TheStartCallAndWhatCountsAsItsReply) {
    EXPECT_EQ(srules::startPath(100101, 0), "stages/100101/start.json");
    EXPECT_EQ(srules::startPath(100201, 1), "stages/100201/start.json?event_id=1");
    EXPECT_EQ(srules::startBody(2101), "{ \"supporter_user_id\": 2101 }");
    EXPECT_EQ(srules::startBody(0), "{ \"supporter_user_id\": 0 }");
    picojson::object stage;
    const std::string good = R"({"stage_id": "100101", "cost": 3})";
    EXPECT_TRUE(srules::readStageData(good.c_str(), good.size(), stage));
    EXPECT_EQ(JSON::getInteger(stage, "cost"), 3);
    for (const char* bad : {"", "[]", "null", "{}", "{\"error\": \"x\"}", "<html>", "{\"stage_id\": 1"}) {
        picojson::object kept = stage;
        EXPECT_FALSE(srules::readStageData(bad, std::char_traits<char>::length(bad), kept)) << bad;
        EXPECT_EQ(JSON::getInteger(kept, "cost"), 3) << bad;  // left as it was
    }
    EXPECT_FALSE(srules::readStageData(nullptr, 0, stage));
}

}  // namespace
