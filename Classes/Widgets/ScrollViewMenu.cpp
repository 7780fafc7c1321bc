/*
 * Builds a scrolling list of tappable entries and decides, touch by touch, between tapping an
 * entry and scrolling the list. The builders fill a container with one menu per entry, tagged by
 * row index and holding its item under tag 0; lookups, hit tests and highlights go through those
 * tags. A touch highlights the entry under it, a move beyond the tap limit drops the highlight and
 * lets the engine view scroll, and a release within the limit activates the entry under the
 * finger. m_pressedIndex carries that state between the touch methods, with -1 for no pressed
 * entry.
 */
#include "Widgets/ScrollViewMenu.h"

#include "Common/OrderTableDisplay.h"
#include "Resources/ResourceManager.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemLabel.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

constexpr kite::Color3B kPressedTint{166, 166, 166};

kite::Node* newContainer() {
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return nullptr;
    layer->setAnchorPoint(kite::Vec2(0, 0));
    layer->setPosition(kite::Vec2(0, 0));
    return layer;
}

// The item of one picture: normal, and the same picture tinted as pressed.
kite::MenuItem* pictureItem(kite::Sprite* normal, kite::Sprite* pressed) {
    // Both sprites are needed; if either is missing there is no item, and the builders leave the
    // row out.
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressedTint);
    return kite::MenuItemSprite::create(normal, pressed);
}

}  // namespace

// ---- creation -------------------------------------------------------------------

bool ScrollViewMenu::initMenu(kite::Node* container, const kite::Size& viewSize) {
    if (!initWithViewSize(viewSize, container)) return false;
    setPosition(kite::Vec2(0, 0));
    setAnchorPoint(kite::Vec2(0, 0));
    // By scrollFraction's rule offset 0 shows the bottom of a vertical list that is longer than
    // its view, so a caller who wants the top must set the offset after creation.
    setContentOffset(kite::Vec2(0, 0), false);
    return true;
}

ScrollViewMenu* ScrollViewMenu::create(kite::Node* container, const kite::Size& viewSize) {
    auto* list = new ScrollViewMenu();
    if (list->initMenu(container, viewSize)) return static_cast<ScrollViewMenu*>(list->autorelease());
    delete list;
    return nullptr;
}

ScrollViewMenu* ScrollViewMenu::create(const SpriteSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                       int count, const kite::Size& viewSize) {
    kite::Node* container = buildContainer(rows, start, step, count);
    // Null rows still give an empty container and so an empty list; only a container that could
    // not be made ends here with null.
    return container ? create(container, viewSize) : nullptr;
}

ScrollViewMenu* ScrollViewMenu::create(const SpriteSetting2* rows, const kite::Vec2& start, int count,
                                       const kite::Size& viewSize) {
    kite::Node* container = buildContainer(rows, start, count);
    return container ? create(container, viewSize) : nullptr;
}

ScrollViewMenu* ScrollViewMenu::create(const TextSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                       int count, const kite::Size& viewSize) {
    kite::Node* container = buildContainer(rows, start, step, count);
    return container ? create(container, viewSize) : nullptr;
}

kite::Node* ScrollViewMenu::buildContainer(const SpriteSetting* rows, const kite::Vec2& start,
                                           const kite::Vec2& step, int count) {
    kite::Node* container = newContainer();
    if (!container || !rows) return container;
    for (int i = 0; i < count; ++i) {
        const char* name = rows[i].fileName.c_str();
        // The picture is loaded twice because pictureItem tints the pressed sprite, and the normal
        // one must keep its colours.
        kite::MenuItem* item = pictureItem(OrderTableDisplay::createSprite(name), OrderTableDisplay::createSprite(name));
        // The position comes from the index, so a row without a picture leaves a gap and the later
        // rows stay in place.
        if (item) addEntry(container, item, calcSpritePos(i, start, step), i);
    }
    return container;
}

kite::Node* ScrollViewMenu::buildContainer(const SpriteSetting2* rows, const kite::Vec2& start, int count) {
    kite::Node* container = newContainer();
    if (!container || !rows) return container;
    kite::Vec2 at = start;
    for (int i = 0; i < count; ++i) {
        const char* name = rows[i].fileName.c_str();
        kite::MenuItem* item = pictureItem(ResourceManager::loadSprite(rows[i].resType, name),
                                           ResourceManager::loadSprite(rows[i].resType, name));
        if (!item) continue;
        addEntry(container, item, at, i);
        // Each row's step sets the distance to the next entry: from y 10, steps of 50 and 70 put
        // the entries at 10, 60 and 130. A row without an item is skipped above and adds no step.
        at = at + rows[i].step;
    }
    return container;
}

