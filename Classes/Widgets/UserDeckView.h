// The deck panel: the player's five decks as pages side by side, each a
// 3 x 3 grid of card slots with its line and deck totals, the leader's
// skill and the buttons that make it the main, offensive or defensive
// deck. It edits a copy of the game state's decks: in confirm mode (0) the
// pages swipe and a card opens its detail; in organize mode (1) the slots
// of the shown deck are dragged between places and out of the deck and
// take cards dropped from the owner's list. Its owner reads the copy and
// saves it; the panel writes the game state itself only in clearDeck.
//
//   UserDeckView* panel = new UserDeckView();   // autoreleased already
//   panel->setClearCallback(this, menu_selector(Scene::clearDeck));   // before the build
//   root->addChild(panel, 400, 0);
//   ... one call a frame until it answers true:
//   if (panel->createUI2(0)) {
//       panel->setLockRoot(this);
//       panel->setReplaceCallback(this, callfunc_selector(Scene::termScene));
//       panel->deckChangeSub(panel->getUserDeck().mainDeckIndex, false);
//   }
//   panel->changeUI(1);                           // organize: the slots drag
//   if (panel->isSlotTapped()) ...               // an empty slot tapped in confirm mode
//   const UserDeck& edited = panel->getUserDeck();
//
// Pages: child tag d (0 to 4) at z 300, laid out from "user_deck.ini".
// On a page: 1000 + slot the slot's DeckDragMenu (z 299; 301 while
// dragged, 298 for the others), 41 - slot the slot's home box, 50 - slot
// its highlight sheet, 200 + line, 203 + line and 206 + line the line's
// HP, attack and "cost/limit" (red over the limit), 209 to 211 the deck's
// HP, attack and "cost/limits", 212 and 213 the leader skill's name and
// text, 12, 11 and 10 the main, offensive and defensive buttons (live only
// while the deck is complete: slots 1, 4 and 7 hold cards), 8, 7, 9 and
// 53, 52, 51 their marks in the two modes, 23 a confirm-mode box, 62, 54,
// 55, 56, 63 organize-mode boxes (62 the clear button when the owner gave
// one), 57 + d and 2 + d the page's titles. The panel's own children: the
// page dots (kTagDot + n), the current dot (kTagDotMarker), the arrows,
// the dark layer (20130313) and, while open, the card detail (20130311).
//
// Swipes (confirm mode): page positions, edges and releases follow
// UserDeckRules; a slide takes ten frames and shows the pages it passes
// (a slide back in place shows the page and both neighbours); touches are
// ignored while a slide runs. A tap on a card opens its detail; a tap on
// an empty slot sets the slot-tapped flag for the owner.
//
// Slot drops (organize mode, update every frame): on another slot the two
// swap (sound 21), on its own slot the card goes back (sound 3), anywhere
// else it leaves the deck (sound 22) and the card-removed flag is set; a
// release without a move opens the detail. A swap, a removal and a detail
// rebuild the slot menus: nothing keeps a pointer to a replaced one.
//
// Pictures: card pictures are taken from the cache only (the owner's
// download queue fetched them); one that is missing leaves a blank slot
// that still counts in totals and checks.
//
// Callback targets and the lock root are not retained and must outlive
// the panel. Autoreleased, owned by its parent; owns its touch lock and
// layout table. Game thread only.
#pragma once
#include <array>
#include <memory>

#include "Common/OrderTable.h"
#include "Common/UserDeck.h"
#include "Widgets/UserDeckRules.h"
#include "engine/Layer.h"
#include "zephra/base/scene/ZPInteractionControl.h"

class CardDetail;
class DarkLayer;
class DeckDragMenu;
class SpriteButton;
namespace kite {
class LabelTTF;
class MenuItem;
class Sprite;
}  // namespace kite

class UserDeckView : public kite::Layer {
public:
    // Where a card shown in the detail panel sits (UserDeckRules::Place).
    enum DeckPlace { DECK_PLACE_NONE = 0, DECK_PLACE_LINE_LEADER = 2, DECK_PLACE_DECK_LEADER = 3 };

