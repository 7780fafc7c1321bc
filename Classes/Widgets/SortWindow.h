// The choice popup that slides in from the right: a scrolling list of rows
// in the common window frame with a close button under it. Either the 13
// card sort orders or a list of texts the caller gives. A tap on a row or
// on the close button calls the caller's selector (the row's item, or the
// close button's, as sender); the caller then asks getSelectedID.
//
//   SortWindow* w = SortWindow::create();
//   w->createUI(this, menu_selector(SceneFoo::onSort));              // the 13 sort orders
//   w->createUI(this, menu_selector(SceneFoo::onPick), texts, 4);    // or the caller's texts
//   addChild(w, 500, 2);
//   w->rootIn();                                                     // sound 13, slides in
//   ...
//   void SceneFoo::onSort(kite::Ref*) { int order = w->getSelectedID(); w->rootOut(); ... }
//
// Tree: child tag 0 the frame (283 x 370 at y 55); in it child tag 0 the
// ScrollViewMenu (283 x 370, vertical; its touch on only while the window
// is in), the close button (z 2) centred on the frame's lower edge and,
// for the sort form, child tag 1 the scroll bar. Rows are 50 points apart
// downward at x 141.5, each an engine sprite item (no sound of its own)
// tagged 0 in a one-item menu tagged with the row's index.
//
// The caller's form adds a scroll bar only when its list reports a scroll
// fraction above 0, which a vertical list never does: it shows no bar (and
// its callers never call update).
//
// The selected id is -1 until a row is tapped and survives hiding. The
// callback target is not retained. Game thread only; the owner calls
// update() every frame while the sort form is shown.
#pragma once
#include <string>

#include "engine/Layer.h"

class ScrollViewMenu;
class ScrollBar;

class SortWindow : public kite::LayerColor {
public:
    static constexpr int kTagFrame = 0;
    static constexpr int kTagList = 0;
    static constexpr int kTagBar = 1;
    static constexpr int kSortOrders = 13;
    static constexpr int kFrameHeight = 370;
    static constexpr float kFrameY = 55;
    static constexpr float kRowX = 141.5f;
    static constexpr float kRowPitch = 50;
    static constexpr float kRowImageX = -7;
    static constexpr float kLabelX = 23, kLabelY = 14;   // LABEL_OFFSET
    static constexpr float kShownX = 18.5f, kHiddenX = 800;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr int kSlideInSE = 13;
    static constexpr const char* kRowImage = "deck_popup_line.png";
    static constexpr const char* kCloseImage = "cmm_framebtn.png";

    // Row i's y of a list of count rows, and the list's content height: the
    // sort form (sortForm) puts its first row 10 points higher than the
    // caller's form does.
    static float rowY(int i, int count, bool sortForm);
    static float contentHeight(int count);

    static SortWindow* create();
    void createUI(kite::Ref* target, kite::SEL_MenuHandler selector);
    void createUI(kite::Ref* target, kite::SEL_MenuHandler selector, const char* const* texts, int count);

    void rootIn();
    void rootOut();
    using kite::LayerColor::update;
    void update();
    ScrollViewMenu* getScrollViewMenu() const;
    ScrollBar* getScrollBar() const;
    int getSelectedID() const;

private:
    void build(kite::Ref* target, kite::SEL_MenuHandler selector, const std::string* texts, int count, bool sortForm);
};
