/*
 * Wraps a track built by a shared helper and passes scroll fractions on to it; without a track the
 * bar still exists and updates do nothing.
 */
#include "Widgets/ScrollBar.h"

#include "Common/UtilFunc.h"

ScrollBar* ScrollBar::create(int length, bool flag) {
    auto* bar = new ScrollBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->flag_ = flag;
    if (kite::Layer* track = UtilFunc::makeScrollBar(length)) bar->addChild(track, 0, kTrackTag);
    return static_cast<ScrollBar*>(bar->autorelease());
}

void ScrollBar::updateCursor(float fraction) {
    if (kite::Node* track = getTrack()) UtilFunc::setScrollBar(track, fraction);
}