    // ---- page children
    static constexpr int kTagSlotMenu = 1000;   // + slot
    static constexpr int kTagHomeBox = 41;      // - slot
    static constexpr int kTagSheet = 50;        // - slot
    static constexpr int kTagLineHp = 200;      // + line
    static constexpr int kTagLineAtk = 203;     // + line
    static constexpr int kTagLineCost = 206;    // + line
    static constexpr int kTagDeckHp = 209;
    static constexpr int kTagDeckAtk = 210;
    static constexpr int kTagDeckCost = 211;
    static constexpr int kTagSkillName = 212;
    static constexpr int kTagSkillText = 213;
    static constexpr int kTagMainButton = 12;
    static constexpr int kTagAtkButton = 11;
    static constexpr int kTagDefButton = 10;
    static constexpr int kTagMainMark = 8;
    static constexpr int kTagAtkMark = 7;
    static constexpr int kTagDefMark = 9;
    static constexpr int kTagMainMarkOrganize = 53;
    static constexpr int kTagAtkMarkOrganize = 52;
    static constexpr int kTagDefMarkOrganize = 51;
    static constexpr int kTagConfirmBox = 23;
    static constexpr int kTagClearBox = 62;
    static constexpr int kTagConfirmTitle = 57;  // + deck
    static constexpr int kTagOrganizeTitle = 2;  // + deck
    static constexpr int kTagDotBox = 22;        // - n, on page 0
    static constexpr int kTagRightArrowBox = 0;  // on page 0
    static constexpr int kTagLeftArrowBox = 1;   // on page 0
    static constexpr int kSlotZ = 299, kSlotDraggedZ = 301, kSlotOtherZ = 298;
    // ---- the panel's own children
    static constexpr int kTagDot = 100;  // + n
    static constexpr int kTagDotMarker = 110;
    static constexpr int kTagRightArrow = 111;
    static constexpr int kTagLeftArrow = 112;
    static constexpr int kTagDark = 20130313;
    static constexpr int kTagCardDetail = 20130311;
    static constexpr int kPageZ = 300;
    static constexpr int kDetailZ = 10000;
    // ---- sounds
    static constexpr int kSeSlide = 18, kSeSwap = 21, kSeHome = 3, kSeRemove = 22, kSeDetail = 2;
    static constexpr float kCardScale = 0.68f;
    static constexpr const char* kLayout = "user_deck.ini";
    static constexpr const char* kSlotPicture = "fairy_00010_t.png";
    static constexpr const char* kDotPicture = "cmm_point_other.png";
    static constexpr const char* kDotMarkerPicture = "cmm_pint_on.png";
    static constexpr const char* kRightArrowPicture = "cmm_bace_arr.png";
    static constexpr const char* kLeftArrowPicture = "cmm_bace_arl.png";

    // A line's sums over its filled slots.
    struct LineInfo {
        int hp = 0;       // card HP plus the ovals' HP bonus
        int attack = 0;
        int cost = 0;
        int element = UserDeckRules::kNoElement;  // of the middle slot's card
    };
    // Slide states.
    enum { SLIDE_IDLE = -1, SLIDE_START = 0, SLIDE_MOVING = 1, SLIDE_FINISH = 2 };

    // Autoreleased on construction; the owner adds it.
    UserDeckView();
    ~UserDeckView() override;

    // ---- build and modes
    // One stage a call (0: the copy of the game state's decks; 1: a page a
    // call, five times; 2: clear buttons, dots, arrows, slot menus, places,
    // dark layer); true once the panel is complete.
    bool createUI2(int mode);
    void changeUI(int mode);
    void changeUISub(int mode, int deck);
    int getMode() const { return mode_; }
    bool isBuilt() const { return buildStage_ > 2; }

    // ---- pages
    void deckChangeSub(int deck, bool animate);
    void updateDeckPos(bool animate);
    void updateDeckPosSub(bool animate, int centre);
    void slideDeck();
    void updateArrows();

    // ---- per frame (scheduled by the build)
    void update();
    void update(float dt) override { update(); }

    // ---- slots
    virtual void toCardDetail(UserDeckSub slot, DeckPlace place);
    void autoDeckCopy();
    void clearDeck();
    void removeCard(int slot);
    void changeDeckDragMenu(int a, int b);
    void update3x3CardTexture(int deck);
    void update3x3CardTextureSub(int deck);
    void update3x3LineDetail();
    void updateDeckInfo(int deck);
    LineInfo getLineInfo(int line) const;
    LineInfo getLineInfo(int deck, int line) const;
    UserDeckSub getCurrentDeckSub(int slot) const;
    UserDeckSub getCurrentDeckSub(int line, int column) const;
    // Writes a slot of the current deck in the copy.
    void setCurrentDeckSub(int slot, const UserDeckSub& value);
    DeckDragMenu* getDeckMenu(int deck, int slot) const;
    DeckDragMenu* getDeckMenu(int deck, int line, int column) const;
    kite::Node* getDeckInfoLayer() const;
    kite::Node* getPage(int deck) const;
    CardDetail* getCardDetail() const;
    void setDragFlag(bool on);
    void setDragFlagSub(bool on, int slot);
    void set3x3TouchEnable(bool on) { gridTouch_ = on; }
    bool is3x3TouchEnable() const { return gridTouch_; }
    void blinkSheet(int slot);
    void invisibleBlinkSheet();
    // The slot's picture (cached file only) as an image item at the card
    // scale; null when the file is not there.
    static kite::MenuItem* cardItem(const char* fileName);

