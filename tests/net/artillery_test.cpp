// The worker pool: queue order, ownership of finished jobs, cancelling,
// pausing and shutdown, on private pools; and the one process-wide pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "zephra/base/threading/Artillery.h"
#include "zephra/base/threading/Artillery_Std.h"
#include "zephra/base/threading/Thread.h"
#include "zephra/base/threading/ZPCondition.h"

using zephraBase::Threading::Artillery;
using zephraBase::Threading::ArtilleryDelegate;
using zephraBase::Threading::generic::Artillery_Std;
using testing_support::waitFor;

namespace {

// What the jobs of one test saw, in order. Jobs write to it up to their
// destruction: a test ends only when every job it made has been deleted
// (a private pool's shutdown, or waiting for `deleted`).
struct Trace {
    std::mutex m;
    std::vector<int> ran;
    std::vector<int> cancelled;
    std::set<int> deleted;
    std::set<std::thread::id> threads;
    bool has(int id) {
        std::lock_guard<std::mutex> l(m);
        return std::find(ran.begin(), ran.end(), id) != ran.end();
    }
    size_t count() {
        std::lock_guard<std::mutex> l(m);
        return ran.size();
    }
};

class Job : public ArtilleryDelegate {
public:
    Job(Trace& t, int id, int done = 1, int cancel = 1) : t_(t), id_(id), done_(done), cancel_(cancel) {}
    ~Job() override {
        std::lock_guard<std::mutex> l(t_.m);
        t_.deleted.insert(id_);
    }
    void awakeFromArtillery() override {
        if (gate) {
            std::unique_lock<std::mutex> l(*gateMutex);
            started->store(true);
            gate->wait(l, [this] { return released->load(); });
        }
        std::lock_guard<std::mutex> l(t_.m);
        t_.ran.push_back(id_);
        t_.threads.insert(std::this_thread::get_id());
    }
    int doneFromArtillery() override {
        if (then) then();
        return done_;
    }
    int cancelFromArtillery() override {
        std::lock_guard<std::mutex> l(t_.m);
        t_.cancelled.push_back(id_);
        return cancel_;
    }
    // Holds the job in awakeFromArtillery until released.
    std::condition_variable* gate = nullptr;
    std::mutex* gateMutex = nullptr;
    std::atomic<bool>* started = nullptr;
    std::atomic<bool>* released = nullptr;
    std::function<void()> then;

private:
    Trace& t_;
    int id_, done_, cancel_;
};

// A job that blocks the worker until the test lets it go.
struct Blocker {
    std::condition_variable cv;
    std::mutex m;
    std::atomic<bool> started{false}, released{false};
    Job* make(Trace& t, int id) {
        auto* j = new Job(t, id);
        j->gate = &cv;
        j->gateMutex = &m;
        j->started = &started;
        j->released = &released;
        return j;
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            released = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST(Artillery, RunsJobsOneAtATimeInQueueOrderOnItsOneThread) {
    Trace t;
    Blocker b;
    Artillery_Std pool;
    pool.initInternal();
    pool.initInternal();  // a second start does nothing
    pool.schedule(b.make(t, 0), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return b.started.load(); }));
    // While job 0 runs: 1 and 2 go to the back, 3 to the front (runs next),
    // and job 2 schedules 4 from the worker when it is done.
    pool.schedule(new Job(t, 1), Artillery::kBack);
    auto* two = new Job(t, 2);
    two->then = [&] { pool.schedule(new Job(t, 4), Artillery::kBack); };
    pool.schedule(two, Artillery::kBack);
    pool.schedule(new Job(t, 3), Artillery::kFront);
    EXPECT_EQ(pool.queued(), 3u);
    b.release();
    ASSERT_TRUE(waitFor([&] { return t.count() == 5; }));
    pool.shutdownInternal();
    EXPECT_EQ(t.ran, (std::vector<int>{0, 3, 1, 2, 4}));
    ASSERT_EQ(t.threads.size(), 1u);
    EXPECT_NE(*t.threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(t.deleted, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(Artillery, AJobWhoseDoneReturnsZeroStaysWithItsOwner) {
    Trace t;
    Artillery_Std pool;
    pool.initInternal();
    auto* kept = new Job(t, 7, /*done=*/0);
    pool.schedule(kept, Artillery::kBack);
    pool.schedule(new Job(t, 8), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return t.count() == 2; }));
    pool.shutdownInternal();
    EXPECT_EQ(t.deleted, std::set<int>{8});
    delete kept;
}

TEST(Artillery, CancelAllTakesOnlyQueuedJobsAndDeletesWhatCancelAllows) {
    Trace t;
    Blocker b;
    Artillery_Std pool;
    pool.initInternal();
    pool.schedule(b.make(t, 0), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return b.started.load(); }));
    auto* keep = new Job(t, 2, 1, /*cancel=*/0);
    auto* one = new Job(t, 1);
    pool.schedule(one, Artillery::kBack);
    pool.schedule(keep, Artillery::kBack);
    EXPECT_FALSE(pool.cancelJob(one));  // a given job: nothing happens
    EXPECT_EQ(pool.queued(), 2u);
    EXPECT_TRUE(pool.cancelJob(nullptr));
    EXPECT_EQ(pool.queued(), 0u);
    b.release();
    pool.shutdownInternal();
    EXPECT_EQ(t.ran, std::vector<int>{0});  // the running job was not affected
    EXPECT_EQ(t.cancelled, (std::vector<int>{1, 2}));
    EXPECT_EQ(t.deleted, (std::set<int>{0, 1}));
    delete keep;
}

