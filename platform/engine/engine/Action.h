// Actions: things that change a node over time, run by the action manager
// each frame.
//
//   node->runAction(kite::Sequence::create(kite::MoveTo::create(0.5f, p),
//                                          kite::CallFunc::create(this, callfunc_selector(My::done)), nullptr));
//
// Game thread only. Tag 0 is a valid action tag.
#pragma once
#include <vector>

#include "engine/Ref.h"

namespace kite {

class Node;

constexpr int kActionTagInvalid = -1;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = originalTarget_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    // dt in seconds since the last step.
    virtual void step(float dt) {}
    // t in [0, 1] for interval actions.
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kActionTagInvalid;
};

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    void compact();
};

}  // namespace kite
