// The quest map's walk on small stages: the legs, trails and route of a
// step, the fork arrows (the tutorial's too), the saved step, the
// gimmicks (turn arrows, pointers, warps, switches) and the symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Common/RestoreState.h"
#include "Quest/QuestMapRules.h"
#include "QuestKit.h"
#include "Widgets/TutorialLayer.h"
#include "support/GoldenImage.h"
#include "engine/MenuItem.h"
#include "zephra/base/io/ZPDirectory.h"

using mivet::SceneQuest;

namespace {

// Start (4,5) up past two pieces to a fork (4,2) of left, up and right:
// left three straight pieces to (0,2), up two to (4,0), right a straight and
// a turning piece, then one more, to (6,4).
const char* const kForkStage = R"(stage 100104
name 分岔
grid
.       .  .  .  plain     .  .
.       .  .  .  v         .  .
plain   h  h  h  plain:lur h  rt:d
.       .  .  .  v         .  v
.       .  .  .  v         .  plain
.       .  .  .  start:u   .  .
end
)";

// Start (1,5) up to (1,3), which steers up to (1,1) or right to (3,3); the
// symbol wanders (0,0), (2,0), (4,0), apart from the path.
const std::string kSteerStage = R"(stage 100104
name 轉向
grid
plain .        plain .  plain
.     plain    .     .  .
.     v        .     .  .
.     plain:ur h     plain .
.     v        .     .  .
.     start:u  .     .  .
end
symbol 1 kagami : 0 0 2 0 4 0
chip 1 1 exp=40 point=7
)";

class QuestWalk : public quest_test::QuestTest {
protected:
    // The map of a stage text, played up to its die.
    void openText(const std::string& text) {
        prepare(100103);
        stage_ = quest_text::parse(text);
        gameData::getInstance()->Set_QuestJson(0, quest_text::reply(stage_));
        open();
        ASSERT_NE(map->chip, nullptr);
        ASSERT_TRUE(untilIdle());
    }
    bool untilArrows() {
        return stepUntil([&] { return map->state.empty() && anyArrow(); });
    }
    bool anyArrow() const {
        for (int i = 0; i < 8; ++i)
            if (arrowShown(i)) return true;
        return false;
    }
    kite::MenuItem* arrow(int i) const {
        kite::Node* menu = map->getChildByTag(SceneQuest::kTagArrowMenu);
        return dynamic_cast<kite::MenuItem*>(menu->getChildByTag(SceneQuest::kTagArrowFirst + i));
    }
    bool arrowShown(int i) const { return arrow(i)->isVisible(); }
    std::vector<int> shownArrows() const {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            if (arrowShown(i)) out.push_back(i);
        return out;
    }
    bool at(int x, int y) const { return map->chip->current->x == x && map->chip->current->y == y; }
    int calls(const std::string& name) const {
        return static_cast<int>(std::count(map->laterCalls.begin(), map->laterCalls.end(), name));
    }
    // The leader's balloons of a kind shown so far.
    int balloons(int kind) const {
        return static_cast<int>(std::count(map->balloonsShown.begin(), map->balloonsShown.end(), kind));
    }
    uint32_t chipOf(int x, int y) const { return quest_text::chipId(stage_, x, y); }
    // The route from entry `from` on, as (x, y) pairs.
    std::vector<std::pair<int, int>> routeFrom(int from) const {
        std::vector<std::pair<int, int>> out;
        for (int i = from; i < map->questInfo->routeCount; ++i) {
            EXPECT_EQ(static_cast<uint32_t>(map->questInfo->routeA[i]), chipOf(map->questInfo->routeB[i], map->questInfo->routeC[i]));
            out.emplace_back(map->questInfo->routeB[i], map->questInfo->routeC[i]);
        }
        return out;
    }
    // The record of "restore1.rd" as a new launch reads it, its state the step's (3).
    static QuestInfo_ savedStep() {
        gameData::deleteInstance();
        gameData* gd = gameData::getInstance();
        EXPECT_TRUE(gd->Load_RestoreState());
        EXPECT_EQ(gd->Get_RestoreState(), RESTORE_MAP_STEP);
        EXPECT_TRUE(gd->Load_QuestData());
        return gd->questResume;
    }
    mivet::MapObj* gimmick() const { return map->chip->gimmick->at(0); }
    mivet::MapObj* symbol() const { return map->chip->symbol->at(0); }

    quest_text::Stage stage_;
};

using Route = std::vector<std::pair<int, int>>;

