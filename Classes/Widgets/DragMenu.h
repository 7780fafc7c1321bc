// A one-item menu whose item follows the finger while m_isDrag is set,
// never letting the item's centre leave the window by its half size.
//
//   auto* menu = DragMenu::create(cardItem);   // the item gets tag 0
//   menu->m_isDrag = false;                    // owners switch dragging per card
//
// A move whose step would take the item outside the allowed box is
// dropped (no clamping). Releasing on the item activates it as the engine
// menu does. Game thread only, inside the engine's touch dispatch.
#pragma once
#include "engine/Menu.h"

class DragMenu : public kite::Menu {
public:
    // A null item gives an empty menu.
    static DragMenu* create(kite::MenuItem* item);
    ~DragMenu() override = default;

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;

    kite::MenuItem* getMenuItem() const;

    bool m_isDrag = true;

protected:
    kite::Vec2 lastLocation_{0, 0};
    kite::Vec2 currentLocation_{0, 0};
};
