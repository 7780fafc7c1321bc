// The quest map's encounters against the local server: an NPC square's
// battle with the stage's rival (its drops and badge announced, the
// suspend body, the saved state, the home refresh, the battle scene), a
// rival that comes after its moves, and a kagami symbol's battle drop.

#include "QuestKit.h"
#include "Common/gameData.h"
#include "devserver/routes/Domains.h"
#include "devserver/routes/Quest.h"

namespace {

using mivet::SceneQuest;

class QuestEncounter : public quest_test::QuestTest {};

TEST_F(QuestEncounter, AnNpcSquareFightsTheRivalThroughSuspendAndHome) {
    prepare(100105);
    runStage(100105);
    open();
    ASSERT_TRUE(untilIdle());
    walk(7);  // six plain squares, then the NPC square
    ASSERT_TRUE(untilScreen("SceneBattle"));
    gameData* gd = gameData::getInstance();
    // What the battle reads: the rival, its three drops, the badge chance.
    const QuestInfo_& q = gd->questResume;
    EXPECT_TRUE(gd->battleFromQuest);
    EXPECT_EQ(q.leaveReason, QUEST_LEAVE_BATTLE);
    EXPECT_EQ(q.bossId, 7001);
    EXPECT_EQ(q.encounterLevel, 8);
    EXPECT_EQ(q.symbolId, 0);
    ASSERT_EQ(q.battleCount, 3);
    EXPECT_EQ(q.battleValues[0], 5);
    EXPECT_EQ(q.battleValues[1], 101);
    EXPECT_EQ(q.battleValues[2], 6);
    EXPECT_STREQ(q.battleContentType(1), "Fairy");
    EXPECT_STREQ(q.battleDropName(1), "月光精靈");
    EXPECT_TRUE(q.badgeChance);  // one badge held: a second can be won
    EXPECT_EQ(gd->Get_RestoreState(), 17);
    // The server took one suspend: the route from the start up, in order.
    const std::vector<std::string> taken = suspends();
    ASSERT_EQ(taken.size(), 1u);
    const picojson::object body = JSON::JSONParse(taken[0].c_str());
    EXPECT_EQ(JSON::getInteger(body, "stage_id"), 100105);
    EXPECT_EQ(JSON::getInteger(body, "deck_sort_order"), 1);
    EXPECT_EQ(JSON::getInteger(body, "user_id"), 1001);
    EXPECT_EQ(JSON::getInteger(body, "total_exp"), q.totalExp);
    const picojson::array ids = JSON::getArray(body, "check_ids");
    const quest_text::Stage text = stageText(100105);
    ASSERT_EQ(ids.size(), 15u);  // every square and piece from the start up to the NPC square
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ids[static_cast<std::size_t>(i)].get<std::string>(), std::to_string(quest_text::chipId(text, 3, 16 - i)))
            << i;
    // The battle started against that rival, on the running stage.
    EXPECT_TRUE(stepUntil([&] { return devserver::battleRecord(*world).started == 1; }));
}

TEST_F(QuestEncounter, ARivalComesAfterMoreMovesThanItsEncounter) {
    prepare(100105);
    picojson::object reply = gameData::getInstance()->questJson[0];
    picojson::array rivals = JSON::getArray(reply, "rivals");
    rivals[0].get<picojson::object>()["encounter"] = picojson::value(std::string("3"));
    reply["rivals"] = picojson::value(rivals);
    gameData::getInstance()->Set_QuestJson(0, reply);
    open();
    ASSERT_TRUE(untilIdle());
    const struct {
        int moves;
        bool due;
    } rows[] = {{0, false}, {3, false}, {4, true}, {40, true}};
    for (const auto& r : rows) {
        map->questInfo->moveCounter = r.moves;
        EXPECT_EQ(map->_Get_RivalEncount(), r.due) << r.moves;
    }
    // Past the last rival nobody comes.
    map->questInfo->battleCounter = 1;
    EXPECT_FALSE(map->_Get_RivalEncount());
}

class QuestKagami : public QuestEncounter, public testing::WithParamInterface<bool> {};

TEST_P(QuestKagami, AnnouncesItsDropAsOneBattleDrop) {
    const bool withDrop = GetParam();
    {
        prepare(100101);
        runStage(100101);
        picojson::object reply = gameData::getInstance()->questJson[0];
        picojson::array symbols = JSON::getArray(reply, "symbols");
        picojson::object& kagami = symbols[0].get<picojson::object>();
        if (withDrop) {
            picojson::object drop;
            drop["id"] = picojson::value(std::string("90003"));
            drop["type"] = picojson::value(std::string("Item"));
            drop["name"] = picojson::value(std::string("鏡之碎片"));
            kagami["drop"] = picojson::value(drop);
        }
        kagami["symbol_id"] = picojson::value(int64_t(5));
        reply["symbols"] = picojson::value(symbols);
        gameData::getInstance()->Set_QuestJson(0, reply);
        open();
        ASSERT_TRUE(untilIdle());
        map->setKagamiBattleEncount(3, 22);  // where the kagami stands at the start
        EXPECT_EQ(map->questInfo->leaveReason, QUEST_LEAVE_KAGAMI_BATTLE);
        EXPECT_EQ(map->questInfo->bossId, 2001);
        EXPECT_EQ(map->questInfo->encounterLevel, 14);
        EXPECT_EQ(map->questInfo->symbolId, 5);
        EXPECT_EQ(map->questInfo->battleCount, withDrop ? 1 : 0);
        if (withDrop) {
            EXPECT_EQ(map->questInfo->battleValues[0], 90003);
            EXPECT_STREQ(map->questInfo->battleDropName(0), "鏡之碎片");
        }
        EXPECT_TRUE(gameData::getInstance()->battleFromQuest);
        EXPECT_NE(map->lastSuspendBody.find("\"stage_id\":100101"), std::string::npos);
        // Then the kagami page, once the suspend and the home refresh are answered.
        EXPECT_TRUE(untilScreen("SceneWebView"));
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), 17);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDrop, QuestKagami, testing::Bool());

}  // namespace
