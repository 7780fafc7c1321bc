/*
 * Moves a node along X while keeping whatever Y it has at that moment.
 */
#include "Widgets/MoveToX.h"

#include "engine/Node.h"

MoveToX* MoveToX::create(float duration, const kite::Vec2& position) {
    auto* a = new MoveToX();
    if (a->initWithDuration(duration, position)) return static_cast<MoveToX*>(a->autorelease());
    delete a;
    return nullptr;
}

void MoveToX::update(float t) {
    if (!target_) return;
    // From x 100 with delta 200, t 0.5 gives 200.
    target_->setPosition(kite::Vec2(startPosition_.x + positionDelta_.x * t, target_->getPosition().y));
}
