/*
 * Draws a list of commands on the CPU into a premultiplied RGBA surface. render clears the surface
 * and calls renderInto, which fits the view's region and passes the commands to draw. draw settles
 * what a command shows (a Shade) and a map from its unit square to the surface, inverts that map
 * and fills the pixels whose centres fall inside. A texture with a draw list of its own is
 * rendered first by calling renderInto again, so contents_ and drawing_ are shared by all nesting
 * levels of one render, while cached text lines stay from one render to the next.
 */
#include "engine/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/Director.h"
#include "engine/Texture2D.h"

namespace kite {

namespace {

// round(a * b / 255) for 8-bit a and b, exactly.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    // Replaces the division by 255 with shifts. For 255 * 255, x is 65153, adding x >> 8 (254)
    // gives 65407, and the last shift leaves 255.
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255)); }

// Doubles that become pixel or texel positions stay far inside int64.
double tame(double v) {
    // A NaN would pass through the clamp, and converting it to an integer later is undefined.
    if (!(v == v)) return 0;  // NaN
    return std::clamp(v, -1e12, 1e12);
}

// The bound fits an int with room to spare, so callers may add 1 to the result without overflow.
int toPixel(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

// x' = a x + c y + tx, y' = b x + d y + ty, as AffineTransform, in double.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    // `outer` applied after this one.
    Affine then(const Affine& o) const {
        return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
                o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
    }
    bool inverse(Affine* out) const {
        double det = a * d - b * c;
        // Negated so that a NaN determinant is refused as well, along with shapes squashed to a
        // line or point.
        if (!(std::fabs(det) > 1e-12)) return false;
        *out = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
        return true;
    }
    void apply(double x, double y, double* ox, double* oy) const {
        *ox = a * x + c * y + tx;
        *oy = b * x + d * y + ty;
    }
};

// A projective map, row-major: (x', y', w') = m * (x, y, 1).
struct Projective {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The members change places here: Affine lists its columns (a, b), (c, d), (tx, ty), while
    // this matrix is stored by rows.
    static Projective of(const Affine& t) { return {{t.a, t.c, t.tx, t.b, t.d, t.ty, 0, 0, 1}}; }
    // The right-hand map is applied first, the reverse of the reading order of Affine::then.
    Projective operator*(const Projective& o) const {
        Projective r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
        return r;
    }
    bool inverse(Projective* out) const {
        const double* a = m;
        // Cofactors of the first row; they give the determinant and are used again as the first
        // column of the inverse.
        double c0 = a[4] * a[8] - a[5] * a[7], c1 = a[5] * a[6] - a[3] * a[8], c2 = a[3] * a[7] - a[4] * a[6];
        double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
        if (!(std::fabs(det) > 1e-18)) return false;
        double k = 1 / det;
        *out = {{c0 * k, (a[2] * a[7] - a[1] * a[8]) * k, (a[1] * a[5] - a[2] * a[4]) * k, c1 * k,
                 (a[0] * a[8] - a[2] * a[6]) * k, (a[2] * a[3] - a[0] * a[5]) * k, c2 * k,
                 (a[1] * a[6] - a[0] * a[7]) * k, (a[0] * a[4] - a[1] * a[3]) * k}};
        return true;
    }
    // False where the point lies on the far side of the projection's horizon.
    bool apply(double x, double y, double* ox, double* oy, double* ow) const {
        // Only a w of exactly 0 fails here. A negative w still yields coordinates, so callers that
        // care which side a point is on must look at the sign of ow.
        double w = m[6] * x + m[7] * y + m[8];
        *ow = w;
        if (w == 0) return false;
        *ox = (m[0] * x + m[1] * y + m[2]) / w;
        *oy = (m[3] * x + m[4] * y + m[5]) / w;
        return true;
    }
    // The unit square onto four points: (0,0), (1,0), (1,1), (0,1) in turn.
    static bool squareTo(const double x[4], const double y[4], Projective* out) {
        // Both sums are 0 for a parallelogram, for example (0,0), (4,0), (5,3), (1,3). g and h
        // then stay 0 and the map is affine, which draw checks for in order to take its faster
        // path.
        double sx = x[0] - x[1] + x[2] - x[3], sy = y[0] - y[1] + y[2] - y[3];
        double g = 0, h = 0;
        if (sx != 0 || sy != 0) {
            double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
            double den = dx1 * dy2 - dx2 * dy1;
            // Zero when the second, third and fourth corners lie on one line; no usable projection
            // exists then.
            if (!(std::fabs(den) > 1e-12)) return false;
            g = (sx * dy2 - dx2 * sy) / den;
            h = (dx1 * sy - sx * dy1) / den;
        }
        *out = {{x[1] - x[0] + g * x[1], x[3] - x[0] + h * x[3], x[0], y[1] - y[0] + g * y[1], y[3] - y[0] + h * y[3],
                 y[0], g, h, 1}};
        return true;
    }
};

// A source's pixels as the samplers read them.
enum class Format { Straight, Premultiplied, Alpha };

inline int clampIndex(int64_t v, int hi) { return v < 0 ? 0 : v > hi ? hi : static_cast<int>(v); }

}  // namespace

