// Actions: things that change a node over time, run by the action manager
// each frame.
//
//   node->runAction(kite::Sequence::create(kite::MoveTo::create(0.5f, p),
//                                          kite::CallFunc::create(this, callfunc_selector(My::done)), nullptr));
//
// An action runs on one node at a time; running it again elsewhere restarts
// it there. Game thread only. Tag 0 is a valid action tag.
#pragma once
#include "engine/Ref.h"

namespace kite {

class Node;

// The tag of an action nobody tagged; never matches a look-up.
constexpr int kActionTagInvalid = -1;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = originalTarget_ = target; }
    // Called once when the action leaves its target (done or removed).
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    // dt in seconds since the last step.
    virtual void step(float dt) {}
    // t in [0, 1] for interval actions.
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;  // not retained: a node removes its actions when it goes
    Node* originalTarget_ = nullptr;
    int tag_ = kActionTagInvalid;
};

// An action with a duration (instant actions have 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // Takes effect at once, also on a running action: the time already run
    // is kept, so the next step is at elapsed / new duration.
    virtual void setDuration(float seconds) { duration_ = seconds < 0 ? 0 : seconds; }
    // A new autoreleased action doing the opposite, or null when there is none.
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    float duration_ = 0;
};

}  // namespace kite

#include "engine/ActionManager.h"
