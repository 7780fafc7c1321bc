// The base of the character room's card decks: three deck slots at the
// top (made by the subclass), a strip of the player's owned cards below
// them (DeckScrollView2), drag and drop between them, the card detail
// panel and a sliding message window. A card is long-pressed in the strip
// and dragged onto a slot; a slot's card is dragged onto another slot to
// swap, or off the slots to empty its slot; a tap opens the card's detail.
//
//   class MyDeck : public mivetRoom::MivetRoomDeck { ... };   // the subclass makes the slots
//   deck->createUI();                 // layers, floating menu, strip, the first list
//   scene->addChild(deck, 2, 200);    // the panels are built on the parent
//   deck->setDetailCallBack(scene, callfunc_selector(Scene::termScene));
//
// Children by tag: 0 the slot layer (the strip tag 7 z 2, the slots 30000
// to 30002 z 100), 1 the interface layer, 2 the arrow layer, 3 an empty
// layer for subclasses, 2000 the floating drag menu (z 302). On the
// parent: the detail panel (dimming 15001, panel 15000), the message
// window (dimming 10500, content 2500) and subclass dialogs (dimming
// 10500, content 10501), each dimming layer black alpha 128, z 200.
//
// Slots hold user card ids (0 or less: empty). The strip shows the shown
// cards (the owned cards filtered and sorted by updateList); strip entry i
// is shown card i.
//
// The slots take touches only while the deck's own touch flag is on, so
// a touch lock (a dialog over the deck) keeps them deaf.
//
// Ownership: nodes belong to the tree; the deck owns its touch lock. The
// detail callback target is not retained. Game thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "engine/Layer.h"
#include "zephra/base/scene/ZPInteractionControl.h"

class DragMenu;
namespace kite {
class Menu;
class MenuItemSprite;
}  // namespace kite

namespace mivetRoom {

class CardDragMenu;
class DeckScrollView2;

class CardDragLayer : public kite::Layer {
public:
    static constexpr int kSlots = 3;
    // ---- children
    static constexpr int kTagSlotLayer = 0;
    static constexpr int kTagInterface = 1;
    static constexpr int kTagArrowLayer = 2;
    static constexpr int kTagFreeLayer = 3;
    static constexpr int kTagFloating = 2000;
    static constexpr int kTagStrip = 7;
    static constexpr int kTagSlot = 30000;  // + slot
    // ---- on the parent
    static constexpr int kTagDetailDim = 15001;
    static constexpr int kTagDetail = 15000;
    static constexpr int kTagMessageDim = 10500;
    static constexpr int kTagMessage = 2500;
    static constexpr int kTagDialog = 10501;
    static constexpr int kTagSameLabel = 1100;
    // ---- sounds and pictures
    static constexpr int kSeEmptied = 22;
    static constexpr const char* kEmptySlotPicture = "skill_L.png";
    static constexpr const char* kPlaceholder = "card_dummy.jpg";
    static constexpr float kStripScale = 69.0f / 76.0f;
    static constexpr int kMessageSameCharacter = 1169;

    CardDragLayer();
    ~CardDragLayer() override;

    void onEnter() override;

    // ---- the family's operations, in slot order
    virtual void btMember(kite::Ref* sender);
    virtual void changeDeckDragMenu(int from, int to);
    virtual bool changeFromListToDeck(int slot, int entry);
    virtual void updateList(int tab, int sort);
    virtual void selectCheck();
    virtual void checkDeciedButton();
    virtual void toMessageSamemivet();

    void createUI();
    CardDragMenu* getDeckMenu(int slot) const;
    DeckScrollView2* getDeckScroll() const;
    kite::Node* getLayer() const;
    kite::Menu* getListMenu(int entry) const;
    kite::MenuItemSprite* getListItem(int entry) const;
    DragMenu* getFloatingMenu() const;
    void setDetailCallBack(kite::Ref* target, kite::SEL_CallFunc selector);
    void toCardDetail(int userFairyId);
    void closeCardDetail(kite::Ref* sender);
    void createMessageWindow(const char* text);
    void closeMessageWindow(kite::Ref* sender);
    void closeDialog();
    void removeDeck(int slot);
    void addList(const FairyCardInfo& card, int entry, const kite::Vec2& start, const kite::Vec2& step);
    void update(float dt) override;
    void deckDragUpdate();
    void listDragUpdate();
    // An empty slot item's handler (slots record nothing on a tap).
    void onEmptySlot(kite::Ref* sender);

    // ---- what owners and tests read
    int getDeck(int slot) const { return slot >= 0 && slot < kSlots ? deck_[slot] : 0; }
    const std::vector<FairyCardInfo>& getAllCards() const { return allCards_; }
    const std::vector<FairyCardInfo>& getShownCards() const { return shownCards_; }
    // The owned card of that id among all cards; null when none.
    const FairyCardInfo* findCard(int userFairyId) const;
    // Whether a card of the same character, another card, sits in a slot.
    bool sameCharacterInDeck(const FairyCardInfo& card) const;
    // A slot or strip item of the card's size-1 picture (pressed tinted
    // 166), disabled; null when the picture cannot be made.
    static kite::MenuItemSprite* cardItem(const FairyCardInfo& card, std::string* fileName = nullptr);

protected:
    // Records the touch flags under the parent and lets only tag take touches.
    void lockTouch(int tag);
    void unlockTouch();
    void giveSlotImage(int slot);

    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    int deck_[kSlots] = {0, 0, 0};
    std::vector<FairyCardInfo> allCards_;
    std::vector<FairyCardInfo> shownCards_;
    kite::Ref* detailTarget_ = nullptr;
    kite::SEL_CallFunc detailSelector_ = nullptr;
    bool locked_ = false;
};

}  // namespace mivetRoom
