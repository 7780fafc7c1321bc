/*
 * Keeps the time steps of recent frames in a ring and turns them into overlay text. record
 * overwrites the oldest step once the ring is full, and draw only reads what record stored.
 */
#include "engine/FrameStats.h"

#include <cstdio>

namespace kite {

void FrameStats::record(float dt, size_t drawCount) {
    dts_[next_] = dt;
    next_ = (next_ + 1) % kWindow;
    if (count_ < kWindow) ++count_;
    lastDt_ = dt;
    lastDraws_ = drawCount;
}

void FrameStats::reset() { *this = FrameStats(); }

float FrameStats::framesPerSecond() const {
    if (count_ == 0) return 60;
    float sum = 0;
    // While the ring fills, the used slots are 0 to count_ - 1; order does not matter to a sum.
    for (int i = 0; i < count_; ++i) sum += dts_[i];
    // Frames over total time, not a mean of rates: steps of 0.01 and 0.03 s give 50.
    return sum > 0 ? count_ / sum : 0;
}

void FrameStats::draw(DrawList& list) const {
    char lines[3][64];
    std::snprintf(lines[0], sizeof lines[0], "%.1f fps", framesPerSecond());
    std::snprintf(lines[1], sizeof lines[1], "%zu draws", lastDraws_);
    std::snprintf(lines[2], sizeof lines[2], "%.3f ms", lastDt_ * 1000);
    static const std::string_view program = internName("ShaderPositionTextureA8Color");
    for (int i = 0; i < 3; ++i) {
        DrawCommand c;
        c.kind = DrawCommand::Label;
        c.text = lines[i];
        c.fontSize = kFontSize;
        // Half an em per character: "60.0 fps" is 48 wide.
        c.size = Size(c.text.size() * kFontSize / 2, kFontSize);
        // The first line on top, the block resting on the bottom edge.
        c.world = AffineTransform::translation(0, (2 - i) * kFontSize);
        c.program = program;
        c.overlay = true;
        const Vec2 quad[4] = {{0, 0}, {c.size.width, 0}, {c.size.width, c.size.height}, {0, c.size.height}};
        for (int k = 0; k < 4; ++k) c.corners[k] = c.world.apply(quad[k]);
        list.add(std::move(c));
    }
}

}  // namespace kite
