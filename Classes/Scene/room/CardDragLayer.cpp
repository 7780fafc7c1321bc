/*
 * Runs the room deck's drag and drop by polling. Each frame update() reads the touch results left
 * in the slot menus and the strip, then turns them into a swap, an emptied slot, a new slot
 * picture or a panel. deck_ holds the ids in the slots, allCards_ the sorted copy of the owned
 * cards, and shownCards_ the filtered list that strip entries index. createUI() has to run first,
 * since it makes the layers that the lookups by tag depend on. Panels hang on the parent, and
 * opening one takes the touch lock that its close handler gives back.
 */
#include "Scene/room/CardDragLayer.h"

#include <algorithm>

#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/room/CardDragMenu.h"
#include "Scene/room/DeckScrollView2.h"
#include "Widgets/CardDetail.h"
#include "Widgets/CardPicture.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace mivetRoom {

namespace {

// Tints pressed and disabled pictures to 166/255, about 65 percent of their brightness.
const kite::Color3B kGrey(166, 166, 166);
// These orders count only among siblings: the four layers and the floating menu are children of
// the deck, so 302 draws a dragged strip card above all four layers.
constexpr int kZSlotLayer = 101, kZInterface = 100, kZArrowLayer = 101, kZFreeLayer = 101, kZFloating = 302;
constexpr int kZStrip = 2;
constexpr int kZDim = 200;
// Used inside the slot layer, where it lifts the slot being dragged over the other slots and over
// the strip at 2.
constexpr int kZDraggedSlot = 301;
constexpr float kSlide = 0.2f;

kite::LayerColor* dimLayer() { return kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480); }

// A node's box in world space (the item's box moved by its parents).
kite::Rect worldBox(kite::Node* item) {
    // An item without a parent has no world position, so it gets the default rectangle instead of
    // a converted one.
    if (!item || !item->getParent()) return kite::Rect();
    kite::Rect box = item->boundingBox();
    // Only the origin is converted. Width and height stay in the parent's units, so the box fits
    // the screen as long as the parents are not scaled.
    box.origin = item->getParent()->convertToWorldSpace(box.origin);
    return box;
}

}  // namespace

CardDragLayer::CardDragLayer() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

CardDragLayer::~CardDragLayer() = default;

void CardDragLayer::onEnter() { kite::Layer::onEnter(); }

// ---- building -----------------------------------------------------------------------------

kite::MenuItemSprite* CardDragLayer::cardItem(const FairyCardInfo& card, std::string* fileName) {
    // The file name is handed out before any picture is made, so a caller receives it even when
    // the item itself comes back null.
    const char* file = UtilFunc::getFairyFilename(card, 1);
    if (fileName) *fileName = file ? file : "";
    // One texture a picture, shared by every entry and slot that shows it.
    kite::Sprite* normal = CardPicture::sprite(file, true);
    // A second sprite is needed because a node can have only one parent; it borrows the first
    // one's texture instead of loading the picture again.
    kite::Sprite* pressed = normal ? kite::Sprite::createWithTexture(normal->getTexture()) : nullptr;
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kGrey);
    kite::MenuItemSprite* item = kite::MenuItemSprite::create(normal, pressed);
    if (item) item->setEnabled(false);
    return item;
}

