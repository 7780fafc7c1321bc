// The strip of owned cards under the deck panel: a horizontal DragScrollView
// whose entries are card pictures with their cost. A short tap asks for the
// card's detail; a press held 0.2 s lifts a copy of the card onto the
// floating drag menu, which then follows the finger until the owner decides
// what the drop does. It keeps the card record of every entry and hides,
// lays out and sorts its entries.
//
//   DragMenu* floating = mivet::DeckScrollView::createFloatingMenu();   // hidden, touch off
//   root->addChild(floating, 1000);
//   mivet::DeckScrollView* list = mivet::DeckScrollView::create(kite::Size(320, 120), cards, n,
//                                                               kite::Vec2(60, 70), kite::Vec2(60, 0), floating);
//   list->setDragMenuTarget(this, callfunc_selector(Scene::disableTouchMode));   // run when a card is lifted
//   list->eraseItem(cardInDeck);  list->plugItem();
//   ... every frame of the owner:
//   list->update();                                        // long press, culling, touch-ended flag
//   if (list->isTouchEnded() && list->getTappedID() >= 0) ...   // a tap: the card's detail
//
// Entries: for card i (of those whose picture could be made) an engine
// menu tagged i in the container, holding one item tagged 0: the card's
// "_l3" picture, pressed tinted (166, 166, 166), with the cost mark
// "deck_cstmk.png" and the cost ("%02d", Arial 10) at (10, 10) on it.
// Entry i always shows card record i (getCard(i)), also after sort. A
// hidden entry (its item hidden) has its menu disabled; plugItem packs the
// shown ones from the start point, and the content is at least the window
// wide. Entries whose screen x is not strictly between -60 and 420 are
// culled (menu hidden) each update.
//
// Touches (one at a time; a second finger is refused while the press
// timer runs): a touch whose signed offset sum stays within 10 points is a
// tap; leaving that zone before the card is lifted scrolls the strip for
// the rest of the touch. The lifted card (sound 5, once) follows the finger
// once it leaves the zone. A cancelled touch drops nothing and asks for
// no detail: the floating menu is hidden and the entry shown again.
//
// Kit helpers for other strips (the room's job deck): createFloatingMenu,
// createSpriteItem from file names, createArrow, liftCopy.
//
// Autoreleased, owned by its parent; the floating menu is retained while
// set. The drag-menu target is not retained. Game thread only.
#pragma once
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/UtilFunc.h"
#include "Widgets/DragScrollView.h"

namespace kite {
class Layer;
class MenuItemSprite;
class Sprite;
class Texture2D;
}  // namespace kite

namespace mivet {

class DeckScrollView : public DragScrollView {
public:
    static constexpr float kCullLeft = -60.0f;
    static constexpr float kCullRight = 420.0f;
    static constexpr int kLiftSE = 5;
    static constexpr float kCostX = 10, kCostY = 10;
    static constexpr float kArrowX = 30, kArrowY = 90;
    static constexpr int kRetagShift = 99999;
    static constexpr int kTagArrow = 10;  // the marker on the floating card (the item's pictures are 1 to 3)
    static constexpr const char* kCostMark = "deck_cstmk.png";
    static constexpr const char* kArrowPicture = "deck_catch_ar.png";
    static constexpr const char* kFloatingPicture = "card_dummy2.jpg";

    // ---- kit helpers
    // The floating drag menu: a "card_dummy2.jpg" item at (160, 240), menu
    // at (0, 0), hidden, its own touch off. Null when it cannot be made.
    static DragMenu* createFloatingMenu();
    // An entry item from two pictures: normal, and selected tinted (166,
    // 166, 166), with the cost mark and "%02d" of cost. Null when a picture
    // cannot be made. createSpriteItem(card) uses the card's "_l3" picture,
    // fetched when missing.
    static kite::MenuItemSprite* createSpriteItem(kite::Sprite* normal, kite::Sprite* selected, int cost);
    static kite::MenuItemSprite* createSpriteItem(const char* normalFile, const char* selectedFile, int cost);
    static kite::MenuItemSprite* createSpriteItem(const FairyCardInfo& card);
    // The "deck_catch_ar.png" marker at (30, 90); null when missing.
    static kite::Sprite* createArrow();
    // The floating menu's item becomes a copy of the entry's normal picture
    // at `at` (world = the menu's space at (0, 0)) with the marker on it;
    // the menu is hidden (the caller shows it).
    static void liftCopy(DragMenu* floating, kite::MenuItemSprite* entry, const kite::Vec2& at);

    // count is not used (the records decide). Null when the view fails.
    static DeckScrollView* create(const kite::Size& viewSize, const std::vector<FairyCardInfo>& cards, int count,
                                  const kite::Vec2& start, const kite::Vec2& step, DragMenu* dragMenu);

    // The container of the records' entries (records kept for those made).
    kite::Layer* createLayer(const std::vector<FairyCardInfo>& cards, const kite::Vec2& start, const kite::Vec2& step);
    void plugItem();
    void eraseItem(const FairyCardInfo& card);
    void restoreItem();
    int getVisibleItemNum() const;
    int getItemNum() const { return static_cast<int>(cards_.size()); }
    void sort(UtilFunc::CompFairyFunc compare);
    void reset();
    void setDragMenuTarget(kite::Ref* target, kite::SEL_CallFunc selector);
    void listMenuAutoVisibleAutoSet();

    const FairyCardInfo* getCard(int i) const;
    int getTappedID() const { return tappedID_; }
    const kite::Vec2& getStartPoint() const { return start_; }
    const kite::Vec2& getStep() const { return step_; }

    // ---- per frame and the long press
    virtual void update();
    using DragScrollView::update;
    virtual void longPush(bool on);
    virtual void changeDragMenu(int i);

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

    // The entry's menu and item by index, without a walk over the
    // container (the strip runs to a thousand cards and is walked every
    // frame); the base's getMenu(i) and getSprite(i) find the same nodes.
    kite::Menu* entryMenu(int i) const;
    kite::MenuItemSprite* entryItem(int i) const;
    // Shows or hides entry i's item (its menu is enabled again by plugItem).
    void visibleItemSprite(int i, bool visible);
    bool isSpriteEnable(int i) const;

private:
    DeckScrollView(const kite::Vec2& start, const kite::Vec2& step) : start_(start), step_(step) {}
    bool heldLongEnough() const;
    // An entry item: the pictures with the cost mark and the cost on them.
    static kite::MenuItemSprite* itemOf(kite::Sprite* normal, kite::Sprite* selected, kite::Sprite* mark, int cost);
    // The same on shared textures (the picture twice, the cost mark).
    static kite::MenuItemSprite* entryOf(kite::Texture2D* picture, kite::Texture2D* mark, int cost);

    kite::Vec2 start_;
    kite::Vec2 step_;
    std::vector<FairyCardInfo> cards_;
    std::vector<kite::Menu*> menus_;          // entry i's menu (the container owns them)
    std::vector<kite::MenuItemSprite*> items_;
    int tappedID_ = -1;
    kite::Ref* dragTarget_ = nullptr;
    kite::SEL_CallFunc dragSelector_ = nullptr;
};

}  // namespace mivet
