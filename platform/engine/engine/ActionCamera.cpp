/*
 * Swings a node's camera eye over a sphere. The camera's centre is read once at start, then each
 * update turns the eased or linear time t into radius, zenith and azimuth and sets only the eye.
 */
#include "engine/ActionCamera.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Node.h"

namespace kite {

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    a->autorelease();
    return a;
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    return true;
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Later changes to the camera's centre during the run are not followed.
    target->getCamera()->getCenter(&center_[0], &center_[1], &center_[2]);
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    const float toRad = static_cast<float>(M_PI) / 180;
    // With radius 1, zenith 0 to 50 and azimuth -90, t = 1 puts the eye at x = 0, y = -0.766 r and
    // z = 0.643 r from the centre.
    float r = (radius_ + deltaRadius_ * t) * Camera::defaultEyeZ();
    float zenith = (angleZ_ + deltaAngleZ_ * t) * toRad;
    float azimuth = (angleX_ + deltaAngleX_ * t) * toRad;
    float x = std::sin(zenith) * std::cos(azimuth) * r + center_[0];
    float y = std::sin(zenith) * std::sin(azimuth) * r + center_[1];
    float z = std::cos(zenith) * r + center_[2];
    target_->getCamera()->setEye(x, y, z);
}

FiniteTimeAction* OrbitCamera::reverse() const {
    // Starts from this action's end values with negated deltas, so it retraces the same arc.
    return OrbitCamera::create(duration_, radius_ + deltaRadius_, -deltaRadius_, angleZ_ + deltaAngleZ_, -deltaAngleZ_,
                               angleX_ + deltaAngleX_, -deltaAngleX_);
}

}  // namespace kite
