// Menu items: a node that runs its target's callback when activated. The
// kinds with pictures or text are in MenuItemLabel.h, MenuItemSprite.h,
// MenuItemImage.h, MenuItemToggle.h and MenuItemFont.h.
//
//   auto* item = kite::MenuItem::create(this, menu_selector(My::onOk));
//   item->setContentSize({80, 30});
//
// States: selected (pressed) between selected() and unselected(); enabled
// (a disabled item is not hit and does not activate); visible. The target
// is not retained. Anchor (0.5, 0.5). Game thread only.
#pragma once
#include <cstdarg>
#include <vector>

#include "engine/Node.h"

namespace kite {

class MenuItem;

// The items of a null-terminated argument list: first, then each item read
// from rest up to the null (the variadic create functions of menus).
std::vector<MenuItem*> collectMenuItems(MenuItem* first, va_list rest);

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    bool init() override { return initWithTarget(nullptr, nullptr); }
    virtual bool initWithTarget(Ref* target, SEL_MenuHandler selector);

    // The item's area in its parent's space.
    virtual Rect rect() const;
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the target callback (when enabled and a target is set).
    virtual void activate();
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setTarget(Ref* target, SEL_MenuHandler selector) { target_ = target; selector_ = selector; }
    Ref* getTarget() const { return target_; }
    SEL_MenuHandler getSelector() const { return selector_; }

protected:
    Ref* target_ = nullptr;
    SEL_MenuHandler selector_ = nullptr;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace kite