// A view of pixels owned elsewhere: a texture, a picture in contents_ or a cached text line. They
// must stay alive until the command is drawn. A null px after a successful texelsFor means that
// nothing is to be shown.
struct Rasterizer::Texels {
    const uint8_t* px = nullptr;
    int w = 0, h = 0;
    Format format = Format::Straight;
    bool smooth = true;  // bilinear where the mapping is not 1:1
};

struct Rasterizer::Target {
    Surface* surface = nullptr;
    Affine view;  // design points to surface pixels
    int depth = 0;
};

namespace {

using Texels = Rasterizer::Texels;

#define KITE_INLINE inline __attribute__((always_inline))

// One texel, premultiplied (alpha sources read as white).
template <Format F>
KITE_INLINE void texel(const Texels& t, int x, int y, uint32_t p[4]) {
    // Widened before multiplying, so large textures do not overflow an int.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x);
    if (F == Format::Alpha) {
        // White with alpha a is (a, a, a, a) when premultiplied, so the one coverage byte serves
        // as all four channels.
        p[0] = p[1] = p[2] = p[3] = t.px[i];
        return;
    }
    const uint8_t* q = t.px + i * 4;
    if (F == Format::Premultiplied) {
        p[0] = q[0], p[1] = q[1], p[2] = q[2], p[3] = q[3];
        return;
    }
    const uint32_t a = q[3];
    if (a == 255) {
        p[0] = q[0], p[1] = q[1], p[2] = q[2], p[3] = 255;
        return;
    }
    p[0] = mul255(q[0], a), p[1] = mul255(q[1], a), p[2] = mul255(q[2], a), p[3] = a;
}

// One channel of coverage (alpha sources).
KITE_INLINE uint32_t coverage(const Texels& t, int x, int y) {
    return t.px[static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x)];
}

// The texels around (U, V): 16.16 texel coordinates less half a texel, so
// integers fall on texel centres. Clamped to the texture's edge, unless the
// caller knows every tap lies inside.
template <bool Bilinear, bool Clamp>
KITE_INLINE void taps(const Texels& t, int64_t U, int64_t V, int* x0, int* x1, int* y0, int* y1, uint32_t* fx,
                      uint32_t* fy) {
    // Coordinates arrive less half a texel, so adding 0x8000 rounds to the nearest texel centre. A
    // U of 98304, which is 1.5, gives texel 2 here; the bilinear case below gives texels 1 and 2
    // with a fraction of 128 out of 256.
    if (!Bilinear) {
        const int64_t iu = (U + 0x8000) >> 16, iv = (V + 0x8000) >> 16;
        *x0 = Clamp ? clampIndex(iu, t.w - 1) : static_cast<int>(iu);
        *y0 = Clamp ? clampIndex(iv, t.h - 1) : static_cast<int>(iv);
        return;
    }
    // The shift rounds down for negative values too. At -0.25 the pair is -1 and 0 with a fraction
    // of 192, and clamping turns both into the edge texel.
    const int64_t iu = U >> 16, iv = V >> 16;
    *fx = static_cast<uint32_t>((U >> 8) & 0xff);
    *fy = static_cast<uint32_t>((V >> 8) & 0xff);
    if (Clamp) {
        *x0 = clampIndex(iu, t.w - 1), *x1 = clampIndex(iu + 1, t.w - 1);
        *y0 = clampIndex(iv, t.h - 1), *y1 = clampIndex(iv + 1, t.h - 1);
    } else {
        *x0 = static_cast<int>(iu), *x1 = *x0 + 1, *y0 = static_cast<int>(iv), *y1 = *y0 + 1;
    }
}

template <Format F, bool Bilinear, bool Clamp = true>
KITE_INLINE void sample(const Texels& t, int64_t U, int64_t V, uint32_t p[4]) {
    int x0, x1 = 0, y0, y1 = 0;
    uint32_t fx = 0, fy = 0;
    taps<Bilinear, Clamp>(t, U, V, &x0, &x1, &y0, &y1, &fx, &fy);
    if (!Bilinear) {
        texel<F>(t, x0, y0, p);
        return;
    }
    uint32_t a[4], b[4], c[4], d[4];
    texel<F>(t, x0, y0, a);
    texel<F>(t, x1, y0, b);
    texel<F>(t, x0, y1, c);
    texel<F>(t, x1, y1, d);
    // The four weights add up to 65536, so the shift by 16 brings the sum back to 0..255. With fx
    // 128, fy 0 and neighbours 0 and 200, the result is 100.
    const uint32_t wa = (256 - fx) * (256 - fy), wb = fx * (256 - fy), wc = (256 - fx) * fy, wd = fx * fy;
    for (int k = 0; k < 4; ++k) p[k] = (a[k] * wa + b[k] * wb + c[k] * wc + d[k] * wd + 32768) >> 16;
}

