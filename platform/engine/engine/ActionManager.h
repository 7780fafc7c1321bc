// Runs every node's actions each frame, in the order they were started.
//
//   Director::getInstance()->getActionManager()->getActionByTag(0, node);
//
// Actions are retained while they run; their nodes are not: a node removes
// its actions when it is cleaned up or destroyed, also in the middle of one
// of its own actions' steps.
// Actions added while stepping take their first step next frame.
// Game thread only.
#pragma once
#include <cstddef>
#include <vector>

namespace kite {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // The first running action of the target with this tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    size_t numberOfRunningActions() const;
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
