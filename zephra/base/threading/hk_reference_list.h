// A doubly linked list of values (in the framework: job pointers) with a
// count. The list owns its records, never what the values point to.
//
//   zephraBase::util::hk_reference_list<Job*> jobs;
//   jobs.push_back(a); jobs.push_front(b);
//   Job* next = nullptr;
//   if (jobs.pop_front(next)) run(next);
//
// Not locked: the owner guards it.
#pragma once
#include <cstddef>

namespace zephraBase {
namespace util {

template <class T>
class hk_reference_list {
public:
    hk_reference_list() = default;
    ~hk_reference_list() { clear(); }
    hk_reference_list(const hk_reference_list&) = delete;
    hk_reference_list& operator=(const hk_reference_list&) = delete;

    void push_front(const T& value) {
        Record* r = new Record{value, nullptr, head_};
        if (head_) head_->prev = r;
        else tail_ = r;
        head_ = r;
        ++count_;
    }

    void push_back(const T& value) {
        Record* r = new Record{value, tail_, nullptr};
        if (tail_) tail_->next = r;
        else head_ = r;
        tail_ = r;
        ++count_;
    }

    // Takes the front value; false when the list is empty.
    bool pop_front(T& out) {
        if (!head_) return false;
        Record* r = head_;
        out = r->value;
        head_ = r->next;
        if (head_) head_->prev = nullptr;
        else tail_ = nullptr;
        delete r;
        --count_;
        return true;
    }

    // Removes the first record holding value; false when there is none.
    bool remove(const T& value) {
        for (Record* r = head_; r; r = r->next) {
            if (!(r->value == value)) continue;
            if (r->prev) r->prev->next = r->next;
            else head_ = r->next;
            if (r->next) r->next->prev = r->prev;
            else tail_ = r->prev;
            delete r;
            --count_;
            return true;
        }
        return false;
    }

    void clear() {
        T discard;
        while (pop_front(discard)) {
        }
    }

    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Visits the values front to back.
    template <class F>
    void forEach(F&& f) const {
        for (Record* r = head_; r; r = r->next) f(r->value);
    }

private:
    struct Record {
        T value;
        Record* prev;
        Record* next;
    };
    Record* head_ = nullptr;
    Record* tail_ = nullptr;
    size_t count_ = 0;
};

}  // namespace util
}  // namespace zephraBase
