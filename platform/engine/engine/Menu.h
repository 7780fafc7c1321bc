// Menus: layers holding menu items; one-by-one touches at a priority above
// layers, swallowing what they claim.
//
//   auto* item = kite::MenuItem::create(this, menu_selector(My::onOk));
//   auto* menu = kite::Menu::create(item, nullptr);
//
// The tracking state and the pressed item are open to subclasses.
#pragma once
#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace kite {

enum MenuState { kMenuStateWaiting, kMenuStateTrackingTouch };

class Menu : public Layer {
public:
    static Menu* create();
    // A null-terminated list of items.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override { return initWithArray({}); }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);
    bool isMenu() const override { return true; }

    void addChild(Node* child) override { Layer::addChild(child); }
    void addChild(Node* child, int zOrder) override { Layer::addChild(child, zOrder); }
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setHandlerPriority(int p) { setTouchPriority(p); }

    // Unselects the pressed item and goes back to waiting, so a held button
    // does not fire after a dialog took the touches.
    void resetTracking();
    MenuState getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);

protected:
    void childDestroyed(Node* child) override;
    // The enabled, visible item under the touch, or null.
    virtual MenuItem* itemForTouch(Touch* touch);
    bool enabled_ = true;
    MenuState state_ = kMenuStateWaiting;
    MenuItem* selectedItem_ = nullptr;
};

}  // namespace kite
