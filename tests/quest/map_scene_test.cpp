// The quest map scene: its three openings and the first save, the touches
// on the map window, the die, the gains of a resumed step, refused stages,
// and a stage handed over through the local server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Common/RestoreState.h"
#include "Graphic/ScriptLayer.h"
#include "QuestKit.h"
#include "Quest/QuestHandOver.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TutorialLayer.h"
#include "devserver/routes/Quest.h"

using mivet::SceneQuest;

namespace {

// Adds the checks that the map tests share: what the first save holds, read back as a new launch
// would, and whether a node is on the screen. map is the scene under test, set by open() or, where
// the hand-over opens the scene, by the test itself.
class QuestScene : public quest_test::QuestTest {
protected:
    int calls(const std::string& name) const {
        return static_cast<int>(std::count(map->laterCalls.begin(), map->laterCalls.end(), name));
    }
    // The record of "restore1.rd" as a new launch reads it.
    QuestInfo_ savedRecord() {
        // Dropping the instance forces the values to come from the files. It also ends the
        // gameData pointers and references taken before, so a caller has to fetch the instance
        // again and make its checks on the old one first.
        gameData::deleteInstance();
        gameData* gd = gameData::getInstance();
        EXPECT_TRUE(gd->Load_RestoreState());
        EXPECT_TRUE(gd->Load_QuestData());
        return gd->questResume;
    }
    // The first square saved: state 2, one route entry, the start's chip.
    void expectFirstSquareSaved(int stage, int x, int y) {
        // The state is checked twice, here in memory and below after the reload, so that a save
        // that missed the file does not pass.
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_MAP_STARTED);
        const QuestInfo_ q = savedRecord();
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_MAP_STARTED);
        ASSERT_EQ(q.routeCount, 1);
        // Ids use all 32 bits, so the entry is compared as unsigned.
        EXPECT_EQ(static_cast<uint32_t>(q.routeA[0]), quest_text::chipId(stageText(stage), x, y));
        EXPECT_EQ(q.routeB[0], x);
        EXPECT_EQ(q.routeC[0], y);
        EXPECT_EQ(q.leaveReason, QUEST_LEAVE_ON_MAP);
        EXPECT_EQ(q.stageId, stage);
        EXPECT_TRUE(gameData::getInstance()->resumeStored);
    }
    // A missing parent or child counts as not shown, so a false answer does not tell a hidden node
    // from one that was never made.
    bool shown(kite::Node* parent, int tag) const {
        kite::Node* n = parent ? parent->getChildByTag(tag) : nullptr;
        return n && n->isVisible();
    }
};

TEST_F(QuestScene, AStageWithoutAScriptOpensWithItsAnimationSavesItsFirstSquareAndWaitsForTheDie) {
    prepare(100103);
    voicedLeader();
    open();
    ASSERT_NE(map->chip, nullptr);
    EXPECT_FALSE(map->mapTouch);
    EXPECT_TRUE(shown(map, SceneQuest::kTagDarkMapCover));     // over the map until play begins
    EXPECT_FALSE(shown(map->mapSprite(), SceneQuest::kTagSquareLayer));
    // The cover fades, then the start animation plays over the map.
    ASSERT_TRUE(stepUntil([&] { return map->getChildByTag(SceneQuest::kTagEncounter) != nullptr; }));
    // The node is SSController's own player 2, put under the map for the animation and taken off
    // again at its end.
    EXPECT_EQ(dynamic_cast<SSPlayer*>(map->getChildByTag(SceneQuest::kTagEncounter)), SSController::Get_Player(2));
    EXPECT_EQ(map->voicesPlayed, std::vector<std::string>{"voice_fairy101_3000_01.m4a"});
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(map->getChildByTag(SceneQuest::kTagEncounter), nullptr);
    EXPECT_FALSE(shown(map, SceneQuest::kTagDarkMapCover));
    EXPECT_TRUE(shown(map->mapSprite(), SceneQuest::kTagSquareLayer));
    EXPECT_TRUE(shown(map, SceneQuest::kTagGo));
    EXPECT_TRUE(SceneQuest::mapScrollView->isTouchEnabled());
    // Kept for the end, as it replaces the gameData instance the running scene works with.
    expectFirstSquareSaved(100103, 9, 10);
}