TEST_F(QuestWalk, AStepWalksItsLegsLeavesTrailsAndRecordsEveryChipPassed) {
    openText(kForkStage);
    const int trailsBefore = static_cast<int>(squareLayer()->getChildren().size());
    walk(1);
    testing_support::frames(1);
    // Two straight pieces: one leg of half the time.
    EXPECT_EQ(map->lastLegs, std::vector<float>{0.2f});
    EXPECT_EQ(map->questInfo->diceLeft, 0);
    // The destination's EXP and money, counted as the walk starts, and shown.
    EXPECT_EQ(map->questInfo->totalExp, 10);
    EXPECT_EQ(map->questInfo->totalPoint, 5);
    EXPECT_NE(SceneQuest::mapContainer->getChildByTag(SceneQuest::kTagExpAnimation), nullptr);
    EXPECT_EQ(map->questInfo->moveCounter, 1);
    EXPECT_EQ(static_cast<int>(squareLayer()->getChildren().size()), trailsBefore + 2);
    // The piece arrives after its leg and the 0.1 s pause, then the chip is recorded.
    testing_support::frames(13);  // 0.2 s of the leg, short of the pause's end
    EXPECT_EQ(routeFrom(0), (Route{{4, 5}, {4, 4}, {4, 3}}));
    ASSERT_TRUE(untilArrows());
    EXPECT_EQ(routeFrom(0), (Route{{4, 5}, {4, 4}, {4, 3}, {4, 2}}));
    EXPECT_EQ(map->chip->current->sprite->getPosition(), QuestMapRules::tilePosition(4, 2, 6));
    EXPECT_EQ(map->questInfo->diceLeft, 0);  // the fork shows its arrows with no step left
    EXPECT_EQ(shownArrows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(balloons(0), 1);  // the leader speaks at the fork

    // An arrow spends a step (-1) and walks once more: right, a straight and
    // a turning piece, so two legs of a third each.
    map->_Click_SelectArraw(arrow(2));
    EXPECT_EQ(map->questInfo->diceLeft, -1);
    EXPECT_EQ(map->lastLegs, (std::vector<float>{0.4f / 3, 0.4f / 3}));
    EXPECT_TRUE(shownArrows().empty());
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(6, 4));
    EXPECT_EQ(routeFrom(4), (Route{{5, 2}, {6, 2}, {6, 3}, {6, 4}}));

    // Three straight pieces: one leg of a third.
    map->chip->Copy_ToCurrentPointData(map->chip->map->cellAt(4, 2));
    map->_Display_MoveEffect(0x0100);
    EXPECT_EQ(map->lastLegs, std::vector<float>{0.4f / 3});
}

TEST_F(QuestWalk, TheArrowsOfAThreeWayFork) {
    openText(kForkStage);
    walk(1);
    ASSERT_TRUE(untilArrows());
    testing_support::frames(45);  // shown, then in their loop
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("quest_map_fork_arrows", view, {4, 50}));
}

TEST_F(QuestWalk, TheRouteHoldsTwoHundredEntries) {
    openText(kForkStage);
    map->questInfo->routeCount = 199;
    map->_Set_RouteData(77, 1, 2);
    map->_Set_RouteData(78, 3, 4);
    EXPECT_EQ(map->questInfo->routeCount, 200);
    EXPECT_EQ(map->questInfo->routeA[199], 77);
    EXPECT_EQ(map->questInfo->routeB[199], 1);
    const std::string log =
        testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("[FATAL]"), std::string::npos);
    EXPECT_NE(log.find("Route num > ROUTES_MAX"), std::string::npos);
}

TEST_F(QuestWalk, AStepEndingOnASquareWithoutAGimmickIsSaved) {
    std::string text = kForkStage;
    text.replace(text.find("plain:lur"), 9, "plain:u  ");
    openText(text);
    walk(1);
    ASSERT_TRUE(untilIdle());
    ASSERT_TRUE(at(4, 2));
    const QuestInfo_ q = savedStep();
    EXPECT_EQ(q.leaveReason, QUEST_LEAVE_ON_MAP);
    ASSERT_EQ(q.routeCount, 4);
    EXPECT_EQ(static_cast<uint32_t>(q.routeA[3]), chipOf(4, 2));
    EXPECT_EQ(q.routeB[3], 4);
    EXPECT_EQ(q.routeC[3], 2);
    EXPECT_EQ(q.diceLeft, 0);
}

