/*
 * Builds a scrolling row of card entries and turns touches on it into taps, scrolls or a lifted
 * copy. cards_, menus_ and items_ run in parallel: index i is the same entry in each and equals
 * its menu's tag, which createLayer sets up and sort keeps. An item's visibility says whether the
 * card is in the strip, its menu's visibility whether it is near the screen. For a lift, update
 * calls longPush once the press is old enough, then touchMoved shifts the copy; m_dragState is 1
 * before the lift, 2 after it and 3 once the copy moves.
 */
#include "Widgets/DeckScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Common/OrderTableDisplay.h"
#include "Widgets/CardPicture.h"
#include "Widgets/DragMenu.h"
#include "Widgets/WidgetSound.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace mivet {

namespace {
constexpr kite::Color3B kGrey{166, 166, 166};
constexpr kite::Color3B kWhite{255, 255, 255};
}  // namespace

// ---------------------------------------------------------------- kit helpers

DragMenu* DeckScrollView::createFloatingMenu() {
    kite::Sprite* picture = OrderTableDisplay::createSprite(kFloatingPicture);
    kite::MenuItemSprite* item = picture ? kite::MenuItemSprite::create(picture, nullptr) : nullptr;
    if (item) item->setPosition(kite::Vec2(160, 240));
    DragMenu* menu = DragMenu::create(item);
    if (!menu) return nullptr;
    // At (0, 0) the item's own coordinates count as world coordinates, which liftCopy and
    // touchMoved rely on.
    menu->setPosition(kite::Vec2(0, 0));
    menu->setVisible(false);
    menu->setTouchEnabled(false);
    return menu;
}

// normal and selected must be two separate sprites even for one picture, as only the selected one
// is tinted. A missing mark or label is simply left off, while a missing picture gives no item.
kite::MenuItemSprite* DeckScrollView::itemOf(kite::Sprite* normal, kite::Sprite* selected, kite::Sprite* mark, int cost) {
    if (!normal || !selected) return nullptr;
    selected->setColor(kGrey);
    kite::MenuItemSprite* item = kite::MenuItemSprite::create(normal, selected);
    if (!item) return nullptr;
    item->setPosition(kite::Vec2(0, 0));
    item->setVisible(true);
    // The strip reads its taps itself: the item never fires.
    item->setEnabled(false);
    if (mark) {
        mark->setPosition(kite::Vec2(kCostX, kCostY));
        item->addChild(mark, 1);
    }
    char text[16];
    // At least two digits: 7 prints 07 and 12 prints 12. The longest 32-bit int takes 11
    // characters, so 16 bytes are enough.
    std::snprintf(text, sizeof text, "%02d", cost);
    if (kite::LabelTTF* label = kite::LabelTTF::create(text, "Arial", 10)) {
        label->setPosition(kite::Vec2(kCostX, kCostY));
        item->addChild(label, 2);
    }
    return item;
}

kite::MenuItemSprite* DeckScrollView::createSpriteItem(kite::Sprite* normal, kite::Sprite* selected, int cost) {
    return itemOf(normal, selected, OrderTableDisplay::createSprite(kCostMark), cost);
}

// Works on textures already loaded, so createLayer can make many entries without a file lookup for
// each.
kite::MenuItemSprite* DeckScrollView::entryOf(kite::Texture2D* picture, kite::Texture2D* mark, int cost) {
    if (!picture) return nullptr;
    return itemOf(kite::Sprite::createWithTexture(picture), kite::Sprite::createWithTexture(picture),
                  mark ? kite::Sprite::createWithTexture(mark) : nullptr, cost);
}

kite::MenuItemSprite* DeckScrollView::createSpriteItem(const char* normalFile, const char* selectedFile, int cost) {
    kite::Sprite* normal = CardPicture::sprite(normalFile, true);
    // The second lookup is skipped when the first failed: itemOf would refuse the pair anyway, and
    // a fetch can block.
    kite::Sprite* selected = normal ? CardPicture::sprite(selectedFile, true) : nullptr;
    return createSpriteItem(normal, selected, cost);
}

