/*
 * Holds a target and a member function of it, and calls that function with the item as argument
 * when the item is activated.
 */
#include "engine/MenuItem.h"

namespace kite {

std::vector<MenuItem*> collectMenuItems(MenuItem* first, va_list rest) {
    std::vector<MenuItem*> items;
    // The caller's list must end in a null, or va_arg reads past the arguments; a null first gives
    // an empty list.
    for (MenuItem* it = first; it; it = va_arg(rest, MenuItem*)) items.push_back(it);
    return items;
}

MenuItem* MenuItem::create() { return createNode<MenuItem>(); }

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    auto* m = new MenuItem();
    if (m->initWithTarget(target, selector)) return static_cast<MenuItem*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    target_ = target;
    selector_ = selector;
    enabled_ = true;
    selected_ = false;
    return true;
}

Rect MenuItem::rect() const {
    // An 80 x 30 item at (100, 50) with anchor 0.5 starts at (60, 35); its scale is not counted.
    Vec2 ap = getAnchorPointInPoints();
    return Rect(position_.x - ap.x, position_.y - ap.y, contentSize_.width, contentSize_.height);
}

void MenuItem::activate() {
    // Through locals, as in CallFunc::execute (a sanitizer code-generation fault).
    Ref* t = target_;
    SEL_MenuHandler s = selector_;
    if (enabled_ && t && s) (t->*s)(this);
}

}  // namespace kite
