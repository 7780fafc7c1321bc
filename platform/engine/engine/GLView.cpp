/*
 * Fits the design resolution into the surface's frame and maps surface points back through that
 * fit.
 */
#include "engine/GLView.h"

#include <algorithm>

namespace kite {

GLView* GLView::sharedOpenGLView() {
    static GLView view;
    return &view;
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = Size(w, h);
    policy_ = policy;
    updateScale();
}

void GLView::updateScale() {
    // A design side of zero or less leaves the last scale and viewport, which also avoids dividing
    // by zero.
    if (design_.width <= 0 || design_.height <= 0) return;
    float sx = frame_.width / design_.width, sy = frame_.height / design_.height;
    // Design 320 x 480 in a 1080 x 1920 frame gives ratios 3.375 and 4. Show-all takes 3.375 and
    // leaves bars 150 pixels high; no-border takes 4 and starts the viewport at x = -100.
    if (policy_ == kResolutionShowAll) sx = sy = std::min(sx, sy);
    else if (policy_ == kResolutionNoBorder) sx = sy = std::max(sx, sy);
    scaleX_ = sx;
    scaleY_ = sy;
    float vw = design_.width * sx, vh = design_.height * sy;
    viewport_ = Rect((frame_.width - vw) / 2, (frame_.height - vh) / 2, vw, vh);
}

Vec2 GLView::frameToDesign(float px, float py) const {
    float x = (px - viewport_.origin.x) / scaleX_;
    float yDown = (py - viewport_.origin.y) / scaleY_;
    return {x, design_.height - yDown};
}

}  // namespace kite
