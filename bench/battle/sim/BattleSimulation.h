// A whole battle on the rules alone, without an engine: both sides read
// from a start reply, then the startup skills, and for every phase the
// quest supporter's strike and three exchanges (the player's line choice
// from a script, optionally its unique skills, the rolls, the attacks with
// their follow-ups, regeneration, the revival, the enemy's unique skills,
// the turn bookkeeping) until the battle is decided or ten phases are over.
//
//   BattleSimulation::Setup setup;
//   setup.reply = devserver::questStartReply(world, "boss_battles", 0, true);
//   setup.questSupporter = true;
//   setup.supporterAttack = 1000;        // the supporter card's master attack
//   setup.lines = {1, 0, 2};             // then the first free line
//   setup.seed = 7;                      // srand48; -1 keeps the current draws
//   BattleSimulation sim(setup);
//   BattleSimulation::Outcome out = sim.Run();
//   std::string json = sim.Report();     // verdict, HP, log
//
// The simulation is the battle's host (r4BattleHost): its damage and heals
// are the exchange rules' arithmetic, and every timeline slot a heal names
// counts as present (the scene has them on the screen at those moments).
// One simulation runs one battle. Game thread (the draws are the
// process's lrand48 unless r4BattleRandom's source is replaced).
#pragma once
#include <string>
#include <vector>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/BATTLE_TUNING.h"
#include "Battle/BattleExchange.h"
#include "Battle/PLAYER_INFO.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleSkill.h"
#include "Common/JSON.h"

class BattleSimulation : public r4BattleHost {
public:
    struct Setup {
        picojson::object reply;      // the start reply
        bool quest = true;           // a quest battle (else the arena)
        bool questSupporter = false; // the quest record names a supporter
        int supporterAttack = 0;     // the supporter card's master attack
        std::vector<int> masu;       // the quest's square effects
        // One entry per exchange: 0..2 attack with that line, 3..5 defend
        // with line (entry - 3). A used line, or an exchange past the
        // script, takes the first free line.
        std::vector<int> lines;
        // The player uses every ready unique skill of the chosen line's
        // cards before the exchange.
        bool playerSkills = false;
        long seed = -1;
    };
    struct Outcome {
        bool won = false;
        int endKind = 0;            // BattleRouting's END_*; 0 for a verdict at the end of phase 10
        int phase = 0;
        int exchanges = 0;
        float playerHp[PLAYER_INFO::kLines] = {};
        float enemyHp = 0.0f;
    };

    explicit BattleSimulation(const Setup& setup);
    Outcome Run();
    // {"verdict","end_kind","phase","exchanges","player_hp","enemy_hp","log"}
    std::string Report() const;
    const r4BattleLog& Get_Log() const { return log_; }
    PLAYER_INFO& Get_Player() { return player_; }
    PLAYER_INFO& Get_Enemy() { return enemy_; }

    // ---- r4BattleHost
    bool Is_Tutorial() const override { return false; }
    bool isQuest() const override { return setup_.quest; }
    bool Check_MasuNo(int n) const override;
    bool Has_QuestSupporter() const override { return setup_.quest && setup_.questSupporter; }
    const BATTLE_SUPPORT_DATA& Get_SupportData() const override { return support_; }
    r4BattleLog* Get_BattleLog() override { return &log_; }
    void Damage_HP(PLAYER_INFO* side, int damage, bool showCritical, int shown, int line) override;
    bool Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int timelineSlot, bool allLines,
                 int line) override;

private:
    void readReply();
    void readSide(PLAYER_INFO* side, const char* key);
    void startupSkills();
    // Each answers whether the battle was decided (outcome_ filled).
    bool support();
    bool exchange(int choice);
    bool enemySkills();
    bool decide(int endKind);
    int chooseLine(int exchangeNo) const;

    Setup setup_;
    PLAYER_INFO player_;
    PLAYER_INFO enemy_;
    BATTLE_TUNING tuning_;
    BATTLE_SUPPORT_DATA support_;
    r4BattleCal cal_;
    r4BattleSkill skill_;
    r4BattleLog log_;
    BattleExchange exchange_;
    int phase_ = 0;
    bool defending_ = false;
    Outcome outcome_;
};
