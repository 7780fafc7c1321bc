// A per-node camera: eye, centre and up vector looking at a flat node, so a
// node can be tilted in 3-D. A node whose camera was moved (dirty) is drawn
// through the director's perspective, and its draw commands say so.
//
//   node->getCamera()->setEye(0, -0.77f, 0.64f);   // look from below: the top recedes
//   node->runAction(kite::OrbitCamera::create(0, 1, 0, 0, 50, -90, 0));
//
// The eye distance does not matter, only its direction from the centre: the
// default eye sits a hair (the float epsilon) in front of the node.
// Game thread only.
#pragma once
#include "engine/Mat4.h"

namespace kite {

class Camera {
public:
    void setEye(float x, float y, float z) { eye_[0] = x; eye_[1] = y; eye_[2] = z; dirty_ = true; }
    void setCenter(float x, float y, float z) { center_[0] = x; center_[1] = y; center_[2] = z; dirty_ = true; }
    void setUp(float x, float y, float z) { up_[0] = x; up_[1] = y; up_[2] = z; dirty_ = true; }
    void getEye(float* x, float* y, float* z) const { *x = eye_[0]; *y = eye_[1]; *z = eye_[2]; }
    void getCenter(float* x, float* y, float* z) const { *x = center_[0]; *y = center_[1]; *z = center_[2]; }
    void getUp(float* x, float* y, float* z) const { *x = up_[0]; *y = up_[1]; *z = up_[2]; }
    void restore() {
        eye_[0] = eye_[1] = 0; eye_[2] = defaultEyeZ();
        center_[0] = center_[1] = center_[2] = 0;
        up_[0] = 0; up_[1] = 1; up_[2] = 0;
        dirty_ = false;
    }
    bool isDirty() const { return dirty_; }
    void setDirty(bool d) { dirty_ = d; }
    static float defaultEyeZ() { return 1.1920928955078125e-07f; }

    // The view this camera applies to its node (about the node's anchor).
    Mat4 viewMatrix() const {
        return Mat4::lookAt(eye_[0], eye_[1], eye_[2], center_[0], center_[1], center_[2], up_[0], up_[1], up_[2]);
    }

private:
    float eye_[3] = {0, 0, defaultEyeZ()};
    float center_[3] = {0, 0, 0};
    float up_[3] = {0, 1, 0};
    bool dirty_ = false;
};

}  // namespace kite
