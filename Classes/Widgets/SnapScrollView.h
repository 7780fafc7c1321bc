// The scroll view that runs its own gliding after a flick and, with
// snapping on, comes to rest on a multiple of a fixed pitch, so that a list
// of equally sized cells always stops on a cell boundary. The character
// room's paged item list derives from it, sets the pitch and the flag, and
// implements the entry actions.
//
//   class ScrollItemView : public SnapScrollView {
//       bool touchBeganAction(int entry) override;   // an entry pressed
//       bool touchEndedAction(int entry) override;   // an entry tapped
//   };
//   view->setSnapPitch(kite::Size(0, 60));
//   view->setSnapEnabled(true);
//   view->checkCollision(point, &SnapScrollView::touchBeganAction);
//
// Snap of one coordinate c with pitch p (its integer part): n = integer
// part of -c, q = n / p and r = n % p (toward zero), one more q when
// r > p / 2, the result -(p x q); 0 with snapping off or p 0 (checkPosX,
// checkPosY). A vertical view snaps y, a horizontal one x, a view that
// scrolls both ways is never snapped or steered.
//
// Gliding, one step a frame after a touch that moved ends: the container
// moves by the scroll distance, is held inside the bounds (the bounce
// insets when the view bounces), the distance loses what the bounds took
// and is then multiplied by 0.95; near the end (speed 1 to 2 points a
// frame on the snapped axis) the speed is steered one point a frame toward
// the last snap target. It stops at a speed of 1 or less on both axes or
// on a bound of an axis it scrolls, then relocates (clamped into the container offsets, then
// snapped) with the animated move.
//
// Entries (for checkCollision): the container's one-item menus tagged 0,
// 1, ... each holding its item tagged 0, up to the first missing tag.
// The entry actions do nothing here.
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include "Widgets/ScrollView.h"

namespace kite {
class Menu;
class MenuItem;
}  // namespace kite

class SnapScrollView : public ScrollView {
public:
    typedef bool (SnapScrollView::*Action)(int entry);

    static SnapScrollView* create(const kite::Size& viewSize, kite::Node* container);

    static float snap(float c, float pitch, bool enabled);
    float checkPosX(float x) const { return snap(x, snapPitch_.width, snapEnabled_); }
    float checkPosY(float y) const { return snap(y, snapPitch_.height, snapEnabled_); }

    void setSnapEnabled(bool on) { snapEnabled_ = on; }
    bool isSnapEnabled() const { return snapEnabled_; }
    void setSnapPitch(const kite::Size& pitch) { snapPitch_ = pitch; }
    const kite::Size& getSnapPitch() const { return snapPitch_; }
    kite::Vec2 getLastSnapTarget() const { return kite::Vec2(lastSnapX_, lastSnapY_); }

    // Entry i's menu and item, the item's box in the view's parent frame.
    kite::Menu* getEntryMenu(int i) const;
    kite::MenuItem* getEntryItem(int i) const;
    kite::Rect getEntryRect(int i) const;
    // For i = 0, 1, ... while entry i exists: a visible entry whose box
    // holds the point (the view's parent frame) gets action(i), until one
    // returns true.
    virtual void checkCollision(const kite::Vec2& point, Action action);
    virtual bool touchBeganAction(int entry) { return false; }
    virtual bool touchEndedAction(int entry) { return false; }

    void touchEnded(kite::Touch* touch) override;
    void deaccelerateScrolling(float dt) override;
    void relocateContainer(bool animated) override;

protected:
    float lastSnapX_ = 0, lastSnapY_ = 0;
    bool snapEnabled_ = false;
    kite::Size snapPitch_{0, 0};
};