// Call once the subclass is ready for its virtual updateList() to run. The order matters: the slot
// layer must exist before the strip is put in it, and the floating menu before the strip is given
// it.
void CardDragLayer::createUI() {
    for (int& id : deck_) id = 0;
    // This is a copy, so sorting it leaves the player's own list in its order, and cards gained
    // later do not appear by themselves.
    allCards_ = gameData::getInstance()->ownedCards;
    const std::pair<int, int> layers[] = {{kTagSlotLayer, kZSlotLayer},
                                          {kTagInterface, kZInterface},
                                          {kTagArrowLayer, kZArrowLayer},
                                          {kTagFreeLayer, kZFreeLayer}};
    // Each pair is tag, then z, while addChild takes z before tag, hence second before first.
    for (const auto& l : layers) {
        kite::Layer* layer = kite::Layer::create();
        if (layer) addChild(layer, l.second, l.first);
    }
    if (DragMenu* floating = mivet::DeckScrollView::createFloatingMenu()) addChild(floating, kZFloating, kTagFloating);
    kite::Sprite* placeholder = kite::Sprite::create(kPlaceholder);
    if (DeckScrollView2* strip =
            DeckScrollView2::create(kite::Size(320, 200), placeholder, 0, kite::Vec2(61, 100), kite::Vec2(61, 0))) {
        strip->setPosition(kite::Vec2(16, 62));
        strip->setContentSize(kite::Size(320, 200));
        strip->setDirection(kite::kScrollViewDirectionHorizontal);
        strip->setDragMenu(getFloatingMenu());
        if (kite::Node* slots = getChildByTag(kTagSlotLayer)) slots->addChild(strip, kZStrip, kTagStrip);
    }
    setTouchEnabled(true);
    // Tab 0 and sort 0 give the first list. It comes after the strip is in the tree, so an
    // override can already reach it through getDeckScroll().
    updateList(0, 0);
    scheduleUpdate();
}

// Null until the subclass has added a CardDragMenu under tag 30000 + slot, so callers test the
// result.
CardDragMenu* CardDragLayer::getDeckMenu(int slot) const {
    kite::Node* slots = getChildByTag(kTagSlotLayer);
    return slots ? dynamic_cast<CardDragMenu*>(slots->getChildByTag(kTagSlot + slot)) : nullptr;
}

DeckScrollView2* CardDragLayer::getDeckScroll() const {
    kite::Node* slots = getChildByTag(kTagSlotLayer);
    return slots ? dynamic_cast<DeckScrollView2*>(slots->getChildByTag(kTagStrip)) : nullptr;
}

kite::Node* CardDragLayer::getLayer() const {
    DeckScrollView2* strip = getDeckScroll();
    return strip ? strip->getContainer() : nullptr;
}

kite::Menu* CardDragLayer::getListMenu(int entry) const {
    DeckScrollView2* strip = getDeckScroll();
    return strip ? strip->entryMenu(entry) : nullptr;
}

kite::MenuItemSprite* CardDragLayer::getListItem(int entry) const {
    DeckScrollView2* strip = getDeckScroll();
    return strip ? strip->entryItem(entry) : nullptr;
}

DragMenu* CardDragLayer::getFloatingMenu() const { return dynamic_cast<DragMenu*>(getChildByTag(kTagFloating)); }

// Read when a detail panel is opened, so a change does not reach a panel already showing. Both
// target and selector must be set for it to be used.
void CardDragLayer::setDetailCallBack(kite::Ref* target, kite::SEL_CallFunc selector) {
    detailTarget_ = target;
    detailSelector_ = selector;
}

// The pointer leads into allCards_. Do not keep it across updateList(), whose sort moves other
// cards into the same places.
const FairyCardInfo* CardDragLayer::findCard(int userFairyId) const {
    if (userFairyId <= 0) return nullptr;
    for (const FairyCardInfo& c : allCards_)
        if (c.userFairyId == userFairyId) return &c;
    return nullptr;
}

// The card itself does not count. With card 12 of character 7 in a slot, asking for card 15 of
// character 7 gives true, while asking for card 12 gives false. Empty slots find no card and are
// passed over.
bool CardDragLayer::sameCharacterInDeck(const FairyCardInfo& card) const {
    for (int id : deck_) {
        const FairyCardInfo* other = findCard(id);
        if (other && other->userFairyId != card.userFairyId && other->mivetId == card.mivetId) return true;
    }
    return false;
}

