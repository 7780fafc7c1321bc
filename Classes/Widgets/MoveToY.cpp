/*
 * Moves a node along Y while keeping whatever X it has at that moment.
 */
#include "Widgets/MoveToY.h"

#include "engine/Node.h"

MoveToY* MoveToY::create(float duration, const kite::Vec2& position) {
    auto* a = new MoveToY();
    if (a->initWithDuration(duration, position)) return static_cast<MoveToY*>(a->autorelease());
    delete a;
    return nullptr;
}

void MoveToY::update(float t) {
    if (!target_) return;
    // From y 80 with delta -40, t 0.25 gives 70.
    target_->setPosition(kite::Vec2(target_->getPosition().x, startPosition_.y + positionDelta_.y * t));
}
