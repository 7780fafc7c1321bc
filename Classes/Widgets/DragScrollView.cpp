/*
 * Sorts a touch into tap, scroll or drag. touchBegan starts a stopwatch and looks for the entry
 * under the finger through checkCollision, which runs a member action on the hit; touchMoved then
 * either moves the floating copy or hands the event to the base scroll view, depending on
 * isChangeDragMode. touchEnded and touchCancelled take the pressed and grey looks back. The
 * selected index, the drag state and the stopwatch slot carry the decision from one call to the
 * next, and update adds the grey of a press held without moving.
 */
#include "Widgets/DragScrollView.h"

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Widgets/DragMenu.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {
constexpr kite::Color3B kGrey{166, 166, 166};
constexpr kite::Color3B kWhite{255, 255, 255};

void tintNormal(kite::MenuItemSprite* item, const kite::Color3B& colour) {
    if (item && item->getNormalImage()) item->getNormalImage()->setColor(colour);
}
}  // namespace

DragScrollView* DragScrollView::create(const kite::Size& viewSize, DragMenu* dragMenu) {
    // The container comes first because initWithViewSize needs it; a failure here returns before a
    // view exists that would have to be deleted.
    kite::Layer* container = kite::Layer::create();
    if (!container) return nullptr;
    container->setAnchorPoint(kite::Vec2(0, 0));
    container->setPosition(kite::Vec2(0, 0));
    auto* view = new DragScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->setPosition(kite::Vec2(0, 0));
    view->setAnchorPoint(kite::Vec2(0, 0));
    view->setContentOffset(kite::Vec2(0, 0), false);
    view->setDragMenu(dragMenu);
    return static_cast<DragScrollView*>(view->autorelease());
}

DragScrollView::~DragScrollView() {
    stopStopwatch();
    if (m_pDragMenu) m_pDragMenu->release();
}

void DragScrollView::setDragMenu(DragMenu* menu) {
    // Retaining before releasing keeps the menu alive when the one already stored is set again.
    if (menu) menu->retain();
    if (m_pDragMenu) m_pDragMenu->release();
    m_pDragMenu = menu;
    // The copy is moved by this view's touchMoved, so the drag menu must not take touches of its
    // own.
    if (menu) menu->setTouchEnabled(false);
}

void DragScrollView::stopStopwatch() {
    if (m_stopwatch >= 0) UtilFunc::endMeasureSecond(m_stopwatch);
    // Forgetting the slot makes a second call harmless to others: the same stopwatch is not handed
    // back twice, when another user might already hold it.
    m_stopwatch = -1;
}

// ---- entries ------------------------------------------------------------------------

void DragScrollView::addChildSelf(const char* fileName, const kite::Vec2& start, const kite::Vec2& step, int i) {
    kite::Sprite* normal = OrderTableDisplay::createSprite(fileName);
    kite::Sprite* pressed = OrderTableDisplay::createSprite(fileName);
    if (!normal || !pressed || !getContainer()) return;
    pressed->setColor(kGrey);
    kite::MenuItemSprite* item = kite::MenuItemSprite::create(normal, pressed);
    kite::Menu* menu = kite::Menu::create();
    if (!item || !menu) return;
    item->setPosition(kite::Vec2(0, 0));
    item->setVisible(true);
    // The menu never fires it: taps are read by the owner.
    item->setEnabled(false);
    menu->addChild(item, 0, 0);
    menu->setPosition(kite::Vec2(start.x + step.x * static_cast<float>(i), start.y + step.y * static_cast<float>(i)));
    menu->setTouchEnabled(false);
    // Bits are appended in call order, not stored at i, so entries have to be added as 0, 1, 2 and
    // so on for bit i to belong to entry i.
    m_enableBits.push_back(true);
    getContainer()->addChild(menu, 0, i);
}

kite::Menu* DragScrollView::getMenu(int i) const {
    // Refusing negative indices lets callers pass m_selectID while it is -1: getSprite then gives
    // null and longPush or visibleItemSprite does nothing.
    if (i < 0 || !getContainer()) return nullptr;
    return dynamic_cast<kite::Menu*>(getContainer()->getChildByTag(i));
}

kite::MenuItemSprite* DragScrollView::getSprite(int i) const {
    kite::Menu* menu = getMenu(i);
    return menu ? dynamic_cast<kite::MenuItemSprite*>(menu->getChildByTag(0)) : nullptr;
}

void DragScrollView::setSpritePos(int i, const kite::Vec2& at) {
    if (kite::MenuItemSprite* item = getSprite(i)) item->setPosition(at);
}

