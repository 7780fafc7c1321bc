/*
 * Gives the engine's scale-to the same target for both axes, then writes only the interpolated Y
 * on each update.
 */
#include "Widgets/ScaleToY.h"

#include "engine/Node.h"

ScaleToY* ScaleToY::create(float duration, float scale) {
    auto* a = new ScaleToY();
    if (a->initWithDuration(duration, scale, scale)) return static_cast<ScaleToY*>(a->autorelease());
    delete a;
    return nullptr;
}

void ScaleToY::update(float t) {
    if (!target_) return;
    target_->setScaleY(startScaleY_ + deltaY_ * t);
}
