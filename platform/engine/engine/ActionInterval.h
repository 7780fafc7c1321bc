// Interval actions: actions that run over a duration, and the composites
// that chain them.
//
//   node->runAction(kite::Sequence::create(kite::MoveTo::create(0.2f, {160, 240}),
//                                          kite::DelayTime::create(0.5f),
//                                          kite::FadeOut::create(0.1f), nullptr));
//   node->runAction(kite::RepeatForever::create(kite::RotateBy::create(1, 360)));
//
// Timing under the director's fixed step: every step adds its dt, the first
// one included, so a 0.5 s action at 1/60 s a frame ends on its 30th step.
// Composites retain the actions given to them and run those very objects
// (no copies): an action belongs to one composite at a time.
//
// MoveTo / MoveBy and ScaleTo / ScaleBy are meant to be subclassed: the start
// value and the delta are computed in startWithTarget and reachable from
// update(t), so a single-axis action overrides update only.
// Game thread only.
#pragma once
#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace kite {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    double elapsed_ = 0;
};

// ---- Position ----

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
    const Vec2& getStartPosition() const { return startPosition_; }
    const Vec2& getDelta() const { return positionDelta_; }

protected:
    Vec2 startPosition_;
    Vec2 positionDelta_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);
    // Takes the delta from where the target is now.
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override { return nullptr; }
    const Vec2& getEndPosition() const { return endPosition_; }

protected:
    Vec2 endPosition_;
};

// Hops `jumps` times, each arc `height` high, while moving by delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned jumps);
    bool initWithDuration(float duration, const Vec2& delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    Vec2 startPosition_;
    Vec2 delta_;
    float height_ = 0;
    unsigned jumps_ = 0;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    Vec2 endPosition_;
};

// ---- Scale ----

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    float getStartScaleX() const { return startScaleX_; }
    float getStartScaleY() const { return startScaleY_; }
    float getDeltaX() const { return deltaX_; }
    float getDeltaY() const { return deltaY_; }

protected:
    float startScaleX_ = 1, startScaleY_ = 1;
    float endScaleX_ = 1, endScaleY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override;
};

// ---- Rotation (degrees, clockwise) ----

// Turns the short way round to the angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    bool initWithDuration(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float dstAngle_ = 0, startAngle_ = 0, diffAngle_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    float angle_ = 0, startAngle_ = 0;
};

// ---- Colour, opacity, visibility ----

// From the current opacity to the given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t fromOpacity_ = 255, toOpacity_ = 255;
};

// To full opacity, from where the node is (not from 0).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FiniteTimeAction* reverse() const override;
};

// To full transparency, from where the node is.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FiniteTimeAction* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool initWithDuration(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B from_, to_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Hidden in the first half and shown in the second half of each of
// `times` equal slices; the visibility found at the start is put back.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned times);
    bool initWithDuration(float duration, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    FiniteTimeAction* reverse() const override;

protected:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override {}
    FiniteTimeAction* reverse() const override;
};

// ---- Composites ----

// One after another; duration is the sum.
class Sequence : public ActionInterval {
public:
    // A null-terminated list.
    static Sequence* create(FiniteTimeAction* first, ...);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    std::vector<FiniteTimeAction*> actions_;
    size_t current_ = 0;       // the child running, or actions_.size() when all ended
    bool currentStarted_ = false;
    double currentBegin_ = 0;  // in children's seconds
};

// Together; duration is the longest; each child ends at its own time.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> ended_;
};

// The inner action `times` times; duration is times x the inner's.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool initWithAction(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_; }
    unsigned getTimesDone() const { return done_; }

protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned done_ = 0;
    bool innerRunning_ = false;
};

// The inner action again and again; never done. Time past the inner's end
// carries over into its next run.
// An interval action that drives one inner action, retained for its whole
// life: started and stopped with it (eases, repeat forever).
class ActionWrapper : public ActionInterval {
public:
    bool initWithAction(ActionInterval* action);
    ~ActionWrapper() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;
};

class RepeatForever : public ActionWrapper {
public:
    static RepeatForever* create(ActionInterval* action);
    void step(float dt) override;
    bool isDone() const override { return false; }
};

}  // namespace kite