TEST_F(QuestWalk, ATwoWayForkShowsItsTwoArrows) {
    std::string text = kForkStage;
    text.replace(text.find("plain:lur"), 9, "plain:lr ");
    openText(text);
    walk(1);
    ASSERT_TRUE(untilArrows());
    EXPECT_EQ(map->chip->current->joint.jointBits, 0x0500);
    EXPECT_EQ(shownArrows(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(map->getChildByTag(SceneQuest::kTagArrowGlowFirst + 0)->isVisible());  // the two glows alone
    EXPECT_FALSE(map->getChildByTag(SceneQuest::kTagArrowGlowFirst + 1)->isVisible());
    map->_Click_SelectArraw(arrow(0));
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(0, 2));
}

TEST_F(QuestWalk, TheTutorialTakesOnlyTheRightArrow) {
    prepare(100103);
    gameData::getInstance()->tutorialInProgress = true;
    stage_ = quest_text::parse(kForkStage);
    gameData::getInstance()->Set_QuestJson(0, quest_text::reply(stage_));
    open();
    ASSERT_TRUE(stepUntil([&] { return SceneQuest::tutorialGuide->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH; }));
    auto readGuide = [&] {
        return stepUntil([&] {
            if (SceneQuest::tutorialGuide->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH) tapAt({160, 300});
            return SceneQuest::tutorialGuide->checkEnd() != TUTORIAL_STATE_WAIT_TOUCH &&
                   SceneQuest::tutorialGuide->checkEnd() != TUTORIAL_STATE_RUNNING;
        });
    };
    ASSERT_TRUE(readGuide());
    ASSERT_TRUE(untilIdle());
    walk(2);
    ASSERT_TRUE(untilArrows());
    // The guide's two lines first, the arrows off until they are read.
    EXPECT_FALSE(arrow(0)->isEnabled());
    ASSERT_TRUE(readGuide());
    EXPECT_TRUE(arrow(0)->isEnabled());
    EXPECT_TRUE(arrow(2)->isEnabled());
    EXPECT_EQ(balloons(0), 0);
    map->_Click_SelectArraw(arrow(0));  // left: refused, the guide's line
    EXPECT_EQ(SceneQuest::tutorialGuide->checkEnd(), TUTORIAL_STATE_RUNNING);
    EXPECT_FALSE(arrow(0)->isEnabled());
    EXPECT_FALSE(arrow(2)->isEnabled());
    EXPECT_TRUE(arrowShown(0));
    EXPECT_TRUE(at(4, 2));
    ASSERT_TRUE(readGuide());
    EXPECT_TRUE(arrow(2)->isEnabled());
    map->_Click_SelectArraw(arrow(2));  // right walks
    EXPECT_TRUE(shownArrows().empty());
    ASSERT_TRUE(stepUntil([&] { return at(6, 4); }));
}

TEST_F(QuestWalk, ATurnArrowShowsItsValueEachStepAndTheWalkLeavesAsShown) {
    std::string text = kSteerStage;
    text += "gimmick turn 1 3 : u r\n";
    openText(text);
    mivet::MapObj* g = gimmick();
    walk(1);
    ASSERT_TRUE(untilIdle());
    // Arrived: the counter went on to right; the arrow fired and stays lit.
    EXPECT_TRUE(at(1, 3));
    EXPECT_EQ(g->counter("count"), 1);
    EXPECT_EQ(pictureOf(g->sprite).substr(pictureOf(g->sprite).rfind('/') + 1), "grid_trn2right_off.png");
    EXPECT_EQ(g->visible, 0);
    walk(1);  // leaves right, as shown
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(3, 3));
    EXPECT_EQ(pictureOf(g->sprite).substr(pictureOf(g->sprite).rfind('/') + 1), "grid_trn2up_on.png");  // back up
    EXPECT_EQ(symbol()->counter("count"), 2);  // one step of the symbol a step
    // (3,3) has no gimmick: the step was saved with the map's moving state.
    const QuestInfo_ q = savedStep();
    EXPECT_EQ(q.objectTableA[0], 0);      // the turn arrow's count
    EXPECT_EQ(q.objectTableC[0], 2);      // the symbol's
    EXPECT_EQ(q.objectStates[0], 1);      // still present
    EXPECT_EQ(q.routeCount, 5);           // the start, a piece, (1,3), a piece, (3,3)
}

