// A frame of the line-select screen with everything it can show: every
// card's unique skill ready (the charge animations, the enemy's ready
// marks), every status overlay playing on both sides, the gauges, arrows and
// the phase banner, and a finger holding a line half-way up, so that the
// tap and drag tests run each frame. One engine frame (update and draw) per
// iteration; the aim is under 2 ms on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "battle_scene/BattleSceneKit.h"
#include "engine/kite.h"
#include "support/AllocationCounter.h"

namespace {

struct Battle {
    testing_support::TempDir dir;
    std::unique_ptr<battlescene::Device> device;
    SceneBattle* scene = nullptr;
    int overlays = 0;
};

Battle& battle() {
    static Battle* b = [] {
        auto* made = new Battle();
        battlescene::Device::initProcess();
        made->device.reset(new battlescene::Device(made->dir.path()));
        made->device->launch();
        made->device->leaveMapForBattle(6, 0, 88);
        made->scene = made->device->enterBattle();
        SceneBattle* s = made->scene;
        auto atChoice = [s] { return s->Get_Mode() == MODE_SELECT_LINE && s->Get_SubStep() == 5; };
        battlescene::stepUntil(atChoice);
        // Every skill ready; the line choice entered again builds its marks.
        for (PLAYER_INFO* side : {&s->Get_Player(), &s->Get_Enemy()})
            for (SB_CARD_INFO& c : side->cards) c.uniqueSkill.turn = 99;
        s->Next_Mode(MODE_SELECT_LINE);
        battlescene::stepUntil(atChoice);
        for (PLAYER_INFO* side : {&s->Get_Player(), &s->Get_Enemy()})
            for (SB_CARD_INFO& c : side->cards)
                for (STATUS_INFO_SUB& g : c.statusInfo)
                    if (g.overlay) {
                        g.overlay->setVisible(true);
                        g.overlay->setFrameNo(0);
                        g.overlay->setLoop(0);
                        ++made->overlays;
                    }
        kite::TouchDispatcher* touch = kite::Director::getInstance()->getTouchDispatcher();
        touch->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(160, 160));
        battlescene::step();
        for (int y = 170; y <= 180; y += 10) {
            touch->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(160, static_cast<float>(y)));
            battlescene::step();
        }
        return made;
    }();
    return *b;
}

void BM_LineSelectScreenFrame(benchmark::State& state) {
    Battle& b = battle();
    if (!b.scene || b.scene->Get_Mode() != MODE_SELECT_LINE || b.scene->Get_DraggedLine() != 1) {
        state.SkipWithError("the battle did not reach the line choice with a line held");
        return;
    }
    kite::Director* d = kite::Director::getInstance();
    kite::TouchDispatcher* touch = d->getTouchDispatcher();
    long allocs = 0;
    float y = 180;
    for (auto _ : state) {
        y = y == 180 ? 181 : 180;  // the finger trembles: the drag test moves the line every frame
        touch->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(160, y));
        const long before = bench_alloc::allocations();
        d->mainLoop();
        allocs += bench_alloc::allocations() - before;
    }
    state.counters["status_overlays"] = b.overlays;
    state.counters["draw_commands"] = static_cast<double>(d->getDrawList().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineSelectScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