kite::MenuItemSprite* DeckScrollView::createSpriteItem(const FairyCardInfo& card) {
    const std::string name = UtilFunc::getFairyFilename(card, UtilFunc::CARD_SIZE_L3);
    return createSpriteItem(name.c_str(), name.c_str(), card.cost);
}

kite::Sprite* DeckScrollView::createArrow() {
    kite::Sprite* arrow = OrderTableDisplay::createSprite(kArrowPicture);
    if (arrow) arrow->setPosition(kite::Vec2(kArrowX, kArrowY));
    return arrow;
}

// The menu ends up hidden whether or not a copy was made, so whoever lifts a card has to show it
// afterwards, as longPush does.
void DeckScrollView::liftCopy(DragMenu* floating, kite::MenuItemSprite* entry, const kite::Vec2& at) {
    if (!floating) return;
    if (kite::MenuItemSprite* copy = copyEntryOnto(floating, entry, at))
        if (kite::Sprite* arrow = createArrow()) copy->addChild(arrow, 1, kTagArrow);
    floating->setVisible(false);
}

// ---------------------------------------------------------------- building

DeckScrollView* DeckScrollView::create(const kite::Size& viewSize, const std::vector<FairyCardInfo>& cards, int,
                                       const kite::Vec2& start, const kite::Vec2& step, DragMenu* dragMenu) {
    auto* view = new DeckScrollView(start, step);
    // createLayer fills the entry vectors before the view is initialised and returns the container
    // that initWithViewSize needs. Until autorelease at the end the view is owned here, so a
    // failure deletes it directly.
    kite::Layer* container = view->createLayer(cards, start, step);
    if (!container || !view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->setPosition(kite::Vec2(0, 0));
    view->setAnchorPoint(kite::Vec2(0, 0));
    view->setContentOffset(kite::Vec2(0, 0), false);
    view->setDragMenu(dragMenu);
    return static_cast<DeckScrollView*>(view->autorelease());
}

kite::Layer* DeckScrollView::createLayer(const std::vector<FairyCardInfo>& cards, const kite::Vec2& start,
                                         const kite::Vec2& step) {
    kite::Layer* container = kite::Layer::create();
    if (!container) return nullptr;
    container->setPosition(kite::Vec2(0, 0));
    container->setAnchorPoint(kite::Vec2(0, 0));
    cards_.clear();
    menus_.clear();
    items_.clear();
    m_enableBits.clear();
    cards_.reserve(cards.size());
    menus_.reserve(cards.size());
    items_.reserve(cards.size());
    // A few dozen pictures serve a thousand cards: each is looked for once,
    // by its card id and limit breaks (the two that name it).
    std::unordered_map<int64_t, kite::Texture2D*> pictures;
    kite::Sprite* markSprite = OrderTableDisplay::createSprite(kCostMark);
    kite::Texture2D* mark = markSprite ? markSprite->getTexture() : nullptr;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Packs both numbers into one key: card 101 with 1 limit break gives 101 * 2^32 + 1. The
        // cast to uint32_t keeps a negative count from spreading its sign bits into the card id
        // half.
        const int64_t key = (static_cast<int64_t>(cards[i].fairyId) << 32) ^ static_cast<uint32_t>(cards[i].limitBreakCount);
        auto found = pictures.find(key);
        if (found == pictures.end()) {
            kite::Sprite* s = CardPicture::sprite(UtilFunc::getFairyFilename(cards[i], UtilFunc::CARD_SIZE_L3), true);
            // A failed picture is stored as null too, so other cards with the same key are skipped
            // without a second fetch.
            found = pictures.emplace(key, s ? s->getTexture() : nullptr).first;
        }
        kite::MenuItemSprite* item = entryOf(found->second, mark, cards[i].cost);
        if (!item) continue;  // no picture: no entry; the tags stay consecutive
        kite::Menu* menu = kite::Menu::create();
        if (!menu) continue;
        menu->addChild(item, 0, 0);
        const float k = static_cast<float>(i);
        // Placed by i, the index in the given list, while the tag below counts the entries made.
        // If the middle one of three cards is skipped, the others get tags 0 and 1 but stand at
        // steps 0 and 2 until plugItem closes the gap.
        menu->setPosition(kite::Vec2(start.x + step.x * k, start.y + step.y * k));
        menu->setTouchEnabled(false);
        // The vectors grow only once both nodes exist, so a skipped card cannot put them out of
        // step. cards_.size() is read as the tag before its push, which makes it the new entry's
        // index.
        m_enableBits.push_back(true);
        container->addChild(menu, 0, static_cast<int>(cards_.size()));
        cards_.push_back(cards[i]);
        menus_.push_back(menu);
        items_.push_back(item);
    }
    return container;
}

