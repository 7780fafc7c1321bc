// A scale-to that animates the Y scale only; the other axis is left
// alone, so the two axes can be eased differently.
//
//   node->runAction(ScaleToY::create(0.2f, 1.5f));
//
// Start value and delta come from the engine scale-to when the action
// starts. No copy or reverse. Game thread only.
#pragma once
#include "engine/ActionInterval.h"

class ScaleToY : public kite::ScaleTo {
public:
    static ScaleToY* create(float duration, float scale);
    ~ScaleToY() override = default;
    void update(float t) override;
};
