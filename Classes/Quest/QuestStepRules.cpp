/*
 * Decides the steps of a walk on the quest map from plain values, without touching a node. An
 * arrival is judged first by the square's type; where that says to go on, onward picks the next
 * action from the gimmick, the joints and whether the walk is held.
 */
#include "Quest/QuestStepRules.h"

#include <cmath>

#include "Quest/Gimmick.h"
#include "Quest/JointDirection.h"

namespace QuestStepRules {

// The bottom control area's centre (160, 50), 75 sideways and 50 up or down.
const ArrowPlace kArrowTable[kArrows] = {
    {{85, 50}, 1.3f, 1.3f, 270},   {{160, 100}, 1.3f, 1.3f, 0},  {{235, 50}, -1.3f, 1.3f, 90},
    {{160, 0}, 1.3f, -1.3f, 0},    {{85, 100}, 1.3f, 1.3f, -45}, {{235, 100}, -1.3f, 1.3f, 45},
    {{235, 0}, -1.3f, -1.3f, -45}, {{85, 0}, 1.3f, -1.3f, 45},
};

int arrowDirection(int itemTag) {
    const int i = itemTag - kTagArrowFirst;
    return i >= 0 && i < kJointCount ? kJointBits[i] : 0;
}

// The left arrow at (85, 50), turned 270 degrees, goes to about (60, 50).
kite::Vec2 arrowLoopTarget(const ArrowPlace& a) {
    const float r = a.rotation * 3.14f / 180.0f;
    return kite::Vec2(a.at.x + 25.0f * std::sin(r), a.at.y + 25.0f * std::cos(r));
}

int stepDirection(int gimmickType, int gimmickValue, int squareJointBits) {
    if (gimmickType == mivet::Gimmick::kPointer || gimmickType == mivet::Gimmick::kTurnArrow) return gimmickValue;
    return squareJointBits;
}

float legTime(float legDuration, int pieces) { return pieces > 0 ? legDuration / static_cast<float>(pieces) : legDuration; }

// A target straight above gives 0; one straight to the right gives -270, the same turn as 90.
float pointerAngle(float gx, float gy, float tx, float ty) {
    return -(static_cast<float>(std::atan2(gy - ty, gx - tx)) * 57.29578f + 90.0f);
}

Arrival arrival(const ArrivalIn& in) {
    const int t = in.type;
    // A check of 1 sends the walk on, except for types 2, 9 and 17, which are decided below by
    // their own inputs.
    if (in.check == 1 && t != 2 && t != 9 && t != 17) return ARRIVE_ONWARD;
    switch (t) {
    case 2:
        return in.chipEventDone ? ARRIVE_EVENT_AFTER : ARRIVE_EVENT;
    case 4: case 5: case 6: case 7: case 8: case 10: case 11:
        return ARRIVE_SQUARE_EFFECT;
    case 9:
        // Takes effect only when the walk ends here; with steps left it is passed over.
        return in.stepsLeft != 0 ? ARRIVE_ONWARD : ARRIVE_SQUARE_EFFECT;
    case 12:
        return ARRIVE_HIDDEN_SWITCH;
    case 14: case 15: case 16:
        return ARRIVE_ONE_WAY;
    case 17:
        if (!in.bossActive) return ARRIVE_FINISH;
        return in.tutorial ? ARRIVE_BOSS_GUIDED : ARRIVE_BOSS;
    default:
        return ARRIVE_ONWARD;
    }
}

Onward onward(const OnwardIn& in) {
    Onward out;
    // Cleared for a pointer and a turn arrow, whose value already names one direction, so no
    // arrows are offered there however many joints the square has.
    bool fork = true;  // (F) before (A)
    if (in.gimmickType != 0) {
        switch (in.gimmickType) {
        case mivet::Gimmick::kPointer:
            fork = false;
            break;
        case mivet::Gimmick::kTurnArrow:
            out.turnShown = true;
            fork = false;
            break;
        case mivet::Gimmick::kWarp:
            out.action = ONWARD_WARP;
            return out;
        case mivet::Gimmick::kSwitch:
            if (in.gimmickArmed) {
                out.action = ONWARD_SWITCH;
                return out;
            }
            break;
        default:
            break;
        }
    } else {
        // Set before the fork test, so a fork on a plain square returns with it too.
        out.saves = true;
    }
    if (fork && in.joints >= 2) {
        out.action = ONWARD_FORK;
        return out;
    }
    if (in.held) out.action = in.stepsLeft > 0 ? ONWARD_WAIT_TAP : ONWARD_GO;
    else out.action = ONWARD_NEXT_STEP;
    return out;
}

}  // namespace QuestStepRules
