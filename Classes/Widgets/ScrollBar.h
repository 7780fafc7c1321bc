// The vertical scroll bar beside a list: a track with a slider that follows
// the list's scroll fraction.
//
//   ScrollBar* bar = ScrollBar::create(320, true);
//   bar->setPosition(kite::Vec2(270, 25));
//   frame->addChild(bar, 1, 1);
//   bar->updateCursor(list->getScrollPersent());   // every frame: -1 top .. 0 bottom
//
// Child tag 0 is the track (UtilFunc::makeScrollBar); the flag given at
// creation is kept and has no effect. Autoreleased, owned by its parent.
// Game thread only.
#pragma once
#include "engine/Layer.h"

class ScrollBar : public kite::Layer {
public:
    static constexpr int kTrackTag = 0;

    // Null on failure.
    static ScrollBar* create(int length, bool flag);

    // The slider for a vertical list's fraction (values outside -1 .. 0 are
    // held at the ends); nothing without a track.
    void updateCursor(float fraction);

    kite::Node* getTrack() const { return getChildByTag(kTrackTag); }
    bool getFlag() const { return flag_; }

private:
    bool flag_ = false;
};
