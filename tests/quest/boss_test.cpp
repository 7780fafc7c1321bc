// The stage boss against the local server: the walk reaches the goal where
// the boss waits, its pictures are fetched once (or it goes on with the
// animation's own when the server has none), its script plays to its end,
// and the map leaves for the boss battle through the suspend and the home
// refresh. The raid event square, whose page the map leaves for. And the
// finish scripts that close an encounter, each followed by the reward its
// leave reason brings.
#include <algorithm>
#include <functional>
#include <mutex>

#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "engine/Texture2D.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "QuestKit.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ScrollView.h"
#include "devserver/routes/Domains.h"
#include "devserver/routes/Quest.h"

namespace {

using mivet::SceneQuest;

class QuestBoss : public quest_test::QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        // The boss's pictures are not in the cache before its first encounter.
        for (const char* name : {"boss_05001_c.png", "boss_05001_n.png"})
            ResourceManager::remove(RESOURCE_TYPE_BOSS, name);
    }
    void run(int stage) {
        std::lock_guard<std::mutex> hold(world->lock());
        world->questState->running = stage;
    }
    std::vector<std::string> suspends() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->questState->suspends;
    }
    // Taps through the running story script until `done`.
    bool tapThroughScript(const std::function<bool()>& done) {
        return stepUntil([&] {
            if (SceneQuest::scriptLayer) tapAt({160, 350});
            return done();
        });
    }
    // The stage opened, its start script read through, waiting for the die.
    void openBossStage() {
        prepare(100102);
        run(100102);
        open();
        ASSERT_TRUE(tapThroughScript([&] { return map->mapTouch; }));
        ASSERT_TRUE(untilIdle());
    }
    void walk(int steps) {
        map->questInfo->diceLeft = steps;
        map->state = SceneQuest::State(&SceneQuest::_Set_MovePoint);
    }
    SSPlayer* bossAnimation() const {
        return SceneQuest::mapContainer
                   ? dynamic_cast<SSPlayer*>(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagEncounter2))
                   : nullptr;
    }
    // The pictures the animation of a slot draws (their cache paths).
    static std::vector<std::string> slotPictures(int slot) {
        std::vector<std::string> names;
        if (SSImageList* list = SSController::getImageList(slot))
            for (int i = 0; i < list->count(); ++i)
                names.push_back(list->getTexture(i) ? std::string(list->getTexture(i)->getKey()) : std::string());
        return names;
    }
    static bool shows(const std::vector<std::string>& pictures, const std::string& name) {
        for (const std::string& p : pictures)
            if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0) return true;
        return false;
    }
};

TEST_F(QuestBoss, TheGoalsBossFetchesItsPicturesOncePlaysItsScriptAndLeavesForItsBattle) {
    openBossStage();
    walk(4);  // two plain squares and an event square, then the goal
    ASSERT_TRUE(stepUntil([&] { return bossAnimation() != nullptr; }));
    EXPECT_FALSE(map->mapTouch);
    EXPECT_EQ(map->questInfo->bossId, 5001);
    EXPECT_EQ(map->questInfo->encounterLevel, 25);
    EXPECT_EQ(map->questInfo->battleCount, 0);
    // Both pictures came from the server once, and the animation shows them
    // in place of its placeholders.
    for (const char* name : {"boss_05001_c.png", "boss_05001_n.png"}) {
        EXPECT_TRUE(ResourceManager::check(RESOURCE_TYPE_BOSS, name)) << name;
        EXPECT_EQ(requests(std::string("/resources/boss/") + name), 1u) << name;
    }
    const std::vector<std::string> pictures = slotPictures(2);
    EXPECT_TRUE(shows(pictures, "/boss_05001_c.png"));
    EXPECT_TRUE(shows(pictures, "/boss_05001_n.png"));
    EXPECT_FALSE(shows(pictures, "/boss_00000_c.png"));

    // At the animation's end the boss's script, read through by the player.
    ASSERT_TRUE(stepUntil([&] { return map->state.compareProcess(&SceneQuest::scriptRun2Wait); }));
    EXPECT_EQ(bossAnimation(), nullptr);
    ASSERT_NE(SceneQuest::scriptLayer, nullptr);
    EXPECT_EQ(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagScript), SceneQuest::scriptLayer);
    EXPECT_EQ(map->getChildByTag(SceneQuest::kTagTitle)->getOpacity(), 64);
    EXPECT_FALSE(SceneQuest::mapScrollView->isTouchEnabled());
    ASSERT_TRUE(tapThroughScript([&] { return runningScreen().find("SceneBattle") != std::string::npos; }));

    // The battle reads the boss; the quest was saved for its return.
    gameData* gd = gameData::getInstance();
    const QuestInfo_& q = gd->questResume;
    EXPECT_TRUE(gd->battleFromQuest);
    EXPECT_EQ(q.leaveReason, QUEST_LEAVE_STAGE_BOSS);
    EXPECT_EQ(q.bossId, 5001);
    EXPECT_EQ(q.encounterLevel, 25);
    EXPECT_EQ(gd->Get_RestoreState(), 17);
    const std::vector<std::string> taken = suspends();
    ASSERT_EQ(taken.size(), 1u);
    const picojson::object body = JSON::JSONParse(taken[0].c_str());
    EXPECT_EQ(JSON::getInteger(body, "stage_id"), 100102);
    EXPECT_EQ(JSON::getInteger(body, "challenge_count"), 1);
    EXPECT_EQ(JSON::getArray(body, "check_ids").size(), 9u);  // five squares and the four pieces between
    EXPECT_EQ(requests("/users/home.json"), 1u);
    EXPECT_TRUE(stepUntil([&] { return devserver::battleRecord(*world).started == 1; }));
    // Fetched once: nothing was asked for again.
    for (const char* name : {"boss_05001_c.png", "boss_05001_n.png"})
        EXPECT_EQ(requests(std::string("/resources/boss/") + name), 1u) << name;
}

