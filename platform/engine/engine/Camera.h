// A per-node camera: eye, centre and up vector looking at a flat node, so a
// node can be tilted in 3-D (the draw list records the camera a node used).
#pragma once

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
    static float defaultEyeZ() { return 1.1920928955078125e-07f; }

private:
    float eye_[3] = {0, 0, defaultEyeZ()};
    float center_[3] = {0, 0, 0};
    float up_[3] = {0, 1, 0};
    bool dirty_ = false;
};

}  // namespace kite
