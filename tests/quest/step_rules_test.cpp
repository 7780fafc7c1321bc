// The quest map's step decisions without a screen: the arrows' directions,
// the step's direction, the legs, the pointer's angle, what an arrival does
// and how the walk goes on.
#include <gtest/gtest.h>

#include "Quest/Gimmick.h"
#include "Quest/QuestStepRules.h"

namespace {

using namespace QuestStepRules;

TEST(QuestStepRules, ArrowsStepsAndLegs) {
    // Arrows 0 to 5 stand for their joint bit; the two downward diagonals for none.
    const int bits[8] = {0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(arrowDirection(kTagArrowFirst + i), bits[i]) << i;
    EXPECT_EQ(arrowDirection(37), 0);
    // The loop goes 25 points along the arrow's rotation: left at 270 degrees, up at 0.
    EXPECT_NEAR(arrowLoopTarget(kArrowTable[0]).x, 85 - 25, 0.01f);
    EXPECT_NEAR(arrowLoopTarget(kArrowTable[1]).y, 100 + 25, 0.01f);
    // Only pointers and turn arrows steer; a warp's or switch's values are coordinates.
    EXPECT_EQ(stepDirection(mivet::Gimmick::kPointer, 0x0800, 0x0400), 0x0800);
    EXPECT_EQ(stepDirection(mivet::Gimmick::kTurnArrow, 0x0200, 0x0400), 0x0200);
    EXPECT_EQ(stepDirection(mivet::Gimmick::kWarp, 12, 0x0400), 0x0400);
    EXPECT_EQ(stepDirection(mivet::Gimmick::kSwitch, 3, 0x0400), 0x0400);
    EXPECT_EQ(stepDirection(0, 0, 0x0600), 0x0600);
    EXPECT_FLOAT_EQ(legTime(0.4f, 3), 0.4f / 3);
    EXPECT_FLOAT_EQ(legTime(0.4f, 0), 0.4f);  // squares side by side: one whole leg
    // Toward a square above, to the right, below, to the left.
    EXPECT_NEAR(pointerAngle(100, 100, 100, 120), 0, 0.01f);
    EXPECT_NEAR(pointerAngle(100, 100, 120, 100), -270, 0.01f);
    EXPECT_NEAR(pointerAngle(100, 100, 100, 80), -180, 0.01f);
    EXPECT_NEAR(pointerAngle(100, 100, 80, 100), -90, 0.01f);
}

TEST(QuestStepRules, WhatAnArrivalDoes) {
    const struct {
        int type, check, steps;
        bool eventDone, boss, tutorial;
        Arrival expected;
    } rows[] = {
        {1, 0, 2, false, false, false, ARRIVE_ONWARD},          // the start
        {3, 0, 2, false, false, false, ARRIVE_ONWARD},          // plain
        {13, 0, 0, false, false, false, ARRIVE_ONWARD},         // lit
        {2, 0, 1, false, false, false, ARRIVE_EVENT},
        {2, 1, 1, false, false, false, ARRIVE_EVENT},           // a visited event square runs its event
        {2, 0, 1, true, false, false, ARRIVE_EVENT_AFTER},      // its event ran: a rival, or on
        {4, 0, 1, false, false, false, ARRIVE_SQUARE_EFFECT},
        {8, 0, 1, false, false, false, ARRIVE_SQUARE_EFFECT},
        {10, 0, 1, false, false, false, ARRIVE_SQUARE_EFFECT},
        {11, 0, 0, false, false, false, ARRIVE_SQUARE_EFFECT},
        {4, 1, 1, false, false, false, ARRIVE_ONWARD},          // visited: nothing
        {11, 1, 0, false, false, false, ARRIVE_ONWARD},
        {9, 0, 2, false, false, false, ARRIVE_ONWARD},          // a die passed does nothing
        {9, 0, 0, false, false, false, ARRIVE_SQUARE_EFFECT},   // landed on: its roll
        {9, 1, 0, false, false, false, ARRIVE_SQUARE_EFFECT},   // even visited
        {9, 0, -1, false, false, false, ARRIVE_ONWARD},         // after a fork's extra step
        {12, 0, 1, false, false, false, ARRIVE_HIDDEN_SWITCH},
        {12, 1, 1, false, false, false, ARRIVE_ONWARD},
        {14, 0, 1, false, false, false, ARRIVE_ONE_WAY},
        {16, 0, 0, false, false, false, ARRIVE_ONE_WAY},
        {17, 0, 1, false, false, false, ARRIVE_FINISH},
        {17, 1, 1, false, false, false, ARRIVE_FINISH},
        {17, 0, 1, false, true, false, ARRIVE_BOSS},
        {17, 0, 1, false, true, true, ARRIVE_BOSS_GUIDED},
        {17, 0, 1, false, false, true, ARRIVE_FINISH},
    };
    for (const auto& r : rows) {
        ArrivalIn in;
        in.type = r.type;
        in.check = r.check;
        in.stepsLeft = r.steps;
        in.chipEventDone = r.eventDone;
        in.bossActive = r.boss;
        in.tutorial = r.tutorial;
        EXPECT_EQ(arrival(in), r.expected) << "type " << r.type << " check " << r.check << " steps " << r.steps;
    }
}

TEST(QuestStepRules, HowTheWalkGoesOn) {
    using mivet::Gimmick;
    const struct {
        int gimmick;
        bool armed;
        int joints;
        bool held;
        int steps;
        OnwardAction action;
        bool saves, turnShown;
    } rows[] = {
        {0, false, 1, false, 2, ONWARD_NEXT_STEP, true, false},       // no gimmick: saved, on
        {0, false, 1, true, 2, ONWARD_WAIT_TAP, true, false},         // a balloon or dialog holds it
        {0, false, 1, true, 0, ONWARD_GO, true, false},
        {0, false, 2, false, 2, ONWARD_FORK, true, false},
        {0, false, 3, true, 0, ONWARD_FORK, true, false},             // a fork shows its arrows whatever holds
        {Gimmick::kPointer, true, 2, false, 1, ONWARD_NEXT_STEP, false, false},   // pointers steer past forks
        {Gimmick::kPointer, false, 1, true, 1, ONWARD_WAIT_TAP, false, false},
        {Gimmick::kTurnArrow, true, 3, false, 1, ONWARD_NEXT_STEP, false, true},
        {Gimmick::kTurnArrow, false, 1, true, 0, ONWARD_GO, false, true},
        {Gimmick::kWarp, true, 1, false, 1, ONWARD_WARP, false, false},
        {Gimmick::kWarp, false, 2, true, 0, ONWARD_WARP, false, false},          // every visit warps
        {Gimmick::kSwitch, true, 1, false, 1, ONWARD_SWITCH, false, false},
        {Gimmick::kSwitch, false, 1, false, 1, ONWARD_NEXT_STEP, false, false},  // used: nothing
        {Gimmick::kSwitch, false, 2, false, 1, ONWARD_FORK, false, false},
        {7, true, 1, false, 1, ONWARD_NEXT_STEP, false, false},                 // another type: as used
    };
    for (const auto& r : rows) {
        OnwardIn in;
        in.gimmickType = r.gimmick;
        in.gimmickArmed = r.armed;
        in.joints = r.joints;
        in.held = r.held;
        in.stepsLeft = r.steps;
        const Onward o = onward(in);
        EXPECT_EQ(o.action, r.action) << "gimmick " << r.gimmick << " joints " << r.joints << " held " << r.held;
        EXPECT_EQ(o.saves, r.saves) << "gimmick " << r.gimmick;
        EXPECT_EQ(o.turnShown, r.turnShown) << "gimmick " << r.gimmick;
    }
}

}  // namespace
