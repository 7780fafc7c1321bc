// Leaving the quest map without a screen: the suspend reply's saved state,
// the quest-battle flag and the hand-off by leave reason and tutorial, the
// suspend body, the encounter pages, the reward after a finish script, and
// the rival records read from the stage data.
#include <gtest/gtest.h>

#include "Common/JSON.h"
#include "Common/QuestInfo_.h"
#include "Quest/QuestLeaveRules.h"
#include "Quest/QuestStageData.h"

namespace {

using namespace QuestLeaveRules;

TEST(QuestLeaveRules, ReasonAndTutorialDecideStateFlagAndHandoff) {
    struct Row {
        int reason;
        bool tutorial;
        int saved;  // -1 nothing saved
        bool flag;
        Handoff next;
    };
    const int current = 3;
    const Row rows[] = {
        {2, false, 17, true, TO_BATTLE},       {2, true, -1, true, TO_BATTLE},
        {3, false, 17, true, TO_KAGAMI_PAGE},  {3, true, -1, true, TO_KAGAMI_PAGE},
        {4, false, 8, false, TO_MIKO_PAGE},    {4, true, 8, false, TO_MIKO_PAGE},
        {5, false, 17, true, TO_BATTLE},       {5, true, -1, true, TO_BATTLE},
        {6, false, 17, true, TO_BATTLE},       {6, true, -1, true, TO_BATTLE},
        {1, false, current, false, TO_NOWHERE}, {7, true, current, false, TO_NOWHERE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "reason " << r.reason << " tutorial " << r.tutorial);
        EXPECT_EQ(suspendSaveState(r.reason, r.tutorial, current), r.saved);
        EXPECT_EQ(questBattleFlag(r.reason), r.flag);
        EXPECT_EQ(handoff(r.reason), r.next);
    }
}

TEST(QuestLeaveRules, SuspendBodyKeepsEveryDigitAndIsNeverCut) {
    SuspendIn in;
    in.userId = "12345678901234567890";  // more digits than 64 bits hold
    in.stageId = 100105;
    in.supporterUserId = 42;
    in.deckIndex = 2;
    in.challengeCount = 2;
    in.totalExp = 70;
    in.totalPoint = 35;
    in.checkIds = {100105016u, 4294967295u};
    EXPECT_EQ(suspendBody(in),
              "{\"user_id\":12345678901234567890,\"stage_id\":100105,\"supporter_user_id\":42,\"deck_sort_order\":3,"
              "\"challenge_count\":2,\"total_exp\":70,\"total_point\":35,\"check_ids\":[\"100105016\",\"4294967295\"]}");
    EXPECT_EQ(suspendPath(100105), "stages/100105/suspend.json");
    // A user id that is no number goes as 0; leading zeros go.
    in.userId = "abc";
    EXPECT_NE(suspendBody(in).find("{\"user_id\":0,"), std::string::npos);
    in.userId = "0042";
    EXPECT_NE(suspendBody(in).find("{\"user_id\":42,"), std::string::npos);
    // A body past 8,191 characters goes whole.
    in.checkIds.assign(200, 4000000000u);
    in.userId = std::string(9000, '7');
    const std::string body = suspendBody(in);
    EXPECT_GT(body.size(), 8191u);
    EXPECT_EQ(body.substr(body.size() - 15), ",\"4000000000\"]}");
    EXPECT_EQ(body.compare(0, 9011, "{\"user_id\":" + in.userId), 0);
}

TEST(QuestLeaveRules, FinishBodySendsTheDeckAsItStandsThenDropsThenBadges) {
    SuspendIn in;
    in.userId = "901";
    in.stageId = 100103;
    in.supporterUserId = 42;
    in.deckIndex = 2;
    in.challengeCount = 2;
    in.totalExp = 70;
    in.totalPoint = 35;
    in.checkIds = {100103016u};
    QuestInfo_ q;
    q.cards[0].entryId = 7;
    q.cards[0].entryValue1 = 6;
    q.cards[0].entryKind = "Oval";
    q.cards[0].entryName = "卵\"x";
    q.cards[0].entryImage = "h1";
    q.cards[0].rarity = 3;
    q.cards[0].entryValue2 = 2;
    q.cardCount = 1;
    q.badges[0] = "{\"sequence\":0,\"id\":3001,\"type\":\"Badge\",\"hash\":\"\",\"name\":\"草原徽章\",\"quantity\":1}";
    q.badges[1] = "not json";  // left out
    q.badgeCount = 2;
    EXPECT_EQ(finishBody(in, 1, q),
              "{\"user_id\":901,\"stage_id\":100103,\"supporter_user_id\":42,\"deck_sort_order\":2,"
              "\"challenge_count\":2,\"total_exp\":70,\"total_point\":35,\"check_ids\":[\"100103016\"],\"status\":1,"
              "\"drops\":[{\"sequence\":\"7\",\"id\":6,\"type\":\"Oval\",\"hash\":\"h1\",\"name\":\"卵\\\"x\","
              "\"rarity\":3,\"quantity\":2},{\"sequence\":\"0\",\"id\":3001,\"type\":\"Badge\",\"hash\":\"\","
              "\"name\":\"草原徽章\",\"quantity\":1}]}");
    EXPECT_EQ(finishPath(100103), "stages/100103/finish.json");
    // 50 drops and 200 ids pass 8,191 characters and go whole.
    q.cards[0].entryName = "金色精靈卵金色精靈卵金色精靈卵金色精靈卵";
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) q.cards[i] = q.cards[0];
    q.cardCount = QuestInfo_::kMaxCards;
    in.checkIds.assign(200, 4000000000u);
    const std::string body = finishBody(in, 2, q);
    EXPECT_GT(body.size(), 8191u);
    picojson::value parsed;
    ASSERT_TRUE(picojson::parse(parsed, body).empty());
    EXPECT_EQ(parsed.get<picojson::object>().at("drops").get<picojson::array>().size(), 51u);
}

