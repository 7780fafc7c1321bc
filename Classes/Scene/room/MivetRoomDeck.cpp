/*
 * Keeps the card strip, the deck slots and the decide button in agreement. A tab or a sort choice
 * leads to updateList, which rebuilds the strip from shownCards_ and ends in selectCheck; a card
 * moved into a slot changes deck_ and runs selectCheck on the existing entries. selectCheck
 * derives each listed card's look from deck_, so any change to deck_ has to be followed by it. A
 * scheduled updateDeck drives the open sort window and the arrows.
 */
#include "Scene/room/MivetRoomDeck.h"

#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Scene/room/CardDragMenu.h"
#include "Scene/room/DeckScrollView2.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/SortWindow.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace mivetRoom {

namespace {

const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kGrey(166, 166, 166);
const kite::Color3B kSameCharacter(185, 185, 185);
constexpr int kZSortLabel = 200;
constexpr int kZTabMenu = 176;
constexpr int kZSortButton = 175;
constexpr int kZDim = 200;
constexpr int kZLabel = 100;
const char* const kTabPictures[] = {"cmm_tabgl_all.png", "cmm_tabgl_pw.png", "cmm_tabgl_tk.png", "cmm_tabgl_sp.png"};
const float kTabX[] = {43, 121, 199, 277};

}  // namespace

void MivetRoomDeck::createUI() {
    // The layout is read before anything else because this method and updateList both take their
    // rows from table_.
    table_.Load_IniFile(kLayout);
    CardDragLayer::createUI();
    kite::Node* ui = getChildByTag(kTagInterface);
    kite::Node* arrows = getChildByTag(kTagArrowLayer);
    if (ui) {
        table_.Display_ByIndex(ui, kRowSort);
        if (MenuItemSpriteEx* sort = UtilFunc::setButtonOnLayer(ui, kZSortButton, kRowSort, kRowSort))
            sort->setTarget(this, menu_selector(MivetRoomDeck::openSortWindow));
        if (kite::LabelTTF* label = kite::LabelTTF::create(UtilFunc::getSortText(0), "Arial", 12)) {
            label->setPosition(table_.Get_Position(kRowSort));
            ui->addChild(label, kZSortLabel, kTagSortLabel);
        }
        std::vector<kite::MenuItem*> tabs;
        const float y = table_.Get_Position(kRowTabFirst).y;
        for (int t = 0; t < 4; ++t) {
            kite::Sprite* n = kite::Sprite::create(kTabPictures[t]);
            // Both states use the same picture; the selected one is told apart by its grey tint.
            kite::Sprite* s = kite::Sprite::create(kTabPictures[t]);
            if (!n || !s) continue;
            s->setColor(kGrey);
            MenuItemSpriteEx* tab = MenuItemSpriteEx::create(n, s, this, menu_selector(MivetRoomDeck::onTab));
            if (!tab) continue;
            tab->m_SE = kSeTab;
            // The tag is the tab number that onTab hands to updateList, so a tab skipped for a
            // missing picture does not shift the others.
            tab->setTag(t);
            tab->setPosition(kite::Vec2(kTabX[t], y));
            tabs.push_back(tab);
        }
        if (RadioMenu* menu = RadioMenu::createWithArray(tabs)) {
            menu->setPosition(kite::Vec2(0, 0));
            menu->setSelected(0);
            ui->addChild(menu, kZTabMenu, kTagTabMenu);
        }
    }
    if (arrows) {
        table_.Display_ByIndex(arrows, kRowArrowEnd);
        table_.Display_ByIndex(arrows, kRowArrowStart);
        // The arrows are fetched by row number as their tag. Either may be null, and updateDeck
        // then leaves both alone.
        arrowStart_ = arrows->getChildByTag(kRowArrowStart);
        arrowEnd_ = arrows->getChildByTag(kRowArrowEnd);
    }
    schedule(schedule_selector(MivetRoomDeck::updateDeck), kArrowInterval);
}

// ---- the list -----------------------------------------------------------------------------

