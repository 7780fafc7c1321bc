/*
 * Keeps one list of observers and calls the matching ones, in the order they were added, when a
 * name is posted. Removal only marks an entry; marked entries are erased when the outermost post
 * ends, so indices stay valid while callbacks add, remove or post.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace kite {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter nc;
    return &nc;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* obj) {
    for (auto& o : observers_)
        if (!o.removed && o.target == target && o.name == name) return;  // once per target and name
    observers_.push_back({target, selector, name, obj, false});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto& o : observers_)
        if (o.target == target && o.name == name) o.removed = true;
}

void NotificationCenter::removeAllObservers(Ref* target) {
    for (auto& o : observers_)
        if (o.target == target) o.removed = true;
}

void NotificationCenter::postNotification(const std::string& name, Ref* obj) {
    posted_.push_back(name);
    ++posting_;
    size_t n = observers_.size();
    for (size_t i = 0; i < n && i < observers_.size(); ++i) {
        // Copied, because a callback that adds an observer can reallocate the list. Such additions
        // sit past n and are not reached by this pass.
        Observer o = observers_[i];
        if (o.removed || o.name != name) continue;
        if (o.obj && o.obj != obj) continue;
        if (o.target && o.selector) (o.target->*o.selector)(obj);
    }
    if (--posting_ == 0)
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                         observers_.end());
}

}  // namespace kite
