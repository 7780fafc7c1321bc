/*
 * Keeps a list of target, action and event mask entries and calls the matching ones when events
 * are sent. The touch priority and swallowing set in init are what registerWithTouchDispatcher
 * later hands to the dispatcher. The two touch tests are there for subclasses to decide whether to
 * claim a touch.
 */
#include "engine/Control.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace kite {

bool Control::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    touchMode_ = kTouchesOneByOne;
    touchPriority_ = kControlTouchPriority;
    swallowsTouches_ = true;
    touchEnabled_ = true;
    return true;
}

void Control::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, swallowsTouches_, this);
}

void Control::addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, ControlEvent events) {
    if (!action) return;
    for (Handler& h : handlers_)
        if (h.target == target && h.action == action) {
            // One entry per target and action pair: registering again widens the mask, so one
            // event bit does not call the pair twice.
            h.events |= events;
            return;
        }
    handlers_.push_back({target, action, events});
}

// A null action matches every action of the target. An entry is dropped once its last event bit is
// cleared.
void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, ControlEvent events) {
    for (Handler& h : handlers_)
        if (h.target == target && (!action || h.action == action)) h.events &= ~events;
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.events == 0; }),
                    handlers_.end());
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // A copy: a handler may add or remove handlers.
    std::vector<Handler> now = handlers_;
    retain();  // a handler may remove this control
    // Bits go out lowest first, each in its own pass: a mask of 0x21 sends touch down (bit 0),
    // then touch up inside (bit 5).
    for (unsigned bit = 0; bit < 32; ++bit) {
        ControlEvent e = 1u << bit;
        if (!(events & e)) continue;
        for (const Handler& h : now) {
            Ref* t = h.target;
            SEL_ControlHandler a = h.action;
            if ((h.events & e) && t) (t->*a)(this, e);
        }
    }
    release();
}

bool Control::isTouchInside(Touch* touch) const {
    Vec2 p = convertTouchToNodeSpace(touch);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Control::canTakeTouch() const {
    if (!enabled_ || !visible_) return false;
    for (Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

}  // namespace kite
