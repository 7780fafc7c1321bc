// Reference-counted object base, the autorelease pool and member-function
// callbacks.
//
//   auto* n = kite::Node::create();   // autoreleased: freed after this frame
//   parent->addChild(n);              // unless something retains it
//
// Game thread only.
#pragma once
#include <cstddef>
#include <vector>

namespace kite {

class Ref;
class Node;

// Member-function callbacks: a target plus a member pointer. A null target
// means no call; two callbacks are equal when object and member are equal.
typedef void (Ref::*SEL_SCHEDULE)(float);
typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_CallFuncND)(Node*, void*);
typedef void (Ref::*SEL_CallFuncO)(Ref*);
typedef void (Ref::*SEL_MenuHandler)(Ref*);

#define schedule_selector(_S) static_cast<kite::SEL_SCHEDULE>(&_S)
#define callfunc_selector(_S) static_cast<kite::SEL_CallFunc>(&_S)
#define callfuncN_selector(_S) static_cast<kite::SEL_CallFuncN>(&_S)
#define callfuncND_selector(_S) static_cast<kite::SEL_CallFuncND>(&_S)
#define callfuncO_selector(_S) static_cast<kite::SEL_CallFuncO>(&_S)
#define menu_selector(_S) static_cast<kite::SEL_MenuHandler>(&_S)

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches zero.
    void release();
    // Hands one reference to the current pool, released after the frame.
    Ref* autorelease();

    unsigned referenceCount() const { return refCount_; }
    bool isAutoreleased() const { return autoreleaseCount_ > 0; }

private:
    friend class AutoreleasePool;
    unsigned refCount_ = 1;
    unsigned autoreleaseCount_ = 0;
};

// One pool for the process; the director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* instance();
    void add(Ref* obj);
    // Releases every object added since the last drain.
    void drain();
    size_t size() const { return objects_.size(); }

private:
    friend class Ref;
    void forget(Ref* obj);  // an object deleted by its owner leaves the pool
    std::vector<Ref*> objects_;
    std::vector<Ref*> batch_;  // being drained
    bool draining_ = false;
};

}  // namespace kite
