/*
 * Puts the experience and skill-gauge bars over base pictures supplied by the caller. Four thin
 * entry points differ in position and in which pointer they fill; all share one helper that adopts
 * the picture and builds the bar on it. The update calls then go through those two pointers, so a
 * base has to be added before a percentage has any effect.
 */
#include "Graphic/r4SkeExpBar.h"

#include "Common/PrintMsg.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace {
constexpr float kExpX = 96.5f;
constexpr float kSkbX = 169.5f;
constexpr float kRegularY = 480 - 38 / 2.0f;  // 461
constexpr float kMenuY = 480 - 41 / 2.0f;     // 459.5
}  // namespace

r4SkeExpBar* r4SkeExpBar::create() {
    auto* bars = new r4SkeExpBar();
    if (!bars->init()) {
        delete bars;
        return nullptr;
    }
    bars->setPosition(0, 0);
    bars->autorelease();
    return bars;
}

r4SkeExpBar::~r4SkeExpBar() = default;

void r4SkeExpBar::addExpBarReqularBase(kite::Sprite* sprite) {
    // A failed build returns null and leaves expBar_ as it was, so an earlier bar keeps receiving
    // updates.
    if (auto* bar = createProgressTimerInSprite(sprite, {kExpX, kRegularY})) expBar_ = bar;
}
void r4SkeExpBar::addExpBarMenuBase(kite::Sprite* sprite) {
    if (auto* bar = createProgressTimerInSprite(sprite, {kExpX, kMenuY})) expBar_ = bar;
}
void r4SkeExpBar::addSkbBarReqularBase(kite::Sprite* sprite) {
    if (auto* bar = createProgressTimerInSprite(sprite, {kSkbX, kRegularY})) skbBar_ = bar;
}
void r4SkeExpBar::addSkbBarMenuBase(kite::Sprite* sprite) {
    if (auto* bar = createProgressTimerInSprite(sprite, {kSkbX, kMenuY})) skbBar_ = bar;
}

kite::ProgressTimer* r4SkeExpBar::createProgressTimerInSprite(kite::Sprite* base, const kite::Vec2& at) {
    if (!base) return nullptr;
    if (base->getParent() != this) {
        base->retain();  // leaving its old parent must not free it
        base->removeFromParentAndCleanup(false);
        addChild(base);
        base->release();
    }
    base->setPosition(at);
    base->setColor(kite::Color3B(100, 100, 100));
    // By now the base is moved and dimmed, so a failure from here on leaves it on screen without a
    // bar.
    kite::Sprite* fill = kite::Sprite::createWithTexture(base->getTexture(), base->getTextureRect());
    kite::ProgressTimer* bar = fill ? kite::ProgressTimer::create(fill) : nullptr;
    if (!bar) return nullptr;
    bar->setType(kite::kProgressTimerTypeBar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(100);
    const kite::Size& size = base->getContentSize();
    bar->setPosition(size.width / 2, size.height / 2);
    base->addChild(bar, 300);
    return bar;
}

void r4SkeExpBar::updateExpBar(float percent) {
    if (expBar_) expBar_->setPercentage(percent);
}

void r4SkeExpBar::Update_SkbBar(float percent) {
    // The comparison limits the log, not the bar: r4StatusBar calls this on each tick, and the
    // percentage is set every time.
    if (percent != lastSkb_) {
        Print_Msg(4, __FILE__, __LINE__, "Update skb = %f", percent);
        lastSkb_ = percent;
    }
    if (skbBar_) skbBar_->setPercentage(percent);
}
