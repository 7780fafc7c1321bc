// The director: runs one scene at a time and drives the frame loop.
//
//   auto* d = kite::Director::getInstance();
//   d->setOpenGLView(kite::GLView::sharedOpenGLView());
//   d->runWithScene(scene);
//   d->mainLoop();   // one frame: scene switch, actions, schedules, draw list, pool drain
//
// replaceScene and pushScene take effect at the start of the next frame; a
// replaced scene is released then, a pushed-over one stays on the stack.
// Game thread only.
#pragma once
#include <vector>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/DrawList.h"
#include "engine/FrameStats.h"
#include "engine/GLView.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"

namespace kite {

class Scene;

enum Projection { kProjection2D = 0, kProjection3D = 1 };

class Director {
public:
    static Director* getInstance();
    // Null once the process is tearing down (static destruction order).
    static Director* getInstanceIfAlive();
    ~Director();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    size_t sceneStackSize() const { return stack_.size(); }

    // One frame.
    void mainLoop();
    // The frame time handed to actions and schedules. Fixed by default (the
    // animation interval) so runs are repeatable; the host may switch to the
    // wall clock.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void setFixedDeltaTime(float dt) { fixedDelta_ = dt; }
    void setUseWallClock(bool on) { wallClock_ = on; }
    float getDeltaTime() const { return delta_; }
    unsigned getTotalFrames() const { return frames_; }
    // The game clock: the sum of the frame times handed out so far (paused
    // frames do not count), so timed waits agree with the actions and
    // schedules under the fixed step.
    double getTotalTime() const { return totalTime_; }

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    void setContentScaleFactor(float s) { contentScale_ = s; }
    float getContentScaleFactor() const { return contentScale_; }
    // The frame-statistics display (frame rate, draw count, frame time),
    // drawn above everything at the end of the draw list while on.
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    const FrameStats& getFrameStats() const { return stats_; }
    void setGLDefaultValues() { ++glDefaultResets_; }
    unsigned glDefaultResets() const { return glDefaultResets_; }
    void setClearColor(const Color4F& c) { clearColor_ = c; }
    const Color4F& getClearColor() const { return clearColor_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    TouchDispatcher* getTouchDispatcher() { return &touches_; }
    // What the last frame drew.
    const DrawList& getDrawList() const { return drawList_; }
    // Visits the running scene again into the draw list (tests).
    void redraw();

    // ---- Coordinates and projection ----
    // View coordinates (design points, y down) to design coordinates (y up), and back.
    Vec2 convertToGL(const Vec2& view) const;
    Vec2 convertToUI(const Vec2& gl) const;
    // 3-D (default): nodes with a camera or a vertex z are seen in
    // perspective (60 degrees vertical field) from getZEye() in front of the
    // design frame's centre, so the plane z = 0 lands exactly on the design
    // frame. 2-D: orthographic, depth ignored.
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }
    float getZEye() const;
    Mat4 viewProjectionMatrix() const { return viewProjectionFor(getWinSize()); }
    // The same projection over a frame of another size (render textures).
    Mat4 viewProjectionFor(const Size& frame) const;
    // A render state for a visit into `list` over the design frame.
    RenderState makeRenderState(DrawList* list) const;

    // ---- Render targets (render textures) ----
    // Visits made with Node::visit() go to the innermost target.
    void pushRenderTarget(RenderState* rs) { targets_.push_back(rs); }
    void popRenderTarget() {
        if (!targets_.empty()) targets_.pop_back();
    }
    RenderState* currentRenderTarget() const { return targets_.empty() ? nullptr : targets_.back(); }

    // The back key from the renderer: goes to every running layer that
    // enabled the keypad.
    void dispatchKeyBack();

    // Drops every scene and schedule (tests start from a clean director).
    void reset();

private:
    Director();
    struct Pending {
        Scene* scene;
        bool replace;
    };
    void applyPending();
    GLView* view_ = nullptr;
    Scene* running_ = nullptr;
    std::vector<Scene*> stack_;
    std::vector<Pending> pending_;
    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    DrawList drawList_;
    DrawList overlay_;
    std::vector<RenderState*> targets_;
    FrameStats stats_;
    size_t sceneDraws_ = 0;  // commands of the last frame, the statistics' own left out
    Projection projection_ = kProjection3D;
    double interval_ = 1.0 / 60;
    float fixedDelta_ = 0;
    bool wallClock_ = false;
    double lastTime_ = -1;
    float delta_ = 0;
    double totalTime_ = 0;
    unsigned frames_ = 0;
    bool paused_ = false;
    float contentScale_ = 1;
    bool displayStats_ = false;
    unsigned glDefaultResets_ = 0;
    Color4F clearColor_;
};

}  // namespace kite