TEST_F(QuestWalk, AnOpenDialogBalloonOrListHoldsTheNextStep) {
    std::string text = kForkStage;
    text.replace(text.find("plain:lur"), 9, "plain:u  ");
    openText(text);
    // Whatever holds the map: the greeting's leader picture, a dialog, the drop list.
    const struct {
        bool inContainer;
        int tag;
    } holders[] = {{true, SceneQuest::kTagGreetingLeader}, {false, SceneQuest::kTagDialog}, {false, SceneQuest::kTagDropList}};
    for (const auto& h : holders) {
        for (int steps : {2, 1}) {
            SCOPED_TRACE("tag " + std::to_string(h.tag) + ", steps " + std::to_string(steps));
            kite::Node* parent = h.inContainer ? SceneQuest::mapContainer : static_cast<kite::Node*>(map);
            map->chip->Copy_ToCurrentPointData(map->chip->map->cellAt(4, 5));
            map->waitTap = false;
            map->_Go_AnimeEnd();
            walk(steps);
            // Opened while the piece moves (a step's start sends a greeting away).
            testing_support::frames(1);
            parent->addChild(kite::Node::create(), 0, h.tag);
            ASSERT_TRUE(stepUntil([&] { return at(4, 2) && map->state.compareProcess(&SceneQuest::setIdle); }));
            EXPECT_EQ(map->waitTap, steps > 1);  // a step left waits for a tap
            EXPECT_EQ(map->getChildByTag(SceneQuest::kTagGo)->isVisible(), steps == 1);
            parent->removeChildByTag(h.tag);
        }
    }
    // Nothing open: the step goes on by itself (to the end of the path, then the Go button).
    map->chip->Copy_ToCurrentPointData(map->chip->map->cellAt(4, 5));
    map->waitTap = false;
    walk(2);
    ASSERT_TRUE(stepUntil([&] { return at(4, 0) && map->state.compareProcess(&SceneQuest::setIdle); }));
    EXPECT_FALSE(map->waitTap);
}

TEST_F(QuestWalk, APointerTurnsTowardItsSquareAndSteersTheStep) {
    std::string text = kSteerStage;
    text += "gimmick pointer 1 3 : u r\n";
    openText(text);
    mivet::MapObj* g = gimmick();
    walk(2);
    ASSERT_TRUE(stepUntil([&] { return at(1, 3) && !map->state.empty(); }));
    // Angles as the picture shows them (the turn takes the short way round).
    auto shows = [&] { return std::fmod(g->sprite->getRotation() + 720.0f, 360.0f); };
    testing_support::frames(10);  // its 0.1 s turn
    EXPECT_NEAR(shows(), 90, 0.5f);  // -270: right, toward (3,3)
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(3, 3));
    EXPECT_NEAR(shows(), 0, 0.5f);  // the next tick: up, toward (1,1)
}

TEST_F(QuestWalk, AWarpSpendsNoStepAddsItsTargetsGainsAndGoesOnFromThere) {
    std::string text = kSteerStage;
    text += "gimmick warp 1 3 : 1 1\n";
    openText(text);
    const int expBefore = map->questInfo->totalExp, pointBefore = map->questInfo->totalPoint;
    walk(1);
    ASSERT_TRUE(stepUntil([&] { return SceneQuest::mapScrollView && map->squareLayer()->getChildByTag(SceneQuest::kTagWarp); }));
    EXPECT_FALSE(map->chip->current->sprite->isVisible());
    EXPECT_NE(map->squareLayer()->getChildByTag(SceneQuest::kTagWarpFlight), nullptr);
    testing_support::frames(6);  // the swirl at the warp, the flight on its way
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("quest_map_warp", view, {4, 50}));
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(1, 1));
    EXPECT_TRUE(map->chip->current->sprite->isVisible());
    EXPECT_EQ(map->chip->current->sprite->getPosition(), QuestMapRules::tilePosition(1, 1, 6));
    EXPECT_EQ(map->questInfo->diceLeft, 0);  // the step to the warp alone
    // The warp square's own gains as the step began, then the target's.
    EXPECT_EQ(map->questInfo->totalExp - expBefore, 10 + 40);
    EXPECT_EQ(map->questInfo->totalPoint - pointBefore, 5 + 7);
    EXPECT_EQ(routeFrom(0), (Route{{1, 5}, {1, 4}, {1, 3}, {1, 1}}));
    EXPECT_EQ(symbol()->counter("count"), 1);  // the warp moved it no further
}

TEST_F(QuestWalk, APointerAndAWarpMoveEachSymbolOnceAStep) {
    // The pointer (3,3) ends its turn 0.1 s after the warp (1,3) ends its tick.
    openText(R"(stage 100104
name 轉向
grid
plain .        plain .       plain
.     plain    .     plain   .
.     v        .     v       .
.     plain:ur h     plain:l .
.     v        .     .       .
.     start:u  .     .       .
end
symbol 1 kagami : 0 0 2 0 4 0
gimmick pointer 3 3 : u l
gimmick warp 1 3 : 1 1
)");
    walk(1);
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(1, 1));
    EXPECT_EQ(symbol()->counter("count"), 1);
    EXPECT_EQ(gimmick()->counter("count"), 1);
}