kite::Node* ScrollViewMenu::buildContainer(const TextSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                           int count) {
    kite::Node* container = newContainer();
    if (!container || !rows) return container;
    for (int i = 0; i < count; ++i) {
        const TextSetting& row = rows[i];
        kite::LabelTTF* label = kite::LabelTTF::create(row.text.c_str(), row.fontName.c_str(), row.fontSize);
        if (!label) continue;
        label->setColor(row.colour);
        // A row without a target gets an item with no callback of its own; a tap on it can still
        // reach the list's tapped callback.
        kite::MenuItemLabel* item = row.target ? kite::MenuItemLabel::create(label, row.target, row.selector)
                                               : kite::MenuItemLabel::create(label);
        if (item) addEntry(container, item, calcSpritePos(i, start, step), i);
    }
    return container;
}

void ScrollViewMenu::addEntry(kite::Node* container, kite::MenuItem* item, const kite::Vec2& at, int i) {
    item->setPosition(at);
    kite::Menu* menu = kite::Menu::create();
    if (!menu) return;
    menu->setPosition(kite::Vec2(0, 0));
    // The entry's menu must not take touches itself: the list tracks them and calls activate from
    // touchEndedAction, which is how it can tell a tap from a scroll.
    menu->setTouchEnabled(false);
    menu->addChild(item, 0, 0);
    container->addChild(menu, 0, i);
}

// ---- entries ----------------------------------------------------------------------

kite::Menu* ScrollViewMenu::getMenu(int i) const {
    kite::Node* container = getContainer();
    if (!container || i < 0) return nullptr;
    return dynamic_cast<kite::Menu*>(container->getChildByTag(i));
}

kite::MenuItem* ScrollViewMenu::getItem(int i) const {
    kite::Menu* menu = getMenu(i);
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(0)) : nullptr;
}

kite::Rect ScrollViewMenu::getItemRect(int i) const {
    kite::MenuItem* item = getItem(i);
    return item ? itemRect(getMenu(i), item) : kite::Rect();
}

// Gives the item's box in the frame of touch locations by adding the positions of the menu, the
// container, the list and the list's parent. An item at y 300 in a container scrolled to -200, in
// a list at 25 under a parent at 10, is tested at y 135. The sum ends at the parent, so positions
// further up do not count.
kite::Rect ScrollViewMenu::itemRect(kite::Menu* menu, kite::MenuItem* item) const {
    if (!getParent()) return kite::Rect();
    kite::Rect box = item->boundingBox();
    box.origin = box.origin + menu->getPosition() + getContainer()->getPosition() + getPosition() +
                 getParent()->getPosition();
    return box;
}

std::vector<kite::Menu*> ScrollViewMenu::entryMenus() const {
    std::vector<kite::Menu*> menus;
    for (kite::Node* n : entriesByTag()) {
        auto* menu = dynamic_cast<kite::Menu*>(n);
        // Stopping at the first tag without a menu and item keeps each position in the result
        // equal to the entry's tag, which checkCollision and unselected rely on when they use it
        // as an index.
        if (!menu || !dynamic_cast<kite::MenuItem*>(menu->getChildByTag(0))) break;
        menus.push_back(menu);
    }
    return menus;
}

kite::Vec2 ScrollViewMenu::getItemPos(int i) const {
    kite::MenuItem* item = getItem(i);
    if (!item) return kite::Vec2(0, 0);
    // Unlike itemRect this leaves out the parent's position, so the result is in the parent's
    // coordinates. A missing entry gives (0, 0), the same as an entry that really lies there.
    return item->getPosition() + getMenu(i)->getPosition() + getContainer()->getPosition() + getPosition();
}

kite::Vec2 ScrollViewMenu::calcSpritePos(int i, const kite::Vec2& start, const kite::Vec2& step) {
    return kite::Vec2(start.x + step.x * static_cast<float>(i), start.y + step.y * static_cast<float>(i));
}

void ScrollViewMenu::setTappedCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    m_pTappedTarget = target;
    m_pfnTappedSelector = selector;
}

void ScrollViewMenu::unselected() {
    const std::vector<kite::Menu*> menus = entryMenus();
    // The pressed entry keeps its highlight; allUnselected clears that one too.
    for (size_t i = 0; i < menus.size(); ++i)
        if (static_cast<int>(i) != m_pressedIndex) static_cast<kite::MenuItem*>(menus[i]->getChildByTag(0))->unselected();
}

