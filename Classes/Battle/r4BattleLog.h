// The battle log: every damaging or healing event of a battle in the order
// it happened. It is sent as the finish call's "log" and saved as "log" in
// the battle snapshot, from which a resumed battle reads it back.
//
//   r4BattleLog log;
//   log.Set_PlayerInfo(&player, &enemy);
//   log.Log_Attack(&player, &enemy, 1234);
//   JSON::setObject(body, "log", log.Get_LogJson());
//   ...
//   log.Restore_Log(snapshot);                // the snapshot object holding "log"
//
// The sides are the battle scene's; the log only reads them (side text,
// current lines, the acting side's work card) and never owns them. A null
// acting side counts as the enemy with line and card values 0.
// Game thread only.
#pragma once
#include <vector>

#include "Battle/BATTLE_LOG_INFO.h"
#include "Battle/PLAYER_INFO.h"
#include "Common/JSON.h"

class r4BattleHost;

class r4BattleLog {
public:
    r4BattleLog();
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_Scene(r4BattleHost* scene) { scene_ = scene; }

    // ---- writers: each appends one entry
    // Type 0: the acting side's and the defending side's current lines.
    BATTLE_LOG_INFO Log_Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender, int damage);
    // Types 1 to 4 carry the place and unique skill type of the acting
    // side's work card.
    void Log_Heal(PLAYER_INFO* caster, PLAYER_INFO* other, int amount);
    void Log_Damage(PLAYER_INFO* caster, PLAYER_INFO* other, int damage);
    // The first count of indexes (fewer when the list is shorter).
    void Log_Stun(PLAYER_INFO* caster, PLAYER_INFO* other, const std::vector<int>& indexes, int count);
    // Nine values by place.
    void Log_StatusChange(PLAYER_INFO* caster, PLAYER_INFO* other, const float effects[9]);
    // Type 5, the player's supporter.
    void Log_Support(int damage);

    // ---- the whole log
    // One object per entry, in order: "side" and "log_type", then the keys of
    // the entry's type; every single value an integer.
    picojson::array Get_LogJson() const;
    // Empties the log and reads snapshot's "log" array back (elements that
    // are not objects are skipped).
    void Restore_Log(const picojson::object& snapshot);
    // Walks the log; writes nothing.
    void Print_BattleLog() const;

    const std::vector<BATTLE_LOG_INFO>& Get_LogList() const { return list_; }
    void Clear() { list_.clear(); }

private:
    BATTLE_LOG_INFO& begin(PLAYER_INFO* acting, int type);
    void beginSkill(PLAYER_INFO* caster, int type);

    PLAYER_INFO* enemy_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
    r4BattleHost* scene_ = nullptr;
    std::vector<BATTLE_LOG_INFO> list_;
    BATTLE_LOG_INFO work_;
};