// The same for coverage: one channel.
template <bool Bilinear, bool Clamp = true>
KITE_INLINE uint32_t sampleCoverage(const Texels& t, int64_t U, int64_t V) {
    int x0, x1 = 0, y0, y1 = 0;
    uint32_t fx = 0, fy = 0;
    taps<Bilinear, Clamp>(t, U, V, &x0, &x1, &y0, &y1, &fx, &fy);
    if (!Bilinear) return coverage(t, x0, y0);
    const uint32_t a = coverage(t, x0, y0), b = coverage(t, x1, y0), c = coverage(t, x0, y1), d = coverage(t, x1, y1);
    // Text has many empty pixels, so the weighting is skipped when all four taps are empty.
    if ((a | b | c | d) == 0) return 0;
    return (a * (256 - fx) * (256 - fy) + b * fx * (256 - fy) + c * (256 - fx) * fy + d * fx * fy + 32768) >> 16;
}

// Whether every tap of a run from `first` to `last` lies inside [0, n).
template <bool Bilinear>
bool inside(int64_t first, int64_t last, int n) {
    const int64_t lo = std::min(first, last), hi = std::max(first, last);
    // A bilinear tap also reads the texel after its own, so the position must stay below n - 1.
    // With n = 4 the last whole index is 2 and its neighbour is 3. A texture one texel wide cannot
    // pass and goes through the clamped path.
    if (Bilinear) return lo >= 0 && hi < (static_cast<int64_t>(n - 1) << 16);
    return lo + 0x8000 >= 0 && ((hi + 0x8000) >> 16) <= n - 1;
}

// Source-over of a premultiplied colour.
KITE_INLINE void blend(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Expects colour channels no greater than a, which premultiplied input satisfies. Each sum
    // then stays within a + (255 - a) = 255 and cannot wrap in the byte. A value of 100 with alpha
    // 128 over an opaque 200 gives 100 + 100 = 200.
    if (a == 0) return;
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r), d[1] = static_cast<uint8_t>(g), d[2] = static_cast<uint8_t>(b), d[3] = 255;
        return;
    }
    const uint32_t k = 255 - a;
    d[0] = static_cast<uint8_t>(r + mul255(d[0], k));
    d[1] = static_cast<uint8_t>(g + mul255(d[1], k));
    d[2] = static_cast<uint8_t>(b + mul255(d[2], k));
    d[3] = static_cast<uint8_t>(a + mul255(d[3], k));
}

// Narrows a row's pixels [xs, xe) to those whose centre X gives k * X + r in
// [0, 1): the same half-open rule on every edge, so shapes that share an
// edge (the slices of a nine-slice sprite) neither overlap nor part.
void unitInterval(double k, double r, int* xs, int* xe) {
    // The coordinate does not change along the row, so the row is either left as it is or emptied.
    // The pair 0, 0 stays empty through a second call, since xs can only grow and xe only shrink.
    if (k == 0) {
        if (!(r >= 0 && r < 1)) *xs = *xe = 0;
        return;
    }
    double lo, hi;
    int s, e;
    if (k > 0) {
        lo = tame(-r / k), hi = tame((1 - r) / k);  // X in [lo, hi)
        // A pixel counts when its centre x + 0.5 lies in the interval. With k = 0.5 and r = -1, X
        // runs over [2, 4), which gives s = 2 and e = 4, so pixels 2 and 3.
        s = toPixel(std::ceil(lo - 0.5));
        e = toPixel(std::ceil(hi - 0.5));
    } else {
        lo = tame((1 - r) / k), hi = tame(-r / k);  // X in (lo, hi]
        // With a negative k the open end is on the left, so floor plus 1 leaves out a centre that
        // falls exactly on lo and keeps one that falls on hi.
        s = toPixel(std::floor(lo - 0.5)) + 1;
        e = toPixel(std::floor(hi - 0.5)) + 1;
    }
    *xs = std::max(*xs, s);
    *xe = std::min(*xe, e);
}

// What a command shows, per pixel of its unit square (s right, t up).
struct Shade {
    // Checker stands in for a texture whose texels cannot be had; Solid needs no texture at all.
    enum Kind { Solid, Texture, Checker } kind = Solid;
    uint32_t solid[4] = {0, 0, 0, 0};  // premultiplied
    // The tint with the opacity already multiplied in. A premultiplied texel times these factors
    // is again premultiplied, as blend requires.
    uint32_t mul[4] = {255, 255, 255, 255};
    Texels tex;
    // Texel position from the unit square: u = u0 + us * s, v = v0 + vt * t.
    double u0 = 0, us = 0, v0 = 0, vt = 0;
    // Radial sweep: degrees clockwise from twelve o'clock (negative:
    // anticlockwise) around (cx, cy) of the unit square, angles measured in
    // the boxW x boxH points of the command's rectangle.
    bool radial = false;
    double sweep = 0, cx = 0.5, cy = 0.5, boxW = 1, boxH = 1;
    double checkerCells[2] = {1, 1};
    bool bilinear = true;

    bool inSweep(double s, double t) const {
        // A full turn either way covers everything, and returning here avoids a seam at twelve
        // o'clock.
        if (!radial || sweep >= 360 || sweep <= -360) return true;
        const double dx = (s - cx) * boxW, dy = (t - cy) * boxH;
        // The centre itself has no angle, so it shows with any sweep that is not 0.
        if (dx == 0 && dy == 0) return sweep != 0;
        double deg = std::atan2(dx, dy) * (180.0 / M_PI);  // clockwise from up
        if (deg < 0) deg += 360;
        if (sweep > 0) return deg < sweep;
        // Measures the same angle anticlockwise. A point straight to the left has deg 270 and back
        // 90, so a sweep of -100 shows it and one of -80 does not. Twelve o'clock is kept at 0
        // rather than 360, so that it belongs to the start of a reversed sweep too.
        const double back = deg == 0 ? 0 : 360 - deg;
        return back < -sweep;
    }