    // ---- main, offensive and defensive deck
    void setMainTab(int deck);
    void setAtkTab(int deck);
    void setDefTab(int deck);
    void setMainTabSub(int deck);
    void setAtkTabSub(int deck);
    void setDefTabSub(int deck);
    void setMainTab1(kite::Ref* = nullptr) { setMainTab(0); }
    void setMainTab2(kite::Ref* = nullptr) { setMainTab(1); }
    void setMainTab3(kite::Ref* = nullptr) { setMainTab(2); }
    void setMainTab4(kite::Ref* = nullptr) { setMainTab(3); }
    void setMainTab5(kite::Ref* = nullptr) { setMainTab(4); }
    void setAtkTab1(kite::Ref* = nullptr) { setAtkTab(0); }
    void setAtkTab2(kite::Ref* = nullptr) { setAtkTab(1); }
    void setAtkTab3(kite::Ref* = nullptr) { setAtkTab(2); }
    void setAtkTab4(kite::Ref* = nullptr) { setAtkTab(3); }
    void setAtkTab5(kite::Ref* = nullptr) { setAtkTab(4); }
    void setDefTab1(kite::Ref* = nullptr) { setDefTab(0); }
    void setDefTab2(kite::Ref* = nullptr) { setDefTab(1); }
    void setDefTab3(kite::Ref* = nullptr) { setDefTab(2); }
    void setDefTab4(kite::Ref* = nullptr) { setDefTab(3); }
    void setDefTab5(kite::Ref* = nullptr) { setDefTab(4); }

    // ---- card detail
    void closeCardDetail();
    void closeCardDetailItem(kite::Ref*) { closeCardDetail(); }
    void invisibleCardDetail();

    // ---- touches (confirm mode)
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    void touchesCancelled(const kite::TouchSet& touches) override { ccTouchesCanceled(touches); }
    virtual void ccTouchesCanceled(const kite::TouchSet& touches);
    int collisionCheck3x3(const kite::Vec2& point) const;
    bool tapEmpty(const kite::Vec2& begin, const kite::Vec2& end) const;

    // ---- the owner's settings and flags
    void setClearCallback(kite::Ref* target, kite::SEL_MenuHandler selector);
    void setReplaceCallback(kite::Ref* target, kite::SEL_CallFunc selector);
    void setLockRoot(kite::Node* root) { lockRoot_ = root; }
    bool isCardRemoved() const { return cardRemoved_; }
    void clearCardRemoved() { cardRemoved_ = false; }
    bool isSlotTapped() const { return slotTapped_; }
    void clearSlotTapped() { slotTapped_ = false; }
    bool isSwiped() const { return swiped_; }
    bool isEdgeBlocked() const { return edgeBlocked_; }
    void setSwipeEnabled(bool on) { swipeEnabled_ = on; }

    // ---- state
    const UserDeck& getUserDeck() const { return userDeck_; }
    void setUserDeck(const UserDeck& decks) { userDeck_ = decks; }
    int getCurrentDeck() const { return currentDeck_; }
    int getTargetDeck() const { return targetDeck_; }
    int getSlideState() const { return slideState_; }
    int getTouchedSlot() const { return touchedSlot_; }
    float getPageBaseX(int deck) const { return UserDeck::validDeck(deck) ? baseX_[deck] : 0; }

private:
    void buildPage(int deck);
    DeckDragMenu* createDeckDragMenu(kite::Node* page, int slot);
    void fillSlotMenu(DeckDragMenu* menu, const UserDeckSub& value);
    SpriteButton* pageButton(kite::Node* page, int tag) const;
    void replaceByButton(kite::Node* page, int boxTag, kite::SEL_MenuHandler handler, kite::Ref* target);
    kite::LabelTTF* pageLabel(kite::Node* page, int tag) const;
    void placeLabels(kite::Node* page, int mode);
    void setMarks(int mainDeck, int atkDeck, int defDeck);
    void showOrganizeMarks(kite::Node* page, int deck);
    kite::Vec2 boxPosition(int tag) const;
    std::array<kite::Rect, UserDeck::kSlots> hitBoxes(int deck) const;
    void handleSlotRelease(int slot);

    UserDeck userDeck_;
    int currentDeck_ = 0;
    int targetDeck_ = 0;
    kite::Vec2 touchBegin_{0, 0};
    kite::Vec2 touchNow_{0, 0};
    float baseX_[UserDeck::kDecks] = {};
    float targetX_[UserDeck::kDecks] = {};
    float step_[UserDeck::kDecks] = {};
    int frames_[UserDeck::kDecks] = {};
    int slideState_ = SLIDE_IDLE;
    int touchedSlot_ = -1;
    bool gridTouch_ = true;
    bool cardRemoved_ = false;
    kite::Ref* clearTarget_ = nullptr;
    kite::SEL_MenuHandler clearSelector_ = nullptr;
    kite::Ref* replaceTarget_ = nullptr;
    kite::SEL_CallFunc replaceSelector_ = nullptr;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    kite::Node* lockRoot_ = nullptr;
    int mode_ = 0;
    float moveDelta_ = 0;
    bool edgeBlocked_ = false;
    bool slotTapped_ = false;
    bool swiped_ = false;
    int buildStage_ = 0;
    int pagesBuilt_ = 0;
    bool swipeEnabled_ = true;
    bool touchActive_ = false;  // a touch began while the panel took touches
    OrderTable layout_;
};
