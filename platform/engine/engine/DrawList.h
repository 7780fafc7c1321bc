// What a frame would draw, in order. The engine is headless: visiting the
// running scene fills one DrawList per frame, and tests read it to check what
// the player would see.
#pragma once
#include <string>
#include <vector>

#include "engine/Types.h"

namespace kite {

class Node;

struct DrawCommand {
    enum Kind { Rect, Quad, Label };
    Kind kind = Rect;
    const Node* node = nullptr;
    AffineTransform world;     // node space to design points
    Size size;                 // the drawn rectangle in node space, from (0, 0)
    std::string texture;       // texture key (file path), empty for plain colour
    kite::Rect textureRect;    // in texture pixels
    Color3B color;
    uint8_t opacity = 255;
    bool clipped = false;
    kite::Rect clip;           // in design points, when clipped
    std::string text;          // labels
    std::string program;       // shader program that drew it
};

class DrawList {
public:
    void clear() { commands_.clear(); }
    void add(const DrawCommand& c) { commands_.push_back(c); }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }

private:
    std::vector<DrawCommand> commands_;
};

// The state a visit walks with: the current world transform and clip.
struct RenderState {
    DrawList* list = nullptr;
    std::vector<AffineTransform> transforms{AffineTransform::identity()};
    std::vector<kite::Rect> clips;
    const AffineTransform& top() const { return transforms.back(); }
};

}  // namespace kite
