// Eases: wrap an interval action and bend its time curve.
//
//   node->runAction(kite::EaseExponentialOut::create(kite::MoveTo::create(0.2f, p)));
//   node->runAction(kite::EaseIn::create(kite::ScaleTo::create(0.3f, 2), 2.0f));
//
// Each ease maps t in [0, 1] with f(0) = 0 and f(1) = 1 (the elastic and
// back eases overshoot in between). The wrapped action is retained and run
// as it is, not copied; the static curve functions are the same formulas.
// Game thread only.
#pragma once
#include "engine/ActionInterval.h"

namespace kite {

// The curves, usable without an action.
namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
}  // namespace ease

class ActionEase : public ActionWrapper {
public:
    void update(float t) override;
    // Also stretches the wrapped action.
    void setDuration(float seconds) override;

protected:
    virtual float ease(float t) const { return t; }
};

// Eases with a rate (the power of t).
class EaseRateAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return rate_; }
    void setRate(float r) { rate_ = r; }

protected:
    float rate_ = 2;
};

#define KITE_EASE_RATE(Name)                                          \
    class Name : public EaseRateAction {                              \
    public:                                                           \
        static Name* create(ActionInterval* action, float rate);     \
        FiniteTimeAction* reverse() const override;                   \
                                                                      \
    protected:                                                        \
        float ease(float t) const override;                           \
    };
KITE_EASE_RATE(EaseIn)
KITE_EASE_RATE(EaseOut)
KITE_EASE_RATE(EaseInOut)
#undef KITE_EASE_RATE

#define KITE_EASE(Name)                                               \
    class Name : public ActionEase {                                  \
    public:                                                           \
        static Name* create(ActionInterval* action);                  \
        FiniteTimeAction* reverse() const override;                   \
                                                                      \
    protected:                                                        \
        float ease(float t) const override;                           \
    };
KITE_EASE(EaseExponentialIn)
KITE_EASE(EaseExponentialOut)
KITE_EASE(EaseExponentialInOut)
KITE_EASE(EaseSineIn)
KITE_EASE(EaseSineOut)
KITE_EASE(EaseSineInOut)
KITE_EASE(EaseBounceIn)
KITE_EASE(EaseBounceOut)
KITE_EASE(EaseBounceInOut)
KITE_EASE(EaseBackIn)
KITE_EASE(EaseBackOut)
KITE_EASE(EaseBackInOut)
#undef KITE_EASE

// Elastic eases with a period (0.3 unless given).
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return period_; }
    void setPeriod(float p) { period_ = p; }

protected:
    float period_ = 0.3f;
};

#define KITE_EASE_ELASTIC(Name)                                              \
    class Name : public EaseElastic {                                        \
    public:                                                                  \
        static Name* create(ActionInterval* action, float period = 0.3f);    \
        FiniteTimeAction* reverse() const override;                          \
                                                                             \
    protected:                                                               \
        float ease(float t) const override;                                  \
    };
KITE_EASE_ELASTIC(EaseElasticIn)
KITE_EASE_ELASTIC(EaseElasticOut)
KITE_EASE_ELASTIC(EaseElasticInOut)
#undef KITE_EASE_ELASTIC

}  // namespace kite
