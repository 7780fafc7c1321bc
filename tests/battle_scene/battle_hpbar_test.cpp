// The battle's HP bars on a running battle: each bar's texture rectangle cut
// to its tween node with a floor of 3 units while its side has HP, the
// damage animation of the line that was hit with its trail 0.4 s behind,
// the pinch bars, and HP added to a line.
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "BattleSceneKit.h"
#include "Battle/r4BattleHPBar.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"

using namespace battlescene;

namespace {

class BattleHPBars : public BattleSceneTest {
protected:
    SceneBattle* toLineChoice() {
        SceneBattle* b = enterQuestBattle(2, 0);
        EXPECT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        // The opening's fills are over: every tween node stands still.
        for (int tag : {1000000, 1000001, 1000003, 1000004, 1000006, 1000007, 2000000, 2000001, 3000000, 3000001})
            if (kite::Node* n = b->getChildByTag(tag)) n->stopAllActions();
        return b;
    }
    // The width a bar's texture rectangle was cut to.
    static int widthOf(SSPlayer* bar) {
        SSData* d = bar ? SSController::getPlayerSSdata(SSController::getSSControllerNo(bar)) : nullptr;
        if (!d || d->frames.empty() || d->frames[0].states.empty()) return -1;
        return d->frames[0].states[0].srcW;
    }
    static float xOf(SceneBattle* b, int tag) {
        kite::Node* n = b->getChildByTag(tag);
        return n ? n->getPositionX() : -1.0f;
    }
};

}  // namespace

TEST_F(BattleHPBars, ABarFollowsItsTweenNodeAndKeepsThreeUnitsWhileItsSideLives) {
    SceneBattle* b = toLineChoice();
    r4BattleHPBar* bars = b->Get_HPBar();
    struct Case {
        float x;       // the tween node's percentage
        float hp;      // the line's HP, or the enemy counter's shown value
        int player;    // the width of a player bar (206 full)
        int enemy;     // of the enemy's (448 full)
    };
    const Case cases[] = {
        {100, 5000, 206, 448}, {50, 5000, 103, 224}, {0.5f, 1, 3, 3}, {0, 1, 3, 3}, {0, 0, 0, 0}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        b->getChildByTag(1000000)->setPositionX(c.x);
        b->getChildByTag(2000000)->setPositionX(c.x);
        b->Get_Player().lineHp[0] = c.hp;
        b->Get_Enemy().counters[1]->currentValue = static_cast<int>(c.hp);
        bars->_Update_HPBar(false);
        EXPECT_EQ(widthOf(bars->Get_HPBar(1).main), c.player) << c.x << " " << c.hp;
        EXPECT_EQ(widthOf(bars->Get_HPBar(0).main), c.enemy) << c.x << " " << c.hp;
    }
    // The enemy's floor follows the counter, not the pool.
    b->Get_Enemy().hp = 0.0f;
    b->Get_Enemy().counters[1]->currentValue = 7;
    b->getChildByTag(2000000)->setPositionX(0.0f);
    bars->_Update_HPBar(false);
    EXPECT_EQ(widthOf(bars->Get_HPBar(0).main), 3);
}

TEST_F(BattleHPBars, AHitSlidesTheLineBarAndItsTrailFollowsFourTenthsLater) {
    SceneBattle* b = toLineChoice();
    PLAYER_INFO& p = b->Get_Player();
    const float max = p.lineMaxHp[1];
    p.line = -1;
    const float before = p.lineHp[1] / max * 100.0f;
    b->Damage_HP(&p, static_cast<int>(max / 4), false, -1, 1);
    const float after = p.lineHp[1] / max * 100.0f;
    ASSERT_LT(after, before);
    EXPECT_EQ(p.counters[4]->targetValue, static_cast<int>(p.lineHp[1]));
    const double start = kite::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(stepUntil([&] { return kite::Director::getInstance()->getTotalTime() - start >= 0.3; }));
    EXPECT_NEAR(xOf(b, 1000003), after, 0.01);   // the main bar: 0.2 s
    EXPECT_NEAR(xOf(b, 3000002), after, 0.01);   // the pinch bar with it
    EXPECT_NEAR(xOf(b, 1000004), before, 0.01);  // the trail waits
    EXPECT_NEAR(xOf(b, 1000000), 100.0f, 0.01) << "line 0 untouched";
    ASSERT_TRUE(stepUntil([&] { return kite::Director::getInstance()->getTotalTime() - start >= 0.7; }));
    EXPECT_NEAR(xOf(b, 1000004), after, 0.01);
    EXPECT_TRUE(b->Get_HPBar()->animationFinished);

    // A hit of 0 still runs the animation, from and to equal.
    b->Get_HPBar()->animationFinished = false;
    b->Damage_HP(&p, 0, false, -1, 1);
    ASSERT_TRUE(stepUntil([&] { return b->Get_HPBar()->animationFinished; }, 60));
    EXPECT_NEAR(xOf(b, 1000003), after, 0.01);
}

TEST_F(BattleHPBars, PinchBarsShowOnlyOnTheLinesInAPinch) {
    SceneBattle* b = toLineChoice();
    PLAYER_INFO& p = b->Get_Player();
    PLAYER_INFO& e = b->Get_Enemy();
    r4BattleHPBar* bars = b->Get_HPBar();
    p.lineHp[2] = p.lineMaxHp[2] * p.pinchRatio * 0.5f;
    bars->Refresh_Pinch(&p);
    EXPECT_FALSE(bars->Get_HPBar(1).pinch->isVisible());
    EXPECT_FALSE(bars->Get_HPBar(2).pinch->isVisible());
    EXPECT_TRUE(bars->Get_HPBar(3).pinch->isVisible());
    EXPECT_FALSE(bars->Get_HPBar(0).pinch->isVisible()) << "the enemy's is its own";
    e.hp = e.maxHp * e.pinchRatio * 0.5f;
    bars->Refresh_Pinch(&e);
    EXPECT_TRUE(bars->Get_HPBar(0).pinch->isVisible());
    e.hp = e.maxHp;
    bars->Refresh_Pinch(&e);
    EXPECT_FALSE(bars->Get_HPBar(0).pinch->isVisible());
}

TEST_F(BattleHPBars, HpAddedToALineShowsOnItsCounters) {
    SceneBattle* b = toLineChoice();
    PLAYER_INFO& p = b->Get_Player();
    const float line = p.lineHp[2], lineMax = p.lineMaxHp[2], total = p.maxHp;
    b->Get_HPBar()->Increase_HP(&p, 150, 2, true);
    EXPECT_FLOAT_EQ(p.lineHp[2], line + 150);
    EXPECT_FLOAT_EQ(p.lineMaxHp[2], lineMax + 150);
    EXPECT_FLOAT_EQ(p.maxHp, total + 150);
    EXPECT_EQ(p.counters[7]->targetValue, static_cast<int>(line + 150));
    EXPECT_EQ(p.counters[8]->targetValue, static_cast<int>(lineMax + 150));
    b->Get_HPBar()->Increase_HP(&p, 10, 3, true);
    EXPECT_FLOAT_EQ(p.lineMaxHp[2], lineMax + 150) << "no line 3";
}
