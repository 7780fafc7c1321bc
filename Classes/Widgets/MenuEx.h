// A menu that drops a press for good as soon as the finger leaves the
// pressed item: sliding back onto it, or onto another item, presses nothing.
//
//   auto* menu = MenuEx::create(okItem, cancelItem, nullptr);   // placed at (0, 0)
//   if (button->getMenu()->m_isTouchHold) ...                   // a finger is down on it
//
// m_isTouchHold is true from a touch that pressed an item until that touch
// ends or is cancelled, or the menu stops taking touches or leaves the
// screen; other screens read it directly. Game thread only,
// inside the engine's touch dispatch.
#pragma once
#include "engine/Menu.h"

class MenuEx : public kite::Menu {
public:
    static MenuEx* create();
    // A null-terminated list of items.
    static MenuEx* create(kite::MenuItem* item, ...);
    static MenuEx* createWithArray(const std::vector<kite::MenuItem*>& items);
    ~MenuEx() override = default;

    bool initWithArray(const std::vector<kite::MenuItem*>& items) override;

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;
    // A menu that stops taking touches (the touch lock of a popup) or
    // leaves the screen never hears the end of the touch holding it.
    void setTouchEnabled(bool enabled) override;
    void onExit() override;

    // The tag of the item the current touch presses; -1 when none.
    int getSelectedItemTag() const;

    bool m_isTouchHold = false;
};
