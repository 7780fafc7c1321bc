// What the battle rules (r4BattleCal, r4BattleSkill, r4BattleLog) ask of the
// battle scene that owns them: its flags, the quest's square effects and
// supporter, the battle log, and the scene's own damage and heal steps.
//
//   class SceneBattle : public zephraBase::ZPScene<SceneBattle>, public r4BattleHost { ... };
//   cal->Set_Scene(this);
//   skill->Set_Scene(this);
//
// The rules keep a pointer to the host and never own it; without a host
// (null) they behave as in an arena battle outside the tutorial with no
// square effects, and skills deal no damage and heal nothing.
// Game thread only.
#pragma once

struct BATTLE_SUPPORT_DATA;
struct PLAYER_INFO;
struct STATUS_INFO_SUB;
class r4BattleLog;

class r4BattleHost {
public:
    virtual ~r4BattleHost() = default;

    // ---- battle state
    // The scene's tutorial flag (the first field of its tutorial info).
    virtual bool Is_Tutorial() const = 0;
    // The battle was entered from the quest map.
    virtual bool isQuest() const = 0;
    // One of the quest record's four square-effect slots holds MasuEffect n.
    virtual bool Check_MasuNo(int n) const = 0;
    // The quest record names a supporter for this battle.
    virtual bool Has_QuestSupporter() const = 0;
    // The supporter's data read from the start reply.
    virtual const BATTLE_SUPPORT_DATA& Get_SupportData() const = 0;
    // The battle's log; null logs nothing.
    virtual r4BattleLog* Get_BattleLog() = 0;

    // ---- the scene's steps that skills use
    // Applies damage to a side; shown -1 shows the damage itself; line is
    // used when the side has no current line.
    virtual void Damage_HP(PLAYER_INFO* side, int damage, bool showCritical, int shown, int line) = 0;
    // Heals a side's qualifying cards' line (filter: a status whose slot 0
    // selects the element; null: every card); false when none qualified.
    virtual bool Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int timelineSlot, bool allLines,
                         int line) = 0;
};
