// Delivers touches to delegates. Targeted delegates go first, ordered by
// priority (lower value first; equal priorities keep registration order); a
// claimed touch of a swallowing delegate reaches nobody else. Standard
// delegates then get the touches nobody swallowed.
//
// Game thread only. Changes made while dispatching take effect afterwards.
#pragma once
#include <map>
#include <vector>

#include "engine/Touch.h"

namespace kite {

class Node;

constexpr int kMenuHandlerPriority = -128;

class TouchDispatcher {
public:
    void addStandardDelegate(StandardTouchDelegate* d, int priority, Node* owner);
    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows, Node* owner);
    // Removes every registration made for this node.
    void removeDelegate(Node* owner);
    void removeAllDelegates();
    bool isRegistered(Node* owner) const;

    void setDispatchEvents(bool on) { enabled_ = on; }

    // Injection, in design points. ids identify fingers across phases.
    enum Phase { Began, Moved, Ended, Cancelled };
    void dispatch(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& points);
    // Convenience for one finger.
    void touch(Phase phase, int id, const Vec2& p) { dispatch(phase, {id}, {p}); }

private:
    struct Handler {
        Node* owner;
        StandardTouchDelegate* standard;
        TargetedTouchDelegate* targeted;
        int priority;
        bool swallows;
        unsigned order;
        std::vector<int> claimed;  // touch ids claimed by a targeted delegate
        bool removed;
    };
    std::vector<Handler> handlers_;
    std::vector<Handler> pending_;
    std::vector<Node*> pendingRemovals_;
    std::map<int, Touch> touches_;
    unsigned order_ = 0;
    bool dispatching_ = false;
    bool enabled_ = true;
    void insert(Handler h);
    void flushPending();
};

}  // namespace kite
