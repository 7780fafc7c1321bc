// A node that clips what it and its children draw to a rectangle of its
// own space (scroll views clip the same way).
//
//   auto* clip = kite::ClippingRectNode::create({0, 0, 200, 100});
//   clip->addChild(bigPicture);
//
// Draw commands inside carry the clip in design points (the rectangle's
// bounding box after the node's transform); nested clips intersect.
// Game thread only.
#pragma once
#include "engine/Node.h"

namespace kite {

class ClippingRectNode : public Node {
public:
    static ClippingRectNode* create();
    static ClippingRectNode* create(const Rect& region);
    void setClippingRegion(const Rect& region) { region_ = region; }
    const Rect& getClippingRegion() const { return region_; }
    void setClippingEnabled(bool on) { enabled_ = on; }
    bool isClippingEnabled() const { return enabled_; }

    using Node::visit;
    void visit(RenderState& rs) override;

private:
    Rect region_;
    bool enabled_ = true;
};

}  // namespace kite
