// The room settings screen's paging list: a snapping scroll view whose
// container holds one-item menus (menu tag = entry index, item tag 0). A
// touch that stays within 5 points (the signed |dx + dy|) of where it began
// is a tap on the entry under it, which is activated when the touch ends;
// a larger move unselects it and scrolls the page instead.
//
//   mivetRoom::ScrollItemView* view = mivetRoom::ScrollItemView::create(container, kite::Size(320, 480));
//   view->setDirection(kite::kScrollViewDirectionHorizontal);
//   view->setSnapPitch(kite::Size(320, 480));
//   view->setSnapEnabled(true);
//   layer->addChild(view, 100, 652);
//   ... view->getSelectedEntry()       // the entry last activated, -1 before any
//
// The entries' items carry their own callbacks (the settings screen sets
// them); setClickCallBack points the first entries at the empty
// clickCallBack instead. A disabled item is selected and unselected but
// never activated. Autoreleased, owned by its parent. Game thread only.
#pragma once
#include "Widgets/SnapScrollView.h"

namespace mivetRoom {

class ScrollItemView : public SnapScrollView {
public:
    static constexpr float kTapSlop = 5;

    // At (0, 0), anchor (0, 0), content offset (0, 0), holding container.
    static ScrollItemView* create(kite::Node* container, const kite::Size& viewSize);

    kite::Menu* getMenu(int i) const { return getEntryMenu(i); }
    kite::MenuItem* getItem(int i) const { return getEntryItem(i); }
    // The item's box moved by the menu, the container and the view.
    kite::Rect getItemRect(int i) const { return getEntryRect(i); }
    // Horizontal: -offset x / (content width - view width); vertical: -offset
    // y / (content height - view height); held to [0, 1]; 0 otherwise and
    // for a content no larger than the view.
    float getScrollPersent() const;
    void allUnselected();

    bool touchBeganAction(int entry) override;
    bool touchEndedAction(int entry) override;
    virtual void setClickCallBack(int count);
    virtual void clickCallBack(kite::Ref* sender);

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;

    int getPressedEntry() const { return pressed_; }
    int getSelectedEntry() const { return chosen_; }
    bool isTouchActive() const { return touchActive_; }

protected:
    // A view of class T set up as create describes.
    template <class T>
    static T* makeView(kite::Node* container, const kite::Size& viewSize) {
        T* view = new T();
        if (!view->initWithViewSize(viewSize, container)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        view->setPosition({0, 0});
        view->setAnchorPoint({0, 0});
        view->setContentOffset({0, 0}, false);
        return view;
    }

    kite::Vec2 beganPoint_;
    kite::Vec2 currentPoint_;
    kite::Vec2 endPoint_;
    bool moving_ = false;
    bool touchActive_ = false;
    int pressed_ = -1;
    int chosen_ = -1;
};

}  // namespace mivetRoom
