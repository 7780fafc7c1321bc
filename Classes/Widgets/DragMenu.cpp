/*
 * Turns finger travel into item travel: touchBegan stores the start point, and touchMoved adds the
 * distance since the previous point to the item's position, while the engine menu still receives
 * the events.
 */
#include "Widgets/DragMenu.h"

#include "engine/Director.h"
#include "engine/Touch.h"

DragMenu* DragMenu::create(kite::MenuItem* item) {
    auto* menu = new DragMenu();
    std::vector<kite::MenuItem*> items;
    if (item) {
        item->setTag(0);
        items.push_back(item);
    }
    if (menu->initWithArray(items)) return static_cast<DragMenu*>(menu->autorelease());
    delete menu;
    return nullptr;
}

bool DragMenu::touchBegan(kite::Touch* touch) {
    lastLocation_ = touch->getLocation();
    return kite::Menu::touchBegan(touch);
}

void DragMenu::touchMoved(kite::Touch* touch) {
    if (m_isDrag) {
        currentLocation_ = touch->getLocation();
        kite::Vec2 delta(currentLocation_.x - lastLocation_.x, currentLocation_.y - lastLocation_.y);
        // The reference point advances even when the step below is refused, so the next delta is
        // measured from the finger's newest place.
        lastLocation_ = currentLocation_;
        kite::MenuItem* item = getMenuItem();
        if (item && item->isVisible()) {
            kite::Vec2 p = item->getPosition();
            kite::Vec2 next(p.x + delta.x, p.y + delta.y);
            kite::Size s = item->getContentSize();
            kite::Size win = kite::Director::getInstance()->getWinSize();
            const float left = s.width / 2, bottom = s.height / 2;
            // For an item 60 wide in a window 320 wide, left is 30 and right is 30 + 260 = 290; a
            // step to x 295 is refused whole, its y part included.
            const float right = left + (win.width - s.width), top = bottom + (win.height - s.height);
            if (next.x >= left && next.x <= right && next.y >= bottom && next.y <= top) item->setPosition(next);
        }
    }
    kite::Menu::touchMoved(touch);
}

void DragMenu::touchEnded(kite::Touch* touch) { kite::Menu::touchEnded(touch); }

kite::MenuItem* DragMenu::getMenuItem() const { return dynamic_cast<kite::MenuItem*>(getChildByTag(0)); }
