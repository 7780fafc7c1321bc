// The window over the line choice that shows the three cards of one side's
// current line with their skills, and on the player's side the buttons that
// fire a ready unique skill.
//
//   auto* window = new r4BattleSkillWindow(scene);   // the scene owns it
//   window->Set_Scene(scene);                        // again before each opening
//   ... delete window;
//
// A plain object: it owns no node while no window is open; an open window's
// layer belongs to the node it was added to. The side and the scene are the
// battle scene's. Game thread only.
#pragma once
#include "Battle/PLAYER_INFO.h"

namespace kite {
class LayerColor;
class Node;
}  // namespace kite

class r4BattleSkillWindow {
public:
    // Window column of the cards at line positions 0, 1 (the leader) and 2.
    static constexpr int kColumnOfPosition[3] = {1, 0, 2};

    explicit r4BattleSkillWindow(kite::Node* scene) : scene_(scene) {}
    void Set_Scene(kite::Node* scene) { scene_ = scene; }
    kite::Node* Get_Scene() const { return scene_; }

    // The column map, fixed at construction.
    int columnOf(int lineloc) const { return lineloc >= 0 && lineloc < 3 ? columns_[lineloc] : -1; }
    PLAYER_INFO* Get_Side() const { return side_; }
    kite::LayerColor* Get_Layer() const { return layer_; }

private:
    int columns_[3] = {kColumnOfPosition[0], kColumnOfPosition[1], kColumnOfPosition[2]};
    PLAYER_INFO* side_ = nullptr;
    kite::LayerColor* layer_ = nullptr;
    kite::Node* scene_ = nullptr;
};