void CardDragLayer::addList(const FairyCardInfo& card, int entry, const kite::Vec2& start, const kite::Vec2& step) {
    DeckScrollView2* strip = getDeckScroll();
    if (!strip) return;
    kite::MenuItemSprite* item = cardItem(card);
    if (!item) {
        // A card without its picture keeps its place as a blank entry, so
        // entry i stays shown card i.
        kite::Sprite* blank = kite::Sprite::create(kPlaceholder);
        item = blank ? kite::MenuItemSprite::create(blank, nullptr) : nullptr;
        if (!item) return;
        item->setEnabled(false);
    }
    item->setScale(kStripScale);
    // Entries lie on a line from start: with start (61, 100) and step (61, 0), entry 2 stands at
    // (183, 100).
    item->setPosition(start + kite::Vec2(step.x * static_cast<float>(entry), step.y * static_cast<float>(entry)));
    strip->addEntry(item, entry);
}

// ---- the family's operations ----------------------------------------------------------------

void CardDragLayer::btMember(kite::Ref* sender) { (void)sender; }

// Swaps the ids first, then redraws both slots from them. With ids 5, 0, 9 a drag from slot 0 to
// slot 1 gives 0, 5, 9: slot 0 ends without a picture and slot 1 shows card 5. An index outside 0
// to 2 changes nothing.
void CardDragLayer::changeDeckDragMenu(int from, int to) {
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots) return;
    std::swap(deck_[from], deck_[to]);
    // Both slots are cleared before either is filled, so a slot that received an empty id does not
    // keep its former picture.
    for (int slot : {from, to}) {
        if (CardDragMenu* menu = getDeckMenu(slot)) {
            menu->spriteChange(CardDragMenu::ITEM_TYPE_IMAGE, nullptr);
            menu->setSpriteFilename("");
        }
    }
    for (int slot : {from, to}) {
        if (deck_[slot] <= 0) continue;
        giveSlotImage(slot);
        if (CardDragMenu* menu = getDeckMenu(slot)) {
            menu->m_isDragEnable = true;
            menu->setTouchEnabled(isTouchEnabled());
        }
    }
}

// Draws the slot from deck_, which must already hold the new id. An id not found among the owned
// cards leaves the menu as it was.
void CardDragLayer::giveSlotImage(int slot) {
    CardDragMenu* menu = getDeckMenu(slot);
    const FairyCardInfo* card = findCard(deck_[slot]);
    if (!menu || !card) return;
    std::string file;
    kite::MenuItemSprite* item = cardItem(*card, &file);
    if (item) item->setTarget(this, menu_selector(CardDragLayer::onEmptySlot));
    menu->spriteChange(CardDragMenu::ITEM_TYPE_IMAGE, item);
    menu->setSpriteFilename(file.c_str());
    UserDeckSub sub;
    sub.userFairyId = deck_[slot];
    menu->setUserDeckSub(sub);
}

// Changes the slot's picture and file name only; deck_ is not written here. False means there is
// no such shown card or slot menu, and true does not promise that a picture could be made.
bool CardDragLayer::changeFromListToDeck(int slot, int entry) {
    if (entry < 0 || entry >= static_cast<int>(shownCards_.size())) return false;
    CardDragMenu* menu = getDeckMenu(slot);
    if (!menu) return false;
    std::string file;
    kite::MenuItemSprite* item = cardItem(shownCards_[static_cast<size_t>(entry)], &file);
    menu->spriteChange(CardDragMenu::ITEM_TYPE_IMAGE, item);
    menu->setSpriteFilename(file.c_str());
    return true;
}

// Sorts allCards_ in place, then rebuilds shownCards_ from it in that order. It leaves the strip's
// entries alone; those are added through addList(), and their indexes must match the new list.
void CardDragLayer::updateList(int tab, int sort) {
    UtilFunc::CompFairyFunc compare = UtilFunc::getCompFairyFunc(sort);
    // Without a comparison for this sort number the cards keep the order of the previous sort.
    if (compare) std::sort(allCards_.begin(), allCards_.end(), compare);
    shownCards_.clear();
    shownCards_.reserve(allCards_.size());
    for (const FairyCardInfo& card : allCards_) {
        if (UtilFunc::isSozaiCard(card)) continue;
        // Tab 0 shows all elements; otherwise tab is the element plus one, so tab 3 keeps the
        // cards of element 2.
        if (tab != 0 && card.element + 1 != tab) continue;
        shownCards_.push_back(card);
    }
}

