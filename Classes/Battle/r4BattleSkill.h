// What each kind of skill does to the battle's numbers: leader skills
// (103 to 110), unique skills (300 to 308), the damage cuts of startup
// skills (218, 219), stuns on either side, and which status and startup
// icons a card shows.
//
//   r4BattleSkill skill;
//   skill.Set_PlayerInfo(&player, &enemy);
//   skill.Set_Scene(scene);                    // flags, square effects, damage, heals, log
//   skill.Set_View(icons);                     // icons and sounds; may stay null
//   skill.Recal_DamageDown(&player);           // after every exchange
//   player.uniqueIndex = 4;
//   skill.Cal_SkillUnique(&player, &enemy);    // card 4's unique skill
//
// The sides, the scene and the view belong to the battle scene; the rules
// keep pointers and own nothing. Random draws come from r4BattleRandom in
// the order the stun placements give. Bad indexes and missing cards change
// nothing. Game thread only.
#pragma once
#include <vector>

#include "Battle/PLAYER_INFO.h"
#include "Common/JSON.h"

class r4BattleHost;
class r4BattleSkillView;

class r4BattleSkill {
public:
    r4BattleSkill();
    // First the player, then the enemy.
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_Scene(r4BattleHost* scene) { scene_ = scene; }
    void Set_View(r4BattleSkillView* view) { view_ = view; }

    // ---- target codes
    // "power" 0, "technique" 1, "speed" 2, "power:technique" 10,
    // "power:speed" 11, "technique:speed" 12, anything else 3 (all).
    static int Get_TargetElement(const std::string& text);
    static bool Check_ElementDouble(int element, int code);
    // The leader-skill class: "technique" 0, "power" 1, "speed" 2, "self" 3,
    // "self_line" 4, "deck" 5, the three pairs 10 to 12, anything else 0.
    static int _Get_Target(const std::string& text);
    // 1 - (1 - added)(1 - current) when current is above 0, else added; 0..1.
    static float Get_DamageDownFukuri(float current, float added);

    // ---- leader skills
    // Nothing for the player while square effect 3 is active. A card-bound
    // target ("self", "self_line") with no card changes nothing.
    void Set_LeaderSkill(int type, const picojson::object& params, PLAYER_INFO* side, SB_CARD_INFO* card,
                         bool supporter);
    // Every card's damageDown from scratch: the deck leader's skill, the
    // quest supporter's (player side), the live damage-cut startup skills.
    void Recal_DamageDown(PLAYER_INFO* side);

    // ---- unique skills
    // The skill of caster's card uniqueIndex; nothing when that is not a card.
    void Cal_SkillUnique(PLAYER_INFO* caster, PLAYER_INFO* target);
    bool Get_CriticalAttack(const PLAYER_INFO* side) const;
    static bool Get_AttackUniqueSkill(int id);
    static bool Get_StartupSkillDamageDown(int id);

    // ---- stuns; count passes of turns each, logged when any card was stunned
    void _Enemy_Stun(int count, int turns, PLAYER_INFO* caster, PLAYER_INFO* target);
    void _Player_Stun(int count, int turns, PLAYER_INFO* caster, PLAYER_INFO* target);

    // ---- icons (through the view)
    void Update_StartupStatus(PLAYER_INFO* side, SB_CARD_INFO* card);
    void Update_StartupStatus(PLAYER_INFO* side);
    void Clear_StartupStatus(PLAYER_INFO* side, SB_CARD_INFO* card);
    void Invisible_StunStatus(PLAYER_INFO* side);
    void Create_StartupEffect(bool enemySide, PLAYER_INFO* side, SB_CARD_INFO* card);
    void _Set_StartupEffect(PLAYER_INFO* side, SB_CARD_INFO* card);

private:
    static bool matchesUnique(int element, int code);
    static int cardIndexAt(const PLAYER_INFO* side, int place);
    // The first free slot of the card's group gets the status.
    void placeStatus(SB_CARD_INFO& card, int group, int turns, float value, int code);
    // Gives a status to every card of side (by place) that matches code; the
    // nine values by place for the log.
    void statusByPlace(PLAYER_INFO* side, int group, int turns, float value, int code, float effects[9]);
    bool startupShieldActive(const PLAYER_INFO* side) const;
    void playEffect(int id);
    void logStun(PLAYER_INFO* caster, PLAYER_INFO* target, const std::vector<int>& indexes);

    PLAYER_INFO* enemy_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
    r4BattleHost* scene_ = nullptr;
    r4BattleSkillView* view_ = nullptr;
};
