// The game (GL) thread, recorded when the director starts, and the debug
// check that code documented "game thread only" runs there.
//
//   void HttpConnection::cancel() {
//       ZP_ASSERT_GAME_THREAD();        // first line of a game-thread-only operation
//       ...
//   }
//   zephraBase::Threading::GameThread::record();   // done by the director's start; tests that
//                                                  // drive the game from their own thread call it too
//
// Built with MIVET_THREAD_CHECKS (debug and test builds), a checked call
// from any other thread, once a game thread is recorded, ends the process
// through ZP_internal_abort with the caller's file and line: a callback run
// on the worker, the audio library's or the shell's thread is a programming
// error, never a state to recover from. Nothing is checked before a game
// thread is recorded. Without MIVET_THREAD_CHECKS the check compiles to
// nothing. record, forget and isCurrent: any thread.
#pragma once

namespace zephraBase {
namespace Threading {

class GameThread {
public:
    // The calling thread is the game thread from now on.
    static void record();
    // No game thread (checks pass until the next record).
    static void forget();
    static bool isRecorded();
    // True on the game thread, and anywhere while none is recorded.
    static bool isCurrent();
    // Ends the process when !isCurrent().
    static void check(const char* file, int line);
};

}  // namespace Threading
}  // namespace zephraBase

#if MIVET_THREAD_CHECKS
#define ZP_ASSERT_GAME_THREAD() ::zephraBase::Threading::GameThread::check(__FILE__, __LINE__)
#else
#define ZP_ASSERT_GAME_THREAD() ((void)0)
#endif
