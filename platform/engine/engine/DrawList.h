// What a frame would draw, in order. The engine is headless: visiting the
// running scene fills one DrawList per frame, and tests read it to check what
// the player would see.
//
//   const kite::DrawList& list = kite::Director::getInstance()->getDrawList();
//   for (const kite::DrawCommand& c : list.commands())
//       if (c.kind == kite::DrawCommand::Quad && c.texture == "btn.png") ...
//
// Game thread only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Mat4.h"
#include "engine/Types.h"

namespace kite {

class Node;

// Names that draw commands carry (texture names, program names) live for
// the rest of the process, so a command can outlive what drew it.
std::string_view internName(std::string_view name);

struct DrawCommand {
    enum Kind {
        Rect,    // plain colour
        Quad,    // a textured rectangle (sprites, glyphs, particles, slices)
        Label,   // one line of TrueType text
        Radial,  // a radial progress timer's visible sweep
    };
    Kind kind = Rect;
    const Node* node = nullptr;  // valid while that node lives
    int tag = 0;                 // the node's tag, for readers after it is gone
    AffineTransform world;       // quad space to design points (the plane part)
    Size size;                   // the drawn rectangle in quad space, from (0, 0)
    std::string_view texture;    // texture name, empty for plain colour
    kite::Rect textureRect;      // in texture pixels
    bool flipX = false, flipY = false;
    Color3B color;
    uint8_t opacity = 255;
    bool clipped = false;
    kite::Rect clip;             // in design points, when clipped
    std::string text;            // Label: the line's text
    float fontSize = 0;          // Label: points
    std::string_view program;    // shader program that drew it
    float sweep = 0;             // Radial: degrees shown, clockwise from the top
    Vec2 radialCenter;           // Radial: the sweep's centre, 0..1 of the quad
    bool projected = false;      // drawn through a camera or a vertex z
    // Where the rectangle lands, in design points: bottom left, bottom right,
    // top right, top left of the quad-space rectangle.
    Vec2 corners[4];
    bool overlay = false;        // drawn above the game (edit boxes, statistics)

    // The axis-aligned box around the corners.
    kite::Rect bounds() const;
    // False when the clip rectangle hides it entirely.
    bool isVisible() const;
};

class DrawList {
public:
    void clear() { commands_.clear(); }
    void add(const DrawCommand& c) { commands_.push_back(c); }
    void add(DrawCommand&& c) { commands_.push_back(std::move(c)); }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    const DrawCommand& operator[](size_t i) const { return commands_[i]; }

private:
    std::vector<DrawCommand> commands_;
};

// The state a visit walks with: the current world transform, the clip, and
// inside a subtree that left the plane, the 3-D model matrices.
struct RenderState {
    DrawList* list = nullptr;
    std::vector<AffineTransform> transforms{AffineTransform::identity()};
    std::vector<kite::Rect> clips;
    std::vector<Mat4> models;        // non-empty inside a 3-D subtree
    Mat4 viewProjection;             // design space to clip space
    Size viewSize{320, 480};         // design size that clip space maps onto
    DrawList* overlay = nullptr;     // commands drawn above the game; null: into list

    const AffineTransform& top() const { return transforms.back(); }
    bool in3D() const { return !models.empty(); }
    // Narrows the clip to a rectangle in design points.
    void pushClip(const kite::Rect& worldRect) {
        clips.push_back(clips.empty() ? worldRect : clips.back().intersection(worldRect));
    }
    void popClip() {
        if (!clips.empty()) clips.pop_back();
    }
    // Fills in where a quad-space rectangle lands, through the 3-D pipeline
    // inside a projected subtree.
    void placeCorners(DrawCommand& c, const AffineTransform& local) const;
};

}  // namespace kite
