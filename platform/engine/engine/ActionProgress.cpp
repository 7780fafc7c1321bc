/*
 * Interpolates linearly between two percentages and writes the result to the target at each
 * update. The two actions differ in where the start comes from: ProgressTo reads it from the timer
 * in startWithTarget, so its update depends on that call, while ProgressFromTo has both ends fixed
 * at init.
 */
#include "engine/ActionProgress.h"

#include "engine/ProgressTimer.h"

namespace kite {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration, percent);
    a->autorelease();
    return a;
}

bool ProgressTo::initWithDuration(float duration, float percent) {
    ActionInterval::initWithDuration(duration);
    to_ = percent;
    return true;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<ProgressTimer*>(target);
    from_ = p ? p->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // Going from 20 to 50, t = 0.5 gives 20 + 30 * 0.5 = 35.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration, fromPercent, toPercent);
    a->autorelease();
    return a;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercent, float toPercent) {
    ActionInterval::initWithDuration(duration);
    from_ = fromPercent;
    to_ = toPercent;
    return true;
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

// A 0 to 100 action gives a new one from 100 to 0 over the same duration.
FiniteTimeAction* ProgressFromTo::reverse() const { return ProgressFromTo::create(duration_, to_, from_); }

}  // namespace kite
