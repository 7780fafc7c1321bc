/*
 * Holds posted functions in one mutex-guarded queue until the test thread runs them. install()
 * hands post to the client, drain() empties the queue, and step() and stepUntil() build the game
 * loop on top of it.
 */
#include "support/PostQueue.h"

#include <deque>
#include <mutex>
#include <utility>

#include "Http/HttpConnectionAsyncBase.h"
#include "engine/Director.h"
#include "support/TestSupport.h"

namespace testing_support {
namespace PostQueue {

namespace {
std::mutex g_mutex;
std::deque<std::pair<ZPPostedFunction, void*>> g_queue;
}  // namespace

bool post(ZPPostedFunction fn, void* context, int) {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_queue.emplace_back(fn, context);
    return true;
}

void install() { HttpConnectionAsyncBase::setPoster(&post); }

int drain() {
    std::deque<std::pair<ZPPostedFunction, void*>> batch;
    {
        // The batch is taken under the lock but run without it, because a function that posts
        // again would otherwise deadlock. What it posts waits for the next drain: if the first of
        // two posts a third, this returns 2 and pending() is then 1.
        std::lock_guard<std::mutex> hold(g_mutex);
        batch.swap(g_queue);
    }
    for (auto& p : batch) p.first(p.second);
    return static_cast<int>(batch.size());
}

int pending() {
    std::lock_guard<std::mutex> hold(g_mutex);
    return static_cast<int>(g_queue.size());
}

int step() {
    int ran = drain();
    kite::Director::getInstance()->mainLoop();
    return ran;
}

bool stepUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline,
               const std::function<int()>& stepOnce) {
    return waitFor(
        [&] {
            // Steps before each check, so at least one step runs even if pred already holds.
            stepOnce();
            return pred();
        },
        deadline);
}

}  // namespace PostQueue
}  // namespace testing_support
