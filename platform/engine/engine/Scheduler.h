// Per-frame updates, interval callbacks and one-shot delayed calls.
//
//   node->scheduleUpdate();                                  // update(dt) each frame
//   node->schedule(schedule_selector(My::tick), 0.03f);      // every 0.03 s
//   node->scheduleOnce(schedule_selector(My::later), 1.0f);  // once, after 1 s
//
// Game thread only. Targets are not retained; a node unschedules itself when
// it is cleaned up or destroyed.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "engine/Ref.h"

namespace kite {

constexpr unsigned kRepeatForever = UINT32_MAX - 1;

class Scheduler {
public:
    // Calls target->update(dt) every frame; lower priority values run first.
    void scheduleUpdate(Ref* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);

    // interval 0 means every frame; repeat counts extra runs after the first
    // (kRepeatForever for no end); delay is waited before the first run.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Scales every dt handed out (1 by default).
    void setTimeScale(float s) { timeScale_ = s; }

    void update(float dt);

private:
    struct UpdateEntry {
        Ref* target;
        int priority;
        bool paused;
        bool removed;
    };
    struct Timer {
        Ref* target;
        SEL_SCHEDULE selector;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed;
        unsigned runs;
        bool useDelay;
        bool paused;
        bool removed;
    };
    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::map<Ref*, bool> pausedTargets_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    void compact();
};

}  // namespace kite
