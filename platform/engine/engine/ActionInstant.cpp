/*
 * Applies one-shot changes to a node: the work of an action happens in a single update call, and t
 * is ignored. Step reaches update through ActionInstant, while a container such as Sequence calls
 * update itself. The create functions return autoreleased objects, so whoever keeps one must
 * retain it. The callback classes share CallFunc::update, which checks that there is still a node
 * and then hands over to the virtual execute.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace kite {

namespace {
template <class T>
T* made(T* obj) {
    obj->autorelease();
    return obj;
}
}  // namespace

Show* Show::create() { return made(new Show()); }
void Show::update(float t) {
    if (target_) target_->setVisible(true);
}
FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return made(new Hide()); }
void Hide::update(float t) {
    if (target_) target_->setVisible(false);
}
FiniteTimeAction* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return made(new ToggleVisibility()); }
void ToggleVisibility::update(float t) {
    // Reads the visibility when it runs, not when it is made, so two toggles in a row cancel out
    // and a toggle can serve as its own reverse.
    if (target_) target_->setVisible(!target_->isVisible());
}
FiniteTimeAction* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return made(a);
}
void Place::update(float t) {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return made(a);
}
void RemoveSelf::update(float t) {
    // The last touch of the node: removing it may free it.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

FlipX* FlipX::create(bool flip) {
    auto* a = new FlipX();
    a->flip_ = flip;
    return made(a);
}
void FlipX::update(float t) {
    // The cast gives null for a null target as well as for a node that is not a Sprite, so both
    // cases do nothing.
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlipX(flip_);
}
// The reverse sets the opposite flag and does not restore what the sprite had: FlipX(true)
// reverses to FlipX(false) even if the sprite was flipped beforehand.
FiniteTimeAction* FlipX::reverse() const { return FlipX::create(!flip_); }

FlipY* FlipY::create(bool flip) {
    auto* a = new FlipY();
    a->flip_ = flip;
    return made(a);
}
void FlipY::update(float t) {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlipY(flip_);
}
FiniteTimeAction* FlipY::reverse() const { return FlipY::create(!flip_); }

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* a = new CallFunc();
    a->callTarget_ = target;
    a->selector_ = selector;
    return made(a);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return made(a);
}

void CallFunc::update(float t) {
    // With no node the callback is skipped, even when a callback target is set.
    if (target_) execute();
}

// Each call goes through locals: GCC 12's vptr sanitizer mis-compiles a
// member-pointer call made straight on data members (it reads a stale
// register), and the copies cost nothing.
void CallFunc::execute() {
    // The function form wins; actions made with a selector leave fn_ empty and fall through.
    if (fn_) {
        fn_();
        return;
    }
    Ref* t = callTarget_;
    SEL_CallFunc s = selector_;
    if (t && s) (t->*s)();
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* a = new CallFuncN();
    a->callTarget_ = target;
    a->selectorN_ = selector;
    return made(a);
}

void CallFuncN::execute() {
    Ref* t = callTarget_;
    SEL_CallFuncN s = selectorN_;
    Node* node = target_;
    if (t && s) (t->*s)(node);
}

CallFuncND* CallFuncND::create(Ref* target, SEL_CallFuncND selector, void* data) {
    auto* a = new CallFuncND();
    a->callTarget_ = target;
    a->selectorND_ = selector;
    // Only the pointer is stored and it is never freed here, so the data must stay valid until the
    // callback has run.
    a->data_ = data;
    return made(a);
}

void CallFuncND::execute() {
    Ref* t = callTarget_;
    SEL_CallFuncND s = selectorND_;
    Node* node = target_;
    void* data = data_;
    if (t && s) (t->*s)(node, data);
}

CallFuncO* CallFuncO::create(Ref* target, SEL_CallFuncO selector, Ref* object) {
    auto* a = new CallFuncO();
    a->callTarget_ = target;
    a->selectorO_ = selector;
    a->object_ = object;
    // Balanced by the release in the destructor. A null object is allowed and reaches the selector
    // as null.
    if (object) object->retain();
    return made(a);
}

CallFuncO::~CallFuncO() {
    if (object_) object_->release();
}

void CallFuncO::execute() {
    Ref* t = callTarget_;
    SEL_CallFuncO s = selectorO_;
    Ref* o = object_;
    if (t && s) (t->*s)(o);
}

}  // namespace kite
