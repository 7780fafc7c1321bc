// Instant actions: done in the step they first get, which is the next frame
// after they are run (or their turn in a sequence).
//
//   kite::Sequence::create(kite::DelayTime::create(1), kite::RemoveSelf::create(), nullptr);
//   kite::CallFuncN::create(this, callfuncN_selector(My::landed));
//
// Callback targets are not retained (a null target means no call); a
// callback may remove or delete the node that runs it. Game thread only.
#pragma once
#include <functional>

#include "engine/Action.h"
#include "engine/Types.h"

namespace kite {

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return true; }
    void step(float dt) override { update(1); }
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

protected:
    Vec2 position_;
};

// Removes the node from its parent, with or without cleanup.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

protected:
    bool cleanup_ = true;
};

// Flips a sprite's texture (other nodes: nothing).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flip);
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    bool flip_ = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flip);
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    bool flip_ = false;
};

// target->selector().
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    // A plain function (tests and engine-internal chains).
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    Ref* getTargetCallback() const { return callTarget_; }

protected:
    virtual void execute();
    Ref* callTarget_ = nullptr;
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> fn_;
};

// target->selector(node running the action).
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);

protected:
    void execute() override;
    SEL_CallFuncN selectorN_ = nullptr;
};

// target->selector(node, data).
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(Ref* target, SEL_CallFuncND selector, void* data);

protected:
    void execute() override;
    SEL_CallFuncND selectorND_ = nullptr;
    void* data_ = nullptr;
};

// target->selector(object); the object is retained by the action.
class CallFuncO : public CallFunc {
public:
    static CallFuncO* create(Ref* target, SEL_CallFuncO selector, Ref* object);
    ~CallFuncO() override;

protected:
    void execute() override;
    SEL_CallFuncO selectorO_ = nullptr;
    Ref* object_ = nullptr;
};

}  // namespace kite
