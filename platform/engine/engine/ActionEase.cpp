/*
 * Bends the progress of an inner interval action: each step's t goes through a curve and the
 * result is passed to the inner action's update. The curves are plain functions that map 0 to 0
 * and 1 to 1, and macros stamp out one action class per curve. Reversing wraps the reversed inner
 * action; the exponential, sine, bounce, back and elastic In and Out classes swap, since each Out
 * curve at t is 1 minus its In curve at 1 - t, while the InOut classes keep their own.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace kite {

namespace ease {

namespace {
constexpr float kPi = static_cast<float>(M_PI);
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas of the same steepness, joined where they touch 1. 7.5625 is 2.75 squared, so the
// first reaches 1 at t = 1/2.75; the others dip to 0.75, 0.9375 and 0.984375 at their midpoints.
// For t = 0.5 the second applies: 7.5625 * 0.04545^2 + 0.75 = 0.7656.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float in(float t, float rate) { return std::pow(t, rate); }
float out(float t, float rate) { return std::pow(t, 1 / rate); }
// Each half covers half the range, the second mirroring the first. With rate 2, t = 0.25 gives
// 0.125 and t = 0.75 gives 0.875.
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}

// The guard makes the start exactly 0; the power alone would give 2^-10, about 0.001.
// exponentialOut needs the same at its end.
float exponentialIn(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float exponentialInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

// The quarter-period shift s puts the sine at -1 when t reaches 1, so the curve lands on 1 without
// a jump. The period is a divisor and must not be 0. Results can leave the range 0 to 1 on the
// way.
float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

float bounceIn(float t) { return 1 - bounceTime(1 - t); }
float bounceOut(float t) { return bounceTime(t); }
// Two half-size curves joined at 0.5. For t = 0.25 the first half gives (1 - 0.7656) * 0.5 =
// 0.117.
float bounceInOut(float t) {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

// Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158) = -0.088. The inner action
// therefore has to accept times outside 0 to 1.
float backIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float backInOut(float t) {
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}

}  // namespace ease

namespace {
// Settles ownership of a newly made action: on success the autorelease pool takes over the
// creator's reference, on failure the object is deleted and create returns null.
template <class T>
T* finish(T* obj, bool ok) {
    if (ok) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// Null when there is no inner action, when it has no reverse, or when its reverse is not an
// interval action; the reverse methods then return null too.
ActionInterval* reversedInner(ActionInterval* inner) {
    return dynamic_cast<ActionInterval*>(inner ? inner->reverse() : nullptr);
}
}  // namespace

void ActionEase::update(float t) { inner_->update(ease(t)); }

// Keeps the inner action's duration equal to the wrapper's. The null check allows a call before an
// inner action is set.
void ActionEase::setDuration(float seconds) {
    ActionInterval::setDuration(seconds);
    if (inner_) inner_->setDuration(seconds);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    rate_ = rate;
    return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    period_ = period;
    return ActionEase::initWithAction(action);
}

// The reverse keeps the curve's class and inverts the rate, which must therefore not be 0. An
// EaseIn of rate 2 reverses to an EaseIn of rate 0.5, whose curve takes t = 0.25 to 0.5 instead of
// 0.0625.
#define KITE_EASE_RATE_IMPL(Name, Reverse, Curve)                                \
    Name* Name::create(ActionInterval* action, float rate) {                      \
        auto* a = new Name();                                                     \
        return finish(a, a->initWithAction(action, rate));                        \
    }                                                                             \
    FiniteTimeAction* Name::reverse() const {                                     \
        ActionInterval* r = reversedInner(inner_);                                \
        return r ? Reverse::create(r, 1 / rate_) : nullptr;                       \
    }                                                                             \
    float Name::ease(float t) const { return Curve(t, rate_); }
KITE_EASE_RATE_IMPL(EaseIn, EaseIn, ease::in)
KITE_EASE_RATE_IMPL(EaseOut, EaseOut, ease::out)
KITE_EASE_RATE_IMPL(EaseInOut, EaseInOut, ease::inOut)
#undef KITE_EASE_RATE_IMPL

#define KITE_EASE_IMPL(Name, Reverse, Curve)                                      \
    Name* Name::create(ActionInterval* action) {                                  \
        auto* a = new Name();                                                     \
        return finish(a, a->initWithAction(action));                              \
    }                                                                             \
    FiniteTimeAction* Name::reverse() const {                                     \
        ActionInterval* r = reversedInner(inner_);                                \
        return r ? Reverse::create(r) : nullptr;                                  \
    }                                                                             \
    float Name::ease(float t) const { return Curve(t); }
KITE_EASE_IMPL(EaseExponentialIn, EaseExponentialOut, ease::exponentialIn)
KITE_EASE_IMPL(EaseExponentialOut, EaseExponentialIn, ease::exponentialOut)
KITE_EASE_IMPL(EaseExponentialInOut, EaseExponentialInOut, ease::exponentialInOut)
KITE_EASE_IMPL(EaseSineIn, EaseSineOut, ease::sineIn)
KITE_EASE_IMPL(EaseSineOut, EaseSineIn, ease::sineOut)
KITE_EASE_IMPL(EaseSineInOut, EaseSineInOut, ease::sineInOut)
KITE_EASE_IMPL(EaseBounceIn, EaseBounceOut, ease::bounceIn)
KITE_EASE_IMPL(EaseBounceOut, EaseBounceIn, ease::bounceOut)
KITE_EASE_IMPL(EaseBounceInOut, EaseBounceInOut, ease::bounceInOut)
KITE_EASE_IMPL(EaseBackIn, EaseBackOut, ease::backIn)
KITE_EASE_IMPL(EaseBackOut, EaseBackIn, ease::backOut)
KITE_EASE_IMPL(EaseBackInOut, EaseBackInOut, ease::backInOut)
#undef KITE_EASE_IMPL

#define KITE_EASE_ELASTIC_IMPL(Name, Reverse, Curve)                              \
    Name* Name::create(ActionInterval* action, float period) {                    \
        auto* a = new Name();                                                     \
        return finish(a, a->initWithAction(action, period));                      \
    }                                                                             \
    FiniteTimeAction* Name::reverse() const {                                     \
        ActionInterval* r = reversedInner(inner_);                                \
        return r ? Reverse::create(r, period_) : nullptr;                         \
    }                                                                             \
    float Name::ease(float t) const { return Curve(t, period_); }
KITE_EASE_ELASTIC_IMPL(EaseElasticIn, EaseElasticOut, ease::elasticIn)
KITE_EASE_ELASTIC_IMPL(EaseElasticOut, EaseElasticIn, ease::elasticOut)
KITE_EASE_ELASTIC_IMPL(EaseElasticInOut, EaseElasticInOut, ease::elasticInOut)
#undef KITE_EASE_ELASTIC_IMPL

}  // namespace kite
