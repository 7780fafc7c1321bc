/*
 * Turns a touch on a row of cards into a scroll, a tap or a lifted card, and lays the row out.
 * touchBegan finds the entry under the finger and starts the frame count, update advances the
 * count and recognises the long press, and touchMoved then scrolls through the base class or moves
 * a copy on the drag menu. touchEnded leaves its result in m_selectID, tapped_ and m_isTouchEnded,
 * which the owner reads before its next update clears the flag. Entries are addressed by their
 * index in menus_, where a gap is null.
 */
#include "Scene/room/DeckScrollView2.h"

#include <algorithm>
#include <cmath>

#include "Manager/AppSoundPlayer.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace mivetRoom {

namespace {

const kite::Color3B kGrey(166, 166, 166);

}  // namespace

DeckScrollView2* DeckScrollView2::create(const kite::Size& viewSize, kite::Sprite* placeholder, int number,
                                         const kite::Vec2& start, const kite::Vec2& step) {
    (void)number;
    kite::Layer* container = kite::Layer::create();
    if (!container) return nullptr;
    container->setAnchorPoint(kite::Vec2(0, 0));
    container->setPosition(kite::Vec2(0, 0));
    auto* view = new DeckScrollView2(start, step);
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->setPosition(kite::Vec2(0, 0));
    view->setAnchorPoint(kite::Vec2(0, 0));
    view->setContentOffset(kite::Vec2(0, 0), false);
    if (placeholder && placeholder->getTexture()) {
        // Placeholder i sits at x = 61 i + 30.5, the place plugItem would give it, so entry 2
        // lands at 152.5. A picture that cannot be made leaves a null gap. The invisible twin goes
        // into the container but not into menus_, so hit tests pass over it.
        for (int i = 0; i < kPlaceholders; ++i) {
            kite::Sprite* a = kite::Sprite::createWithTexture(placeholder->getTexture());
            kite::Sprite* twin = kite::Sprite::createWithTexture(placeholder->getTexture());
            kite::MenuItemSprite* item = a ? kite::MenuItemSprite::create(a, nullptr) : nullptr;
            if (!item) continue;
            item->setEnabled(false);
            item->setPosition(kite::Vec2(kPitch * i + kPitch - kFirstX, kEntryY));
            view->addEntry(item, i);
            if (twin) {
                twin->setOpacity(0);
                twin->setPosition(item->getPosition());
                container->addChild(twin, 0, kPlaceholderTwinTag + i);
            }
        }
    }
    return view;
}

void DeckScrollView2::addEntry(kite::MenuItemSprite* item, int i) {
    kite::Menu* menu = kite::Menu::create();
    kite::Node* container = getContainer();
    if (!menu || !item || !container) return;
    menu->setPosition(kite::Vec2(0, 0));
    menu->addChild(item, 0, 0);
    // The strip decides taps itself; the entries' engine menus stay deaf.
    menu->setTouchEnabled(false);
    container->addChild(menu, 0, i);
    // Indices may leave gaps: adding entry 5 to an empty strip makes six places, with 0 to 4 null.
    // The vector holds plain pointers, valid while the container keeps the menus.
    if (static_cast<int>(menus_.size()) <= i) menus_.resize(static_cast<size_t>(i) + 1, nullptr);
    menus_[static_cast<size_t>(i)] = menu;
}

// The pointers go together with the nodes they name, and both indices are reset because after a
// refill they would point at other cards.
void DeckScrollView2::clearEntries() {
    if (kite::Node* container = getContainer()) container->removeAllChildrenWithCleanup(true);
    menus_.clear();
    m_selectID = -1;
    tapped_ = -1;
}

kite::Menu* DeckScrollView2::entryMenu(int i) const {
    return i >= 0 && i < static_cast<int>(menus_.size()) ? menus_[static_cast<size_t>(i)] : nullptr;
}

kite::MenuItemSprite* DeckScrollView2::entryItem(int i) const {
    kite::Menu* menu = entryMenu(i);
    return menu ? dynamic_cast<kite::MenuItemSprite*>(menu->getChildByTag(0)) : nullptr;
}

bool DeckScrollView2::isEntryShown(int i) const {
    kite::Menu* menu = entryMenu(i);
    return menu && menu->isVisible();
}