// Empty in the base. removeDeck() calls it, and checkDeciedButton() after it, once deck_ is
// cleared, so an override sees the slot as already empty.
void CardDragLayer::selectCheck() {}

void CardDragLayer::checkDeciedButton() {}

void CardDragLayer::toMessageSamemivet() {
    const char* text = r4MessageManager::Get_Message(kMessageSameCharacter);
    createMessageWindow(text ? text : "");
}

void CardDragLayer::onEmptySlot(kite::Ref* sender) { (void)sender; }

// Clears the id before the hooks and the picture. The sound plays for any valid slot, even one
// that was already empty or has no menu.
void CardDragLayer::removeDeck(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    deck_[slot] = 0;
    selectCheck();
    checkDeciedButton();
    if (CardDragMenu* menu = getDeckMenu(slot)) {
        kite::Sprite* a = kite::Sprite::create(kEmptySlotPicture);
        kite::Sprite* b = kite::Sprite::create(kEmptySlotPicture);
        kite::MenuItemSprite* empty = a && b ? kite::MenuItemSprite::create(a, b) : nullptr;
        if (empty) {
            // The hidden item keeps an image in the slot, so later lookups of ITEM_TYPE_IMAGE
            // still have a node to work with.
            empty->setVisible(false);
            empty->setTarget(this, menu_selector(CardDragLayer::onEmptySlot));
        }
        menu->spriteChange(CardDragMenu::ITEM_TYPE_IMAGE, empty);
        menu->setSpriteFilename(kEmptySlotPicture);
        menu->setUserDeckSub(UserDeckSub());
    }
    AppSoundPlayer::playSE(kSeEmptied);
}

// ---- each frame ---------------------------------------------------------------------------

void CardDragLayer::update(float dt) {
    (void)dt;
    deckDragUpdate();
    listDragUpdate();
}

void CardDragLayer::deckDragUpdate() {
    // The slots take touches with the deck: a dialog's lock switches the
    // deck off and keeps them deaf under it.
    const bool open = isTouchEnabled();
    // A finished touch is handled before menu->update() runs for that slot. A touch that moved is
    // a drop; one that did not is a tap, which opens the detail of a filled slot.
    for (int slot = 0; slot < kSlots; ++slot) {
        CardDragMenu* menu = getDeckMenu(slot);
        if (!menu) continue;
        menu->m_isDragEnable = true;
        if (menu->isTouchEnabled() != open) menu->setTouchEnabled(open);
        kite::MenuItem* image = menu->getItem(CardDragMenu::ITEM_TYPE_IMAGE);
        if (menu->isTouchEnded() && image) {
            if (menu->isMoved()) {
                // The drop is judged by the image's position in world space, not by the finger,
                // and the lowest other slot whose hit box contains it wins.
                const kite::Vec2 at = image->getParent()->convertToWorldSpace(image->getPosition());
                int target = -1;
                for (int other = 0; other < kSlots && target < 0; ++other) {
                    CardDragMenu* m = getDeckMenu(other);
                    if (other != slot && m && worldBox(m->getItem(CardDragMenu::ITEM_TYPE_HIT)).containsPoint(at))
                        target = other;
                }
                if (target >= 0) {
                    changeDeckDragMenu(slot, target);
                } else {
                    removeDeck(slot);
                    // The item is fetched again because removeDeck() has replaced it, so the
                    // earlier image pointer must not be used here. The new one starts at the
                    // slot's resting place.
                    if (kite::MenuItem* now = menu->getItem(CardDragMenu::ITEM_TYPE_IMAGE))
                        now->setPosition(menu->getItemBasePos());
                }
            } else if (deck_[slot] > 0) {
                toCardDetail(deck_[slot]);
            }
        }
        menu->update();
        if (menu->isMoving() && menu->getParent()) {
            for (int other = 0; other < kSlots; ++other)
                if (CardDragMenu* m = getDeckMenu(other)) menu->getParent()->reorderChild(m, other == slot ? kZDraggedSlot : 0);
        }
    }
}

