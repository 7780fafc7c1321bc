// The quest map's square layer (tag 27 of the map sprite): the node that
// holds every tile, icon, gimmick, symbol, the piece and the map's effects.
// It is a plain node, except that it visits only the children near the
// clip it is drawn in (the map view): a map of 6,400 cells shows a few
// hundred at a time, and the rest would be drawn only to be clipped away.
//
//   QuestSquareLayer* layer = QuestSquareLayer::create();
//   layer->setVisible(false);
//   mapSprite->addChild(layer, 0, SceneQuest::kTagSquareLayer);
//
// A child counts as near when its position lies within kMargin of the clip
// on every side: the layer's children are small (a tile is 10 x 9 layer
// units, a holder 12 x 20) and the margin also covers what stands out of
// them (mini characters, symbols, jumps). Without a clip, or inside a 3-D subtree, every child is
// visited. Visibility flags are left as they are. Game thread.
#pragma once
#include "engine/Node.h"

namespace mivet {

class QuestSquareLayer : public kite::Node {
public:
    // Layer units (the map sprite's: a cell is 10 x 9).
    static constexpr float kMargin = 30;

    static QuestSquareLayer* create();
    using kite::Node::visit;
    void visit(kite::RenderState& rs) override;
};

}  // namespace mivet
