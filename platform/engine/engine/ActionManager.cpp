#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace kite {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (auto& e : entries_)
        if (e.action == action && !e.removed) {
            // Running one action on two nodes would step it twice a frame.
            engineLog("an action already running was started again; restarting it on the new node");
            e.removed = true;
            action->stop();
        }
    action->retain();
    // A target that is already paused keeps new actions paused too.
    for (auto& e : entries_)
        if (e.target == target && !e.removed) {
            paused = paused || e.paused;
            break;
        }
    entries_.push_back(Entry{action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.action == action && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == kActionTagInvalid) return;
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            e.removed = true;
            e.action->stop();
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (auto& e : entries_)
        if (!e.removed) {
            e.removed = true;
            e.action->stop();
        }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (tag == kActionTagInvalid) return nullptr;
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    unsigned n = 0;
    for (auto& e : entries_)
        if (e.target == target && !e.removed) ++n;
    return n;
}

size_t ActionManager::numberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::compact() {
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
    if (it == entries_.end()) return;
    std::vector<Action*> dead;
    for (auto j = it; j != entries_.end(); ++j) dead.push_back(j->action);
    entries_.erase(it, entries_.end());
    for (Action* a : dead) a->release();
}

void ActionManager::update(float dt) {
    updating_ = true;
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Action* a = entries_[i].action;
        // The node is not touched after the step: a callback may have removed
        // or deleted it, which marks this entry removed and stops the action.
        a->retain();
        a->step(dt);
        if (!entries_[i].removed && a->isDone()) {
            entries_[i].removed = true;
            a->stop();
        }
        a->release();
    }
    updating_ = false;
    compact();
}

}  // namespace kite