    template <Format F, bool B>
    void texturedAt(double s, double t, uint32_t out[4]) const {
        // Taking off half a texel puts whole numbers on texel centres, as taps expects; the factor
        // turns the position into 16.16 fixed point.
        const int64_t U = std::llround(tame((u0 + us * s - 0.5) * 65536));
        const int64_t V = std::llround(tame((v0 + vt * t - 0.5) * 65536));
        sample<F, B>(tex, U, V, out);
    }

    // The premultiplied colour at (s, t); false where nothing shows.
    bool at(double s, double t, uint32_t out[4]) const {
        if (!inSweep(s, t)) return false;
        if (kind == Solid) {
            std::memcpy(out, solid, sizeof solid);
            return true;
        }
        if (kind == Checker) {
            // Neighbouring cells differ by one in the sum of column and row, so its lowest bit
            // alternates like a chessboard. The cells are magenta and black, and follow the
            // command's opacity but not its colour.
            const int cell =
                static_cast<int>(std::floor(s * checkerCells[0])) + static_cast<int>(std::floor(t * checkerCells[1]));
            const uint32_t on = (cell & 1) == 0 ? 255 : 0;
            const uint32_t a = mul[3];
            out[0] = mul255(on, a), out[1] = 0, out[2] = mul255(on, a), out[3] = a;
            return true;
        }
        uint32_t p[4];
        switch (tex.format) {
            case Format::Straight:
                bilinear ? texturedAt<Format::Straight, true>(s, t, p) : texturedAt<Format::Straight, false>(s, t, p);
                break;
            case Format::Premultiplied:
                bilinear ? texturedAt<Format::Premultiplied, true>(s, t, p)
                         : texturedAt<Format::Premultiplied, false>(s, t, p);
                break;
            case Format::Alpha:
                bilinear ? texturedAt<Format::Alpha, true>(s, t, p) : texturedAt<Format::Alpha, false>(s, t, p);
                break;
        }
        for (int k = 0; k < 4; ++k) out[k] = mul255(p[k], mul[k]);
        return true;
    }
};

// The fast path: an affine texture map, stepped in 16.16 along each row.
struct RowMap {
    // Built by draw from the inverse map and the Shade's texture mapping, so that a pixel centre
    // leads to a texel position without passing through s and t.
    double uX, uY, u0, vX, vY, v0;  // texel position of a pixel centre (X, Y)
};

template <Format F, bool B, bool Clamp>
void texturedRun(uint8_t* d, int n, int64_t U, int64_t V, int64_t dU, int64_t dV, const Shade& sh) {
    const uint32_t* mul = sh.mul;
    if (F == Format::Alpha) {
        // Text: most of a line's box is empty.
        for (int i = 0; i < n; ++i, d += 4, U += dU, V += dV) {
            const uint32_t c = sampleCoverage<B, Clamp>(sh.tex, U, V);
            if (c) blend(d, mul255(c, mul[0]), mul255(c, mul[1]), mul255(c, mul[2]), mul255(c, mul[3]));
        }
        return;
    }
    // Multiplying by 255 / 255 changes nothing, so an untinted and opaque command can skip four
    // multiplications per pixel.
    const bool plain = mul[0] == 255 && mul[1] == 255 && mul[2] == 255 && mul[3] == 255;
    for (int i = 0; i < n; ++i, d += 4, U += dU, V += dV) {
        uint32_t p[4];
        sample<F, B, Clamp>(sh.tex, U, V, p);
        if (plain)
            blend(d, p[0], p[1], p[2], p[3]);
        else
            blend(d, mul255(p[0], mul[0]), mul255(p[1], mul[1]), mul255(p[2], mul[2]), mul255(p[3], mul[3]));
    }
}

template <Format F, bool B>
void texturedSpan(uint8_t* row, int xs, int xe, double Y, const RowMap& m, const Shade& sh) {
    const double X = xs + 0.5;
    // The start is worked out in doubles for each row, so errors do not build up from row to row.
    const int64_t U = std::llround(tame((m.uX * X + m.uY * Y + m.u0 - 0.5) * 65536));
    const int64_t V = std::llround(tame((m.vX * X + m.vY * Y + m.v0 - 0.5) * 65536));
    // Rounding the step costs at most half of 1/65536 texel per pixel, about 0.015 texel at the
    // end of a run of 2000 pixels.
    const int64_t dU = std::llround(tame(m.uX * 65536)), dV = std::llround(tame(m.vX * 65536));
    const int n = xe - xs;
    uint8_t* d = row + static_cast<size_t>(xs) * 4;
    // The run's ends bound every tap between them.
    if (inside<B>(U, U + dU * (n - 1), sh.tex.w) && inside<B>(V, V + dV * (n - 1), sh.tex.h))
        texturedRun<F, B, false>(d, n, U, V, dU, dV, sh);
    else
        texturedRun<F, B, true>(d, n, U, V, dU, dV, sh);
}

