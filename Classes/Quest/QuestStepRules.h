// The quest map's step decisions that need no screen: the fork arrows'
// table, which way a step leaves a square, how long the legs of a walk
// last, where a pointer gimmick turns, what an arrival on a square does
// and how the walk goes on from it.
//
//   int dir = QuestStepRules::stepDirection(gimmickType, gimmickValue, jointBits);
//   float leg = QuestStepRules::legTime(0.4f, pieces);          // each leg of the walk
//   QuestStepRules::Arrival a = QuestStepRules::arrival(in);   // setMoveEffectForEncounter
//   QuestStepRules::Onward o = QuestStepRules::onward(on);     // _Get_ClassFunc
//
// Plain functions and tables; any thread.
#pragma once
#include <cstdint>

#include "engine/Types.h"

namespace QuestStepRules {

// ---- the fork arrows (index = joint direction index)
struct ArrowPlace {
    kite::Vec2 at;
    float scaleX, scaleY;
    float rotation;  // degrees
};
constexpr int kArrows = 8;
extern const ArrowPlace kArrowTable[kArrows];
constexpr int kTagArrowFirst = 38;
// The joint bit an arrow item's tag stands for: indexes 0 to 5 their bit,
// anything else 0 (the two diagonals downward have none).
int arrowDirection(int itemTag);
// The tutorial takes only the right arrow.
constexpr int kTutorialDirection = 0x0400;
// Where an arrow looping along its rotation goes: 25 points along it.
kite::Vec2 arrowLoopTarget(const ArrowPlace& a);

// ---- a step
// The direction a step leaves a square in: a pointer's or turn arrow's
// current value, else the square's own joints (a warp's or switch's
// values are coordinates, no direction).
int stepDirection(int gimmickType, int gimmickValue, int squareJointBits);
// Each leg's time for a walk past `pieces` path pieces; a walk past none
// (squares side by side) takes one leg of the whole time.
float legTime(float legDuration, int pieces);
// The angle a pointer on (gx, gy) shows toward its target (tx, ty), both
// sprite positions: -(atan2(gy - ty, gx - tx) x 57.29578 + 90).
float pointerAngle(float gx, float gy, float tx, float ty);

// ---- an arrival (setMoveEffectForEncounter)
struct ArrivalIn {
    int type = 0;            // the square's type
    int check = 0;           // its chip's check
    int stepsLeft = 0;
    bool chipEventDone = false;
    bool bossActive = false;
    bool tutorial = false;
};
enum Arrival {
    ARRIVE_ONWARD,         // nothing here: _Get_ClassFunc
    ARRIVE_EVENT,          // an event square: lit, then its chip event (or a due rival)
    ARRIVE_EVENT_AFTER,    // an event square whose event already ran: a due rival, else onward
    ARRIVE_SQUARE_EFFECT,  // the square's effect, its icon taken
    ARRIVE_HIDDEN_SWITCH,  // the appearing effect at its gimmick, then onward
    ARRIVE_ONE_WAY,        // lit, then onward
    ARRIVE_BOSS_GUIDED,    // the guide's three lines, then the stage boss
    ARRIVE_BOSS,           // the stage boss
    ARRIVE_FINISH,         // the stage is cleared
};
Arrival arrival(const ArrivalIn& in);

// ---- how the walk goes on (_Get_ClassFunc)
struct OnwardIn {
    int gimmickType = 0;     // 0: no gimmick on the square
    bool gimmickArmed = false;
    int joints = 0;          // the square's joint count
    bool held = false;       // the greeting leader, a dialog or the drop list is open
    int stepsLeft = 0;
};
enum OnwardAction {
    ONWARD_NEXT_STEP,   // _Set_MovePoint
    ONWARD_WAIT_TAP,    // held with steps left: a tap on the map goes on
    ONWARD_GO,          // held without: the Go button
    ONWARD_WARP,        // setWarpEffect
    ONWARD_SWITCH,      // the switch reveals its squares
    ONWARD_FORK,        // the arrows
};
struct Onward {
    OnwardAction action = ONWARD_NEXT_STEP;
    bool saves = false;     // the step is saved (state 3) first: a square without a gimmick
    bool turnShown = false; // a turn arrow lays its "_on" picture
};
Onward onward(const OnwardIn& in);

}  // namespace QuestStepRules
