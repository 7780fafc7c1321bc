/*
 * Draws the layer's children selectively: the current clip is brought into the layer's own units,
 * widened by the margin, and only children positioned inside it are visited, in their existing
 * order.
 */
#include "Quest/QuestSquareLayer.h"

#include <algorithm>

#include "engine/DrawList.h"

namespace mivet {

QuestSquareLayer* QuestSquareLayer::create() {
    auto* layer = new QuestSquareLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

void QuestSquareLayer::visit(kite::RenderState& rs) {
    if (!isVisible()) return;
    // With no clip there is nothing to cull against, and the flat transform below does not cover a
    // 3-D or projected subtree, so the base class draws everything.
    if (rs.clips.empty() || rs.in3D() || isProjected()) {
        kite::Node::visit(rs);
        return;
    }
    const kite::AffineTransform world = rs.top().concat(nodeToParentTransform());
    // The clip in this layer's units.
    const kite::Rect clip = rs.clips.back();
    const kite::AffineTransform back = world.inverted();
    // All four corners are mapped and their bounds taken, because a rotated or flipped transform
    // can turn any of them into the minimum or maximum.
    const kite::Vec2 corners[4] = {back.apply(clip.origin), back.apply({clip.maxX(), clip.minY()}),
                                   back.apply({clip.minX(), clip.maxY()}), back.apply({clip.maxX(), clip.maxY()})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const kite::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    const kite::Rect near(x0 - kMargin, y0 - kMargin, x1 - x0 + 2 * kMargin, y1 - y0 + 2 * kMargin);
    // Children draw relative to the top transform, so the layer's own must be pushed before the
    // loop and popped after it.
    rs.transforms.push_back(world);
    for (kite::Node* child : getChildren())
        if (near.containsPoint(child->getPosition())) child->visit(rs);
    rs.transforms.pop_back();
}

}  // namespace mivet
