// Layers: nodes that can take touches. A layer's touch-enabled flag registers
// it with the touch dispatcher while it is running.
//
//   class MyLayer : public kite::Layer {
//       bool init() override { if (!Layer::init()) return false; setTouchEnabled(true); return true; }
//       void touchesEnded(const kite::TouchSet& t) override { ... }
//   };
#pragma once
#include "engine/Node.h"
#include "engine/Touch.h"

namespace kite {

enum TouchMode { kTouchesAllAtOnce, kTouchesOneByOne };

class Layer : public Node, public StandardTouchDelegate, public TargetedTouchDelegate {
public:
    static Layer* create();
    bool init() override;
    bool isLayer() const override { return true; }

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    // Registers this layer with the dispatcher; menus and scroll views
    // override it to register one-by-one.
    virtual void registerWithTouchDispatcher();

    void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void keyBackClicked() {}

    void onEnter() override;
    void onExit() override;

protected:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallowsTouches_ = true;  // one-by-one mode
    TouchMode touchMode_ = kTouchesAllAtOnce;
    int touchPriority_ = 0;
    void unregister();
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void draw(RenderState& rs) override;
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
};

}  // namespace kite
