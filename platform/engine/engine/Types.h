// Value types of the engine: points, sizes, rectangles, colours, transforms.
// Design coordinates: origin bottom left, y up, in points.
#pragma once
#include <cmath>
#include <cstdint>

namespace kite {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison: values that differ only by rounding are unequal.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    float length() const { return std::sqrt(x * x + y * y); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The unit vector in this direction; (0, 0) stays (0, 0).
    Vec2 normalized() const {
        float l = length();
        // The test avoids dividing by zero. For example (3, 4) has length 5 and gives (0.6, 0.8).
        return l > 0 ? Vec2(x / l, y / l) : Vec2();
    }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the corner with the smallest x and y, as long as the size is not negative. The
// methods rely on that and do not normalise a negative width or height.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float maxX() const { return origin.x + size.width; }
    float minY() const { return origin.y; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    // Edges included, as a touch on a button's border still hits it.
    bool containsPoint(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    bool intersects(const Rect& r) const {
        // Tests for a gap on either axis. Rectangles that merely share an edge count as
        // intersecting, in line with containsPoint.
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    // Negative sizes count as empty too.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // The common part; an empty rectangle at the origin when they do not overlap.
    Rect intersection(const Rect& r) const {
        // The larger of the lower edges and the smaller of the upper ones bound the overlap. (0,
        // 0, 10, 10) and (6, 4, 10, 10) give (6, 4, 4, 6).
        float x0 = std::fmax(minX(), r.minX()), y0 = std::fmax(minY(), r.minY());
        float x1 = std::fmin(maxX(), r.maxX()), y1 = std::fmin(maxY(), r.maxY());
        // Equal edges pass this test, so touching rectangles give a result of zero width or height
        // at the shared edge, not the default one.
        if (x1 < x0 || y1 < y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Scales the origin as well as the size, so the rectangle moves relative to (0, 0) and does
    // not grow around its own centre.
    Rect scaled(float s) const { return {origin.x * s, origin.y * s, size.width * s, size.height * s}; }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Color3B {
    // Defaults to white, unlike the two colour types with alpha.
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    // Defaults to fully transparent black, so an opaque colour needs its alpha set.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    // Same default as Color4B, but with float channels; nothing here clamps them to a range.
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, which is why an empty {} can stand for it below.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`: result(p) = this(inner(p)).
    AffineTransform concat(const AffineTransform& inner) const {
        AffineTransform r;
        // The linear part is the matrix product of this and inner, in that order; swapping the two
        // generally gives another transform.
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        // The inner translation passes through this transform's linear part before its own is
        // added. Scaling by 2 after moving by (3, 0) gives tx = 2 * 3 = 6, so (1, 0) lands on (8,
        // 0).
        r.tx = a * inner.tx + c * inner.ty + tx;
        r.ty = b * inner.tx + d * inner.ty + ty;
        return r;
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned, so callers cannot tell the case from the result.
        if (det == 0) return {};
        AffineTransform r;
        r.a = d / det; r.b = -b / det; r.c = -c / det; r.d = a / det;
        // Chosen so that the original translation is cancelled. For a scale of 2 with tx = 6, det
        // is 4 and the new tx is -12 / 4 = -3; 8 then maps to 8 * 0.5 - 3 = 1.
        r.tx = (c * ty - d * tx) / det;
        r.ty = (b * tx - a * ty) / det;
        return r;
    }
    Rect applyToRect(const Rect& r) const;
    static AffineTransform translation(float x, float y) {
        AffineTransform t;
        t.tx = x;
        t.ty = y;
        return t;
    }
    static AffineTransform scaling(float sx, float sy) {
        AffineTransform t;
        t.a = sx;
        t.d = sy;
        return t;
    }
    bool operator==(const AffineTransform& o) const {
        // Exact float comparison, so a transform combined with its inverse may not equal the
        // identity.
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

// Gives the upright bounding box of the transformed corners, which under rotation or skew can be
// larger than the shape itself. All four corners are needed, as any of them may end up outermost.
// A quarter turn with a = 0, b = 1, c = -1, d = 0 takes (0, 0, 2, 1) to (-1, 0, 1, 2).
inline Rect AffineTransform::applyToRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                 apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    // Starts from a real corner and not from zero, which would wrongly stretch the box to include
    // the origin.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::fmin(x0, q.x); x1 = std::fmax(x1, q.x);
        y0 = std::fmin(y0, q.y); y1 = std::fmax(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace kite
