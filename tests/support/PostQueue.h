// The game thread's side of asynchronous results without a Java VM: the
// client posts to a queue that the test thread drains, so the client also
// runs under the sanitizers.
//
//   testing_support::PostQueue::install();   // once, e.g. in SetUpTestSuite
//   ... testing_support::PostQueue::drain(); // run what was posted, in order
#pragma once

namespace testing_support {
namespace PostQueue {

// Makes the game-server client post its results to this queue.
void install();
// Runs the results posted so far on the calling thread; how many ran.
int drain();
// Results posted and not yet run.
int pending();

}  // namespace PostQueue
}  // namespace testing_support