kite::Vec2 DragScrollView::getSpritePos(int i) const {
    kite::MenuItemSprite* item = getSprite(i);
    if (!item) return kite::Vec2(0, 0);
    // A non-null item implies that its menu and the container exist, so neither is tested again.
    // Entry 2 with start (30, 40) and step (60, 0) has its menu at (150, 40); with the container
    // at (-50, 0), the view at (10, 5) and the item at (0, 0), the result is (110, 45).
    return item->getPosition() + getMenu(i)->getPosition() + getContainer()->getPosition() + getPosition();
}

kite::Rect DragScrollView::getSpriteRect(int i) const {
    kite::MenuItemSprite* item = getSprite(i);
    if (!item) return kite::Rect();
    kite::Rect box = item->boundingBox();
    box.origin = box.origin + getMenu(i)->getPosition() + getContainer()->getPosition() + getPosition();
    return box;
}

bool DragScrollView::isSpriteEnable(int i) const {
    kite::MenuItemSprite* item = getSprite(i);
    return item && item->isVisible();
}

void DragScrollView::visibleItemSprite(int i, bool visible) {
    if (kite::MenuItemSprite* item = getSprite(i)) item->setVisible(visible);
}

bool DragScrollView::isEntryEnabled(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_enableBits.size() && m_enableBits[static_cast<size_t>(i)];
}

void DragScrollView::setEntryEnabled(int i, bool enabled) {
    if (i >= 0 && static_cast<size_t>(i) < m_enableBits.size()) m_enableBits[static_cast<size_t>(i)] = enabled;
}

std::vector<kite::MenuItemSprite*> DragScrollView::entryItems() const {
    std::vector<kite::MenuItemSprite*> items;
    for (kite::Node* n : entriesByTag()) {
        auto* menu = dynamic_cast<kite::Menu*>(n);
        auto* item = menu ? dynamic_cast<kite::MenuItemSprite*>(menu->getChildByTag(0)) : nullptr;
        // Stopping at the first missing item, rather than skipping it, keeps a vector position
        // equal to the entry's tag; hidden items stay in for the same reason.
        if (!item) break;
        items.push_back(item);
    }
    return items;
}

// Tries the entries in index order and stops at the first hit whose action returns true; a false
// result, as from a hidden entry, lets the search go on to the next box under the point.
void DragScrollView::checkCollision(const kite::Vec2& point, Action action) {
    const std::vector<kite::MenuItemSprite*> items = entryItems();
    // The part of the offset that all entries share is summed once; the loop adds only the
    // position of the item's own menu.
    const kite::Vec2 shift = getContainer() ? getContainer()->getPosition() + getPosition() : getPosition();
    for (size_t i = 0; i < items.size(); ++i) {
        kite::Rect box = items[i]->boundingBox();
        box.origin = box.origin + items[i]->getParent()->getPosition() + shift;
        // The action may change the tree: nothing found before it is used after.
        if (box.containsPoint(point) && (this->*action)(static_cast<int>(i))) return;
    }
}

bool DragScrollView::touchBeganAction(int index) {
    kite::MenuItemSprite* item = getSprite(index);
    // For a disabled entry m_selectID stays -1 and the drag state is not raised, so moving the
    // finger can only scroll.
    if (!item || !item->isVisible() || !isEntryEnabled(index)) return false;
    item->selected();
    m_selectID = index;
    m_dragState = 1;
    return true;
}

bool DragScrollView::touchEndedAction(int index) {
    kite::MenuItemSprite* item = getSprite(index);
    if (!item || !item->isVisible()) return false;
    item->unselected();
    return true;
}

// ---- long press and drag ------------------------------------------------------------------

bool DragScrollView::isChangeDragMode() const {
    // The state is tested as well as the index because setSelectID can name an entry that no
    // finger is pressing.
    return m_selectID >= 0 && UtilFunc::nowMeasureSecond(m_stopwatch) > LONG_PRESS_TIME && m_dragState != 0;
}

void DragScrollView::update() {
    // A finger held still sends no move events, so the long press has to be noticed here. The call
    // repeats each frame while the press lasts, setting the same look again.
    if (isChangeDragMode()) longPush(true);
    // The flag lives from touchEnded to this line, so an owner has to read it before calling
    // update.
    m_isTouchEnded = false;
}

void DragScrollView::longPush(bool on) {
    kite::MenuItemSprite* item = getSprite(m_selectID);
    if (!item) return;
    if (on) {
        // The tint goes on the normal picture, so the item must leave its pressed state for the
        // grey to show.
        item->unselected();
        tintNormal(item, kGrey);
    } else {
        tintNormal(item, kWhite);
    }
}

