// Camera actions: move a node's own camera (see Camera.h).
//
//   // Tilt a flat grid back by 50 degrees at once (the room's data grid).
//   plane->runAction(kite::OrbitCamera::create(0, 1, 0, 0, 50, -90, 0));
//
// OrbitCamera moves the eye over a sphere around the camera's centre:
// radius (in units of the default eye distance), zenith angle from the
// node's normal and azimuth in the node's plane, each in degrees from its
// start value by its delta over the duration. Game thread only.
#pragma once
#include "engine/ActionInterval.h"

namespace kite {

class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    float radius_ = 1, deltaRadius_ = 0;
    float angleZ_ = 0, deltaAngleZ_ = 0;
    float angleX_ = 0, deltaAngleX_ = 0;
    float center_[3] = {0, 0, 0};
};

}  // namespace kite
