/*
 * Keeps a node's touch registration in step with whether it is running, and draws plain coloured
 * rectangles. While the layer is not running the setters only record their value; onEnter then
 * registers with it and onExit takes the registration back. On a running layer a changed mode or
 * priority is applied by unregistering and registering again. The colour layer adds a size, colour
 * and opacity and emits at most one rectangle command per draw.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace kite {

Layer* Layer::create() { return createNode<Layer>(); }

bool Layer::init() {
    Size win = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == kTouchesAllAtOnce)
        d->addStandardDelegate(this, touchPriority_, this);
    else
        d->addTargetedDelegate(this, touchPriority_, swallowsTouches_, this);
}

void Layer::unregister() { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

// An unchanged value returns early, so a running layer is not registered twice. Before the layer
// runs only the flag changes, and onEnter does the registering.
void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled) registerWithTouchDispatcher();
    else unregister();
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // The mode picks which add call is used, so the old registration has to go before the new one
    // is made.
    if (touchEnabled_ && running_) {
        unregister();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (touchEnabled_ && running_) {
        unregister();
        registerWithTouchDispatcher();
    }
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregister();
    Node::onExit();
}

LayerColor* LayerColor::create() { return createNode<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) return static_cast<LayerColor*>(l->autorelease());
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) return static_cast<LayerColor*>(l->autorelease());
    delete l;
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

// Layer::init is named in full: a virtual init() call would come back here through
// LayerColor::init without end. It also sets the window size, so the given size must follow it.
// Alpha becomes the node's opacity: (255, 0, 0, 128) is red at opacity 128.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    opacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(RenderState& rs) {
    // A fully transparent colour layer draws nothing the player could see.
    if (getDisplayedOpacity() == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    rs.list->add(makeDrawCommand(rs, DrawCommand::Rect));
}

}  // namespace kite
