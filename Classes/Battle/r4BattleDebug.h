// The battle's developer menu: a "Debug" title in the top-left corner opens
// full-screen pages that refill or nearly empty either side's HP, force a
// win or a loss, switch the endless battle (the scene's judging flag) and
// an unlimited-skill switch. Only debug builds have it (MIVET_BATTLE_DEBUG);
// the battle scene never makes one, a developer's hook does.
//
//   r4BattleDebug* debug = new r4BattleDebug(battle);   // the scene is not owned
//   debug->Set_PlayerInfo(&battle->Get_Player(), &battle->Get_Enemy());
//   debug->Create_DebugMenu();                          // once; again only logs
//   debug->Set_Visible(true);                           // the title shows
//   ...
//   battle->removeFromParent(); debug->release();       // the menus call it back
//
// The menus' items call this object: it must outlive the menu layer (tag
// 9999) and the title menu it added to the scene, or those must go first.
// Game thread only.
#pragma once
#include "engine/Ref.h"

namespace kite {
class LabelTTF;
class Layer;
class Node;
}  // namespace kite
class MenuEx;
class SceneBattle;
struct PLAYER_INFO;

class r4BattleDebug : public kite::Ref {
public:
    static constexpr int kTagMenuLayer = 9999;
    static constexpr int kZOrder = 10000;

    explicit r4BattleDebug(SceneBattle* battle = nullptr);
    ~r4BattleDebug() override;

    void Set_Battle(SceneBattle* battle) { battle_ = battle; }
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Create_DebugMenu();
    void Set_Visible(bool visible);
    bool Get_DebugLayerVisible();
    void Update_NPCID(int id);
    bool Get_SkillAlwaysUse() const { return skillAlwaysUse_; }
    kite::LabelTTF* Get_TitleLabel() const { return titleLabel_; }
    MenuEx* Get_TitleMenu() const { return titleMenu_; }

    // The pages (menu callbacks).
    void _Debug_Top(kite::Ref* sender);
    void _Battle_Menu(kite::Ref* sender);
    void _Skill_Menu(kite::Ref* sender);
    void _Result_Menu(kite::Ref* sender);
    // The actions.
    void _Mantan_Player1(kite::Ref* sender);
    void _Mantan_Player2(kite::Ref* sender);
    void _Mantan_Player3(kite::Ref* sender);
    void _Mantan_Enemy(kite::Ref* sender);
    void _Pinch_Player(kite::Ref* sender);
    void _Pinch_Enemy(kite::Ref* sender);
    void _Force_Win(kite::Ref* sender);
    void _Force_Lose(kite::Ref* sender);
    void _Eternity_Battle(kite::Ref* sender);
    void _Skill_AlwaysUse(kite::Ref* sender);
    void _Close_Menu(kite::Ref* sender = nullptr);

    kite::Node* _Get_DebugMenuLayer();
    MenuEx* _Get_DebugMenu();

private:
    struct Item {
        const char* text;
        void (r4BattleDebug::*action)(kite::Ref*);
    };
    // Empties the menu layer and fills it with one page's items.
    MenuEx* showPage(const Item* items, int count);
    void setItemText(int tag, const char* text);
    void mantanPlayer(int line);
    void result();

    bool skillAlwaysUse_ = false;
    kite::LabelTTF* titleLabel_ = nullptr;
    MenuEx* titleMenu_ = nullptr;
    SceneBattle* battle_ = nullptr;
    PLAYER_INFO* enemy_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
};
