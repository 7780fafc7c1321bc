// Linear moves, rotations and scales of a parent's tagged children, stepped
// by the owner: one call of update() is one step, 30 steps a second of the
// requested duration.
//
//   SimpleAnimation anim(layer);
//   anim.manageMove(3, 0.5f, {160, 100});   // 15 steps, the last lands on the target
//   anim.manageRotation(4, 0.2f, 90);       // 6 steps
//   // each frame:
//   anim.update();
//   if (anim.isEnd(3)) ...;                 // one update after the last step
//
// Up to 50 changes of each kind at once; more are ignored. The parent is
// not owned; a child that goes missing mid-change makes its slot wait.
// Game thread only.
#pragma once
#include "engine/Types.h"

namespace kite {
class Node;
}

class SimpleAnimation {
public:
    static constexpr int kSlots = 50;
    static constexpr float kStepsPerSecond = 30;

    explicit SimpleAnimation(kite::Node* parent);

    // Each starts in the first free slot of its kind; nothing when the child
    // is missing or every slot is busy.
    void manageMove(int tag, float seconds, const kite::Vec2& target);
    void manageRotation(int tag, float seconds, float angle);
    void manageScale(int tag, float seconds, float scale);

    // One step of every move, then every rotation, then every scale.
    void update();
    // True when no slot of the tag is running or finished but not yet freed.
    bool isEnd(int tag) const;
    bool isEndList(const int* tags, int n) const;

private:
    enum SlotState { kFree = 0, kRunning = 1, kFinished = 2 };

    struct MoveSlot {
        int tag = -1;
        int state = kFree;
        float stepCount = 0;  // seconds x 30, a fraction allowed
        int stepsDone = 0;
        float seconds = 0;
        kite::Vec2 start, step, target;
    };
    struct ValueSlot {
        int tag = -1;
        int state = kFree;
        int stepCount = 0;  // seconds x 30, whole steps
        int stepsDone = 0;
        float seconds = 0;
        float start = 0, step = 0, target = 0;
    };

    // Starts a rotation (isScale false) or a scale in the given table.
    void manageValue(ValueSlot* slots, int tag, float seconds, float target, bool isScale);
    void stepValues(ValueSlot* slots, bool isScale);

    kite::Node* parent_;
    MoveSlot moves_[kSlots];
    ValueSlot rotations_[kSlots];
    ValueSlot scales_[kSlots];
};
