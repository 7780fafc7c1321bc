// A scroll list whose entries can be long-pressed and dragged out of it: the
// base of the deck-building lists. A quick swipe scrolls; a press held more
// than 0.2 s greys the entry, and moving it then lifts a floating copy
// (the drag menu) that follows the finger while the list stays still.
//
//   DragMenu* floating = DragMenu::create(nullptr);
//   layer->addChild(floating, 10);
//   DragScrollView* list = DragScrollView::create(kite::Size(320, 80), floating);
//   list->setDirection(kite::kScrollViewDirectionHorizontal);
//   for (int i = 0; i < n; ++i) list->addChildSelf(names[i], kite::Vec2(30, 40), kite::Vec2(60, 0), i);
//   list->setContentSize(kite::Size(60 * n, 80));
//   layer->addChild(list);
//   // every frame of the owner:
//   list->update();
//   if (list->isTouchEnded() && list->getSelectID() >= 0) ... // a tap or a drop: the owner decides
//
// A tap never activates an entry: owners read isTouchEnded() and
// getSelectID(). What happens to a dragged copy (a drop on a deck slot,
// putting the entry back) is the owner's business.
//
// Drag state: 0 idle, 1 an enabled entry pressed, 3 the touch left the tap
// zone after a press (dragging, or scrolling once the press was given up).
// The touch-ended flag is set when a touch ends and cleared by update().
// The press is timed with one of UtilFunc's ten process-wide stopwatches;
// the view gives it back at every end, refusal and cancel of a touch, and
// as soon as a swipe turns into a scroll, so cancelled touches never run
// the stopwatches out.
//
// Entries (addChildSelf): for entry i an engine menu tagged i holding one
// item tagged 0 (normal picture, pressed picture tinted (166, 166, 166)),
// each with an enabled bit; a disabled entry cannot be pressed or dragged,
// touching it only scrolls. Entries are found by consecutive tags (a
// picture that fails leaves a gap, as in ScrollViewMenu).
//
// Autoreleased, owned by its parent; the drag menu is retained while set.
// Game thread only, inside the engine's touch dispatch and the owner's frame.
#pragma once
#include <vector>

#include "Widgets/ScrollView.h"

class DragMenu;
namespace kite {
class Menu;
class MenuItemSprite;
}  // namespace kite

class DragScrollView : public ScrollView {
public:
    typedef bool (DragScrollView::*Action)(int index);

    // Null on failure. The view at (0, 0), anchor (0, 0), offset (0, 0).
    static DragScrollView* create(const kite::Size& viewSize, DragMenu* dragMenu);
    ~DragScrollView() override;

    // Stores the drag menu and switches its own touch handling off.
    void setDragMenu(DragMenu* menu);
    DragMenu* getDragMenu() const { return m_pDragMenu; }

    // Entry i from one picture at start + i x step; nothing when the
    // picture cannot be made.
    void addChildSelf(const char* fileName, const kite::Vec2& start, const kite::Vec2& step, int i);

    kite::Node* getLayer() const { return getContainer(); }
    kite::Menu* getMenu(int i) const;
    kite::MenuItemSprite* getSprite(int i) const;
    void setSpritePos(int i, const kite::Vec2& at);
    // Item position plus the menu's, the container's and the view's.
    kite::Vec2 getSpritePos(int i) const;
    // The item box moved by the same three positions; empty when missing.
    kite::Rect getSpriteRect(int i) const;
    bool isSpriteEnable(int i) const;           // the item's visibility
    void visibleItemSprite(int i, bool visible);
    // The entry's enabled bit (an index beyond the bits reads false).
    bool isEntryEnabled(int i) const;
    void setEntryEnabled(int i, bool enabled);

    virtual void checkCollision(const kite::Vec2& point, Action action);
    virtual bool touchBeganAction(int index);
    virtual bool touchEndedAction(int index);

    // An entry is pressed, held more than LONG_PRESS_TIME, state not 0.
    bool isChangeDragMode() const;
    // The owner's per-frame step: the long-press grey, then the
    // touch-ended flag is cleared.
    void update();
    using ScrollView::update;
    // Greys the selected entry showing its normal picture, or back to white.
    void longPush(bool on);
    // Makes the drag menu's item a copy of entry i at its place, hidden.
    void changeDragMenu(int i);
    // The drag menu's item replaced by a copy of an entry's normal picture
    // (its texture shared) at `at`, tag 0; the copy, or null without a
    // picture (the menu is then left empty).
    static kite::MenuItemSprite* copyEntryOnto(DragMenu* menu, kite::MenuItemSprite* entry, const kite::Vec2& at);
    void unselected();   // every entry but the selected one
    void allUnselect();

    bool isTouchEnded() const { return m_isTouchEnded; }
    int getSelectID() const { return m_selectID; }
    void setSelectID(int i) { m_selectID = i; }
    int getDragState() const { return m_dragState; }
    int getStopwatch() const { return m_stopwatch; }

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

protected:
    // Gives the stopwatch back (if any); the slot becomes -1.
    void stopStopwatch();
    // The entries' items by consecutive tags from 0, up to the first
    // missing one, in one pass over the container (the lists run to
    // hundreds of cards and are walked on every move).
    std::vector<kite::MenuItemSprite*> entryItems() const;

    kite::Vec2 m_lastPoint{0, 0};     // the touch start, moved along while dragging
    kite::Vec2 m_currentPoint{0, 0};
    kite::Vec2 m_endPoint{0, 0};
    bool m_isMoved = false;           // the touch has left the tap zone
    int m_dragState = 0;
    bool m_isTouchEnded = false;
    int m_selectID = -1;
    int m_stopwatch = -1;
    DragMenu* m_pDragMenu = nullptr;
    std::vector<bool> m_enableBits;
};