using SpanFn = void (*)(uint8_t*, int, int, double, const RowMap&, const Shade&);

// Picks the template instance once per command, which keeps the tests for format and filter out of
// the pixel loops.
SpanFn spanFor(Format f, bool bilinear) {
    switch (f) {
        case Format::Straight:
            return bilinear ? texturedSpan<Format::Straight, true> : texturedSpan<Format::Straight, false>;
        case Format::Premultiplied:
            return bilinear ? texturedSpan<Format::Premultiplied, true> : texturedSpan<Format::Premultiplied, false>;
        case Format::Alpha:
            return bilinear ? texturedSpan<Format::Alpha, true> : texturedSpan<Format::Alpha, false>;
    }
    return nullptr;
}

// The tolerance is half of one 16.16 step, below what the fixed-point positions can express.
bool isWhole(double v) { return std::fabs(v - std::round(v)) < 1.0 / 131072; }

}  // namespace

// ---------------------------------------------------------------- surface

void Surface::reset(int w, int h, const Color4B& fill) {
    // Negative sizes become 0 and give an empty pixel buffer. The fill is premultiplied first,
    // since that is how a surface stores its pixels.
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const uint8_t p[4] = {static_cast<uint8_t>(mul255(fill.r, fill.a)), static_cast<uint8_t>(mul255(fill.g, fill.a)),
                          static_cast<uint8_t>(mul255(fill.b, fill.a)), fill.a};
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], p, 4);
}

Color4B Surface::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    // A transparent pixel has no colour to recover, and the division below would be by zero.
    if (p[3] == 0) return {0, 0, 0, 0};
    // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    // The cap covers channels larger than their alpha.
    auto un = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255u, (v * 255u + p[3] / 2u) / p[3])); };
    return {un(p[0]), un(p[1]), un(p[2]), p[3]};
}