// Handles the strip's finished touch, as a tap or a drop, before strip->update() runs.
void CardDragLayer::listDragUpdate() {
    DeckScrollView2* strip = getDeckScroll();
    if (!strip) return;
    DragMenu* floating = getFloatingMenu();
    // A visible floating copy is what marks a drag. It is read once at the top, because the copy
    // is hidden again further down.
    const bool dragged = floating && floating->isVisible();
    const int tapped = strip->getTappedEntry();
    if (strip->isTouchEnded() && tapped >= 0 && tapped < static_cast<int>(shownCards_.size()) && !dragged) {
        // A copy, so the card stays valid even if an override called below rebuilds shownCards_.
        const FairyCardInfo card = shownCards_[static_cast<size_t>(tapped)];
        if (sameCharacterInDeck(card)) toMessageSamemivet();
        else toCardDetail(card.userFairyId);
    }
    if (strip->isTouchEnded()) {
        const int pressed = strip->getSelectID();
        if (dragged && pressed >= 0) {
            kite::MenuItem* copy = floating->getMenuItem();
            const kite::Vec2 at = copy ? floating->convertToWorldSpace(copy->getPosition()) : kite::Vec2(-1, -1);
            for (int slot = 0; slot < kSlots; ++slot) {
                CardDragMenu* m = getDeckMenu(slot);
                if (m && worldBox(m->getItem(CardDragMenu::ITEM_TYPE_HIT)).containsPoint(at)) {
                    // Virtual, so a subclass decides what a drop does. The break lets only the
                    // first slot under the copy take the card.
                    changeFromListToDeck(slot, pressed);
                    break;
                }
            }
        }
        // Runs after a drop that hit no slot as well, so the pressed entry shows again and the
        // floating copy does not linger.
        if (kite::MenuItemSprite* item = strip->entryItem(pressed)) item->setVisible(true);
        if (floating) floating->setVisible(false);
    }
    strip->update();
}

// ---- panels on the parent -------------------------------------------------------------------

void CardDragLayer::lockTouch(int tag) {
    // A lock still held is ended first. That keeps begin and end paired, and the new lock records
    // the restored touch flags rather than the locked ones.
    if (locked_) touchLock_->endInteractionExclusiveControl();
    touchLock_->beginInteractionExclusiveControl(true, tag, getParent() ? getParent() : this);
    locked_ = true;
}

void CardDragLayer::unlockTouch() {
    // Makes a second call harmless, so failure paths and close handlers can call it without
    // checking.
    if (!locked_) return;
    touchLock_->endInteractionExclusiveControl();
    locked_ = false;
}

void CardDragLayer::toCardDetail(int userFairyId) {
    kite::Node* parent = getParent();
    FairyCardInfo* card = UtilFunc::getFairyParam(userFairyId);
    // An unknown card or a deck without a parent returns here, before the lock is taken or an open
    // panel is removed.
    if (!parent || !card) return;
    parent->removeChildByTag(kTagDetailDim, true);
    lockTouch(kTagDetailDim);
    kite::LayerColor* dim = dimLayer();
    CardDetail* panel = CardDetail::create();
    // The lock is already held at this point; returning without releasing it would leave the deck
    // deaf with no panel to close.
    if (!dim || !panel) {
        unlockTouch();
        return;
    }
    parent->addChild(dim, kZDim, kTagDetailDim);
    panel->createUI(CardDetail::kCloseOnly, this, menu_selector(CardDragLayer::closeCardDetail));
    if (detailTarget_ && detailSelector_) panel->setReplaceCallBack(detailTarget_, detailSelector_);
    panel->updateInfo(*card, 0);
    dim->addChild(panel, kZDim, kTagDetail);
    panel->setVisible(true);
    panel->moveIn();
}

