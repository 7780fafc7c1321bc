/*
 * Turns elapsed seconds into a fraction t and lets each action map that onto a node property.
 * startWithTarget captures the node's starting values, so it has to run before update; step then
 * adds time and calls update. Sequence, Spawn and Repeat retain their children and drive them with
 * start, update and stop, without the children's own step, while RepeatForever steps its child so
 * that the child keeps its own clock. Callbacks may remove the node in the middle of an update, so
 * the containers check target_ again after calls into a child and give up once it is null.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/Log.h"
#include "engine/Node.h"

namespace kite {

namespace {

// Autoreleases a made action, or deletes it when its init failed.
template <class T>
T* finish(T* obj, bool ok) {
    // A failed init can leave the object half filled, so destructors have to cope with that, as
    // Repeat's does with a null inner_.
    if (ok) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// Float steps of 1/60 s add up to a hair under or over a whole duration;
// within this much the action counts as ended.
constexpr double kTimeSlack = 1e-6;

float clamp01(double v) { return static_cast<float>(v < 0 ? 0 : (v > 1 ? 1 : v)); }

std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list ap) {
    std::vector<FiniteTimeAction*> out;
    // The first null ends the list, so a variadic call must finish with nullptr, and a null in the
    // middle silently drops what follows: (a, nullptr, b, nullptr) yields just a. The vector
    // overloads refuse nulls instead.
    for (FiniteTimeAction* a = first; a; a = va_arg(ap, FiniteTimeAction*)) out.push_back(a);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- base

bool ActionInterval::initWithDuration(float d) {
    setDuration(d);
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Starting again rewinds the clock, which is what lets Repeat and RepeatForever run one action
    // object many times.
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1;
    // With a duration of 2 and 0.5 elapsed, t is 0.25. At the end, past it, or with a zero
    // duration, t stays exactly 1, so a late frame still lands on the end value. elapsed_ itself
    // is not cut back, because RepeatForever needs the surplus.
    if (duration_ > 0 && elapsed_ + kTimeSlack < duration_) t = clamp01(elapsed_ / duration_);
    update(t);
}

// This must use the same slack as step. Then the step that sends t = 1 is also the one after which
// the action reports done; with different limits it could end without reaching its final value.
bool ActionInterval::isDone() const { return elapsed_ + kTimeSlack >= duration_; }

// ---------------------------------------------------------------- position

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    return finish(a, a->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    ActionInterval::initWithDuration(duration);
    positionDelta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the captured start each time, so rounding does not pile up over the frames.
    // From (10, 0) with a delta of (100, 0), t = 0.25 gives (35, 0). Position changes made by
    // others during the run are overwritten.
    if (target_) target_->setPosition(startPosition_ + positionDelta_ * t);
}

FiniteTimeAction* MoveBy::reverse() const { return MoveBy::create(duration_, -positionDelta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    return finish(a, a->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    endPosition_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance depends on where the node is when the action starts, so it cannot be worked out
    // at init. The base start has to come first because it fills startPosition_; MoveBy::update
    // then works unchanged.
    positionDelta_ = endPosition_ - startPosition_;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned jumps) {
    auto* a = new JumpBy();
    return finish(a, a->initWithDuration(duration, delta, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, unsigned jumps) {
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Progress within the current jump: with 2 jumps, t = 0.75 gives 1.5, so frac is 0.5, the
    // middle of the second jump.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    if (t >= 1) frac = 0;  // lands exactly
    // 4f(1 - f) is a parabola that is 0 at both ends of a jump and 1 in the middle, so height_ is
    // the peak measured from the straight path. At frac 0.5 and height 50 it adds 50 to the travel
    // in y.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(startPosition_ + Vec2(delta_.x * t, y));
}

// Only the travel is negated. The height keeps its sign, so the way back arcs to the same side.
FiniteTimeAction* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned jumps) {
    auto* a = new JumpTo();
    // The zero delta only fills the slot; startWithTarget replaces it with the distance to
    // endPosition_.
    bool ok = a->initWithDuration(duration, Vec2(), height, jumps);
    a->endPosition_ = position;
    return finish(a, ok);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = endPosition_ - startPosition_;
}

// ---------------------------------------------------------------- scale

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    return finish(a, a->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    ActionInterval::initWithDuration(duration);
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startScaleX_ + deltaX_ * t);
    target_->setScaleY(startScaleY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    return finish(a, a->initWithDuration(duration, scaleX, scaleY));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Here the end scales are factors, so the deltas set by ScaleTo's start are replaced: a start
    // of 2 with factor 3 gives a delta of 4 and ends at 6. ScaleTo::update needs no change.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

FiniteTimeAction* ScaleBy::reverse() const {
    // Scaling by 0 has no inverse factor, so there is no reverse. Callers must expect null; the
    // containers' reverse passes it on.
    if (endScaleX_ == 0 || endScaleY_ == 0) return nullptr;
    return ScaleBy::create(duration_, 1 / endScaleX_, 1 / endScaleY_);
}

// ---------------------------------------------------------------- rotation

RotateTo* RotateTo::create(float duration, float angle) {
    auto* a = new RotateTo();
    return finish(a, a->initWithDuration(duration, angle));
}

bool RotateTo::initWithDuration(float duration, float angle) {
    ActionInterval::initWithDuration(duration);
    dstAngle_ = angle;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns from the start, so a node at 370 degrees begins at 10.
    startAngle_ = std::fmod(target->getRotation(), 360.0f);
    diffAngle_ = std::fmod(dstAngle_, 360.0f) - startAngle_;
    // More than half a turn is traded for the other way round: from 10 to 350 the difference of
    // 340 becomes -20, and the node ends at -10, which looks the same as 350.
    if (diffAngle_ > 180) diffAngle_ -= 360;
    if (diffAngle_ < -180) diffAngle_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(startAngle_ + diffAngle_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* a = new RotateBy();
    return finish(a, a->initWithDuration(duration, deltaAngle));
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
    ActionInterval::initWithDuration(duration);
    angle_ = deltaAngle;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, whole turns are kept, so a delta of 720 really spins the node twice.
    startAngle_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(startAngle_ + angle_ * t);
}

FiniteTimeAction* RotateBy::reverse() const { return RotateBy::create(duration_, -angle_); }

// ---------------------------------------------------------------- colour

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    return finish(a, a->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    toOpacity_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float o = fromOpacity_ + (static_cast<float>(toOpacity_) - fromOpacity_) * t;
    // Rounds to the nearest value instead of cutting off: halfway from 255 to 0 is 127.5, which
    // becomes 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(o)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    return finish(a, a->initWithDuration(duration, 255));
}

FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    return finish(a, a->initWithDuration(duration, 0));
}

FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    return finish(a, a->initWithDuration(duration, r, g, b));
}

bool TintTo::initWithDuration(float duration, uint8_t r, uint8_t g, uint8_t b) {
    ActionInterval::initWithDuration(duration);
    to_ = Color3B(r, g, b);
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    auto mix = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
    };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    return finish(a, a->initWithDuration(duration, dr, dg, db));
}

bool TintBy::initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db) {
    ActionInterval::initWithDuration(duration);
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return true;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    auto add = [t](uint8_t a, int16_t d) {
        // The sum can leave the range of a byte, and a bare cast would wrap it: 200 plus 100 is
        // 300, which would turn into 44 instead of stopping at 255.
        long v = std::lround(a + d * t);
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    target_->setColor(Color3B(add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)));
}

FiniteTimeAction* TintBy::reverse() const {
    // Because update clamps, forward and reverse need not cancel: 200 plus 100 stops at 255, and
    // the reverse then leads to 155.
    return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_), static_cast<int16_t>(-db_));
}

Blink* Blink::create(float duration, unsigned times) {
    auto* a = new Blink();
    return finish(a, a->initWithDuration(duration, times));
}

bool Blink::initWithDuration(float duration, unsigned times) {
    ActionInterval::initWithDuration(duration);
    // Zero blinks count as one, since update divides by times_.
    times_ = times == 0 ? 1 : times;
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        // Ends on the visibility found at the start, so a node that was hidden is hidden again.
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5, so t = 0.1 hides the node and t = 0.3 shows it.
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // Stopping during a hidden half would otherwise leave the node invisible, so the visibility is
    // put back before the base class stops.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

FiniteTimeAction* Blink::reverse() const { return Blink::create(duration_, times_); }

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    return finish(a, a->initWithDuration(duration));
}

FiniteTimeAction* DelayTime::reverse() const { return DelayTime::create(duration_); }

// ---------------------------------------------------------------- sequence

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list ap;
    va_start(ap, first);
    std::vector<FiniteTimeAction*> list = collect(first, ap);
    va_end(ap);
    return create(list);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Sequence();
    return finish(a, a->initWithActions(actions));
}

// Goes through the vector form, so a null in either place is refused and not read as the end of
// the list.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    // The whole list is checked before anything is retained, so a refusal leaves the actions
    // untouched. An empty list passes and gives a sequence of zero length.
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            engineLog("Sequence with a null action refused");
            return false;
        }
    }
    for (FiniteTimeAction* a : actions) {
        // One retain per slot, matched by the destructor, so the same action may appear more than
        // once.
        a->retain();
        actions_.push_back(a);
        total += a->getDuration();
    }
    ActionInterval::initWithDuration(total);
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentBegin_ = 0;
}

void Sequence::stop() {
    // Only a child that was started and not yet stopped gets a stop; finished and waiting children
    // are left alone.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    double total = 0;
    for (FiniteTimeAction* a : actions_) total += a->getDuration();
    // Time is measured on the children's summed durations, not on duration_. With children of 1 s
    // and 3 s, t = 0.5 means second 2, one third into the second child, whatever length the
    // sequence itself has.
    const double now = t * total;
    Node* target = target_;
    // Loops because one long frame can finish several children. With lengths 0.1, 0.1 and 1, a
    // jump to second 0.25 completes the first two and puts the third at 0.05.
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        const double d = a->getDuration();
        if (!currentStarted_) {
            // The next child waits if its begin is still ahead, for example when the one before
            // was ended a hair early by the slack. At t = 1 the wait is skipped so that rounding
            // cannot leave a child unrun.
            if (t < 1 && now + kTimeSlack < currentBegin_) break;
            currentStarted_ = true;
            a->startWithTarget(target);
            if (!target_) return;  // a start that removed the node
        }
        // A child without length counts as complete at once, which also avoids dividing by zero.
        const double local = d > 0 ? (now - currentBegin_) / d : 1;
        if (t >= 1 || local + kTimeSlack >= 1) {
            // The child gets its end value before it is stopped, even when the frame jumped far
            // past its end.
            a->update(1);
            if (!target_) return;  // the node went away in a callback
            a->stop();
            currentStarted_ = false;
            // Advances by the child's full duration and not to the current time, so the surplus of
            // this frame goes to the next child.
            currentBegin_ += d;
            ++current_;
            continue;
        }
        a->update(clamp01(local));
        break;
    }
}

FiniteTimeAction* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One child without a reverse makes the whole sequence irreversible; a partial reverse
        // would not undo it.
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return Sequence::create(rev);
}

// ---------------------------------------------------------------- spawn

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list ap;
    va_start(ap, first);
    std::vector<FiniteTimeAction*> list = collect(first, ap);
    va_end(ap);
    return create(list);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Spawn();
    return finish(a, a->initWithActions(actions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions)
        if (!a) {
            engineLog("Spawn with a null action refused");
            return false;
        }
    for (FiniteTimeAction* a : actions) {
        a->retain();
        actions_.push_back(a);
        // The longest child sets the length; shorter ones end earlier and are tracked in ended_.
        longest = std::max(longest, a->getDuration());
    }
    ended_.assign(actions_.size(), false);
    ActionInterval::initWithDuration(longest);
    return true;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ended_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) {
        // Starting a child may remove the node, in which case the remaining children are not
        // started.
        if (!target_) return;
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!ended_[i]) {
            // Marked before the call, so a nested stop does not stop the same child twice.
            ended_[i] = true;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = t * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (ended_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const double d = a->getDuration();
        // Each child runs on its own duration. With children of 1 s and 4 s, t = 0.5 is second 2:
        // the first has ended and the second is at 0.5.
        const double local = d > 0 ? now / d : 1;
        if (t >= 1 || local + kTimeSlack >= 1) {
            // Set before update(1), whose callback may stop this spawn; that stop then skips this
            // child.
            ended_[i] = true;
            a->update(1);
            if (!target_) return;
            a->stop();
        } else {
            a->update(clamp01(local));
        }
    }
}

FiniteTimeAction* Spawn::reverse() const {
    // The reversed children also start together. A short one is not delayed to mirror the moment
    // it ended in the forward run.
    std::vector<FiniteTimeAction*> rev;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return Spawn::create(rev);
}

// ---------------------------------------------------------------- repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* a = new Repeat();
    return finish(a, a->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    times_ = times;
    // Zero times gives a zero-length action that never starts or updates the inner one.
    ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    return true;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        // Tells stop whether the inner action is between its start and its stop, so those calls
        // stay paired.
        innerRunning_ = true;
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) return;
    // Counts loops with a fraction: 3 times at t = 0.5 gives 1.5, so one loop is closed and the
    // inner action stands at 0.5.
    const double loops = static_cast<double>(t) * times_;
    Node* target = target_;
    // A slow frame may close more than one loop, and each still gets its own end, stop and
    // restart, so a callback inside fires once per loop. At t = 1 all loops left are closed,
    // whatever the rounding.
    while (target_ && done_ < times_ && (t >= 1 || loops + kTimeSlack >= done_ + 1)) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++done_;
        // No restart after the last loop, or the node would be set back to the beginning of a run
        // that never plays.
        if (done_ < times_) {
            innerRunning_ = true;
            inner_->startWithTarget(target);
        }
    }
    // A loop closed early by the slack can leave this difference just below 0, which the clamp
    // turns into 0.
    if (target_ && done_ < times_) inner_->update(clamp01(loops - done_));
}

FiniteTimeAction* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* a = new RepeatForever();
    return finish(a, a->initWithAction(action));
}

bool ActionWrapper::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // The action is shared and not copied. Its elapsed time and start values belong to one run, so
    // it must not run elsewhere at the same time.
    action->retain();
    inner_ = action;
    ActionInterval::initWithDuration(action->getDuration());
    return true;
}

ActionWrapper::~ActionWrapper() {
    if (inner_) inner_->release();
}

void ActionWrapper::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionWrapper::stop() {
    // Ends the inner action first, the opposite of the start order.
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    // Calls step and not update, so the inner action's elapsed time runs past its duration and
    // shows how much of the frame is left over.
    inner_->step(dt);
    // A zero-length inner action runs once a frame rather than forever at once.
    if (target_ && inner_->isDone()) {
        // Must be read before the restart, which sets the elapsed time to 0. An inner action of
        // 0.5 s at 0.52 leaves 0.02 for the next loop, so the loops do not drift behind the clock.
        double over = inner_->getDuration() > 0 ? inner_->getElapsed() - inner_->getDuration() : 0;
        inner_->stop();
        // Restarting captures the node's values again, so a MoveBy goes on from where the last
        // loop ended.
        inner_->startWithTarget(target);
        while (target_ && over > 0) {
            float d = inner_->getDuration();
            // Feeds at most one duration at a time so that each loop reaches its end: 1.2 s left
            // over with a 0.5 s action runs as 0.5, 0.5 and 0.2.
            inner_->step(static_cast<float>(std::min<double>(over, d)));
            over -= d;
            if (!target_ || !inner_->isDone()) break;
            inner_->stop();
            inner_->startWithTarget(target);
        }
    }
}

}  // namespace kite
