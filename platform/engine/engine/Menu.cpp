/*
 * Turns one touch at a time into the press of a menu item. touchBegan claims a touch that hits an
 * item and enters the tracking state; touchMoved shifts the selection as the finger slides;
 * touchEnded activates the item then selected, while touchCancelled and resetTracking only drop
 * the press. The selected item is a plain pointer, so removeChild and childDestroyed clear it. The
 * align methods lay the children out around the menu's origin.
 */
#include "engine/Menu.h"

#include <cstdarg>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TouchDispatcher.h"

namespace kite {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item, ...) {
    va_list ap;
    va_start(ap, item);
    std::vector<MenuItem*> items = collectMenuItems(item, ap);
    va_end(ap);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (m->initWithArray(items)) return static_cast<Menu*>(m->autorelease());
    delete m;
    return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    touchPriority_ = kMenuHandlerPriority;
    touchMode_ = kTouchesOneByOne;
    swallowsTouches_ = true;
    // Set directly, so nothing registers here; Layer::onEnter does that when the menu enters.
    touchEnabled_ = true;
    Size win = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width / 2, win.height / 2));
    int z = 0;
    // Rising z puts later items above earlier ones. A null entry fails the cast in addChild and is
    // dropped there.
    for (MenuItem* it : items) addChild(it, z++);
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    if (!dynamic_cast<MenuItem*>(child)) {
        // Only items belong in a menu; anything else would never be hit.
        engineLog("Menu only takes MenuItem children");
        return;
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The state stays as it is: a tracked finger can still slide to another item, and touchEnded
    // accepts a null selection.
    if (child == selectedItem_) selectedItem_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::childDestroyed(Node* child) {
    if (child != selectedItem_) return;
    selectedItem_ = nullptr;
    state_ = kMenuStateWaiting;
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, true, this);
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    Vec2 p = touch->getLocation();
    // Back to front, so of two overlapping items the later child wins. The point is converted to
    // the item's own space, where its box starts at (0, 0).
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(p);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // Refuses a second finger while one is tracked.
    if (state_ != kMenuStateWaiting || !visible_ || !enabled_) return false;
    for (Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    selectedItem_->selected();
    state_ = kMenuStateTrackingTouch;
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (state_ != kMenuStateTrackingTouch) return;
    MenuItem* now = itemForTouch(touch);
    if (now == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = now;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (state_ != kMenuStateTrackingTouch) return;
    // Back to waiting before the callback, which may destroy this menu: after activate() only the
    // local item is used.
    state_ = kMenuStateWaiting;
    MenuItem* item = selectedItem_;
    if (item) {
        item->retain();  // the callback may remove the menu and its items
        item->unselected();
        item->activate();
        item->release();
    }
}

void Menu::touchCancelled(Touch* touch) {
    if (state_ != kMenuStateTrackingTouch) return;
    if (selectedItem_) selectedItem_->unselected();
    state_ = kMenuStateWaiting;
}

void Menu::resetTracking() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = kMenuStateWaiting;
}

void Menu::onExit() {
    // Without this a menu that leaves in mid-press would come back still tracking and refuse new
    // touches.
    if (state_ == kMenuStateTrackingTouch) resetTracking();
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding leaves one gap fewer than there are items. Two items 30 high with
    // padding 5 give h = 65 and positions 17.5 and -17.5, the first child on top.
    float h = -padding;
    for (Node* c : children_) h += c->getContentSize().height * c->getScaleY() + padding;
    float y = h / 2;
    for (Node* c : children_) {
        float ch = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - ch / 2));
        y -= ch + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float w = -padding;
    for (Node* c : children_) w += c->getContentSize().width * c->getScaleX() + padding;
    float x = -w / 2;
    for (Node* c : children_) {
        float cw = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + cw / 2, 0));
        x += cw + padding;
    }
}

}  // namespace kite