void DeckScrollView2::setListNum(int count) {
    // Ten cards give 61 * 10 + 61 = 671 points; four give 305, which is raised to 320.
    const float width = std::max(kPitch * static_cast<float>(count) + kPitch, 320.0f);
    setContentSize(kite::Size(width, getContentSize().height));
    setContentOffset(kite::Vec2(0, 0), false);
}

// The position follows the number of shown entries so far, not the index. With entry 1 of three
// hidden, entry 0 goes to x 30.5, entry 2 to 91.5 and entry 1 to (91.5, -380). The scroll offset
// is left alone, unlike in setListNum.
void DeckScrollView2::plugItem() {
    int shown = 0;
    for (size_t i = 0; i < menus_.size(); ++i) {
        kite::Menu* menu = menus_[i];
        kite::MenuItemSprite* item = entryItem(static_cast<int>(i));
        if (!menu || !item) continue;
        const kite::Vec2 home(kFirstX + kPitch * static_cast<float>(shown), kEntryY);
        if (menu->isVisible()) {
            item->setPosition(home);
            ++shown;
        } else {
            item->setPosition(home - kite::Vec2(0, kHiddenDrop));
        }
    }
    const float width = std::max(kPitch * static_cast<float>(shown) + kPitch, getViewSize().width);
    setContentSize(kite::Size(width, getContentSize().height));
}

int DeckScrollView2::entryAt(const kite::Vec2& point) const {
    // An item's box is relative to its menu, so the menu, container and view positions are added
    // to bring it to the screen point. The view's own parents are taken to add no offset.
    const kite::Vec2 shift = getContainer() ? getContainer()->getPosition() + getPosition() : getPosition();
    for (size_t i = 0; i < menus_.size(); ++i) {
        kite::Menu* menu = menus_[i];
        kite::MenuItemSprite* item = entryItem(static_cast<int>(i));
        if (!menu || !item || !menu->isVisible()) continue;
        kite::Rect box = item->boundingBox();
        box.origin = box.origin + menu->getPosition() + shift;
        if (box.containsPoint(point)) return static_cast<int>(i);
    }
    return -1;
}

// ---- per frame --------------------------------------------------------------------------

void DeckScrollView2::update() {
    // touchBegan sets the count to 0, so the seventh call reaches 7; a count of -1 stays put. The
    // grey is applied again on later frames of the hold, while the step from state 1 to 2 happens
    // once and plays the sound once.
    if (frames_ >= 0) ++frames_;
    if (m_selectID >= 0 && frames_ >= kLongPressFrames && m_dragState != 0) {
        if (kite::MenuItemSprite* item = entryItem(m_selectID)) {
            item->unselected();
            item->setColor(kGrey);
        }
        if (m_dragState == 1) {
            m_dragState = 2;
            AppSoundPlayer::playSE(kLongPressSE);
        }
    }
    m_isTouchEnded = false;
}

// ---- touches ----------------------------------------------------------------------------

bool DeckScrollView2::touchBeganAction(int index) {
    tapped_ = index;
    kite::Menu* menu = entryMenu(index);
    kite::MenuItemSprite* item = entryItem(index);
    // A disabled menu, such as a greyed card's, is noted in tapped_ but not in m_selectID, so it
    // cannot be lifted.
    if (menu && menu->isEnabled() && item && item->isVisible()) {
        item->selected();
        m_selectID = index;
        m_dragState = 1;
    }
    return true;
}

bool DeckScrollView2::touchEndedAction(int index) {
    kite::MenuItemSprite* item = entryItem(index);
    if (!item) return false;
    item->selected();
    tapped_ = index;
    return true;
}

bool DeckScrollView2::touchBegan(kite::Touch* touch) {
    frames_ = 0;
    m_selectID = -1;
    tapped_ = -1;
    m_dragState = 0;
    m_isMoved = false;
    for (size_t i = 0; i < menus_.size(); ++i)
        if (kite::MenuItemSprite* item = entryItem(static_cast<int>(i))) item->unselected();
    m_lastPoint = touch->getLocation();
    m_currentPoint = m_lastPoint;
    const int hit = entryAt(m_lastPoint);
    if (hit >= 0) touchBeganAction(hit);
    // The entry is pressed before the base class is asked, so a refusal has to undo the press and
    // stop the frame count.
    if (!ScrollView::touchBegan(touch)) {
        // Refused: nothing of this touch may stay pressed.
        if (kite::MenuItemSprite* item = entryItem(m_selectID)) item->unselected();
        m_selectID = -1;
        tapped_ = -1;
        m_dragState = 0;
        frames_ = -1;
        return false;
    }
    return true;
}