void MivetRoomDeck::updateList(int tab, int sort) {
    tab_ = tab;
    DeckScrollView2* strip = getDeckScroll();
    // The old entries go before the base class renews the list, since entry i has to stand for
    // shownCards_[i].
    if (strip) strip->clearEntries();
    CardDragLayer::updateList(tab, sort);
    if (kite::Node* ui = getChildByTag(kTagInterface)) {
        // The previous highlight is removed whichever row it was, then one is shown: tab 2 gives
        // row 16, and a tab outside 1 to 3 gives row 14.
        for (int row = kRowTabFirst; row < kRowTabFirst + 4; ++row) ui->removeChildByTag(row, true);
        const int shown = tab >= 1 && tab <= 3 ? kRowTabFirst + tab : kRowTabFirst;
        table_.Display_ByIndex(ui, shown);
    }
    for (size_t i = 0; i < shownCards_.size(); ++i)
        addList(shownCards_[i], static_cast<int>(i), kite::Vec2(61, 165), kite::Vec2(61, 0));
    selectCheck();
    // This comes after selectCheck, so its width replaces the one from plugItem. With ten cards
    // and two of them in slots, plugItem sets 549 points and this sets 671, and the strip returns
    // to its start.
    if (strip) strip->setListNum(static_cast<int>(shownCards_.size()));
}

void MivetRoomDeck::selectCheck() {
    DeckScrollView2* strip = getDeckScroll();
    if (!strip) return;
    const char* sameText = r4MessageManager::Get_Message(kMessageSameCharacter);
    // The slots' cards, looked up once per check.
    const FairyCardInfo* inDeck[kSlots] = {};
    // A slot whose card is not found stays null here. Its id still hides the matching entry below,
    // but it greys no other card.
    for (int s = 0; s < kSlots; ++s) inDeck[s] = deck_[s] > 0 ? findCard(deck_[s]) : nullptr;
    const int count = std::min(strip->entryCount(), static_cast<int>(shownCards_.size()));
    for (int i = 0; i < count; ++i) {
        kite::Menu* menu = strip->entryMenu(i);
        kite::MenuItemSprite* item = strip->entryItem(i);
        if (!menu || !item) continue;
        // The label is removed first, so repeated checks do not stack labels and a card that
        // became free loses its own.
        item->removeChildByTag(kTagSameLabel, true);
        const FairyCardInfo& card = shownCards_[static_cast<size_t>(i)];
        // Hidden wins over same. If a slot holds card 501 of character 7, entry 501 is hidden and
        // entry 502, also of character 7, is greyed.
        bool hidden = false, same = false;
        for (int s = 0; s < kSlots; ++s) {
            if (deck_[s] <= 0) continue;
            if (deck_[s] == card.userFairyId) hidden = true;
            else if (inDeck[s] && inDeck[s]->mivetId == card.mivetId) same = true;
        }
        if (hidden) {
            menu->setVisible(false);
            menu->setEnabled(false);
        } else if (same) {
            item->setColor(kSameCharacter);
            if (kite::LabelTTF* label = kite::LabelTTF::create(sameText ? sameText : "", "Arial", 16)) {
                label->setPosition(kite::Vec2(30, 40));
                item->addChild(label, kZLabel, kTagSameLabel);
            }
            // The disabled menu is what keeps DeckScrollView2::touchBeganAction from selecting
            // this card; the grey alone would not.
            menu->setEnabled(false);
            menu->setVisible(true);
        } else {
            item->setColor(kWhite);
            menu->setEnabled(true);
            menu->setVisible(true);
        }
        setCardInfo(item, i);
    }
    // Packing has to wait until the visibility of the entries is settled.
    strip->plugItem();
}

// Fails without changing anything when an index is out of range or the card already sits in a
// slot, the target slot included. On success the new card replaces the slot's old one, and
// selectCheck, which runs after deck_ is written, brings the old card back into the strip if it is
// listed.
bool MivetRoomDeck::changeFromListToDeck(int slot, int entry) {
    if (slot < 0 || slot >= kSlots || entry < 0 || entry >= static_cast<int>(shownCards_.size())) return false;
    const int id = shownCards_[static_cast<size_t>(entry)].userFairyId;
    for (int s = 0; s < kSlots; ++s)
        if (deck_[s] == id) return false;
    deck_[slot] = id;
    giveSlotImage(slot);
    selectCheck();
    checkDeciedButton();
    return true;
}