TEST(Artillery, PausedPoolHoldsItsQueueAndResumeRunsIt) {
    Trace t;
    Artillery_Std pool;
    pool.initInternal();
    EXPECT_EQ(pool.handleInterrupt(Artillery::kInterruptPause), 0);
    pool.schedule(new Job(t, 1), Artillery::kBack);
    pool.schedule(new Job(t, 2), Artillery::kBack);
    // A paused pool runs nothing: shown by a private pool that does run.
    Trace other;
    Artillery_Std witness;
    witness.initInternal();
    witness.schedule(new Job(other, 9), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return other.count() == 1; }));
    EXPECT_EQ(t.count(), 0u);
    EXPECT_EQ(pool.handleInterrupt(Artillery::kInterruptPause), 0);  // already paused
    pool.handleInterrupt(Artillery::kInterruptResume);
    ASSERT_TRUE(waitFor([&] { return t.count() == 2; }));
    EXPECT_EQ(t.ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(pool.stat(), 4);
}

TEST(Artillery, ShutdownRunsEveryQueuedJobFirst) {
    Trace t;
    Blocker b;
    {
        Artillery_Std pool;
        pool.initInternal();
        pool.schedule(b.make(t, 0), Artillery::kBack);
        ASSERT_TRUE(waitFor([&] { return b.started.load(); }));
        for (int i = 1; i <= 20; ++i) pool.schedule(new Job(t, i), Artillery::kBack);
        // Released while the shutdown may already be waiting: it returns
        // only once the whole queue has run.
        std::thread releaser([&] { b.release(); });
        pool.shutdownInternal();
        releaser.join();
        EXPECT_FALSE(pool.threadStarted());
    }
    EXPECT_EQ(t.count(), 21u);
}

TEST(Artillery, TheProcessWidePoolIsMadeOnceEvenWhenStartsRace) {
    std::vector<std::thread> starters;
    for (int i = 0; i < 8; ++i) starters.emplace_back([] { Artillery::init(); });
    for (auto& s : starters) s.join();
    EXPECT_TRUE(Artillery::init());
    EXPECT_TRUE(Artillery::isRunning());
    EXPECT_EQ(Artillery::startCount(), 1u);
    Trace t;
    Artillery::getInstance()->schedule(new Job(t, 1), Artillery::kBack);
    // The pool deletes the job after it has run, and the job's destructor
    // writes to this test's trace: the test may end only once that is
    // done, or the next test's stack takes the trace's place.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> l(t.m);
        return t.deleted.count(1) == 1;
    }));
    EXPECT_TRUE(t.has(1));
}

TEST(Artillery, ConditionFunctionsReportTimeOutsSignalsAndNullConditions) {
    zephraBase::Threading::Mutex m;
    zp_cond_t c;
    ASSERT_TRUE(ZP__cond_create(&c));
    m.lock();
    EXPECT_EQ(ZP__cond_timedwait(&c, &m, 1500), 1);  // 1.5 ms, nobody signals
    std::atomic<bool> go{false};
    std::thread signaller([&] {
        while (!go.load()) std::this_thread::yield();
        m.lock();
        ZP__cond_signal(&c);
        m.unlock();
    });
    go = true;
    int rc = ZP__cond_timedwait(&c, &m, 10 * 1000 * 1000);
    m.unlock();
    signaller.join();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(ZP__cond_destroy(&c));
    EXPECT_FALSE(ZP__cond_create(nullptr));
    EXPECT_FALSE(ZP__cond_wait(nullptr, &m));
    EXPECT_FALSE(ZP__cond_signal(nullptr));
    EXPECT_FALSE(ZP__cond_destroy(nullptr));
    EXPECT_EQ(ZP__cond_timedwait(nullptr, &m, 1), 2);
}

namespace {
class Counting : public zephraBase::Threading::Thread {
public:
    std::atomic<int> runs{0};
    std::atomic<bool> sawRunning{false};

protected:
    void body() override {
        sawRunning = isRunning() || isStopping();
        ++runs;
    }
};
}  // namespace

TEST(Artillery, GenericThreadRunsItsBodyOnceAndEndsStopped) {
    Counting t;
    EXPECT_TRUE(t.isStopped());
    ASSERT_TRUE(t.start());
    EXPECT_FALSE(t.start());  // already started
    t.join();
    t.join();  // once only
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_TRUE(t.sawRunning.load());
    EXPECT_TRUE(t.isStopped());
    EXPECT_FALSE(t.isDetached());

    Counting d;
    ASSERT_TRUE(d.start());
    d.detach();
    EXPECT_TRUE(d.isDetached());
    EXPECT_TRUE(waitFor([&] { return d.isStopped(); }));
}
