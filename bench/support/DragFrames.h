// One drag of a scroll list after another, as the card list benchmarks
// measure them: 120 frames a drag, each frame one touch move of 2 points
// to the left at height y, the list's owner's own step (when given) and a
// whole engine frame; between drags (untimed) the finger lifts and the
// list is put back. Counters: the draw commands of the last frame, the
// allocations a frame makes and the points scrolled at the end.
//
//   dragFrames(state, list, 40);                                  // the list alone
//   dragFrames(state, strip, 90, [strip] { strip->update(); });   // with its owner's step
#pragma once
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace bench_drag {

constexpr int kDragFrames = 120;

template <class List>
void dragFrames(benchmark::State& state, List* list, float y, const std::function<void()>& ownerFrame = {}) {
    kite::Director* d = kite::Director::getInstance();
    kite::TouchDispatcher* touches = d->getTouchDispatcher();
    for (int i = 0; i < 10; ++i) d->mainLoop();
    long allocs = 0;
    int frame = kDragFrames;
    float x = 0;
    for (auto _ : state) {
        if (frame == kDragFrames) {
            state.PauseTiming();
            touches->touch(kite::TouchDispatcher::Ended, 1, kite::Vec2(x, y));
            list->stopDeceleration();
            list->setContentOffset(kite::Vec2(0, 0));
            x = 300;
            touches->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(x, y));
            frame = 0;
            state.ResumeTiming();
        }
        const long before = bench_alloc::allocations();
        x -= 2;
        touches->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(x, y));
        if (ownerFrame) ownerFrame();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
        ++frame;
    }
    state.counters["draw_commands"] = static_cast<double>(d->getDrawList().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["scrolled_points"] = -list->getContentOffset().x;
}

}  // namespace bench_drag