kite::Menu* DeckScrollView::entryMenu(int i) const {
    // Negative indexes are refused as well, because m_selectID and tappedID_ are -1 when nothing
    // is selected or tapped.
    return i >= 0 && static_cast<size_t>(i) < menus_.size() ? menus_[static_cast<size_t>(i)] : nullptr;
}

kite::MenuItemSprite* DeckScrollView::entryItem(int i) const {
    return i >= 0 && static_cast<size_t>(i) < items_.size() ? items_[static_cast<size_t>(i)] : nullptr;
}

// Touches the item alone. The menu has its own visible flag, which the culling rewrites on every
// update, so hiding a card through the menu would not last.
void DeckScrollView::visibleItemSprite(int i, bool visible) {
    if (kite::MenuItemSprite* item = entryItem(i)) item->setVisible(visible);
}

bool DeckScrollView::isSpriteEnable(int i) const {
    kite::MenuItemSprite* item = entryItem(i);
    return item && item->isVisible();
}

const FairyCardInfo* DeckScrollView::getCard(int i) const {
    return i >= 0 && static_cast<size_t>(i) < cards_.size() ? &cards_[static_cast<size_t>(i)] : nullptr;
}

void DeckScrollView::plugItem() {
    // k counts the shown entries and i all of them, so a hidden entry uses up no place and keeps
    // its old position.
    int k = 0;
    for (int i = 0; i < getItemNum(); ++i) {
        kite::Menu* menu = entryMenu(i);
        kite::MenuItemSprite* item = entryItem(i);
        if (!menu || !item) continue;
        item->setColor(kWhite);
        if (!item->isVisible()) {
            menu->setEnabled(false);
            continue;
        }
        menu->setEnabled(true);
        const float n = static_cast<float>(k);
        menu->setPosition(kite::Vec2(start_.x + step_.x * n, start_.y + step_.y * n));
        ++k;
    }
    const float win = kite::Director::getInstance()->getWinSize().width;
    // With start 60 and step 60, ten shown entries give 660; three give 240, which a 320-wide
    // window raises to 320.
    const float width = std::max(win, static_cast<float>(k) * step_.x + start_.x);
    setContentSize(kite::Size(width, getContentSize().height));
}

// Hides the first match and stops. The record, index and tag stay, so the other entries keep their
// numbers and restoreItem can bring the card back. The gap remains until plugItem.
void DeckScrollView::eraseItem(const FairyCardInfo& card) {
    for (int i = 0; i < getItemNum(); ++i) {
        if (UtilFunc::isSameFairy(cards_[static_cast<size_t>(i)], card)) {
            visibleItemSprite(i, false);
            return;
        }
    }
}

void DeckScrollView::restoreItem() {
    // Only the items are shown again; plugItem must follow to enable their menus and lay them out.
    for (int i = 0; i < getItemNum(); ++i) visibleItemSprite(i, true);
}

