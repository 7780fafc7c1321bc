// The GL view stand-in: the surface's frame size in pixels and the design
// resolution that is fitted into it.
#pragma once
#include "engine/Types.h"

namespace kite {

enum ResolutionPolicy {
    kResolutionExactFit = 0,
    kResolutionNoBorder = 1,
    kResolutionShowAll = 2,
};

class GLView {
public:
    // The one view of the process (the renderer's surface).
    static GLView* sharedOpenGLView();

    void setFrameSize(float w, float h) { frame_ = Size(w, h); updateScale(); }
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design frame lands on the surface, in pixels.
    Rect getViewPortRect() const { return viewport_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // A point on the surface (pixels, y down) to design points (y up).
    Vec2 frameToDesign(float px, float py) const;

private:
    void updateScale();
    Size frame_{640, 960};
    Size design_{320, 480};
    ResolutionPolicy policy_ = kResolutionShowAll;
    float scaleX_ = 2, scaleY_ = 2;
    Rect viewport_{0, 0, 640, 960};
};

}  // namespace kite