void DeckScrollView2::touchMoved(kite::Touch* touch) {
    m_currentPoint = touch->getLocation();
    const kite::Vec2 off = m_currentPoint - m_lastPoint;
    // Offsets of +6 and +5 sum to 11 and count as a move. Once m_isMoved is set the test is
    // skipped, so a finger coming back near its start is still moving.
    if (!m_isMoved && std::fabs(off.x + off.y) <= kSlop) return;
    m_isMoved = true;
    // The first move after the long press makes the copy and returns. m_lastPoint stays at the
    // touch start, so the next move's delta includes the distance covered here.
    if (m_dragState == 2) {
        m_dragState = 3;
        if (DragMenu* floating = getDragMenu()) {
            kite::MenuItemSprite* item = entryItem(m_selectID);
            kite::Vec2 at(0, 0);
            if (item && item->getParent()) at = item->getParent()->convertToWorldSpace(item->getPosition());
            mivet::DeckScrollView::liftCopy(floating, item, floating->convertToNodeSpace(at));
        }
        return;
    }
    // Setting the count to -1 stops update from counting, so a finger that moved on frame 3 and
    // then rests keeps scrolling and lifts nothing.
    if (m_selectID < 0 || frames_ < kLongPressFrames || m_dragState == 0) {
        for (size_t i = 0; i < menus_.size(); ++i)
            if (kite::MenuItemSprite* item = entryItem(static_cast<int>(i))) item->unselected();
        frames_ = -1;
        ScrollView::touchMoved(touch);
        return;
    }
    // Dragging: the strip holds still under the lifted card.
    const kite::Vec2 delta = m_currentPoint - m_lastPoint;
    m_lastPoint = m_currentPoint;
    if (DragMenu* floating = getDragMenu()) {
        floating->setVisible(true);
        if (auto* copy = dynamic_cast<kite::MenuItemSprite*>(floating->getMenuItem())) {
            copy->setColor(kGrey);
            copy->setPosition(copy->getPosition() + delta);
        }
    }
    if (kite::MenuItemSprite* item = entryItem(m_selectID)) item->setVisible(false);
}

void DeckScrollView2::touchEnded(kite::Touch* touch) {
    m_endPoint = touch->getLocation();
    // An unmoved touch reports the entry under the release point through touchEndedAction, a
    // disabled one too. A moved touch reports -1, while m_selectID still names the dragged entry.
    tapped_ = m_isMoved ? -1 : m_selectID;
    m_dragState = 0;
    frames_ = -1;
    if (!m_isMoved) {
        const int hit = entryAt(m_endPoint);
        if (hit >= 0) touchEndedAction(hit);
    }
    // Just the colour is restored: an item hidden by a drag stays hidden after this method, and
    // touchCancelled is the path here that shows it again.
    if (kite::MenuItemSprite* item = entryItem(m_selectID)) item->setColor(kite::Color3B(255, 255, 255));
    for (size_t i = 0; i < menus_.size(); ++i)
        if (static_cast<int>(i) != m_selectID)
            if (kite::MenuItemSprite* item = entryItem(static_cast<int>(i))) item->unselected();
    m_isMoved = false;
    m_isTouchEnded = true;
    ScrollView::touchEnded(touch);
}

void DeckScrollView2::ccTouchCanceled(kite::Touch* touch) { ScrollView::touchCancelled(touch); }

// The item is restored first because that needs m_selectID, which is then reset. m_isTouchEnded is
// not raised, so the owner sees no release and makes no drop.
void DeckScrollView2::touchCancelled(kite::Touch* touch) {
    // A cancelled touch drops nothing: the lifted card goes back.
    if (kite::MenuItemSprite* item = entryItem(m_selectID)) {
        item->setVisible(true);
        item->setColor(kite::Color3B(255, 255, 255));
        item->unselected();
    }
    if (DragMenu* floating = getDragMenu()) floating->setVisible(false);
    m_selectID = -1;
    tapped_ = -1;
    m_dragState = 0;
    frames_ = -1;
    m_isMoved = false;
    ScrollView::touchCancelled(touch);
}

}  // namespace mivetRoom