TEST(QuestLeaveRules, PagesFillTheirNumbersInOrder) {
    EXPECT_EQ(kagamiPageUrl("http://host/", 12, 300101, 5),
              "http://host/effects/qst_encounter_kagami.html?level=12&stage_id=300101&symbol_id=5");
    EXPECT_EQ(mikoPageUrl("http://host/", 100101), "http://host/effects/qst_encounter_mikoshop.html?stage_id=100101");
}

// A finish script back on the map: a battle's badge or drops (a raid
// boss's battle read like a rival's), the kagami page's bond-up, and
// nothing after the miko shop, the boss or on the map.
TEST(QuestLeaveRules, AFinishScriptLeadsToItsEncountersReward) {
    using namespace QuestLeaveRules;
    const struct {
        int reason;
        bool badge;
        Reward reward;
    } rows[] = {
        {QUEST_LEAVE_BATTLE, true, REWARD_BADGE},        {QUEST_LEAVE_BATTLE, false, REWARD_BATTLE_DROPS},
        {QUEST_LEAVE_RAID_BOSS, true, REWARD_BADGE},     {QUEST_LEAVE_RAID_BOSS, false, REWARD_BATTLE_DROPS},
        {QUEST_LEAVE_KAGAMI_BATTLE, true, REWARD_KIZUNA}, {QUEST_LEAVE_MIKO_SHOP, true, REWARD_NONE},
        {QUEST_LEAVE_STAGE_BOSS, true, REWARD_NONE},     {QUEST_LEAVE_ON_MAP, false, REWARD_NONE},
        {QUEST_LEAVE_STAGE_CLEARED, false, REWARD_NONE},
    };
    for (const auto& r : rows) EXPECT_EQ(afterFinishScript(r.reason, r.badge), r.reward) << r.reason << r.badge;
}

TEST(QuestStageData, RivalsKeepTheirBadgeAndDropsWhole) {
    const std::string longName(300, 'x');
    const std::string text = "{\"rivals\":[{\"encounter\":\"3\",\"id\":\"7001\",\"name\":\"r\",\"level\":\"8\","
                             "\"rival_ssd\":\"own.ssd\",\"rival_file\":[\"a.png\",\"b.png\"],"
                             "\"badge\":{\"id\":3001,\"name\":\"" + longName + "\"},"
                             "\"drops\":[{\"id\":\"1\",\"name\":\"" + longName + "\"},{\"id\":\"2\"},{\"id\":\"3\"},"
                             "{\"id\":\"4\"},{\"id\":\"5\"},{\"id\":\"6\"},\"not an object\"]}]}";
    const QuestStageData stage(JSON::JSONParse(text.c_str()));
    const RivalInfo r = stage.rivalAt(0);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.encounter, 3);
    EXPECT_EQ(r.id, 7001);
    EXPECT_EQ(r.ssd, "own.ssd");
    EXPECT_EQ(r.files, (std::vector<std::string>{"a.png", "b.png"}));
    // Over 255 characters, still whole: the badge and the first drop parse back.
    EXPECT_GT(r.badge.size(), 255u);
    EXPECT_EQ(JSON::getString(JSON::JSONParse(r.badge.c_str()), "name"), longName);
    ASSERT_EQ(r.drops.size(), 5u);  // at most five
    EXPECT_EQ(JSON::getString(JSON::JSONParse(r.drops[0].c_str()), "name"), longName);
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse(r.drops[4].c_str()), "id"), 5);
    // Past the list: nothing, never due.
    const RivalInfo none = stage.rivalAt(1);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.encounter, 0);
    EXPECT_TRUE(none.badge.empty());
}

}  // namespace
