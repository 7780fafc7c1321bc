// A whole-window colour layer that fades the screen in from its colour or
// out to it, with an optional callback between or after the fades.
//
//   FadeLayer* fade = FadeLayer::create(kite::Color4B{0, 0, 0, 255});
//   addChild(fade, 1000);
//   fade->start();                                   // opacity to 0: the scene appears
//   ...
//   fade->end(this, callfunc_selector(My::leave));   // opacity to 255, then leave()
//   if (fade->isStop()) ...                          // polled per frame; hides the layer when done
//
// The names are the screen's view: start() reveals the scene (the layer
// fades out), end() covers it (the layer fades in). Every fade runs as the
// layer's action tag 0 and makes the layer visible; the first isStop() that
// finds no fade running hides it. Callbacks run on the layer's action
// step; the target is not retained. Game thread only.
#pragma once
#include "engine/Layer.h"

class FadeLayer : public kite::LayerColor {
public:
    static constexpr int kFadeActionTag = 0;

    static FadeLayer* create();  // opaque white
    static FadeLayer* create(const kite::Color4B& colour);
    ~FadeLayer() override = default;

    void setFadeTime(float seconds) { fadeTime_ = seconds; }
    float getFadeTime() const { return fadeTime_; }

    void start();
    void start(kite::Ref* target, kite::SEL_CallFunc selector);
    void end();
    void end(kite::Ref* target, kite::SEL_CallFunc selector);
    // Fade-out, callback, fade-in.
    void startEnd(kite::Ref* target, kite::SEL_CallFunc selector);
    // Fade-in, callback, fade-out.
    void endStart(kite::Ref* target, kite::SEL_CallFunc selector);

    // False while a fade runs; otherwise hides the layer and gives true.
    bool isStop();

private:
    void run(uint8_t first, kite::Ref* target, kite::SEL_CallFunc selector, bool second);
    float fadeTime_ = 0.5f;
};