TEST_F(QuestScene, TheTutorialShowsItsGuidesFirstLineBeforePlayBegins) {
    prepare(300101);
    gameData::getInstance()->tutorialInProgress = true;
    open();
    ASSERT_TRUE(stepUntil([&] { return SceneQuest::tutorialGuide->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH; }));
    EXPECT_FALSE(map->mapTouch);                               // the line first
    EXPECT_TRUE(shown(map->mapSprite(), SceneQuest::kTagSquareLayer));
    EXPECT_FALSE(shown(map, SceneQuest::kTagGo));
    // Thirty more frames show that the line waits for the touch and does not run out on its own.
    testing_support::frames(30);
    EXPECT_FALSE(map->mapTouch);
    // y 300 lies above the map window, which ends at 243, so the tap can reach the guide without
    // being one on the map.
    tapAt({160, 300});                                         // the player reads it
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(shown(map, SceneQuest::kTagGo));
    EXPECT_EQ(map->questInfo->badgesWon, 0);                   // no badges in the tutorial
    expectFirstSquareSaved(300101, 7, 8);
}

TEST_F(QuestScene, AStartScriptPlaysFirstThenTheStartAnimation) {
    prepare(100102);
    voicedLeader();
    open();
    ASSERT_TRUE(stepUntil([&] { return map->state.compareProcess(&SceneQuest::scriptRunWait); }));
    ScriptLayer* script = SceneQuest::scriptLayer;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagScript), script);
    EXPECT_EQ(map->getChildByTag(SceneQuest::kTagTitle)->getOpacity(), 64);
    EXPECT_TRUE(shown(map, SceneQuest::kTagDarkMapCover));
    EXPECT_FALSE(shown(map->mapSprite(), SceneQuest::kTagSquareLayer));
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_MAP_STARTED);  // saved before the script
    EXPECT_TRUE(map->voicesPlayed.empty());
    // The player taps through the script's lines.
    ASSERT_TRUE(stepUntil([&] {
        // The layer is null once the script has ended, while the loop goes on until mapTouch.
        // Asking for it stops the taps there, so that none goes to the map.
        if (SceneQuest::scriptLayer) tapAt({160, 350});
        return map->mapTouch;
    }));
    EXPECT_EQ(SceneQuest::scriptLayer, nullptr);
    EXPECT_EQ(map->getChildByTag(SceneQuest::kTagTitle)->getOpacity(), 255);
    // The voice belongs to the start animation, which the script holds back: the list was still
    // empty while the script ran.
    EXPECT_EQ(map->voicesPlayed, std::vector<std::string>{"voice_fairy101_3000_01.m4a"});
    ASSERT_TRUE(untilIdle());
    expectFirstSquareSaved(100102, 7, 8);
}

TEST_F(QuestScene, OnlyATapInsideTheMapWindowRollsTheDie) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    const struct {
        const char* name;
        kite::Vec2 from, to;
        bool rolls;
    } cases[] = {
        {"a tap", {160, 150}, {160, 150}, true},
        {"moved 10 points along x", {160, 150}, {170, 150}, true},
        {"moved 10 points along y and back", {160, 150}, {160, 140}, true},
        {"moved 10.5 points along y", {160, 150}, {160, 160.5f}, false},
        {"on the window's top edge", {160, 243}, {160, 243}, true},
        {"above the window", {160, 243.5f}, {160, 243.5f}, false},
        {"on the area picture", {160, 350}, {160, 350}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts idle and without steps; otherwise a roll of the case before would be
        // taken for this one's.
        map->questInfo->diceLeft = 0;
        map->state = SceneQuest::State(&SceneQuest::setIdle);
        drag(c.from, c.to);
        EXPECT_EQ(map->questInfo->diceLeft >= 1, c.rolls);
        testing_support::frames(1);
    }
}

TEST_F(QuestScene, ATapWhileAStepWaitsReleasesItInsteadOfRolling) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    map->waitTap = true;
    tapAt({160, 243.5f});  // outside: nothing
    EXPECT_TRUE(map->waitTap);
    EXPECT_TRUE(map->state.compareProcess(&SceneQuest::setIdle));
    tapAt({160, 150});
    EXPECT_FALSE(map->waitTap);
    // The tap is used up by the release: no steps are set, and the state goes on to _Set_MovePoint
    // instead of the die.
    EXPECT_EQ(map->questInfo->diceLeft, 0);
    EXPECT_TRUE(map->state.compareProcess(&SceneQuest::_Set_MovePoint));
    testing_support::frames(1);
    // Without steps the step shows the Go button and waits again.
    EXPECT_TRUE(map->state.compareProcess(&SceneQuest::setIdle));
    EXPECT_TRUE(shown(map, SceneQuest::kTagGo));
    EXPECT_TRUE(map->mapTouch);
}

