// The frame-statistics display: frame rate, draw count and frame time of
// recent frames, shown as three text lines at the bottom left above
// everything else while the director's display is on.
//
//   kite::Director::getInstance()->setDisplayStats(true);
//   kite::Director::getInstance()->getFrameStats().framesPerSecond();
//
// Game thread only.
#pragma once
#include <cstddef>

#include "engine/DrawList.h"

namespace kite {

class FrameStats {
public:
    // One frame: its time step and how many commands it drew.
    void record(float dt, size_t drawCount);
    void reset();
    // Averaged over the last kWindow frames (the frame interval's inverse
    // before the first frame).
    float framesPerSecond() const;
    size_t drawCount() const { return lastDraws_; }
    float frameSeconds() const { return lastDt_; }
    // Appends the display's lines, as overlay label commands.
    void draw(DrawList& list) const;

    static constexpr int kWindow = 30;
    static constexpr float kFontSize = 12;

private:
    float dts_[kWindow] = {};
    int count_ = 0;
    int next_ = 0;
    float lastDt_ = 0;
    size_t lastDraws_ = 0;
};

}  // namespace kite