kite::MenuItemSprite* DragScrollView::copyEntryOnto(DragMenu* menu, kite::MenuItemSprite* entry, const kite::Vec2& at) {
    if (!menu) return nullptr;
    // The old item goes before anything can fail, so a failed copy leaves no stale picture behind.
    // The entry must not be this menu's own item, as that is removed here and then read.
    menu->removeChildByTag(0, true);
    auto* picture = entry ? dynamic_cast<kite::Sprite*>(entry->getNormalImage()) : nullptr;
    if (!picture) return nullptr;
    kite::Sprite* normal = kite::Sprite::createWithTexture(picture->getTexture(), picture->getTextureRect());
    kite::Sprite* pressed = kite::Sprite::createWithTexture(picture->getTexture(), picture->getTextureRect());
    kite::MenuItemSprite* copy = normal && pressed ? kite::MenuItemSprite::create(normal, pressed) : nullptr;
    if (!copy) return nullptr;
    copy->setPosition(at);
    menu->addChild(copy, 0, 0);
    return copy;
}

void DragScrollView::changeDragMenu(int i) {
    if (!m_pDragMenu) return;
    copyEntryOnto(m_pDragMenu, getSprite(i), getSpritePos(i));
    // The copy stays hidden until touchMoved finds a long press; for a quick swipe it is made but
    // not shown.
    m_pDragMenu->setVisible(false);
}

void DragScrollView::unselected() {
    const std::vector<kite::MenuItemSprite*> items = entryItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (static_cast<int>(i) != m_selectID) items[i]->unselected();
}

void DragScrollView::allUnselect() {
    for (kite::MenuItemSprite* item : entryItems()) item->unselected();
}

// ---- touches ------------------------------------------------------------------------------

bool DragScrollView::touchBegan(kite::Touch* touch) {
    stopStopwatch();
    m_stopwatch = UtilFunc::startMeasureSecond();
    m_lastPoint = touch->getLocation();
    m_currentPoint = m_lastPoint;
    m_isMoved = false;
    m_selectID = -1;
    allUnselect();
    // This runs before the base class decides on the touch, which is why the refusal below has to
    // undo the selection and the state.
    checkCollision(m_lastPoint, &DragScrollView::touchBeganAction);
    if (!ScrollView::touchBegan(touch)) {
        // Refused: nothing of this touch may stay pressed or selected.
        stopStopwatch();
        allUnselect();
        m_selectID = -1;
        m_dragState = 0;
        return false;
    }
    return true;
}

void DragScrollView::touchMoved(kite::Touch* touch) {
    m_currentPoint = touch->getLocation();
    // Once m_isMoved is set the tap test is skipped, so bringing the finger back near its start
    // does not turn the touch into a tap again.
    if (!m_isMoved && isTap(m_lastPoint, m_currentPoint)) return;
    m_isMoved = true;
    if (m_dragState == 1) {
        m_dragState = 3;
        // State 1 turns into 3 once a touch, so the copy is made a single time, while the entry is
        // still in its place.
        if (m_selectID >= 0) changeDragMenu(m_selectID);
    }
    if (isChangeDragMode()) {
        m_dragState = 3;
        // m_lastPoint is still the touch start at the first drag step, so that step covers the tap
        // zone too: a press at x 100 first seen moved at x 112 shifts the copy by 12, and a move
        // to 115 then adds 3.
        const kite::Vec2 delta = m_currentPoint - m_lastPoint;
        m_lastPoint = m_currentPoint;
        if (m_pDragMenu) {
            m_pDragMenu->setVisible(true);
            if (auto* copy = dynamic_cast<kite::MenuItemSprite*>(m_pDragMenu->getMenuItem())) {
                copy->setColor(kGrey);
                copy->setPosition(copy->getPosition() + delta);
            }
        }
        visibleItemSprite(m_selectID, false);
        return;  // the list holds still under a dragged entry
    }
    unselected();
    ScrollView::touchMoved(touch);
    stopStopwatch();  // a swipe: this touch keeps scrolling
}

void DragScrollView::touchEnded(kite::Touch* touch) {
    stopStopwatch();
    m_dragState = 0;
    m_endPoint = touch->getLocation();
    // Only a tap looks for an entry under the finger; after a move the release point may lie over
    // an unrelated one.
    if (!m_isMoved) checkCollision(m_endPoint, &DragScrollView::touchEndedAction);
    longPush(false);
    unselected();
    // m_selectID is kept on purpose of the read that follows: together with m_isTouchEnded it
    // tells the owner which entry the touch was about.
    m_isMoved = false;
    m_isTouchEnded = true;
    ScrollView::touchEnded(touch);
}

void DragScrollView::touchCancelled(kite::Touch* touch) {
    stopStopwatch();
    // Unlike touchEnded, a cancel does not raise m_isTouchEnded, so the owner is not told of a tap
    // or drop.
    m_dragState = 0;
    longPush(false);
    allUnselect();
    m_isMoved = false;
    ScrollView::touchCancelled(touch);
}