int DeckScrollView::getVisibleItemNum() const {
    int n = 0;
    for (int i = 0; i < getItemNum(); ++i)
        if (isSpriteEnable(i)) ++n;
    return n;
}

// compare must be a strict ordering, as std::sort requires, and cards it holds equal may end up in
// either order. Hidden entries are given places too, so plugItem has to follow when some are
// hidden.
void DeckScrollView::sort(UtilFunc::CompFairyFunc compare) {
    if (!compare) return;
    // The records are large: their order is sorted, then they move once.
    std::vector<size_t> order(cards_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(cards_[a], cards_[b]); });
    std::vector<FairyCardInfo> sorted;
    std::vector<kite::Menu*> menus(menus_.size());
    std::vector<kite::MenuItemSprite*> items(items_.size());
    std::vector<bool> bits(m_enableBits.size(), true);
    sorted.reserve(cards_.size());
    for (size_t j = 0; j < order.size(); ++j) {
        const size_t i = order[j];  // old entry i takes place and tag j
        // The comparisons are over by now, so the record can be moved out of cards_; each old
        // index occurs once in order.
        sorted.push_back(std::move(cards_[i]));
        menus[j] = menus_[i];
        items[j] = items_[i];
        // m_enableBits is inherited, so its length is checked here rather than taken to match the
        // entries.
        if (i < m_enableBits.size() && j < bits.size()) bits[j] = m_enableBits[i];
        const float k = static_cast<float>(j);
        menus[j]->setPosition(kite::Vec2(start_.x + step_.x * k, start_.y + step_.y * k));
    }
    // Every tag out of the way first, so no two entries ever share one.
    for (size_t j = 0; j < menus.size(); ++j) menus[j]->setTag(kRetagShift + static_cast<int>(order[j]));
    // For two entries that change places, order is {1, 0}: the tags become 100000 and 99999, then
    // 0 and 1. In a single pass the first menu would take tag 0 while the other still carried it.
    for (size_t j = 0; j < menus.size(); ++j) menus[j]->setTag(static_cast<int>(j));
    cards_.swap(sorted);
    menus_.swap(menus);
    items_.swap(items);
    m_enableBits = bits;
}

// Forgets the press and the tap but leaves the entries and the floating menu as they are; a card
// hidden by a lift stays hidden until it is shown again.
void DeckScrollView::reset() {
    stopStopwatch();
    m_selectID = -1;
    m_dragState = 0;
    tappedID_ = -1;
}

void DeckScrollView::setDragMenuTarget(kite::Ref* target, kite::SEL_CallFunc selector) {
    dragTarget_ = target;
    dragSelector_ = selector;
}

void DeckScrollView::listMenuAutoVisibleAutoSet() {
    // Entry positions are relative to the container, so the scroll offset and the view's own
    // position are added. With the strip scrolled to -600, start 60 and step 60, entry 8 comes to
    // -60 and is culled, while entry 9 comes to 0 and is shown.
    const kite::Vec2 shift = getContainer()->getPosition() + getPosition();
    for (int i = 0; i < getItemNum(); ++i) {
        kite::Menu* menu = entryMenu(i);
        kite::MenuItemSprite* item = entryItem(i);
        if (!menu || !item) continue;
        const float x = item->getPositionX() + menu->getPositionX() + shift.x;
        menu->setVisible(x > kCullLeft && x < kCullRight);
    }
}

// ---------------------------------------------------------------- long press

bool DeckScrollView::heldLongEnough() const {
    return m_selectID >= 0 && UtilFunc::nowMeasureSecond(m_stopwatch) > LONG_PRESS_TIME;
}

void DeckScrollView::update() {
    // Runs again on each frame of a held press; the state test in longPush lets just the first
    // call lift the card.
    if (heldLongEnough() && m_dragState != 0) longPush(true);
    listMenuAutoVisibleAutoSet();
    m_isTouchEnded = false;
}

