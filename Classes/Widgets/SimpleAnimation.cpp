/*
 * Changes a parent's tagged children by a fixed amount per update() call. The manage calls look a
 * child up by tag and fill a free slot with a step and a step count. update() finds the child
 * again each time, adds the step to its current value and sets the exact target on the last step.
 * No child pointer is kept between calls, and isEnd() reads the same slots.
 */
#include "Widgets/SimpleAnimation.h"

#include "engine/Node.h"

SimpleAnimation::SimpleAnimation(kite::Node* parent) : parent_(parent) {}

void SimpleAnimation::manageMove(int tag, float seconds, const kite::Vec2& target) {
    kite::Node* child = parent_ ? parent_->getChildByTag(tag) : nullptr;
    if (!child) return;
    for (MoveSlot& slot : moves_) {
        if (slot.state != kFree) continue;
        slot.tag = tag;
        slot.state = kRunning;
        slot.seconds = seconds;
        // The count keeps its fraction: 0.25 seconds gives 7.5, so seven steps each add 1/7.5 of
        // the way and the eighth sets the target.
        slot.stepCount = seconds * kStepsPerSecond;
        slot.stepsDone = 0;
        slot.start = child->getPosition();
        slot.target = target;
        // A zero or negative duration lands on the target at the first step
        // instead of dividing by zero.
        slot.step = slot.stepCount > 0 ? (target - slot.start) * (1.0f / slot.stepCount) : kite::Vec2();
        return;
    }
}

void SimpleAnimation::manageRotation(int tag, float seconds, float angle) {
    manageValue(rotations_, tag, seconds, angle, false);
}

void SimpleAnimation::manageScale(int tag, float seconds, float scale) {
    manageValue(scales_, tag, seconds, scale, true);
}

void SimpleAnimation::manageValue(ValueSlot* slots, int tag, float seconds, float target, bool isScale) {
    kite::Node* child = parent_ ? parent_->getChildByTag(tag) : nullptr;
    if (!child) return;
    // A tag already changing is not replaced: the new change takes another slot, and both then act
    // on the same child.
    for (int i = 0; i < kSlots; ++i) {
        ValueSlot& slot = slots[i];
        if (slot.state != kFree) continue;
        slot.tag = tag;
        slot.state = kRunning;
        slot.seconds = seconds;
        // Truncated, unlike a move: 0.25 seconds gives 7 steps, and less than 1/30 second gives 0,
        // which lands on the target at the next update.
        slot.stepCount = static_cast<int>(seconds * kStepsPerSecond);
        slot.stepsDone = 0;
        slot.start = isScale ? child->getScale() : child->getRotation();
        slot.target = target;
        slot.step = slot.stepCount > 0 ? (target - slot.start) / static_cast<float>(slot.stepCount) : 0.0f;
        return;
    }
}

void SimpleAnimation::update() {
    for (MoveSlot& slot : moves_) {
        // Freed one update after landing, so isEnd() is still false right after the update that
        // set the target.
        if (slot.state == kFinished) {
            slot = MoveSlot();
            continue;
        }
        if (slot.state != kRunning) continue;
        kite::Node* child = parent_ ? parent_->getChildByTag(slot.tag) : nullptr;
        if (!child) continue;
        ++slot.stepsDone;
        if (static_cast<float>(slot.stepsDone) >= slot.stepCount) {
            child->setPosition(slot.target);
            slot.state = kFinished;
        } else {
            child->setPosition(child->getPosition() + slot.step);
        }
    }
    stepValues(rotations_, false);
    stepValues(scales_, true);
}

void SimpleAnimation::stepValues(ValueSlot* slots, bool isScale) {
    for (int i = 0; i < kSlots; ++i) {
        ValueSlot& slot = slots[i];
        if (slot.state == kFinished) {
            slot = ValueSlot();
            continue;
        }
        if (slot.state != kRunning) continue;
        kite::Node* child = parent_ ? parent_->getChildByTag(slot.tag) : nullptr;
        // The count does not advance without the child, so the change resumes if the tag returns.
        if (!child) continue;
        ++slot.stepsDone;
        bool done = slot.stepsDone >= slot.stepCount;
        float value = done ? slot.target : (isScale ? child->getScale() : child->getRotation()) + slot.step;
        if (isScale)
            child->setScale(value);
        else
            child->setRotation(value);
        if (done) slot.state = kFinished;
    }
}

bool SimpleAnimation::isEnd(int tag) const {
    for (const MoveSlot& slot : moves_)
        if (slot.state != kFree && slot.tag == tag) return false;
    for (const ValueSlot& slot : rotations_)
        if (slot.state != kFree && slot.tag == tag) return false;
    for (const ValueSlot& slot : scales_)
        if (slot.state != kFree && slot.tag == tag) return false;
    return true;
}

bool SimpleAnimation::isEndList(const int* tags, int n) const {
    // A null or empty list counts as ended.
    for (int i = 0; tags && i < n; ++i)
        if (!isEnd(tags[i])) return false;
    return true;
}
