// A first-in first-out queue of values, with a look at every element.
//
//   zephraBase::util::hk_queue<int> q;
//   q.push(1); q.push(2);
//   int first = q.front();   // 1
//   q.pop();
//
// Not thread-safe: its owner guards it.
#pragma once
#include <cstddef>
#include <deque>

namespace zephraBase {
namespace util {

template <class T>
class hk_queue {
public:
    void push(const T& value) { items_.push_back(value); }
    // The oldest element; the queue must not be empty.
    T& front() { return items_.front(); }
    const T& front() const { return items_.front(); }
    void pop() { items_.pop_front(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    // Oldest first.
    typename std::deque<T>::iterator begin() { return items_.begin(); }
    typename std::deque<T>::iterator end() { return items_.end(); }

private:
    std::deque<T> items_;
};

}  // namespace util
}  // namespace zephraBase
