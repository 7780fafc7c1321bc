/*
 * Keeps two lists, per-frame updates sorted by priority and timers in order of scheduling, and
 * runs them in that order from update. Callbacks may schedule and unschedule freely: during a pass
 * entries are only marked removed, and compact erases them at its end. Paused targets are also
 * remembered by address, so that something scheduled for them later starts out paused.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"

namespace kite {

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused) {
    for (auto& u : updates_)
        if (u.target == target && !u.removed) {
            u.priority = priority;
            return;
        }
    UpdateEntry e{target, priority, paused || isTargetPaused(target), false};
    // Stable by priority: equal priorities keep the order of scheduling.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), e,
                               [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    updates_.insert(it, e);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_)
        if (u.target == target) u.removed = true;
    // Erasing in the middle of a pass would shift the entries that update is indexing.
    if (!updating_) compact();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused) {
    for (auto& t : timers_)
        if (t.target == target && t.selector == selector && !t.removed) {
            // Rescheduling only changes the interval, as game code expects.
            t.interval = interval;
            return;
        }
    // A delay of 0 leaves useDelay off, so the first run then waits for the interval instead.
    timers_.push_back(Timer{target, selector, interval, repeat, delay, 0.0f, 0, delay > 0.0f,
                            paused || isTargetPaused(target), false});
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    for (auto& t : timers_)
        if (t.target == target && t.selector == selector) t.removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& t : timers_)
        if (t.target == target) t.removed = true;
    for (auto& u : updates_)
        if (u.target == target) u.removed = true;
    // The mark is keyed by address and must not outlive the target, or a new object at that
    // address would start paused.
    pausedTargets_.erase(target);
    if (!updating_) compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const {
    for (auto& t : timers_)
        if (t.target == target && t.selector == selector && !t.removed) return true;
    return false;
}

void Scheduler::pauseTarget(Ref* target) {
    pausedTargets_[target] = true;
    for (auto& t : timers_)
        if (t.target == target) t.paused = true;
    for (auto& u : updates_)
        if (u.target == target) u.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    pausedTargets_.erase(target);
    for (auto& t : timers_)
        if (t.target == target) t.paused = false;
    for (auto& u : updates_)
        if (u.target == target) u.paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::compact() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.removed; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    // Entries added during this pass run from the next frame on.
    size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates && i < updates_.size(); ++i) {
        // A copy, since the callback may insert into updates_ and move its storage.
        UpdateEntry u = updates_[i];
        if (u.removed || u.paused) continue;
        // The cast is unchecked: whatever is given to scheduleUpdate must be a Node.
        static_cast<Node*>(u.target)->update(dt);
    }
    // A timer fires at most once a frame and is handed the time since its
    // last run (or since it was scheduled); the count then starts again.
    size_t nTimers = timers_.size();
    for (size_t i = 0; i < nTimers && i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        float due = t.useDelay ? t.delay : t.interval;
        // An interval of 0 is due at every pass. With 0.03 and frames of 0.02, the timer fires on
        // the second frame with 0.04, and the surplus 0.01 is not carried over.
        if (t.elapsed < due) continue;
        float passed = t.elapsed;
        t.elapsed = 0;
        t.useDelay = false;
        ++t.runs;
        // A repeat of 0 ends after one run, 2 after three. Marking before the call lets the
        // callback schedule the same selector again as a new entry.
        if (t.repeat != kRepeatForever && t.runs > t.repeat) t.removed = true;
        Ref* target = t.target;
        SEL_SCHEDULE sel = t.selector;
        (target->*sel)(passed);  // may add timers: t is not used after this
    }
    updating_ = false;
    compact();
}

}  // namespace kite
