// The game thread's side of asynchronous results without a Java VM: the
// client posts to a queue that the test thread drains, so the client also
// runs under the sanitizers. step is the game thread's loop as the tests
// run it: what was posted, then one engine frame.
//
//   testing_support::PostQueue::install();   // once, e.g. in SetUpTestSuite
//   ... testing_support::PostQueue::drain(); // run what was posted, in order
//   ASSERT_TRUE(testing_support::PostQueue::stepUntil([&] { return done; }));
#pragma once
#include <chrono>
#include <functional>

#include "zephra/base/net/ZPHandlerPost.h"

namespace testing_support {
namespace PostQueue {

// Makes the game-server client post its results to this queue.
void install();
// The queue's poster, for other code with a poster seam (any thread).
bool post(ZPPostedFunction fn, void* context, int flag);
// Runs the results posted so far on the calling thread; how many ran.
int drain();
// Results posted and not yet run.
int pending();

// The posted results so far, then one engine frame; the number of results run.
int step();
// Runs stepOnce (step, unless another loop is given: the Java VM's) until
// pred holds or the deadline passes; returns pred().
bool stepUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = std::chrono::seconds(20),
               const std::function<int()>& stepOnce = step);

}  // namespace PostQueue
}  // namespace testing_support
