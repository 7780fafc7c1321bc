// Progress actions: move a progress timer's percentage over time.
//
//   timer->runAction(kite::ProgressFromTo::create(0.5f, 0, 100));
//   timer->runAction(kite::ProgressTo::create(0.2f, 50));   // from where it is
//
// On any other node they do nothing. Game thread only.
#pragma once
#include "engine/ActionInterval.h"

namespace kite {

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float to_ = 0, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    bool initWithDuration(float duration, float fromPercent, float toPercent);
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    float from_ = 0, to_ = 0;
};

}  // namespace kite
