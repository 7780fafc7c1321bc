// Runs every node's actions each frame, in the order they were started.
//
//   Director::getInstance()->getActionManager()->getActionByTag(0, node);
//
// Actions are retained while they run; their nodes are not: a node removes
// its actions when it is cleaned up or destroyed, also in the middle of one
// of its own actions' steps.
// Actions added while stepping take their first step next frame.
// A node without running actions costs nothing to ask about, start for,
// pause, resume or destroy: the manager keeps a count per node and the set
// of running actions beside its list, so only nodes with actions are
// looked for in it. Game thread only.
#pragma once
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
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
    std::unordered_map<const Node*, unsigned> live_;  // entries not removed, per target
    std::unordered_set<const Action*> running_;       // the actions of those entries
    size_t removed_ = 0;                              // entries marked removed, not yet compacted
    bool updating_ = false;
    bool hasActions(const Node* target) const;
    // Marks a live entry removed (the caller stops its action).
    void retire(Entry& e);
    void compact();
};

}  // namespace kite
