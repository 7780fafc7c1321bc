/*
 * Runs each kind of fade through one private method, run(), which queues the fades and the
 * callback as a single tagged sequence. isStop() looks for that tag, so the two must agree on it.
 */
#include "Widgets/FadeLayer.h"

#include <vector>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"

FadeLayer* FadeLayer::create() { return create(kite::Color4B{255, 255, 255, 255}); }

FadeLayer* FadeLayer::create(const kite::Color4B& colour) {
    auto* layer = new FadeLayer();
    kite::Size win = kite::Director::getInstance()->getWinSize();
    if (layer->initWithColor(colour, win.width, win.height)) return static_cast<FadeLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

// Fades to `first`, calls back, then fades to the opposite end if `second` is set: startEnd() goes
// to 0, calls, then goes to 255.
void FadeLayer::run(uint8_t first, kite::Ref* target, kite::SEL_CallFunc selector, bool second) {
    std::vector<kite::FiniteTimeAction*> steps;
    steps.push_back(kite::FadeTo::create(fadeTime_, first));
    if (target && selector) steps.push_back(kite::CallFunc::create(target, selector));
    if (second) steps.push_back(kite::FadeTo::create(fadeTime_, first == 0 ? 255 : 0));
    kite::Action* seq = kite::Sequence::create(steps);
    if (!seq) return;
    seq->setTag(kFadeActionTag);
    // An earlier isStop() may have hidden the layer, and the fade would then not be seen.
    setVisible(true);
    runAction(seq);
}

void FadeLayer::start() { run(0, nullptr, nullptr, false); }
void FadeLayer::start(kite::Ref* target, kite::SEL_CallFunc selector) { run(0, target, selector, false); }
void FadeLayer::end() { run(255, nullptr, nullptr, false); }
void FadeLayer::end(kite::Ref* target, kite::SEL_CallFunc selector) { run(255, target, selector, false); }
void FadeLayer::startEnd(kite::Ref* target, kite::SEL_CallFunc selector) { run(0, target, selector, true); }
void FadeLayer::endStart(kite::Ref* target, kite::SEL_CallFunc selector) { run(255, target, selector, true); }

bool FadeLayer::isStop() {
    // A layer on which no fade was started has no such action either, so polling it hides it at
    // once.
    if (getActionByTag(kFadeActionTag)) return false;
    setVisible(false);
    return true;
}
