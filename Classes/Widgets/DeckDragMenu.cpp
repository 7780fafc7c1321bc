/*
 * Runs a draggable card slot whose outcome the owner polls through flags. touchBegan resets the
 * movement flags and takes the touch only with a card, touchMoved shifts the picture and sets
 * m_isMoved, and an end or a cancel raises m_isTouchEnded until update() clears it. m_basePos ties
 * the items together: new ones are placed there and a cancelled picture returns there.
 */
#include "Widgets/DeckDragMenu.h"

#include <cmath>
#include <cstring>

#include "Widgets/WidgetSound.h"
#include "engine/Director.h"
#include "engine/Touch.h"

DeckDragMenu* DeckDragMenu::create(kite::MenuItem* image, kite::MenuItem* hit, const kite::Vec2& home) {
    auto* menu = new DeckDragMenu();
    if (!menu->initWithArray({})) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    menu->setPosition(kite::Vec2(0, 0));
    // Set before the spriteChange calls, which place their items at m_basePos; otherwise both
    // would start at (0, 0).
    menu->m_basePos = home;
    menu->spriteChange(ITEM_TYPE_IMAGE, image);
    menu->spriteChange(ITEM_TYPE_HIT, hit);
    return menu;
}

// ---- items --------------------------------------------------------------------------

kite::MenuItem* DeckDragMenu::getItem(int type) const { return dynamic_cast<kite::MenuItem*>(getChildByTag(type)); }

kite::Rect DeckDragMenu::getItemBoundingBox(int type) const {
    kite::MenuItem* item = getItem(type);
    return item ? item->boundingBox() : kite::Rect();
}

kite::Vec2 DeckDragMenu::getItemPos(int type) const {
    kite::MenuItem* item = getItem(type);
    return item ? item->getPosition() : kite::Vec2(0, 0);
}

void DeckDragMenu::setItemPos(int type, const kite::Vec2& p) {
    if (kite::MenuItem* item = getItem(type)) item->setPosition(p);
}

void DeckDragMenu::spriteChange(int type, kite::MenuItem* item) {
    // The old item goes first, so getItem, which searches by tag, finds one child per type.
    if (kite::MenuItem* old = getItem(type)) removeChild(old, true);
    if (!item) return;
    item->setPosition(m_basePos);
    // The picture under the finger lies above the hit item it was taken from.
    addChild(item, type == ITEM_TYPE_IMAGE ? 1 : 0, type);
}

void DeckDragMenu::setSpriteFilename(const char* name) {
    // strncpy does not terminate a name that fills its limit; zeroing the buffer and copying at
    // most 63 bytes keeps the last byte NUL.
    std::memset(m_fileName, 0, sizeof m_fileName);
    if (name) std::strncpy(m_fileName, name, sizeof m_fileName - 1);
}

void DeckDragMenu::getSpriteFilename(char* buffer, int size) const {
    if (!buffer || size < 1) return;
    std::strncpy(buffer, m_fileName, static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
}

void DeckDragMenu::update() { m_isTouchEnded = false; }

// ---- touches ------------------------------------------------------------------------

bool DeckDragMenu::menuTouchBegan(kite::Touch* touch) {
    // Cleared here and not in touchEnded, so the owner can still tell a drop from a tap after the
    // release.
    m_isMoved = false;
    m_isMoving = false;
    return DragMenu::touchBegan(touch);
}

bool DeckDragMenu::touchBegan(kite::Touch* touch) {
    if (!menuTouchBegan(touch)) return false;
    if (!holdsCard()) {
        // Refused: the engine menu must not go on tracking this touch.
        resetTracking();
        return false;
    }
    WidgetSound::playSE(kPickSE);
    return true;
}

void DeckDragMenu::touchMoved(kite::Touch* touch) {
    currentLocation_ = touch->getLocation();
    const kite::Vec2 off = currentLocation_ - lastLocation_;
    if (std::fabs(off.x + off.y) < kMoveStart && !m_isMoved) return;
    kite::MenuItem* image = getItem(ITEM_TYPE_IMAGE);
    if (m_isDragEnable && image && image->isVisible()) {
        const kite::Size s = image->getContentSize();
        const kite::Size win = kite::Director::getInstance()->getWinSize();
        // For a 60 x 80 picture in a 320 x 480 window the finger counts from x 30 to 290 and y 40
        // to 440. Outside that the picture stays at its last place.
        const kite::Rect inside(s.width / 2, s.height / 2, win.width - s.width, win.height - s.height);
        if (inside.containsPoint(currentLocation_)) image->setPosition(convertToNodeSpace(currentLocation_));
    }
    kite::Menu::touchMoved(touch);
    // From now on the distance test above is passed over, so a finger coming back near its start
    // still drags.
    m_isMoved = true;
    m_isMoving = true;
}

void DeckDragMenu::touchEnded(kite::Touch* touch) {
    DragMenu::touchEnded(touch);
    m_isTouchEnded = true;
    m_isMoving = false;
}

// A touch taken away (a popup's lock) ends as a drop back on the slot's
// own place: the owner gives every slot its touch back and no detail opens.
void DeckDragMenu::touchCancelled(kite::Touch* touch) {
    kite::Menu::touchCancelled(touch);
    setItemPos(ITEM_TYPE_IMAGE, m_basePos);
    m_isMoved = true;
    m_isTouchEnded = true;
    m_isMoving = false;
}