TEST_F(QuestBoss, ABossWhosePicturesTheServerLacksStillComesWithTheAnimationsOwn) {
    prepare(100102);
    run(100102);
    picojson::object reply = gameData::getInstance()->questJson[0];
    picojson::object boss = JSON::getObject(reply, "boss");
    boss["id"] = picojson::value(std::string("5999"));
    reply["boss"] = picojson::value(boss);
    gameData::getInstance()->Set_QuestJson(0, reply);
    open();
    ASSERT_TRUE(tapThroughScript([&] { return map->mapTouch; }));
    ASSERT_TRUE(untilIdle());
    walk(4);
    ASSERT_TRUE(stepUntil([&] { return bossAnimation() != nullptr; }));
    EXPECT_GE(requests("/resources/boss/boss_05999_c.png"), 1u);
    EXPECT_FALSE(ResourceManager::check(RESOURCE_TYPE_BOSS, "boss_05999_c.png"));
    const std::vector<std::string> pictures = slotPictures(2);
    EXPECT_TRUE(shows(pictures, "/boss_00000_c.png"));
    EXPECT_TRUE(stepUntil([&] { return map->state.compareProcess(&SceneQuest::scriptRun2Wait); }));
}

// After a battle or the kagami page the finish script plays, then the
// reward of that encounter: the badge's animation, the battle's drops (the
// boss stage's rival has none: the next rival is up), the bond-up's animation.
TEST_F(QuestBoss, AFinishScriptIsFollowedByTheRewardOfItsEncounter) {
    enum Outcome { BADGE, DROPS, KIZUNA };
    const struct {
        int kind, reason;
        bool badge;
        Outcome outcome;
    } rows[] = {
        {2, QUEST_LEAVE_BATTLE, true, BADGE},
        {2, QUEST_LEAVE_BATTLE, false, DROPS},
        {2, QUEST_LEAVE_RAID_BOSS, false, DROPS},
        {3, QUEST_LEAVE_KAGAMI_BATTLE, false, KIZUNA},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.outcome);
        gameData::getInstance()->resumeStored = false;  // a fresh map each time
        openBossStage();
        map->questInfo->leaveReason = r.reason;
        map->questInfo->badgeChance = r.badge;
        map->setScriptRun2(r.kind);
        ASSERT_TRUE(map->state.compareProcess(&SceneQuest::scriptRun2Wait));
        ASSERT_NE(SceneQuest::scriptLayer, nullptr);
        ASSERT_TRUE(tapThroughScript([&] { return SceneQuest::scriptLayer == nullptr; }));
        EXPECT_EQ(map->getChildByTag(SceneQuest::kTagTitle)->getOpacity(), 255);
        EXPECT_TRUE(SceneQuest::mapScrollView->isTouchEnabled());
        switch (r.outcome) {
            case BADGE: EXPECT_TRUE(stepUntil([&] { return SSController::getPlayeNo(2) == 37; })); break;
            case DROPS: EXPECT_TRUE(stepUntil([&] { return map->questInfo->battleCounter == 1; })); break;
            case KIZUNA: EXPECT_TRUE(stepUntil([&] { return SSController::getPlayeNo(2) == 39; })); break;
        }
        EXPECT_TRUE(suspends().empty());  // no departure
    }
}

// The raid event square leads to the kagami page with the encounter's
// fields as they stand (a fresh map: level and symbol 0).
TEST_F(QuestBoss, TheRaidEventSquareLeavesForItsPage) {
    prepare(100101);
    run(100101);
    open();
    ASSERT_TRUE(untilIdle());
    walk(1);  // the first event square
    ASSERT_TRUE(untilScreen("SceneWebView"));
    const QuestInfo_& q = gameData::getInstance()->questResume;
    EXPECT_EQ(q.leaveReason, QUEST_LEAVE_KAGAMI_BATTLE);
    EXPECT_EQ(q.symbolId, 0);
    EXPECT_EQ(suspends().size(), 1u);
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), 17);
    // The page the web view opens, which the server answers (its own
    // test): level 0, the running stage, symbol 0.
    const std::string& url = gameData::getInstance()->webViewUrl;
    EXPECT_NE(url.find("effects/qst_encounter_kagami.html?level=0&stage_id=100101&symbol_id=0"), std::string::npos)
        << url;
}

}  // namespace
