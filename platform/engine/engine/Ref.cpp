#include "engine/Ref.h"

#include <algorithm>
#include <cstdio>

namespace kite {

Ref::Ref() = default;

Ref::~Ref() {
    // An owner may delete a node it made with new while the pool still
    // holds it; the pool must not release it again.
    if (autoreleaseCount_ > 0) AutoreleasePool::instance()->forget(this);
}

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (refCount_ == 0) {
        std::fprintf(stderr, "kite: release of an object with no references\n");
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance()->add(this);
    return this;
}

AutoreleasePool* AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::add(Ref* obj) {
    ++obj->autoreleaseCount_;
    objects_.push_back(obj);
}

void AutoreleasePool::forget(Ref* obj) {
    for (auto& p : objects_)
        if (p == obj) p = nullptr;
    for (auto& p : batch_)
        if (p == obj) p = nullptr;
}

void AutoreleasePool::drain() {
    if (draining_) return;
    draining_ = true;
    // Releasing may autorelease more objects; those wait for the next drain.
    batch_.swap(objects_);
    for (size_t i = 0; i < batch_.size(); ++i) {
        Ref* obj = batch_[i];
        if (!obj) continue;
        batch_[i] = nullptr;
        --obj->autoreleaseCount_;
        obj->release();
    }
    batch_.clear();
    draining_ = false;
}

}  // namespace kite