std::vector<uint8_t> Surface::straightRgba() const {
    std::vector<uint8_t> out(pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color4B c = at(x, y);
            uint8_t* o = &out[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
        }
    return out;
}

// ---------------------------------------------------------------- rasteriser

void Rasterizer::clearCaches() {
    // Ends the life of the lines lineFor has returned, so a reference to one must not be held
    // across this call.
    labels_.clear();
    labelBytes_ = 0;
}

namespace {

// Pictures it draws into: at most 64 MB.
bool drawable(int w, int h) {
    return w > 0 && h > 0 && w <= Rasterizer::kMaxSide && h <= Rasterizer::kMaxSide &&
           static_cast<long>(w) * h <= Rasterizer::kMaxPixels;
}

}  // namespace

void Rasterizer::render(const DrawList& list, const View& view, Surface* out) {
    const bool sane = drawable(view.width, view.height);
    // A size that cannot be drawn leaves an empty 0 x 0 surface instead of stale pixels.
    out->reset(sane ? view.width : 0, sane ? view.height : 0, view.background);
    if (!sane) return;
    // Pictures are keyed by texture address and are good for one render only: before the next one
    // a texture may have changed or its address may have been reused. Clearing again at the end
    // frees the memory.
    contents_.clear();
    drawing_.clear();
    renderInto(list, view, out, 0);
    contents_.clear();
}

void Rasterizer::renderInto(const DrawList& list, const View& view, Surface* out, int depth) {
    if (view.region.size.width <= 0 || view.region.size.height <= 0) return;
    Target t;
    t.surface = out;
    t.depth = depth;
    // The smaller ratio fits the whole region without distortion and the rest is split evenly as a
    // border. A 100 x 50 region in a 400 x 400 view gets k = 4, ox = 0 and oy = 100.
    const double k = std::min(view.width / static_cast<double>(view.region.size.width),
                              view.height / static_cast<double>(view.region.size.height));
    const double ox = (view.width - view.region.size.width * k) / 2,
                 oy = (view.height - view.region.size.height * k) / 2;
    // The negative factor turns design space, where y runs up, into rows that run down: the
    // region's top edge lands on oy.
    t.view = {k, 0, 0, -k, ox - view.region.origin.x * k, oy + view.region.maxY() * k};
    // Two passes put overlays above everything else, whatever their place in the list, while the
    // list order holds within each pass.
    for (const DrawCommand& c : list.commands())
        if (!c.overlay) draw(c, t);
    for (const DrawCommand& c : list.commands())
        if (c.overlay) draw(c, t);
}

const FontMetrics::LineCoverage& Rasterizer::lineFor(const DrawCommand& c) {
    FontMetrics* m = FontMetrics::getInstance();
    // Everything the coverage depends on: the metric, the font, the size,
    // the content scale, and (for the fixed metric's proportions) the
    // line's measures.
    char key[160];
    // The %a format writes the exact bits of a number, so two sizes that differ only slightly get
    // separate entries instead of sharing a rounded one.
    std::snprintf(key, sizeof key, "%d|%a|%a|%a|%a|", m->isFixed() ? 1 : 0, static_cast<double>(c.fontSize),
                  static_cast<double>(Director::getInstance()->getContentScaleFactor()),
                  static_cast<double>(m->measure(c.text, c.fontSize)), static_cast<double>(m->lineHeight(c.fontSize)));
    std::string k = key + m->fontFile() + "|" + c.text;
    auto it = labels_.find(k);
    if (it != labels_.end()) return it->second;
    FontMetrics::LineCoverage line = m->renderLine(c.text, c.fontSize);
    const size_t bytes = line.alpha.size() + k.size();
    // The cache is emptied as a whole, and before the new line goes in, so the reference returned
    // below is to an entry that is still there.
    if (labelBytes_ + bytes > kLabelCacheBytes) clearCaches();
    labelBytes_ += bytes;
    return labels_.emplace(std::move(k), std::move(line)).first->second;
}

// Has three outcomes: false when there are no texels, which draw shows as a checkerboard; true
// with a null px when nothing should appear; and true with pixels to sample.
bool Rasterizer::texelsFor(std::string_view name, Texels* out, int depth) {
    const Texture2D* tex = Texture2D::forKey(name);
    if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) return false;
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    const auto& pixels = tex->pixels();
    // A buffer shorter than w x h RGBA counts as having no pixels, so sampling cannot run past its
    // end.
    const bool hasPixels = pixels && pixels->size() >= bytes;
    out->w = w;
    out->h = h;
    out->smooth = tex->isAntiAlias();
    std::shared_ptr<const DrawList> content = tex->content();
    if (content && !drawable(w, h)) return false;
    if (content) {
        // A texture met again while its own content is being drawn shows
        // nothing (a render texture drawn into itself).
        if (drawing_.count(tex)) {
            out->px = nullptr;
            return true;
        }
        auto found = contents_.find(tex);
        if (found == contents_.end()) {
            // Drawn once a render, over its clear colour or its pixels.
            Surface& pic = contents_[tex];
            const Color4F& bg = tex->contentBackground();
            pic.reset(w, h, Color4B(channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a)));
            if (hasPixels) {
                for (size_t i = 0; i < bytes; i += 4) {
                    const uint8_t* q = pixels->data() + i;
                    // Texture pixels are straight while a surface is premultiplied, so they are
                    // converted on the way in.
                    pic.pixels[i] = static_cast<uint8_t>(mul255(q[0], q[3]));
                    pic.pixels[i + 1] = static_cast<uint8_t>(mul255(q[1], q[3]));
                    pic.pixels[i + 2] = static_cast<uint8_t>(mul255(q[2], q[3]));
                    pic.pixels[i + 3] = q[3];
                }
            }
            // At the nesting limit the picture keeps its background or its pixels and its draw
            // list is left out, which bounds the recursion.
            if (depth < kMaxNesting) {
                float scale = Director::getInstance()->getContentScaleFactor();
                if (scale <= 0) scale = 1;
                View v;
                v.width = w;
                v.height = h;
                // The content is laid out in points: a texture 200 pixels wide at scale 2 shows
                // 100 points, which renderInto scales by 2 again.
                v.region = Rect(0, 0, w / scale, h / scale);
                // Marks the texture as being drawn just for the nested call, so that a command
                // inside which uses it again is caught by the test above rather than recursing.
                drawing_.insert(tex);
                renderInto(*content, v, &pic, depth + 1);
                drawing_.erase(tex);
            }
            if (!hasPixels) {
                // A render texture's own pixels run bottom-up.
                const long stride = static_cast<long>(w) * 4;
                // Swaps rows from the two ends inwards; with an odd height the middle row stays in
                // place.
                for (long y = 0; y < h / 2; ++y)
                    std::swap_ranges(pic.pixels.begin() + y * stride, pic.pixels.begin() + (y + 1) * stride,
                                     pic.pixels.begin() + (h - 1 - y) * stride);
            }
            // Searched again because found was end() before the entry existed, and the nested
            // drawing may have added other pictures since.
            found = contents_.find(tex);
        }
        out->px = found->second.pixels.data();
        out->format = Format::Premultiplied;
        return true;
    }
    if (!hasPixels) return false;
    out->px = pixels->data();
    out->format = Format::Straight;
    return true;
}

