// A 4 x 4 matrix for the few nodes that leave the plane: a per-node camera
// or a vertex z puts a node's subtree through the director's perspective.
//
//   kite::Mat4 m = kite::Mat4::fromAffine(node->nodeToWorldTransform());
//   kite::Vec4 p = projection * m * kite::Vec4{x, y, 0, 1};
//
// Column-major, as GL keeps it: element (row r, column c) is m[c * 4 + r].
#pragma once
#include <cmath>

#include "engine/Types.h"

namespace kite {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }

    // The plane transform lifted into 3-D (z passes through).
    static Mat4 fromAffine(const AffineTransform& t) {
        Mat4 r;
        r.m[0] = t.a;
        r.m[1] = t.b;
        r.m[4] = t.c;
        r.m[5] = t.d;
        r.m[12] = t.tx;
        r.m[13] = t.ty;
        return r;
    }

    static Mat4 translation(float x, float y, float z) {
        Mat4 r;
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }

    // A right-handed view looking from eye to center.
    static Mat4 lookAt(float ex, float ey, float ez, float cx, float cy, float cz, float ux, float uy, float uz) {
        float fx = cx - ex, fy = cy - ey, fz = cz - ez;
        float fl = std::sqrt(fx * fx + fy * fy + fz * fz);
        if (fl == 0) return {};
        fx /= fl;
        fy /= fl;
        fz /= fl;
        float ul = std::sqrt(ux * ux + uy * uy + uz * uz);
        if (ul == 0) return {};
        ux /= ul;
        uy /= ul;
        uz /= ul;
        // s = f x up, u = s x f
        float sx = fy * uz - fz * uy, sy = fz * ux - fx * uz, sz = fx * uy - fy * ux;
        float sl = std::sqrt(sx * sx + sy * sy + sz * sz);
        if (sl == 0) return {};
        sx /= sl;
        sy /= sl;
        sz /= sl;
        float vx = sy * fz - sz * fy, vy = sz * fx - sx * fz, vz = sx * fy - sy * fx;
        Mat4 r;
        r.m[0] = sx;
        r.m[4] = sy;
        r.m[8] = sz;
        r.m[1] = vx;
        r.m[5] = vy;
        r.m[9] = vz;
        r.m[2] = -fx;
        r.m[6] = -fy;
        r.m[10] = -fz;
        r.m[12] = -(sx * ex + sy * ey + sz * ez);
        r.m[13] = -(vx * ex + vy * ey + vz * ez);
        r.m[14] = fx * ex + fy * ey + fz * ez;
        return r;
    }

    static Mat4 perspective(float fovyDegrees, float aspect, float zNear, float zFar) {
        float f = 1.0f / std::tan(fovyDegrees * static_cast<float>(M_PI) / 360.0f);
        Mat4 r;
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (zFar + zNear) / (zNear - zFar);
        r.m[11] = -1;
        r.m[14] = 2 * zFar * zNear / (zNear - zFar);
        r.m[15] = 0;
        return r;
    }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }

    Vec4 operator*(const Vec4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
};

}  // namespace kite