TEST_F(QuestWalk, AMapOfOnlyTurnArrowsAndWarpsGoesOn) {
    std::string text = kSteerStage;
    text += "gimmick turn 1 3 : u r\ngimmick warp 3 3 : 1 1\n";
    openText(text);
    walk(2);
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(1, 1));  // the turn arrow to (3,3), its warp to (1,1)
    EXPECT_EQ(symbol()->counter("count"), 2);
}

// Start (0,4) up to the hidden switch (0,2), whose switch reveals the piece
// (1,2) and the square (2,2) to its right.
const char* const kSwitchStage = R"(stage 100104
name 開關
grid
.          .   .
.          .   .
hswitch:r  h*  plain*
v          .   .
start:u    .   .
end
)";

TEST_F(QuestWalk, AnArmedSwitchRevealsItsSquaresThenTheArrowsAndTheUsedOneNothing) {
    std::string text = kSwitchStage;
    text += "gimmick switch 0 2 : 1 2 2 2\n";
    openText(text);
    EXPECT_FALSE(cellSprite(1, 2)->isVisible());
    EXPECT_FALSE(cellSprite(2, 2)->isVisible());
    walk(1);
    ASSERT_TRUE(stepUntil([&] { return squareLayer()->getChildByTag(SceneQuest::kTagHiddenEffect) != nullptr; }));
    ASSERT_TRUE(untilArrows());
    ASSERT_TRUE(stepUntil([&] { return cellSprite(2, 2)->isVisible(); }));
    EXPECT_TRUE(cellSprite(1, 2)->isVisible());
    EXPECT_FALSE(gimmick()->sprite->isVisible());
    EXPECT_EQ(balloons(7), 1);
    EXPECT_EQ(shownArrows(), std::vector<int>{2});
    EXPECT_EQ(squareLayer()->getChildByTag(SceneQuest::kTagSwitchMarkFirst), nullptr);  // the marks went
    map->_Click_SelectArraw(arrow(2));
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(2, 2));

    // Back on the used switch: no reveal, and the step follows the square's
    // joints (right), not the switch's coordinates.
    map->chip->Copy_ToCurrentPointData(map->chip->map->cellAt(0, 2));
    map->state = SceneQuest::State(&SceneQuest::_Get_ClassFunc);
    map->questInfo->diceLeft = 1;
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(at(2, 2));
    EXPECT_EQ(balloons(7), 1);
}

TEST_F(QuestWalk, ASwitchOfPiecesOnlyGoesOnToTheArrows) {
    std::string text = kSwitchStage;
    text.replace(text.find("plain*"), 6, "plain ");
    text += "gimmick switch 0 2 : 1 2\n";
    openText(text);
    walk(1);
    ASSERT_TRUE(untilArrows());
    EXPECT_TRUE(cellSprite(1, 2)->isVisible());
    EXPECT_EQ(shownArrows(), std::vector<int>{2});
    EXPECT_EQ(balloons(7), 1);
}

TEST_F(QuestWalk, ASymbolOnThePlayersSquareStaysAndIsMetOnce) {
    openText(R"(stage 100104
name 相遇
grid
plain:r  h  plain
v        .  .
start:u  .  .
end
symbol 1 kagami : 0 0 2 0
)");
    mivet::MapObj* s = symbol();
    walk(1);
    // It stood on (0,0) from the start: the piece lands on it, it waits.
    ASSERT_TRUE(stepUntil([&] { return map->questInfo->leaveReason == QUEST_LEAVE_KAGAMI_BATTLE; }));
    map->lastSuspendBody.clear();
    EXPECT_EQ(s->counter("count"), 0);
    EXPECT_EQ(s->visible, 0);
    EXPECT_FALSE(s->sprite->isVisible());
    EXPECT_EQ(squareLayer()->getChildByTag(SceneQuest::kTagMeeting), nullptr);
    // The next arrival there: it waits again, is met no more, stays hidden.
    map->state = SceneQuest::State(&SceneQuest::setSymbol);
    ASSERT_TRUE(stepUntil([&] { return map->state.compareProcess(&SceneQuest::_Set_MovePoint) || map->state.compareProcess(&SceneQuest::setIdle); }));
    EXPECT_TRUE(map->lastSuspendBody.empty());  // not met again: no second departure
    EXPECT_FALSE(s->sprite->isVisible());
}

}  // namespace
