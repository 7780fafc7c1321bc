// The character room's strip of owned cards under the deck slots: a
// horizontal DragScrollView whose long press is counted in frames (7) of
// the owner's update, not by a stopwatch, and whose entries are the
// owner's card pictures. A tap names the tapped entry; a press held 7
// frames lifts a copy of the card (with the catch marker) onto the
// floating drag menu once the finger moves, and the owner decides on
// release what the drop does.
//
//   auto* strip = mivetRoom::DeckScrollView2::create(kite::Size(320, 200), placeholder, 0,
//                                                  kite::Vec2(61, 100), kite::Vec2(61, 0));
//   strip->setDragMenu(floating);
//   strip->addEntry(item, i);   strip->plugItem();
//   ... every frame of the owner:
//   if (strip->isTouchEnded()) ... getTappedEntry() / getSelectID() (the pressed entry) ...
//   strip->update();            // the frame count, then the touch-ended flag cleared
//
// Entries: entry i is a one-item menu tagged i (its item tagged 0) in the
// container. A hidden entry is one whose menu is hidden; plugItem packs
// the shown ones at (30.5 + 61 k, 100) and puts the hidden ones 480 points
// below, without touch. The item a drag lifts is hidden until the drop.
//
// Touch rules: a move counts once the signed sum of its two offsets from
// the touch start exceeds 10 points (so +20/-20 never counts); a move
// before the 7th frame, or without a pressed entry, scrolls the strip and
// no drag can start in that touch. Long-press states: 0 idle, 1 pressed,
// 2 long press recognised (sound 5), 3 dragging.
//
// Autoreleased, owned by the deck's slot layer; the drag menu is retained
// while set. Game thread only.
#pragma once
#include <vector>

#include "Widgets/DragScrollView.h"

namespace kite {
class Sprite;
}

namespace mivetRoom {

class DeckScrollView2 : public DragScrollView {
public:
    static constexpr int kLongPressFrames = 7;
    static constexpr float kSlop = 10.0f;
    static constexpr int kPlaceholders = 100;
    static constexpr int kPlaceholderTwinTag = 1000000;
    static constexpr float kPitch = 61.0f;
    static constexpr float kFirstX = 30.5f;
    static constexpr float kEntryY = 100.0f;
    static constexpr float kHiddenDrop = 480.0f;
    static constexpr int kLongPressSE = 5;

    // The view with 100 placeholder entries of the placeholder's picture
    // (the owner's first list replaces them); number is not used. Null on
    // failure.
    static DeckScrollView2* create(const kite::Size& viewSize, kite::Sprite* placeholder, int number,
                                   const kite::Vec2& start, const kite::Vec2& step);

    // Entry i from its item (tag 0) in a new menu tagged i.
    void addEntry(kite::MenuItemSprite* item, int i);
    // Every entry removed.
    void clearEntries();
    int entryCount() const { return static_cast<int>(menus_.size()); }
    kite::Menu* entryMenu(int i) const;
    kite::MenuItemSprite* entryItem(int i) const;
    bool isEntryShown(int i) const;

    // Content width 61 count + 61 but at least 320 (height kept), offset (0, 0).
    void setListNum(int count);
    // Packs the shown entries; the content is 61 per shown entry + 61 wide,
    // at least the window.
    void plugItem();

    // Once a frame (the owner's).
    void update();
    using DragScrollView::update;

    // The scroll view's cancel handling (the engine's cancel stays the base's).
    virtual void ccTouchCanceled(kite::Touch* touch);

    bool touchBeganAction(int index) override;
    bool touchEndedAction(int index) override;
    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

    int getTappedEntry() const { return tapped_; }
    int getFrameCount() const { return frames_; }
    bool isMovedTouch() const { return m_isMoved; }

private:
    DeckScrollView2(const kite::Vec2& start, const kite::Vec2& step) : start_(start), step_(step) {}
    // The first shown entry under a screen point (tag order), or -1.
    int entryAt(const kite::Vec2& point) const;

    kite::Vec2 start_;
    kite::Vec2 step_;
    int frames_ = -1;       // frames since the touch began, -1 idle
    int tapped_ = -1;
    std::vector<kite::Menu*> menus_;   // entry i's menu (the container owns them)
};

}  // namespace mivetRoom