TEST_F(QuestScene, TheDieSetsItsStepsBeforeItsAnimationAndTheWalkBeginsAtItsEnd) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    auto* die = dynamic_cast<SSPlayer*>(map->getChildByTag(SceneQuest::kTagDie));
    ASSERT_NE(die, nullptr);
    EXPECT_FALSE(die->isVisible());
    tapAt({160, 150});
    // Read while the die still turns: the number is fixed when the roll starts, and the animation
    // only shows it.
    const int steps = map->questInfo->diceLeft;
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 6);
    EXPECT_TRUE(die->isVisible());
    EXPECT_FALSE(shown(map, SceneQuest::kTagGo));  // the Go button went
    // The die's face part shows the face of the steps.
    SSUVController::Set_UVTable(SceneQuest::kUVTableDie);
    const SSUVController::UVRow* face = SSUVController::findRow(("dice" + std::to_string(steps)).c_str());
    ASSERT_NE(face, nullptr);
    const SSData* data = SSController::getPlayerSSdata(SceneQuest::kSlotDie);
    ASSERT_NE(data, nullptr);
    // The face stands in the player's data itself, so every state of every frame is compared; one
    // left with another face would show up during the animation.
    for (const SSFrame& f : data->frames)
        for (const SSState& s : f.states) {
            EXPECT_EQ(s.srcX, face->x);
            EXPECT_EQ(s.srcY, face->y);
        }
    // While it rolls, another tap rolls nothing and the walk waits.
    testing_support::frames(5);
    tapAt({160, 150});
    EXPECT_EQ(map->questInfo->diceLeft, steps);
    EXPECT_TRUE(map->state.compareProcess(&SceneQuest::setIdle));
    EXPECT_EQ(map->questInfo->routeCount, 1);
    // The first step, from the die's end on.
    ASSERT_TRUE(stepUntil([&] { return map->questInfo->diceLeft == steps - 1; }));
    // diceLeft falls by one with a step, so steps - 1 marks the first one, and the die is gone by
    // then.
    EXPECT_FALSE(die->isVisible());
}

TEST_F(QuestScene, AResumedStepAddsTheGainsSinceTheLastSuspendOnce) {
    prepare(100103);
    gameData* gd = gameData::getInstance();
    // The gains go on top of the profile: exp 300 + 40 = 340 and money 12345 + 7 = 12352.
    gd->questResume.expGainA = 40;
    gd->questResume.expGainB = 7;
    gd->questResume.deckIndex = 0;
    // resumeStored makes the opening a resume; in the second half it is false and the exp stays at
    // 300.
    gd->resumeStored = true;
    gd->restoreState = RESTORE_MAP_STEP;
    const int levelBefore = gd->userProfile.level;
    open();
    // Two hundred frames leave time for a second adding, which would give 380 exp.
    testing_support::frames(200);
    EXPECT_TRUE(map->resuming);
    EXPECT_EQ(gd->userProfile.exp, 340);
    EXPECT_EQ(gd->userProfile.money, 12352);
    EXPECT_EQ(gd->userProfile.level, levelBefore);  // 340 is below the level's need
    // A record without route entries resumes on the start square.
    EXPECT_TRUE(gd->resumeStored);
    EXPECT_EQ(map->chip->current->x, 9);
    EXPECT_EQ(map->chip->current->y, 10);
    // A fresh start adds nothing.
    prepare(100103);
    gd->resumeStored = false;
    gd->restoreState = RESTORE_STAGE_STARTED;
    open();
    testing_support::frames(20);
    EXPECT_EQ(gd->userProfile.exp, 300);
    EXPECT_EQ(calls("_Check_LevelUp"), 0);
}

TEST_F(QuestScene, ARefusedStageDropsItsResumeAndItsErrorDialogLeavesForMyPage) {
    // The first four are broken in the stage itself. 100103 is a sound stage, refused here for
    // deck index 7 alone. The last repeats a broken stage in the tutorial, where the way out is
    // StartScene.
    const struct {
        const char* name;
        int stage;
        int deck;
        bool tutorial;
        const char* next;
    } cases[] = {
        {"damaged cells", 100901, 0, false, "SceneMypage"},
        {"a walk off the grid", 100902, 0, false, "SceneMypage"},
        {"no start square", 100903, 0, false, "SceneMypage"},
        {"a gimmick record of length 0", 100904, 0, false, "SceneMypage"},
        {"a deck index from a damaged resume file", 100103, 7, false, "SceneMypage"},
        {"in the tutorial", 100903, 0, true, "StartScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.stage);
        gameData* gd = gameData::getInstance();
        gd->questDeckIndex = c.deck;
        gd->tutorialInProgress = c.tutorial;
        gd->resumeStored = true;
        // Written to disk before the opening, so that the refusal has a stored resume to drop.
        gd->Save_QuestData(RESTORE_MAP_STEP);
        open();
        EXPECT_TRUE(map->isRefused());
        EXPECT_EQ(map->chip, nullptr);
        EXPECT_FALSE(gd->resumeStored);
        EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
        // The error dialog holds the map until its OK.
        ASSERT_NE(map->getChildByTag(SceneQuest::kTagDialog), nullptr);
        testing_support::frames(30);
        EXPECT_NE(runningScreen().find("SceneQuest"), std::string::npos);
        map->menuSelOK(nullptr);
        ASSERT_TRUE(untilScreen(c.next));
        // The scene has gone with the change of screen, so the pointer is cleared before the next
        // case opens its own.
        map = nullptr;
    }
    // One log serves all the cases; the text looked for comes from stage 100903.
    const std::string log = testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("[ERROR]"), std::string::npos);
    EXPECT_NE(log.find("quest map refused: no start square"), std::string::npos);
}

