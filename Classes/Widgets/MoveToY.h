// A move-to that animates the Y coordinate only; the other one is left to
// whatever else moves the node, so two single-axis moves with different
// eases can run together.
//
//   node->runAction(MoveToY::create(0.3f, kite::Vec2(200, 50)));   // only Y goes to its target
//
// Start value and delta come from the engine move-to when the action
// starts. No copy or reverse. Game thread only.
#pragma once
#include "engine/ActionInterval.h"

class MoveToY : public kite::MoveTo {
public:
    static MoveToY* create(float duration, const kite::Vec2& position);
    ~MoveToY() override = default;
    void update(float t) override;
};
