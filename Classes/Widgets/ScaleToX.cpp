/*
 * Gives the engine's scale-to the same target for both axes, then writes only the interpolated X
 * on each update.
 */
#include "Widgets/ScaleToX.h"

#include "engine/Node.h"

ScaleToX* ScaleToX::create(float duration, float scale) {
    auto* a = new ScaleToX();
    if (a->initWithDuration(duration, scale, scale)) return static_cast<ScaleToX*>(a->autorelease());
    delete a;
    return nullptr;
}

void ScaleToX::update(float t) {
    if (!target_) return;
    target_->setScaleX(startScaleX_ + deltaX_ * t);
}
