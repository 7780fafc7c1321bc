// The battle's HP gauges: a bar for each of the player's three lines along
// the bottom edge and one for the enemy's pool along the top, each with a
// trailing damage bar, a heal flash and a pinch bar, and the head-up
// counters that belong to them.
//
//   auto* bars = new r4BattleHPBar(scene, &player, &enemy);   // the scene owns it
//   bars->Set_Cal(cal);
//   for (int t = 0; t < 4; ++t) bars->Create_HPBar(t);       // 0 enemy, 1..3 player lines 0..2
//   bars->Increase_HP(&player, 1500, 0, false);              // per card of the start reply
//   bars->Set_RootHPBar(true);                               // slide in at the opening
//   ... every frame: bars->Update_HP();
//   bars->Start_BarAnim(1000000, 100.0f, 62.5f, 0.0f);       // a hit on line 0
//   bars->release();                                         // the scene's destructor
//
// A bar's length follows an invisible tween node of the scene (tags below)
// whose x holds the bar's percentage; the exchange animates those nodes and
// every frame the bars' texture rectangles are cut to match. The roots are
// children of the scene; the sides, the scene and the calculator are the
// scene's and outlive the bars. Game thread only.
#pragma once
#include "Battle/PLAYER_INFO.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class SSPlayer;
class r4BattleCal;
class r4Counter;

class r4BattleHPBar : public kite::Ref {
public:
    // Tween nodes (children of the scene): main, trail, heal per player line,
    // then the enemy's; the four pinch bars.
    static constexpr int kTagPlayerMain[3] = {1000000, 1000003, 1000006};
    static constexpr int kTagPlayerTrail[3] = {1000001, 1000004, 1000007};
    static constexpr int kTagPlayerHeal[3] = {1000002, 1000005, 1000008};
    static constexpr int kTagEnemyMain = 2000000;
    static constexpr int kTagEnemyTrail = 2000001;
    static constexpr int kTagEnemyHeal = 2000002;
    static constexpr int kTagEnemyPinch = 3000000;
    static constexpr int kTagPlayerPinch[3] = {3000001, 3000002, 3000003};
    static constexpr int kRootZOrder = 8;
    static constexpr int kAttrRollAnimation = 126;
    static constexpr const char* kPlayerTexture = "battle_gauge_pinchi_attack_mode_user_tex.png";
    static constexpr const char* kEnemyTexture = "battle_gauge_pinchi_attack_mode_enemy_tex.png";

    // One bar: the enemy's gauge frame (or the player's common frame, line
    // 0 only), heal flash, pinch bar, main bar and trail bar.
    struct Bar {
        SSPlayer* base = nullptr;
        SSPlayer* heal = nullptr;
        SSPlayer* pinch = nullptr;
        SSPlayer* main = nullptr;
        SSPlayer* trail = nullptr;
    };

    r4BattleHPBar(kite::Node* scene, PLAYER_INFO* player, PLAYER_INFO* enemy);
    ~r4BattleHPBar() override;
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_Cal(r4BattleCal* cal) { cal_ = cal; }
    // The phase counter the bars advance and show with their own.
    void Set_PhaseCounter(r4Counter* counter) { phaseCounter_ = counter; }
    // The callback the enemy's gauge frame (the element roll) reports its
    // frames to: (player, user data), as the scene's attribute callback.
    void Set_AttrCallback(kite::Ref* target, kite::SEL_CallFuncND selector);

    // ---- building
    // 0 the enemy, 1..3 player lines 0..2; another type logs
    // "Create_HPBar type=%d error" (level 2).
    void Create_HPBar(int type);
    // A fresh player of an animation, visible, playing once, at position.
    SSPlayer* _Create_SSBar(int animation, const kite::Vec2& position);
    // 1, 2, 3: player lines 0, 1, 2; anything else the enemy's.
    Bar& Get_HPBar(int index);
    kite::Node* getRoot(bool player) const { return player ? playerRoot_ : enemyRoot_; }
    // The enemy gauge frame: the element roll animation.
    SSPlayer* getAttrRoll() const { return bars_[3].base; }

    // ---- showing
    // Slides a root in over 0.5 s (player to (160, 0), enemy to (160, 480)),
    // shows it, redraws every bar at once; the counters show when it lands.
    void Set_RootHPBar(bool player);
    void _Visible_Counter();
    // Line HPs and maxima of the player, pool and maximum of the enemy
    // (truncated) into their counters.
    void Set_PlCounter();
    // Every frame: the bars, then both sides' counters and the phase counter.
    void Update_HP();
    void _Update_HPBar(bool force);
    // One tween node from `from` to `to` percent after `delay` seconds, with
    // the begin and end actions of its kind; nothing without that node.
    void Start_BarAnim(int tag, float from, float to, float delay);
    // The pinch bars of a side.
    void Refresh_Pinch(PLAYER_INFO* side);

    // ---- HP
    // The side's hp and maxHp grow by amount; for the player also the
    // line's (0..2, else "Increase_HP line = %d error" at level 2). show
    // puts the new values on the counters.
    void Increase_HP(PLAYER_INFO* side, int amount, int line, bool show);

    // Set when a player main-bar animation ends; the conditional revival
    // clears it and waits for it.
    bool animationFinished = false;

private:
    struct Cut {
        int tag;
        int x, y, width, height;
    };
    void cutBar(SSPlayer* bar, const char* texture, const Cut& cut, float value, bool force);
    void beginAction(int tag);
    void endAction(int tag);
    void stepCounters(PLAYER_INFO* side, int rows);

    kite::Node* scene_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
    PLAYER_INFO* enemy_ = nullptr;
    r4BattleCal* cal_ = nullptr;
    r4Counter* phaseCounter_ = nullptr;
    kite::Ref* attrTarget_ = nullptr;
    kite::SEL_CallFuncND attrSelector_ = nullptr;
    kite::Node* playerRoot_ = nullptr;  // retained while held
    kite::Node* enemyRoot_ = nullptr;
    Bar bars_[4];                       // player lines 0, 1, 2, the enemy
};
