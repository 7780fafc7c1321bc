// The window over the line choice that shows the three cards of one side's
// current line with their skills, and on the player's side the buttons that
// fire a ready unique skill.
//
//   auto* window = new r4BattleSkillWindow(scene);   // the scene owns it
//   window->Set_Scene(scene);                        // again before each opening
//   window->Create_SkillWindow(false, &scene->Get_Player());   // shown over node tag 3
//   ... the scene's Close_SkillWindow removes the layer; delete window;
//
// The player's window shows the line of the tapped card (the side's work
// card), the enemy's its current line.
//
// Layout "battle_card_info.ini": tags 4, 2, 0 the fire buttons of columns
// 0, 1, 2 (they call the scene's Click_UnSkillLoc1, _UnSkillLoc3,
// _UnSkillLoc2), 5, 3, 1 the markers of a skill not ready, 8, 7, 6 the card
// picture places, 12 to 14 the line markers, 17, 15, 16 the leader element
// markers of elements 0, 1, 2, 18 the close button (the scene's
// Close_SkillWindow) placed below row 19. Column c is drawn 100 x c points
// lower than column 0; the leader (line position 1) is column 0.
//
// On the enemy's side attack and HP read "?????"; their bonuses, the damage
// cut and the turns left are shown on both sides.
//
// A plain object: it owns no node while no window is open; an open window's
// layer belongs to the node it was added to. The side and the scene are the
// battle scene's. Game thread only.
#pragma once
#include <string>

#include "Battle/PLAYER_INFO.h"

class OrderTable;
class SceneBattle;
namespace kite {
class LayerColor;
class Node;
}  // namespace kite

class r4BattleSkillWindow {
public:
    // Window column of the cards at line positions 0, 1 (the leader) and 2.
    static constexpr int kColumnOfPosition[3] = {1, 0, 2};
    static constexpr const char* kLayout = "battle_card_info.ini";
    static constexpr int kTagClose = 18;
    static constexpr int kTagCloseBox = 19;
    static constexpr int kFireTags[3] = {4, 2, 0};    // by column
    static constexpr int kMarkerTags[3] = {5, 3, 1};  // by column
    static constexpr int kCardTags[3] = {8, 7, 6};    // by column
    static constexpr int kLineTags[3] = {12, 13, 14};
    static constexpr int kElementTags[3] = {17, 15, 16};
    static constexpr float kColumnStep = 100.0f;
    static constexpr const char* kHidden = "?????";
    // Tags of the window's labels (clear of the layout's rows).
    static constexpr int kTagAtkTotal = 100;
    static constexpr int kTagAtkBonus = 101;
    static constexpr int kTagHpTotal = 102;
    static constexpr int kTagHpBonus = 103;
    static constexpr int kTagLeaderSkill = 104;
    // Column c's items from kTagCardData + 10 c: + 0 name, 1 attack, 2 its
    // bonus, 3 HP, 4 its bonus, 5 damage cut, 6 turns left, 7 skill name,
    // 8 skill description.
    static constexpr int kTagCardData = 110;

    // ---- the rules of what the window shows, without a screen
    // The cards of one of the side's lines by column: id -1 where none.
    struct Columns {
        int ids[3] = {-1, -1, -1};
        SB_CARD_INFO cards[3];
    };
    static Columns Gather_Cards(const PLAYER_INFO& side, int line, const int columnOfPosition[3]);
    // The line a window shows: the enemy's current line; on the player's
    // side, where no line is chosen while a card is tapped, the line of the
    // tapped card (the side's work card).
    static int Shown_Line(bool enemy, const PLAYER_INFO& side);
    // The line's sums: attack (base + bonus) and its bonus, HP and its bonus.
    struct Totals {
        int atk = 0, atkBonus = 0, hp = 0, hpBonus = 0;
    };
    static Totals Line_Totals(const Columns& columns);
    // What a column shows for its card.
    enum ColumnShow { SHOW_NOTHING = 0, SHOW_FIRE_BUTTON, SHOW_MARKER };
    static ColumnShow Column_Show(bool enemy, bool hasSkill, bool ready);
    // The turns-left counter is shown.
    static bool Shows_TurnsLeft(bool enemy, bool hasSkill, bool ready);
    // x of a bonus label after a total written as text.
    static float Bonus_X(const std::string& totalText);

    explicit r4BattleSkillWindow(kite::Node* scene) : scene_(scene) {}
    void Set_Scene(kite::Node* scene) { scene_ = scene; }
    kite::Node* Get_Scene() const { return scene_; }

    // Builds and shows the window for side; enemy: side is the enemy's.
    void Create_SkillWindow(bool enemy, PLAYER_INFO* side);
    void _Create_SkillButton(OrderTable* table);
    void _Display_CardIcon(bool enemy, int* ids, SB_CARD_INFO* cards, OrderTable* table);
    void _Display_SkillButton(bool enemy);
    void _Display_HPAtk(bool enemy);
    void _Display_LeaderSkill(bool enemy);
    void _Display_CardData(bool enemy);
    // The window's layer is dropped (the scene removed it).
    void Forget_Layer() { layer_ = nullptr; }

    // The column map, fixed at construction.
    int Get_Line() const { return line_; }
    int columnOf(int lineloc) const { return lineloc >= 0 && lineloc < 3 ? columns_[lineloc] : -1; }
    PLAYER_INFO* Get_Side() const { return side_; }
    kite::LayerColor* Get_Layer() const { return layer_; }
    const Columns& Get_Columns() const { return shown_; }

private:
    SceneBattle* battle() const;
    int cardIndex(int column) const;  // in the side's cards; -1 none
    kite::Node* row(int tag) const;

    int columns_[3] = {kColumnOfPosition[0], kColumnOfPosition[1], kColumnOfPosition[2]};
    PLAYER_INFO* side_ = nullptr;
    int line_ = 0;
    kite::LayerColor* layer_ = nullptr;
    kite::Node* scene_ = nullptr;
    Columns shown_;
};
