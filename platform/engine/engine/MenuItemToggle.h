// A menu item that cycles through sub-items (on / off switches): each
// activation shows the next sub-item, then runs the callback, which reads
// getSelectedIndex().
//
//   auto* t = kite::MenuItemToggle::createWithTarget(this, menu_selector(My::onSwitch), on, off, nullptr);
//   t->setSelectedIndex(1);
//
// The shown sub-item is the child tagged kMenuItemToggleCurrentTag, centred
// in the toggle; the toggle's content size is the shown sub-item's. Pressed
// and enabled states go to the sub-items. Game thread only.
#pragma once
#include <vector>

#include "engine/MenuItem.h"

namespace kite {

constexpr int kMenuItemToggleCurrentTag = 0x4b544f47;

class MenuItemToggle : public MenuItem {
public:
    // A null-terminated list of sub-items.
    static MenuItemToggle* createWithTarget(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...);
    static MenuItemToggle* create(MenuItem* item);
    bool initWithItems(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

protected:
    std::vector<MenuItem*> subItems_;  // retained
    unsigned selectedIndex_ = 0;
    bool shown_ = false;
};

}  // namespace kite
