/*
 * Turns raw finger positions into Touch objects and offers them to the registered delegates. One
 * sorted list holds both delegate kinds, targeted before standard, and each dispatch works through
 * a shrinking list of touches that swallowing delegates take from. Touch objects live from their
 * began phase until they end or are cancelled, which lets later phases know the previous position.
 * While callbacks run the handler list must keep its shape, so additions wait in a pending list
 * and removals only set a flag until the dispatch is over.
 */
#include "engine/TouchDispatcher.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"

namespace kite {

Vec2 Touch::getLocationInView() const {
    float h = Director::getInstance()->getWinSize().height;
    // Flips the y axis: with a window height of 480, a y of 100 becomes 380.
    return {location_.x, h - location_.y};
}

Vec2 Touch::getPreviousLocationInView() const {
    float h = Director::getInstance()->getWinSize().height;
    return {previous_.x, h - previous_.y};
}

void Touch::setTouchInfo(int id, const Vec2& location, bool began) {
    id_ = id;
    if (began) {
        // A new touch starts with all three positions equal, so its delta is zero.
        start_ = previous_ = location;
    } else {
        // Must run before location_ is overwritten, or the delta would always be zero.
        previous_ = location_;
    }
    location_ = location;
}

void TouchDispatcher::insert(Handler h) {
    // Targeted first (sorted by priority), standard after them (by priority).
    auto less = [](const Handler& a, const Handler& b) {
        bool at = a.targeted != nullptr, bt = b.targeted != nullptr;
        if (at != bt) return at;
        if (a.priority != b.priority) return a.priority < b.priority;
        // Registration order settles equal priorities. It also places pending handlers by when
        // they were added, not by when they were flushed.
        return a.order < b.order;
    };
    handlers_.insert(std::upper_bound(handlers_.begin(), handlers_.end(), h, less), h);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority, Node* owner) {
    Handler h{owner, d, nullptr, priority, false, order_++, {}, false};
    // Inserting now could reallocate handlers_ under the loop in dispatch.
    if (dispatching_) pending_.push_back(h);
    else insert(h);
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows, Node* owner) {
    Handler h{owner, nullptr, d, priority, swallows, order_++, {}, false};
    if (dispatching_) pending_.push_back(h);
    else insert(h);
}

void TouchDispatcher::removeDelegate(Node* owner) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Handler& h) { return h.owner == owner; }),
                   pending_.end());
    if (dispatching_) {
        // Flagged handlers get no further callbacks in the running dispatch; flushPending erases
        // them afterwards.
        for (auto& h : handlers_)
            if (h.owner == owner) h.removed = true;
        return;
    }
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.owner == owner; }),
                    handlers_.end());
}

void TouchDispatcher::removeAllDelegates() {
    if (dispatching_) {
        for (auto& h : handlers_) h.removed = true;
        pending_.clear();
        return;
    }
    handlers_.clear();
    pending_.clear();
}

bool TouchDispatcher::isRegistered(Node* owner) const {
    for (auto& h : handlers_)
        if (h.owner == owner && !h.removed) return true;
    for (auto& h : pending_)
        if (h.owner == owner) return true;
    return false;
}

void TouchDispatcher::flushPending() {
    // Flagged handlers go first, so a node that was removed and added again within one dispatch
    // keeps just its new registration.
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.removed; }),
                    handlers_.end());
    for (auto& h : pending_) insert(h);
    pending_.clear();
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
    // A dispatch started from inside a callback is dropped, not queued.
    if (!enabled_ || dispatching_) return;
    std::vector<Touch*> all;
    for (size_t i = 0; i < ids.size() && i < points.size(); ++i) {
        if (phase != Began && !touches_.count(ids[i])) continue;  // unknown finger
        // Map elements do not move when others are inserted, so the pointers collected here stay
        // valid through the dispatch.
        Touch& t = touches_[ids[i]];
        t.setTouchInfo(ids[i], points[i], phase == Began);
        all.push_back(&t);
    }
    if (all.empty()) return;

    dispatching_ = true;
    // Touches nobody has swallowed yet. Each handler sees what the ones before it left over.
    std::vector<Touch*> rest = all;
    for (auto& h : handlers_) {
        if (h.removed || !h.targeted) continue;
        for (auto it = rest.begin(); it != rest.end();) {
            if (h.removed) break;  // its node went away inside a callback
            Touch* t = *it;
            bool claimed = false;
            if (phase == Began) {
                if (h.targeted->touchBegan(t)) {
                    claimed = true;
                    // The callback may have removed its own node; the claim is then not recorded,
                    // though the touch still counts as claimed for swallowing below.
                    if (!h.removed) h.claimed.push_back(t->getID());
                }
            } else {
                auto c = std::find(h.claimed.begin(), h.claimed.end(), t->getID());
                if (c != h.claimed.end()) {
                    claimed = true;
                    if (phase == Moved) h.targeted->touchMoved(t);
                    else {
                        // The claim is dropped before the callback, since the touch is over for
                        // this delegate whatever the callback does.
                        h.claimed.erase(c);
                        if (phase == Ended) h.targeted->touchEnded(t);
                        else h.targeted->touchCancelled(t);
                    }
                }
            }
            // A claimed touch goes on to later handlers unless this one swallows. With touches 1
            // and 2 and a swallowing handler that claims 1, the rest see only 2.
            if (claimed && h.swallows) it = rest.erase(it);
            else ++it;
        }
        if (rest.empty()) break;
    }
    if (!rest.empty()) {
        for (auto& h : handlers_) {
            if (h.removed || !h.standard) continue;
            switch (phase) {
                case Began: h.standard->touchesBegan(rest); break;
                case Moved: h.standard->touchesMoved(rest); break;
                case Ended: h.standard->touchesEnded(rest); break;
                case Cancelled: h.standard->touchesCancelled(rest); break;
            }
        }
    }
    dispatching_ = false;
    flushPending();
    // Forgotten only after the callbacks, which still use these objects. The same id then needs a
    // new began phase before it is accepted again.
    if (phase == Ended || phase == Cancelled)
        for (int id : ids) touches_.erase(id);
}

}  // namespace kite