void Rasterizer::draw(const DrawCommand& c, Target& t) {
    Surface& s = *t.surface;
    if (!c.isVisible() || c.size.width <= 0 || c.size.height <= 0) return;
    // The pixels it may touch: the surface, narrowed by the clip.
    int wx0 = 0, wy0 = 0, wx1 = s.width, wy1 = s.height;
    if (c.clipped) {
        double ax, ay, bx, by;
        t.view.apply(c.clip.minX(), c.clip.maxY(), &ax, &ay);  // top left on the surface
        t.view.apply(c.clip.maxX(), c.clip.minY(), &bx, &by);
        // Applies the pixel-centre rule to the clip: edges at 2.3 and 5.5 give ceil(1.8) = 2 and
        // ceil(5.0) = 5, so pixels 2 to 4 remain.
        wx0 = std::max(wx0, toPixel(std::ceil(tame(std::min(ax, bx)) - 0.5)));
        wx1 = std::min(wx1, toPixel(std::ceil(tame(std::max(ax, bx)) - 0.5)));
        wy0 = std::max(wy0, toPixel(std::ceil(tame(std::min(ay, by)) - 0.5)));
        wy1 = std::min(wy1, toPixel(std::ceil(tame(std::max(ay, by)) - 0.5)));
    }
    if (wx0 >= wx1 || wy0 >= wy1) return;

    // What shows, and the part of the command's rectangle it covers.
    Shade sh;
    Rect local(0, 0, c.size.width, c.size.height);
    Rect texRect = c.textureRect;
    const uint32_t op = c.opacity;
    // With opacity 0 nothing could change, so this leaves before any text or texture is prepared.
    if (op == 0) return;
    sh.mul[0] = mul255(c.color.r, op), sh.mul[1] = mul255(c.color.g, op), sh.mul[2] = mul255(c.color.b, op),
    sh.mul[3] = op;
    switch (c.kind) {
        case DrawCommand::Rect:
            sh.kind = Shade::Solid;
            std::memcpy(sh.solid, sh.mul, sizeof sh.solid);
            break;
        case DrawCommand::Label: {
            if (c.text.empty() || c.fontSize <= 0) return;
            const FontMetrics::LineCoverage& line = lineFor(c);
            if (line.width <= 0 || line.height <= 0) return;
            float scale = Director::getInstance()->getContentScaleFactor();
            if (scale <= 0) scale = 1;
            // The line was rendered in pixels at the content scale and is brought back to points
            // here. A 40 pixel line at scale 2 is 20 points high, and in a box 30 points high it
            // starts 5 points up, so it sits in the middle. Horizontally it starts at the left
            // edge and keeps its own width.
            const float w = line.width / scale, h = line.height / scale;
            local = Rect(0, (c.size.height - h) / 2, w, h);
            texRect = Rect(0, 0, static_cast<float>(line.width), static_cast<float>(line.height));
            sh.kind = Shade::Texture;
            sh.tex.px = line.alpha.data();
            sh.tex.w = line.width;
            sh.tex.h = line.height;
            sh.tex.format = Format::Alpha;
            break;
        }
        case DrawCommand::Quad:
        case DrawCommand::Radial:
            if (texRect.isEmpty()) return;
            if (texelsFor(c.texture, &sh.tex, t.depth)) {
                if (!sh.tex.px) return;
                sh.kind = Shade::Texture;
            } else {
                // About 4 points a cell, whole cells across the rectangle.
                sh.kind = Shade::Checker;
                // At least one cell, and a whole number of them, so that no cell is cut at the
                // edge: a width of 10 gives 3 cells.
                sh.checkerCells[0] = std::max(1.0, std::round(c.size.width / 4.0));
                sh.checkerCells[1] = std::max(1.0, std::round(c.size.height / 4.0));
            }
            if (c.kind == DrawCommand::Radial) {
                sh.radial = true;
                sh.sweep = c.sweep;
                sh.cx = c.radialCenter.x, sh.cy = c.radialCenter.y;
                sh.boxW = c.size.width, sh.boxH = c.size.height;
                if (sh.sweep == 0) return;
            }
            break;
    }
    if (sh.kind == Shade::Texture) {
        sh.us = c.flipX ? -texRect.size.width : texRect.size.width;
        // A flip starts at the far edge and steps back. With origin 10 and width 20, s = 0 reads
        // texel position 30 and s = 1 reads 10.
        sh.u0 = texRect.origin.x + (c.flipX ? texRect.size.width : 0);
        // Texture rows run down while t runs up.
        sh.vt = c.flipY ? texRect.size.height : -texRect.size.height;
        // t = 0 is the bottom of the shape, so without a flip it starts at the lower end of the
        // texture rectangle.
        sh.v0 = texRect.origin.y + (c.flipY ? 0 : texRect.size.height);
    }

    // The unit square (s right, t up) onto the surface.
    const Affine unitToLocal{local.size.width, 0, 0, local.size.height, local.origin.x, local.origin.y};
    Projective forward;
    bool affine = !c.projected;
    if (affine) {
        // Applied from left to right: unit square to the command's rectangle, then its world
        // transform, then the view onto the surface.
        forward = Projective::of(unitToLocal.then(Affine::of(c.world)).then(t.view));
    } else {
        double x[4], y[4];
        for (int i = 0; i < 4; ++i) t.view.apply(c.corners[i].x, c.corners[i].y, &x[i], &y[i]);
        Projective quad;
        if (!Projective::squareTo(x, y, &quad)) return;
        // The corners belong to the whole command rectangle, but a label covers just a part of it.
        // Dividing by the command's size turns that part into fractions of the unit square, which
        // the quad then places on the surface.
        const Affine localToUnit{1 / c.size.width, 0, 0, 1 / c.size.height, 0, 0};
        forward = quad * Projective::of(unitToLocal.then(localToUnit));
        // Corners that form a parallelogram have no perspective, so they can take the affine path
        // as well.
        affine = forward.m[6] == 0 && forward.m[7] == 0;
    }
    Projective inverse;
    // A shape seen edge-on or scaled to nothing has no inverse and covers no pixels.
    if (!forward.inverse(&inverse)) return;

    // Rows and columns inside the shape's box.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    double centreW = 0;
    {
        const double us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            double x = 0, y = 0, w = 0;
            if (!forward.apply(us[i], vs[i], &x, &y, &w) || w < 0) {
                // A corner behind the eye: bound by the window alone.
                minX = minY = -1e300;
                maxX = maxY = 1e300;
                break;
            }
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        double x = 0, y = 0, w = 0;
        if (!forward.apply(0.5, 0.5, &x, &y, &w)) return;
        // The sign of the inverse's w at the shape's centre marks the visible side; the projected
        // loop drops pixels whose w has the other sign.
        centreW = inverse.m[6] * x + inverse.m[7] * y + inverse.m[8];
    }
    // Rounded outwards, so the box may hold too many pixels but misses none; the exact edge test
    // follows per row or per pixel.
    const int x0 = std::max(wx0, toPixel(std::floor(tame(minX)))), x1 = std::min(wx1, toPixel(std::ceil(tame(maxX))));
    const int y0 = std::max(wy0, toPixel(std::floor(tame(minY)))), y1 = std::min(wy1, toPixel(std::ceil(tame(maxY))));
    if (x0 >= x1 || y0 >= y1) return;

    const double* im = inverse.m;
    const size_t stride = static_cast<size_t>(s.width) * 4;
    if (affine) {
        // s = im0 X + im1 Y + im2, t = im3 X + im4 Y + im5 (im6 = im7 = 0, im8 = 1 up to scale).
        const double w8 = im[8];
        const double sa = im[0] / w8, sb = im[1] / w8, sc = im[2] / w8, ta = im[3] / w8, tb = im[4] / w8,
                     tc = im[5] / w8;
        SpanFn span = nullptr;
        RowMap m{};
        if (sh.kind == Shade::Texture && !sh.radial) {
            // Puts the map from pixel to (s, t) into the one from (s, t) to texels, so a row needs
            // a start and a step.
            m = {sh.us * sa, sh.us * sb, sh.u0 + sh.us * sc, sh.vt * ta, sh.vt * tb, sh.v0 + sh.vt * tc};
            // Texels 1:1 on pixels, centre on centre: nearest is the same picture.
            const bool unit = std::fabs(std::fabs(m.uX) - 1) < 1e-9 && std::fabs(m.uY) < 1e-9 &&
                              std::fabs(m.vX) < 1e-9 && std::fabs(std::fabs(m.vY) - 1) < 1e-9 &&
                              isWhole(m.uX * 0.5 + m.uY * 0.5 + m.u0 - 0.5) &&
                              isWhole(m.vX * 0.5 + m.vY * 0.5 + m.v0 - 0.5);
            // Skipping the filter for an exact 1:1 copy, mirrored or not, saves three taps per
            // pixel and does not change the result.
            sh.bilinear = sh.tex.smooth && !unit;
            span = spanFor(sh.tex.format, sh.bilinear);
        } else if (sh.kind == Shade::Texture) {
            sh.bilinear = sh.tex.smooth;
        }
        for (int y = y0; y < y1; ++y) {
            const double Y = y + 0.5;
            int xs = x0, xe = x1;
            // First s and then t narrow the same range, so what is left lies inside the unit
            // square on both axes.
            unitInterval(sa, sb * Y + sc, &xs, &xe);
            unitInterval(ta, tb * Y + tc, &xs, &xe);
            if (xs >= xe) continue;
            uint8_t* row = &s.pixels[static_cast<size_t>(y) * stride];
            if (span) {
                span(row, xs, xe, Y, m, sh);
                continue;
            }
            if (sh.kind == Shade::Solid && !sh.radial) {
                uint8_t* d = row + static_cast<size_t>(xs) * 4;
                for (int x = xs; x < xe; ++x, d += 4) blend(d, sh.solid[0], sh.solid[1], sh.solid[2], sh.solid[3]);
                continue;
            }
            for (int x = xs; x < xe; ++x) {
                const double X = x + 0.5;
                uint32_t p[4];
                // unitInterval has already chosen the pixels, but rounding can leave s or t a hair
                // outside 0..1 at an edge, hence the clamps.
                if (sh.at(std::clamp(sa * X + sb * Y + sc, 0.0, 1.0), std::clamp(ta * X + tb * Y + tc, 0.0, 1.0), p))
                    blend(row + static_cast<size_t>(x) * 4, p[0], p[1], p[2], p[3]);
            }
        }
        return;
    }
    // Projected: per pixel through the inverse projective map.
    if (sh.kind == Shade::Texture) sh.bilinear = sh.tex.smooth;
    for (int y = y0; y < y1; ++y) {
        const double Y = y + 0.5;
        uint8_t* row = &s.pixels[static_cast<size_t>(y) * stride];
        for (int x = x0; x < x1; ++x) {
            const double X = x + 0.5;
            double u, v, w;
            // Without the sign test, points behind the eye would map back into the unit square and
            // draw a mirrored ghost of the shape.
            if (!inverse.apply(X, Y, &u, &v, &w) || (w > 0) != (centreW > 0)) continue;
            // The same half-open rule as in unitInterval; written in the positive and negated, it
            // also rejects NaN.
            if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
            uint32_t p[4];
            if (sh.at(u, v, p)) blend(row + static_cast<size_t>(x) * 4, p[0], p[1], p[2], p[3]);
        }
    }
}

}  // namespace kite
