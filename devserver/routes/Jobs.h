// The character room's part-time jobs on the game server (routes/Jobs.cpp):
// the offers of the world's "jobs" section, the one job the player may
// have running (its members, its end on this server's clock, what it
// brings back) and a record of the calls, for the tests.
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::JobsRecord r = devserver::jobsRecord(world);   // a copy
//   devserver::advanceJob(world, 3600);                       // the running job an hour older
#pragma once
#include <string>
#include <vector>

#include "World.h"

namespace devserver {

struct JobsRecord {
    bool running = false;        // a job started and not finished
    long long parttimeId = 0;
    long long jobId = 0;
    long long end = 0;           // Unix seconds
    std::vector<long long> members;
    int starts = 0;              // accepted starts (repeats not counted)
    int refusedStarts = 0;
    int finishes = 0;            // accepted finishes
    int earlyFinishes = 0;       // answered 500 (before the end)
    int stateAsks = 0;
};

// Under World::lock().
JobsRecord jobsRecord(World& world);
// Moves the running job's end seconds into the past. Under World::lock().
void advanceJob(World& world, long long seconds);

}  // namespace devserver