void CardDragLayer::closeCardDetail(kite::Ref* sender) {
    (void)sender;
    kite::Node* parent = getParent();
    kite::Node* dim = parent ? parent->getChildByTag(kTagDetailDim) : nullptr;
    auto* panel = dim ? dynamic_cast<CardDetail*>(dim->getChildByTag(kTagDetail)) : nullptr;
    // Released before the panel is looked up, so touches come back even when the panel is already
    // gone.
    unlockTouch();
    if (!panel) {
        if (dim) dim->removeFromParentAndCleanup(true);
        return;
    }
    // Removing the dimming layer is left to the end of the slide and takes the panel, its child,
    // along.
    panel->moveOut(kite::CallFunc::create(dim, callfunc_selector(kite::Node::removeFromParent)));
}

// Replaces any window already open under the same dimming tag. A null text shows an empty label.
void CardDragLayer::createMessageWindow(const char* text) {
    kite::Node* parent = getParent();
    if (!parent) return;
    parent->removeChildByTag(kTagMessageDim, true);
    lockTouch(kTagMessage);
    kite::LayerColor* dim = dimLayer();
    kite::Layer* content = kite::Layer::create();
    if (!dim || !content) {
        unlockTouch();
        return;
    }
    parent->addChild(dim, kZDim, kTagMessageDim);
    dim->addChild(content, 0, kTagMessage);
    if (kite::Layer* frame = UtilFunc::makeWindow(220, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        frame->setPosition(kite::Vec2(18.5f, 130));
        content->addChild(frame);
    }
    kite::Sprite* n = kite::Sprite::create("cmm_framebtn.png");
    kite::Sprite* s = kite::Sprite::create("cmm_framebtn.png");
    kite::Sprite* d = kite::Sprite::create("cmm_framebtn.png");
    if (n && s && d) {
        s->setColor(kGrey);
        d->setColor(kGrey);
        if (MenuItemSpriteEx* close = MenuItemSpriteEx::create(n, s, d, this, menu_selector(CardDragLayer::closeMessageWindow))) {
            close->setPosition(kite::Vec2(301.5f, 350));
            if (kite::Menu* menu = kite::Menu::create(close, nullptr)) {
                menu->setPosition(kite::Vec2(0, 0));
                content->addChild(menu, 1);
            }
        }
    }
    if (kite::LabelTTF* label = kite::LabelTTF::create(text ? text : "", "Arial", 16)) {
        label->setPosition(kite::Vec2(160, 240));
        content->addChild(label, 1);
    }
    // Starts one screen width to the right and slides in over 0.2 seconds.
    content->setPosition(kite::Vec2(320, 0));
    content->runAction(kite::MoveTo::create(kSlide, kite::Vec2(0, 0)));
}

void CardDragLayer::closeMessageWindow(kite::Ref* sender) {
    (void)sender;
    unlockTouch();
    kite::Node* parent = getParent();
    kite::Node* dim = parent ? parent->getChildByTag(kTagMessageDim) : nullptr;
    kite::Node* content = dim ? dim->getChildByTag(kTagMessage) : nullptr;
    if (!content) {
        if (dim) dim->removeFromParentAndCleanup(true);
        return;
    }
    // The dimming layer goes only after the slide out; removing it at once would take the content
    // away before it moved.
    content->runAction(kite::Sequence::create(kite::MoveTo::create(kSlide, kite::Vec2(320, 0)),
                                              kite::CallFunc::create(dim, callfunc_selector(kite::Node::removeFromParent)),
                                              nullptr));
}

// Slides out a subclass dialog, the child tagged kTagDialog. Unlike closeMessageWindow() it does
// not touch the lock: one that is held stays held until unlockTouch() or the next lockTouch().
void CardDragLayer::closeDialog() {
    kite::Node* parent = getParent();
    kite::Node* dim = parent ? parent->getChildByTag(kTagMessageDim) : nullptr;
    kite::Node* content = dim ? dim->getChildByTag(kTagDialog) : nullptr;
    if (!content) {
        if (dim) dim->removeFromParentAndCleanup(true);
        return;
    }
    content->runAction(kite::Sequence::create(kite::MoveTo::create(kSlide, kite::Vec2(320, 0)),
                                              kite::CallFunc::create(dim, callfunc_selector(kite::Node::removeFromParent)),
                                              nullptr));
}

}  // namespace mivetRoom