TEST_F(QuestScene, AStageHandedOverThroughTheServerKeepsItsArraysByteForByte) {
    prepare(100103);
    gameData* gd = gameData::getInstance();
    // Emptied so that the arrays found later can only come from the server's reply.
    gd->Set_QuestJson(0, picojson::object());
    gd->resumeStored = true;  // an old quest's record
    runScene();
    ASSERT_TRUE(QuestHandOver::startStage(100103));
    ASSERT_TRUE(untilScreen("mivet::SceneQuest"));
    // The hand-over opened this scene, not open(), so map has to be fetched here.
    map = dynamic_cast<SceneQuest*>(zephraBase::ZPSceneBaseLayer::current());
    const quest_text::Stage stage = stageText(100103);
    EXPECT_EQ(JSON::getString(gd->questJson[0], "stage_dat"), quest_text::mapBytes(stage));
    // 12 less the 5 that starting this stage costs.
    EXPECT_EQ(gd->userProfile.stamina, 12 - 5);
    EXPECT_EQ(gd->stageId, 100103);
    EXPECT_STREQ(gd->stageName, "碧綠草原 1-3");
    EXPECT_EQ(gd->questDeckIndex, gd->userDeck.mainDeckIndex);
    EXPECT_EQ(gd->questStartLevel, 12);
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_STAGE_STARTED);
    EXPECT_FALSE(map->resuming);  // the old record is not played
    {
        // The server's state is read under its lock, and the block lets go of the lock before the
        // test goes on.
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->questState->running, 100103);
        EXPECT_EQ(world->questState->starts, 1);
    }
    // Saved and read back, the three arrays are the same bytes.
    const QuestInfo_ record = savedRecord();
    (void)record;
    // gd is no longer valid, as savedRecord() made a new instance. back points into that one and
    // is not used after the next savedRecord() below, which replaces it in turn.
    const picojson::object& back = gameData::getInstance()->questJson[0];
    EXPECT_EQ(JSON::getString(back, "stage_dat"), quest_text::mapBytes(stage));
    EXPECT_EQ(JSON::getString(back, "gimmick_dat"), quest_text::gimmickBytes(stage));
    EXPECT_EQ(JSON::getString(back, "symbol_dat"), quest_text::symbolBytes(stage));
    const quest_text::Stage full = stageText(100101);
    // The second stage goes straight into gameData, without the server, so that saving and reading
    // back are also tried on its gimmicks and symbols.
    gameData::getInstance()->Set_QuestJson(0, stageReply(100101));
    gameData::getInstance()->Save_QuestData(RESTORE_STAGE_STARTED);
    savedRecord();
    EXPECT_EQ(JSON::getString(gameData::getInstance()->questJson[0], "gimmick_dat"), quest_text::gimmickBytes(full));
    EXPECT_EQ(JSON::getString(gameData::getInstance()->questJson[0], "symbol_dat"), quest_text::symbolBytes(full));
}

}  // namespace

namespace {

TEST_F(QuestScene, AResumeRoutedToQuestSelectGoesOnToTheMapWithoutAStartCall) {
    prepare(100103);
    gameData* gd = gameData::getInstance();
    // The state below is the same as after a fresh start; resumeStored is what makes the map
    // resume.
    gd->resumeStored = true;
    gd->restoreState = RESTORE_STAGE_STARTED;
    runScene();
    ASSERT_TRUE(QuestHandOver::resumeStage());
    EXPECT_FALSE(QuestHandOver::resumeStage());  // one hand-over at a time
    ASSERT_TRUE(untilScreen("mivet::SceneQuest"));
    map = dynamic_cast<SceneQuest*>(zephraBase::ZPSceneBaseLayer::current());
    testing_support::frames(10);
    EXPECT_TRUE(map->resuming);
    EXPECT_TRUE(gd->resumeStored);  // the record fitted the map
    // Stamina still at 12 and no start request: a resumed stage is not paid for a second time.
    EXPECT_EQ(gd->userProfile.stamina, 12);
    EXPECT_EQ(requests("/stages/100103/start.json"), 0u);
}

}  // namespace
