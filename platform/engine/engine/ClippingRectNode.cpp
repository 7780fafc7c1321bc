/*
 * Narrows the clip around an ordinary node visit: the region is carried through the current
 * transform and this node's own, pushed, and popped again once the subtree has drawn.
 */
#include "engine/ClippingRectNode.h"

namespace kite {

ClippingRectNode* ClippingRectNode::create() { return createNode<ClippingRectNode>(); }

ClippingRectNode* ClippingRectNode::create(const Rect& region) {
    ClippingRectNode* n = create();
    if (n) n->setClippingRegion(region);
    return n;
}

void ClippingRectNode::visit(RenderState& rs) {
    if (!visible_ || !enabled_) {
        Node::visit(rs);
        return;
    }
    AffineTransform world = rs.top().concat(nodeToParentTransform());
    rs.pushClip(world.applyToRect(region_));
    Node::visit(rs);
    rs.popClip();
}

}  // namespace kite
