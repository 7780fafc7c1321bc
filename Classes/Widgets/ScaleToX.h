// A scale-to that animates the X scale only; the other axis is left
// alone, so the two axes can be eased differently.
//
//   node->runAction(ScaleToX::create(0.2f, 1.5f));
//
// Start value and delta come from the engine scale-to when the action
// starts. No copy or reverse. Game thread only.
#pragma once
#include "engine/ActionInterval.h"

class ScaleToX : public kite::ScaleTo {
public:
    static ScaleToX* create(float duration, float scale);
    ~ScaleToX() override = default;
    void update(float t) override;
};
