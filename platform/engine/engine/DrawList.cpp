/*
 * Works out where draw commands land and whether the clip hides them, and stores the names they
 * carry. placeCorners fills in the corners that bounds and isVisible read, so it has to run before
 * their answers mean anything.
 */
#include "engine/DrawList.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace kite {

std::string_view internName(std::string_view name) {
    if (name.empty()) return {};
    // Node-based: an element never moves once inserted.
    static std::unordered_set<std::string> names;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // An equal name is stored once, so later calls return a view of the same characters.
    auto it = names.emplace(name).first;
    return *it;
}

kite::Rect DrawCommand::bounds() const {
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool DrawCommand::isVisible() const {
    if (!clipped) return true;
    kite::Rect b = bounds();
    if (clip.isEmpty()) return false;
    // Touching edges show nothing.
    return b.maxX() > clip.minX() && b.minX() < clip.maxX() && b.maxY() > clip.minY() && b.minY() < clip.maxY();
}

void RenderState::placeCorners(DrawCommand& c, const AffineTransform& local) const {
    const float w = c.size.width, h = c.size.height;
    const Vec2 quad[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    if (!in3D()) {
        for (int i = 0; i < 4; ++i) c.corners[i] = c.world.apply(quad[i]);
        return;
    }
    c.projected = true;
    // Applied right to left: the local transform, the innermost model matrix, then view and
    // projection.
    Mat4 mvp = viewProjection * models.back() * Mat4::fromAffine(local);
    for (int i = 0; i < 4; ++i) {
        Vec4 p = mvp * Vec4{quad[i].x, quad[i].y, 0, 1};
        if (p.w == 0) p.w = 1e-6f;
        // Clip space -1..1 becomes 0..viewSize: at width 320, x / w = 0 lands on 160.
        c.corners[i] = {(p.x / p.w + 1) * 0.5f * viewSize.width, (p.y / p.w + 1) * 0.5f * viewSize.height};
    }
}

}  // namespace kite
