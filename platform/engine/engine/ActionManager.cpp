/*
 * Steps each unpaused action once per update, in list order, and keeps live_ and running_ in
 * agreement with entries_. Removal has two stages: retire() drops an entry from both indexes and
 * marks it, then the caller stops the action; compact() later erases the entry and releases the
 * manager's reference. While update() loops, compaction waits for the end, so entry positions stay
 * fixed even when a step removes actions.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace kite {

bool ActionManager::hasActions(const Node* target) const {
    auto it = live_.find(target);
    return it != live_.end() && it->second > 0;
}

// Comes before stop() in every caller, so a removal made from inside stop() no longer finds this
// entry and cannot stop the action twice. The entry's reference is kept until compact().
void ActionManager::retire(Entry& e) {
    e.removed = true;
    ++removed_;
    running_.erase(e.action);
    auto it = live_.find(e.target);
    if (it != live_.end() && --it->second == 0) live_.erase(it);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (running_.count(action))
        for (auto& e : entries_)
            if (e.action == action && !e.removed) {
                // Running one action on two nodes would step it twice a frame.
                engineLog("an action already running was started again; restarting it on the new node");
                retire(e);
                action->stop();
            }
    // A restarted action has two entries for a while, the retired one and the new one, each owning
    // one reference, so compacting the old entry leaves the action alive.
    action->retain();
    // A target that is already paused keeps new actions paused too.
    if (hasActions(target))
        for (auto& e : entries_)
            if (e.target == target && !e.removed) {
                paused = paused || e.paused;
                break;
            }
    entries_.push_back(Entry{action, target, paused, false});
    ++live_[target];
    running_.insert(action);
    // Runs last, when the action is already listed and counted, so queries or removals made during
    // its start can find it.
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!running_.count(action)) return;
    for (auto& e : entries_)
        if (e.action == action && !e.removed) {
            retire(e);
            e.action->stop();
        }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == kActionTagInvalid || !hasActions(target)) return;
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            retire(e);
            e.action->stop();
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!hasActions(target)) return;
    for (auto& e : entries_)
        if (e.target == target && !e.removed) {
            retire(e);
            e.action->stop();
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (auto& e : entries_)
        if (!e.removed) {
            retire(e);
            e.action->stop();
        }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (tag == kActionTagInvalid || !hasActions(target)) return nullptr;
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    auto it = live_.find(target);
    return it == live_.end() ? 0 : it->second;
}

size_t ActionManager::numberOfRunningActions() const { return running_.size(); }

void ActionManager::pauseTarget(Node* target) {
    if (!hasActions(target)) return;
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!hasActions(target)) return;
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::compact() {
    if (removed_ == 0) return;
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
    removed_ = 0;
    if (it == entries_.end()) return;
    // Releasing may destroy an action and run code that calls back here, so the dead entries leave
    // the list first.
    std::vector<Action*> dead;
    for (auto j = it; j != entries_.end(); ++j) dead.push_back(j->action);
    entries_.erase(it, entries_.end());
    for (Action* a : dead) a->release();
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Taken before stepping: with 3 entries, one added by a step lands at index 3 and is not
    // reached. Access goes by index because such an addition can reallocate the vector.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Action* a = entries_[i].action;
        // The node is not touched after the step: a callback may have removed
        // or deleted it, which marks this entry removed and stops the action.
        a->retain();
        a->step(dt);
        // An action removed and restarted within its own step has a new entry further on; the mark
        // on this old one keeps the fresh run from being ended here.
        if (!entries_[i].removed && a->isDone()) {
            retire(entries_[i]);
            a->stop();
        }
        a->release();
    }
    updating_ = false;
    compact();
}

}  // namespace kite
