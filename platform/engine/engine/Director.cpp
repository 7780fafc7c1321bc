/*
 * Runs the frame loop around a stack of scenes. Scene requests are queued with a retain and
 * applied at the start of mainLoop; then actions and schedules advance unless paused, the running
 * scene is visited into the draw list, and the autorelease pool is drained last. Outside the loop,
 * the same render state setup serves other visits, the back key is passed to layers, and reset
 * releases the scenes.
 */
#include "engine/Director.h"

#include <chrono>
#include <cmath>
#include <functional>

#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace kite {

namespace {
// Set by the constructor and cleared by the destructor, so getInstanceIfAlive gives null before
// the first getInstance call as well as after teardown.
bool g_alive = false;
}

Director* Director::getInstance() {
    static Director director;
    return &director;
}

Director* Director::getInstanceIfAlive() { return g_alive ? getInstance() : nullptr; }

Director::Director() { g_alive = true; }
Director::~Director() { g_alive = false; }

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : GLView::sharedOpenGLView()->getDesignResolutionSize();
}

Size Director::getWinSizeInPixels() const {
    Size s = getWinSize();
    return {s.width * contentScale_, s.height * contentScale_};
}

void Director::setAnimationInterval(double seconds) { interval_ = seconds; }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // A queued scene counts as running, so a second call before the first frame also becomes a
    // replace.
    if (running_ || !stack_.empty() || !pending_.empty()) {
        engineLog("runWithScene while a scene runs; replacing");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    pending_.push_back({scene, true});
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    pending_.push_back({scene, false});
}

void Director::applyPending() {
    // The queue may grow while scenes enter; take one at a time.
    while (!pending_.empty()) {
        // Copied and erased before the callbacks run, because onEnter may queue another scene and
        // reallocate the vector.
        Pending p = pending_.front();
        pending_.erase(pending_.begin());
        Scene* old = running_;
        // The old scene leaves before the new one enters. Only a replaced scene is cleaned up and
        // released; one that is pushed over keeps its retain on the stack.
        if (old) old->onExit();
        if (p.replace && !stack_.empty()) {
            Scene* gone = stack_.back();
            stack_.pop_back();
            if (gone == old) {
                old->cleanup();
            }
            gone->release();
        }
        stack_.push_back(p.scene);  // takes the retain made when queued
        running_ = p.scene;
        engineInfo("scene %s", running_->describe().c_str());
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop() {
    float dt;
    if (wallClock_) {
        double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        // lastTime_ starts at -1, so the first wall-clock frame, which has nothing to measure
        // from, takes the animation interval.
        dt = lastTime_ < 0 ? static_cast<float>(interval_) : static_cast<float>(now - lastTime_);
        lastTime_ = now;
    } else {
        dt = fixedDelta_ > 0 ? fixedDelta_ : static_cast<float>(interval_);
    }
    delta_ = dt;
    // Done before the updates and even while paused, so a scene queued during the last frame is
    // entered before this frame's time is handed out.
    applyPending();
    if (!paused_) {
        totalTime_ += dt;
        actions_.update(dt);
        scheduler_.update(dt);
    }
    redraw();
    ++frames_;
    stats_.record(dt, sceneDraws_);
    // Last, so objects autoreleased during the frame survive until it has been drawn.
    AutoreleasePool::instance()->drain();
}

void Director::redraw() {
    drawList_.clear();
    if (running_) {
        overlay_.clear();
        RenderState rs = makeRenderState(&drawList_);
        rs.overlay = &overlay_;
        running_->visit(rs);
        // Appended after the scene's own commands, so the overlay is drawn on top wherever its
        // nodes sit in the tree.
        for (const DrawCommand& c : overlay_.commands()) drawList_.add(c);
        overlay_.clear();
    }
    sceneDraws_ = drawList_.size();
    if (displayStats_) stats_.draw(drawList_);
}

Vec2 Director::convertToGL(const Vec2& view) const { return {view.x, getWinSize().height - view.y}; }
Vec2 Director::convertToUI(const Vec2& gl) const { return {gl.x, getWinSize().height - gl.y}; }

float Director::getZEye() const {
    // tan(30 degrees): half the 60-degree field spans half the frame height.
    return getWinSize().height / 2 / std::tan(static_cast<float>(M_PI) / 6);
}

Mat4 Director::viewProjectionFor(const Size& s) const {
    // A frame without area would mean dividing by zero below, so it gets a default matrix.
    if (s.width <= 0 || s.height <= 0) return {};
    if (projection_ == kProjection2D) {
        // Orthographic over the design frame, depth within +-1024 points.
        Mat4 o;
        // Together with the -1 offsets this maps 0..width and 0..height onto -1..1: at width 480,
        // x = 480 gives 2 - 1 = 1.
        o.m[0] = 2 / s.width;
        o.m[5] = 2 / s.height;
        o.m[10] = -1.0f / 1024;
        o.m[12] = -1;
        o.m[13] = -1;
        return o;
    }
    float z = s.height / 2 / std::tan(static_cast<float>(M_PI) / 6);
    Mat4 p = Mat4::perspective(60, s.width / s.height, 0.1f, z * 2);
    Mat4 v = Mat4::lookAt(s.width / 2, s.height / 2, z, s.width / 2, s.height / 2, 0, 0, 1, 0);
    return p * v;
}

RenderState Director::makeRenderState(DrawList* list) const {
    RenderState rs;
    rs.list = list;
    rs.viewProjection = viewProjectionMatrix();
    rs.viewSize = getWinSize();
    return rs;
}

void Director::dispatchKeyBack() {
    if (!running_) return;
    // Layers are collected before any is called, so a handler that adds or removes children does
    // not disturb the walk.
    std::vector<Layer*> layers;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (n->isLayer()) {
            auto* l = static_cast<Layer*>(n);
            if (l->isKeypadEnabled() && l->isRunning()) layers.push_back(l);
        }
        for (Node* c : n->getChildren()) walk(c);
    };
    walk(running_);
    for (Layer* l : layers) l->keyBackClicked();
}

void Director::reset() {
    for (auto& p : pending_) p.scene->release();
    pending_.clear();
    // The running scene is also on the stack, so it must exit and be cleaned up before the loop
    // below releases what may be its last reference.
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    for (Scene* s : stack_) s->release();
    stack_.clear();
    running_ = nullptr;
    touches_.removeAllDelegates();
    AutoreleasePool::instance()->drain();
    drawList_.clear();
    targets_.clear();
    paused_ = false;
    displayStats_ = false;
    projection_ = kProjection3D;
    stats_.reset();
}

}  // namespace kite
