// Every allocation of a benchmark program, and the bytes live: a program
// that links AllocationCounter.cpp (mivet_bench(... COUNT_ALLOCATIONS))
// replaces the global operator new / delete with counting ones.
//
//   long before = bench_alloc::allocations();
//   ... one frame ...
//   allocs += bench_alloc::allocations() - before;
#pragma once

namespace bench_alloc {

long allocations();  // operator new calls since the program started
long liveBytes();    // usable bytes of the blocks not yet deleted

}  // namespace bench_alloc