void ScrollViewMenu::allUnselected() {
    for (kite::Menu* menu : entryMenus()) static_cast<kite::MenuItem*>(menu->getChildByTag(0))->unselected();
}

void ScrollViewMenu::unselectedSub(int i) {
    if (kite::MenuItem* item = getItem(i)) item->unselected();
}

// Offers the point to the enabled entries in tag order and stops at the first whose action returns
// true. An action that returns false, as both do for an invisible item, lets the search go on to
// another entry under the same point.
void ScrollViewMenu::checkCollision(const kite::Vec2& point, Action action) {
    const std::vector<kite::Menu*> menus = entryMenus();
    for (size_t i = 0; i < menus.size(); ++i) {
        auto* item = static_cast<kite::MenuItem*>(menus[i]->getChildByTag(0));
        if (!item->isEnabled()) continue;
        // The action may change the tree: nothing found before it is used after.
        if (itemRect(menus[i], item).containsPoint(point) && (this->*action)(static_cast<int>(i))) return;
    }
}

bool ScrollViewMenu::touchBeganAction(int index) {
    kite::MenuItem* item = getItem(index);
    if (!item || !item->isVisible()) return false;
    item->selected();
    // Remembered so that touchMoved can drop the highlight and touchEnded knows that a tap is
    // pending.
    m_pressedIndex = index;
    return true;
}

bool ScrollViewMenu::touchEndedAction(int index) {
    kite::MenuItem* item = getItem(index);
    if (!isVisible() || !item || !item->isVisible()) return false;
    m_pressedIndex = index;
    // Both indexes are set before any callback runs, so a callback can already read which entry
    // was chosen.
    m_selectedID = index;
    item->activate();
    // The list's own callback comes after the item's, and only when both target and selector are
    // set.
    if (m_pTappedTarget && m_pfnTappedSelector) (m_pTappedTarget->*m_pfnTappedSelector)();
    return true;
}

// ---- touches --------------------------------------------------------------------------

bool ScrollViewMenu::touchBegan(kite::Touch* touch) {
    m_touchStart = touch->getLocation();
    // Reset before the base view is asked, so a refused touch leaves no pressed entry from an
    // earlier one.
    m_pressedIndex = -1;
    if (!kite::ScrollView::touchBegan(touch)) return false;
    checkCollision(m_touchStart, &ScrollViewMenu::touchBeganAction);
    // The touch is kept even when no entry was hit, since it may become a scroll.
    return true;
}

void ScrollViewMenu::touchMoved(kite::Touch* touch) {
    m_touchNow = touch->getLocation();
    m_isMoving = true;
    if (m_pressedIndex >= 0) {
        // From (100, 200), a move to (104, 203) sums to 7 and is held back; a move to (100, 212)
        // sums to 12, so the entry is released and this same move already goes to the base view.
        if (isTap(m_touchStart, m_touchNow)) return;  // still a tap: the list holds still
        unselectedSub(m_pressedIndex);
        // Once dropped, the entry stays dropped for this touch: moving back to the start does not
        // make it a tap again.
        m_pressedIndex = -1;
    }
    kite::ScrollView::touchMoved(touch);
}

void ScrollViewMenu::touchEnded(kite::Touch* touch) {
    // A tapped entry's callback may take the list out of the tree.
    retain();
    m_touchEnd = touch->getLocation();
    if (m_pressedIndex >= 0) {
        // Cleared before the search, so a release that hits no entry leaves -1. On a hit
        // touchEndedAction sets it again, and it then stays set until the next touch, so
        // unselected() spares the tapped entry.
        m_pressedIndex = -1;
        allUnselected();
        // The release point decides, so the entry activated is the one under the finger now, even
        // if the touch began on its neighbour.
        checkCollision(m_touchEnd, &ScrollViewMenu::touchEndedAction);
    }
    m_isMoving = false;
    kite::ScrollView::touchEnded(touch);
    // Must stay the last statement: it may drop the final reference and destroy the list.
    release();
}

void ScrollViewMenu::touchCancelled(kite::Touch* touch) {
    // Nothing was chosen: no entry may stay grey.
    if (m_pressedIndex >= 0) unselectedSub(m_pressedIndex);
    m_pressedIndex = -1;
    m_isMoving = false;
    // The base view also has to see the cancel, because touchBegan handed it the start of this
    // touch.
    kite::ScrollView::touchCancelled(touch);
}