void DeckScrollView::longPush(bool on) {
    DragScrollView::longPush(on);
    if (!on || m_selectID < 0 || m_dragState != 1) return;
    // Has to come before the menu is shown: changeDragMenu goes through liftCopy, which ends by
    // hiding the floating menu.
    changeDragMenu(m_selectID);
    if (DragMenu* floating = getDragMenu()) {
        floating->setVisible(true);
        if (kite::MenuItem* copy = floating->getMenuItem()) copy->setColor(kGrey);
    }
    visibleItemSprite(m_selectID, false);
    WidgetSound::playSE(kLiftSE);
    // State 2 blocks a second lift and its sound, and lets touchMoved drag the copy.
    m_dragState = 2;
}

void DeckScrollView::changeDragMenu(int i) {
    if (dragTarget_ && dragSelector_) (dragTarget_->*dragSelector_)();
    // touchMoved rewrites m_lastPoint only after a lift, so the copy appears where the press was
    // recorded.
    liftCopy(getDragMenu(), entryItem(i), m_lastPoint);
}

// ---------------------------------------------------------------- touches

bool DeckScrollView::touchBegan(kite::Touch* touch) {
    if (m_stopwatch >= 0) return false;  // a second finger
    tappedID_ = -1;
    return DragScrollView::touchBegan(touch);
}

void DeckScrollView::touchMoved(kite::Touch* touch) {
    m_currentPoint = touch->getLocation();
    // Once m_isMoved is set the tap test is passed over, so a finger that returns to its start
    // does not turn back into a tap.
    if (!m_isMoved && isTap(m_lastPoint, m_currentPoint)) return;
    m_isMoved = true;
    // The time alone is not enough: a press that is old enough but not yet lifted by update still
    // has state 1 and goes on to scroll.
    if (heldLongEnough() && m_dragState > 1) {
        m_dragState = 3;
        // The copy moves by the difference instead of jumping to the finger: from (100, 70) to
        // (112, 75) it shifts by (12, 5). m_lastPoint then advances, or the next move would add
        // this distance again.
        const kite::Vec2 delta = m_currentPoint - m_lastPoint;
        m_lastPoint = m_currentPoint;
        if (DragMenu* floating = getDragMenu()) {
            floating->setVisible(true);
            floating->setPosition(kite::Vec2(0, 0));
            if (kite::MenuItem* copy = floating->getMenuItem()) {
                copy->setColor(kGrey);
                copy->setPosition(copy->getPosition() + delta);
            }
        }
        visibleItemSprite(m_selectID, false);
        return;
    }
    unselected();
    ScrollView::touchMoved(touch);
    stopStopwatch();  // a swipe: this touch keeps scrolling
}

void DeckScrollView::touchEnded(kite::Touch* touch) {
    // Taken before the base handles the end, so it rests on the movement flag and selection of
    // this touch.
    tappedID_ = m_isMoved ? -1 : m_selectID;
    DragScrollView::touchEnded(touch);
    longPush(false);
    stopStopwatch();
}

void DeckScrollView::touchCancelled(kite::Touch* touch) {
    tappedID_ = -1;  // a touch taken away asks for no detail
    longPush(false);
    stopStopwatch();
    // A lifted card dropped nowhere: it goes back into the strip.
    if (DragMenu* floating = getDragMenu()) floating->setVisible(false);
    // The lift hid just the item, so showing it again is enough. This comes before allUnselect,
    // while m_selectID is still at hand.
    if (m_selectID >= 0) visibleItemSprite(m_selectID, true);
    kite::ScrollView::touchCancelled(touch);
    m_dragState = 0;
    allUnselect();
    m_isMoved = false;
    // Raised as for a normal end, so an owner that polls isTouchEnded notices the cancel too; with
    // m_dragState 0 and tappedID_ -1 it finds neither a drop nor a tap.
    m_isTouchEnded = true;
}

}  // namespace mivet
