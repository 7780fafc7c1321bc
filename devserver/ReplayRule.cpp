/*
 * Wraps route handlers so that calls sharing a key run one at a time and a stored reply is
 * replayed. A key sits in answering_ while its handler runs and enters replies_ if the status is
 * 200; repeats_ counts the replays. One mutex guards all three. The wrapped handler holds a
 * pointer to the rule, so the rule must outlive the routes using it.
 */
#include "ReplayRule.h"

#include <memory>
#include <utility>

namespace devserver {

Handler ReplayRule::wrap(Key key, Handler handler) {
    return [this, key, handler](const Request& rq) {
        const std::string k = key(rq);
        if (k.empty()) return handler(rq);
        {
            std::unique_lock<std::mutex> hold(mutex_);
            // A waiter looks at replies_ only after waking: if the first call ended with 409,
            // nothing is kept and this one runs the handler itself.
            changed_.wait(hold, [&] { return !answering_.count(k); });
            auto it = replies_.find(k);
            if (it != replies_.end()) {
                ++repeats_[k];
                return it->second;
            }
            answering_.insert(k);
        }
        Reply r;
        try {
            r = handler(rq);
        } catch (...) {
            std::lock_guard<std::mutex> hold(mutex_);
            // Without this, a handler that throws would leave its key in answering_ and later
            // calls would wait forever.
            answering_.erase(k);
            changed_.notify_all();
            throw;
        }
        std::lock_guard<std::mutex> hold(mutex_);
        answering_.erase(k);
        if (r.status == 200) replies_[k] = r;
        changed_.notify_all();
        return r;
    };
}

void ReplayRule::forget(const std::string& key) {
    std::lock_guard<std::mutex> hold(mutex_);
    replies_.erase(key);
}

void ReplayRule::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    replies_.clear();
    repeats_.clear();
}

bool ReplayRule::reply(const std::string& key, Reply& out) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = replies_.find(key);
    if (it == replies_.end()) return false;
    out = it->second;
    return true;
}

size_t ReplayRule::answered(const std::string& key) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return replies_.count(key);
}

size_t ReplayRule::repeats(const std::string& key) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = repeats_.find(key);
    return it == repeats_.end() ? 0 : it->second;
}

size_t ReplayRule::repeats() const {
    std::lock_guard<std::mutex> hold(mutex_);
    size_t n = 0;
    for (const auto& r : repeats_) n += r.second;
    return n;
}

}  // namespace devserver