// Does nothing until the subclass has assigned decide_. A slot value of 0 or less counts as empty.
void MivetRoomDeck::checkDeciedButton() {
    if (!decide_) return;
    bool any = false;
    for (int id : deck_) any |= id > 0;
    decide_->setEnabled(any);
    decide_->setColor(any ? kWhite : kGrey);
}

void MivetRoomDeck::setTouchEnabled(bool on) { kite::Layer::setTouchEnabled(on); }

void MivetRoomDeck::setListCard(int entry, int value) {
    (void)entry;
    (void)value;
}

// An empty hook that selectCheck calls once an entry's colour and visibility are set, so an
// override can add to the finished picture.
void MivetRoomDeck::setCardInfo(kite::MenuItemSprite* image, int entry) {
    (void)image;
    (void)entry;
}

// ---- tabs, sort, arrows ----------------------------------------------------------------------

void MivetRoomDeck::onTab(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (item) updateList(item->getTag(), 0);
}

// The window hangs under the deck's parent, inside the dim layer, so finding it doubles as the
// test for whether it is open.
SortWindow* MivetRoomDeck::getSortWindow() const {
    kite::Node* parent = getParent();
    kite::Node* dim = parent ? parent->getChildByTag(kTagSortDim) : nullptr;
    return dim ? dynamic_cast<SortWindow*>(dim->getChildByTag(kTagSortWindow)) : nullptr;
}

void MivetRoomDeck::openSortWindow(kite::Ref* sender) {
    (void)sender;
    kite::Node* parent = getParent();
    if (!parent || getSortWindow()) return;
    // The lock is taken before the layers are made, so the failure path below has to give it back.
    lockTouch(kTagSortWindow);
    kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    SortWindow* window = SortWindow::create();
    if (!dim || !window) {
        unlockTouch();
        return;
    }
    window->createUI(this, menu_selector(MivetRoomDeck::onSrotSelect));
    parent->addChild(dim, kZDim, kTagSortDim);
    dim->addChild(window, 1, kTagSortWindow);
    window->rootIn();
}

void MivetRoomDeck::onSrotSelect(kite::Ref* sender) {
    (void)sender;
    SortWindow* window = getSortWindow();
    if (!window) return;
    // The choice is read first because removing the dim layer takes the window with it. A negative
    // choice closes the window and leaves the list and its label as they were.
    const int choice = window->getSelectedID();
    window->rootOut();
    unlockTouch();
    if (kite::Node* parent = getParent()) parent->removeChildByTag(kTagSortDim, true);
    if (choice >= 0 && choice <= 12) updateList(tab_, choice);
    if (choice >= 0) {
        kite::Node* ui = getChildByTag(kTagInterface);
        if (auto* label = ui ? dynamic_cast<kite::LabelTTF*>(ui->getChildByTag(kTagSortLabel)) : nullptr)
            label->setString(UtilFunc::getSortText(choice));
    }
}

void MivetRoomDeck::updateDeck(float dt) {
    (void)dt;
    if (SortWindow* window = getSortWindow()) window->update();
    DeckScrollView2* strip = getDeckScroll();
    if (!strip || !arrowStart_ || !arrowEnd_) return;
    const float x = strip->getContentOffset().x;
    // The maximum offset is the start of the strip and the minimum its end, since the content
    // moves left as the player scrolls on.
    const float atStart = strip->maxContainerOffset().x;
    const float atEnd = strip->minContainerOffset().x;
    if (x != atStart) {
        arrowStart_->setVisible(true);
        arrowEnd_->setVisible(x != atEnd);
    } else {
        arrowEnd_->setVisible(true);
        arrowStart_->setVisible(false);
    }
}

}  // namespace mivetRoom
