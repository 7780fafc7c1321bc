// A scripted full battle on the rules alone: two decks of nine cards with
// leader, startup and unique skills and a quest supporter, ten phases of
// three exchanges each (rolls, attacks with spread and cuts, unique skills,
// turn bookkeeping, damage-cut recomputation, the log). The scene's damage
// and heal steps are reduced to their arithmetic here. Time is per battle;
// a frame is 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/BATTLE_TUNING.h"
#include "Battle/PLAYER_INFO.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleRandom.h"
#include "Battle/r4BattleSkill.h"
#include "engine/MessageBox.h"

namespace {

// Plays one fixed battle on in-memory sides and times it. BM_FullBattle builds both sides once,
// then copies them into a fresh Battle for each iteration, calls wire and lets run play it. After
// the startup skills, each exchange in run goes through unique skills, critical and shield checks,
// an attack in each direction and turnEnd. The rule objects and the log all work on the two
// PLAYER_INFO members of Battle, so wire has to come before run. Attacks change HP through the
// host, which compares pointers to tell the player, with one pool per line, from the enemy, with a
// single pool.
class BenchHost : public r4BattleHost {
public:
    PLAYER_INFO* player = nullptr;
    r4BattleCal* cal = nullptr;
    BATTLE_SUPPORT_DATA support;
    r4BattleLog log;

    bool Is_Tutorial() const override { return false; }
    bool isQuest() const override { return true; }
    bool Check_MasuNo(int) const override { return false; }
    bool Has_QuestSupporter() const override { return true; }
    const BATTLE_SUPPORT_DATA& Get_SupportData() const override { return support; }
    r4BattleLog* Get_BattleLog() override { return &log; }

    // The leader's reduction is judged on the HP before this hit, and the clamp then keeps the
    // pool between 0 and its maximum. The enemy from makeSide has 0.15 below 30% HP, so at a
    // quarter of its HP a hit of 1000 costs 850. The line argument counts only while side->line is
    // -1.
    void Damage_HP(PLAYER_INFO* side, int damage, bool, int, int line) override {
        if (!side) return;
        const int l = side->line == -1 ? line : side->line;
        if (side->leaderDamageDown > 0.0f &&
            static_cast<float>(cal->Get_CurHP(side)) / static_cast<float>(cal->Get_MaxHP(side)) < side->leaderDamageDownHp)
            damage = r4BattleCal::Trunc(static_cast<float>(damage) - static_cast<float>(damage) * side->leaderDamageDown);
        if (side == player) {
            if (!PLAYER_INFO::validLine(l)) return;
            side->lineHp[l] = std::min(std::max(side->lineHp[l] - static_cast<float>(damage), 0.0f), side->lineMaxHp[l]);
        } else {
            side->hp = std::min(std::max(side->hp - static_cast<float>(damage), 0.0f), side->maxHp);
        }
    }
    // Heals one pool per call; the status filter and the all-lines flag are ignored. False means a
    // null side or a player without a valid line, while a side already at full HP still returns
    // true.
    bool Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB*, int, bool, int line) override {
        if (!side) return false;
        const int l = side->line == -1 ? line : side->line;
        if (side == player) {
            if (!PLAYER_INFO::validLine(l)) return false;
            side->lineHp[l] = std::min(side->lineHp[l] + static_cast<float>(amount), side->lineMaxHp[l]);
        } else {
            side->hp = std::min(side->hp + static_cast<float>(amount), side->maxHp);
        }
        return true;
    }
};

// Read in parallel with kUniqueParams: entry i of one belongs to entry i of the other, so both
// must change together and keep nine entries, the divisor makeSide uses.
const int kUniqueSkills[9] = {300, 306, 303, 301, 307, 308, 304, 302, 305};
const char* const kUniqueParams[9] = {
    R"({"effect":1.5,"wait_turn":2})",
    R"({"effect":2,"effective_turn":1,"wait_turn":3})",
    R"({"effect":0.2,"effective_turn":2,"target":"power:speed","wait_turn":2})",
    R"({"effect":1.2,"wait_turn":4})",
    R"({"effect":0.3,"effective_turn":2,"wait_turn":3})",
    R"({"effect":0.25,"effective_turn":2,"target":"technique","wait_turn":5})",
    R"({"effect":0.3,"wait_turn":3})",
    R"({"effect":900,"wait_turn":6})",
    R"({"effect":700,"wait_turn":4})",
};

PLAYER_INFO makeSide(bool enemy) {
    PLAYER_INFO side;
    for (int place = 0; place < 9; ++place) {
        SB_CARD_INFO c;
        c.place = place;
        c.index = place;
        c.line = place / 3;
        c.lineloc = place % 3;
        c.leader = c.lineloc == 1;
        // Gives the two sides different elements at the same place: place 4 gets 8 % 3 = 2 for the
        // player and 9 % 3 = 0 for the enemy.
        c.element = (place * 2 + (enemy ? 1 : 0)) % 3;
        c.baseAtk = c.atk = 900 + 37 * place;
        c.baseHp = c.hp = 20000 + 500 * place;
        c.hasUniqueSkill = true;
        // The enemy's list is shifted by four, so its place 0 takes entry 4 (type 307) where the
        // player's takes entry 0 (type 300).
        c.uniqueSkill.type = kUniqueSkills[(place + (enemy ? 4 : 0)) % 9];
        c.uniqueSkill.params = JSON::JSONParse(kUniqueParams[(place + (enemy ? 4 : 0)) % 9]);
        side.cards.push_back(c);
    }
    side.cards[1].leaderSkill.type = 103;
    side.cards[1].leaderSkill.params = JSON::JSONParse(R"({"effect":0.1,"target":"deck"})");
    side.cards[4].leaderSkill.type = 106;
    side.cards[4].leaderSkill.params = JSON::JSONParse(R"({"effect":0.5})");
    // attack reads this card's leader skill effect, 0.5, as its follow-up factor, so the flag and
    // the params above belong together.
    side.cards[4].tuigeki = true;
    side.leaderAttackUp = 0.2f;
    side.leaderAttackUpHp = 0.5f;
    side.leaderDamageDown = enemy ? 0.15f : 0.0f;
    side.leaderDamageDownHp = 0.3f;
    for (int s = 0; s < 3; ++s) {
        STARTUP_SKILL& k = side.startupSkills[s];
        k.type = s == 0 ? 203 : s == 1 ? 214 : 218;
        // Skill s starts from the leader of line s (places 1, 4, 7) and its effects cover the
        // three places of that line. Only the third carries a damage ratio.
        k.from = s * 3 + 1;
        k.state = 2;
        for (int p = s * 3; p < s * 3 + 3; ++p) k.effects.push_back({p, 120, 800, s == 2 ? 0.2f : 0.0f});
    }
    side.pinchRatio = 0.2f;
    side.skbGauge = enemy ? 60.0f : 80.0f;
    if (enemy) {
        side.line = 0;
        side.hp = side.maxHp = 2.0e6f;
    } else {
        // -1 stands for no line chosen; run sets a real line for each exchange and puts -1 back
        // afterwards.
        side.line = -1;
        for (int l = 0; l < 3; ++l) side.lineHp[l] = side.lineMaxHp[l] = 3.0e5f;
    }
    return side;
}

struct Battle {
    PLAYER_INFO player;
    PLAYER_INFO enemy;
    BenchHost host;
    r4BattleCal cal;
    r4BattleSkill skill;
    BATTLE_TUNING tuning;
    int phase = 0;

    // Hands out addresses of this object's own members, so a wired Battle must stay where it is;
    // copying it would leave the copy pointing into the original. Damage_HP needs host.cal as soon
    // as a side has a leaderDamageDown above 0.
    void wire() {
        cal.Set_PlayerInfo(&player, &enemy);
        cal.Set_Scene(&host);
        skill.Set_PlayerInfo(&player, &enemy);
        skill.Set_Scene(&host);
        host.log.Set_PlayerInfo(&player, &enemy);
        host.player = &player;
        host.cal = &cal;
        host.support.fairyId = 5001;
        host.support.type = 103;
        host.support.params = JSON::JSONParse(R"({"effect":0.1,"target":"speed"})");
    }

    // Decides by random key which side acts next, then applies that side's next skill. Keys mix
    // the two sides only: within a side the skills run in slot order, because startupIndex picks
    // them. Filled slots must therefore be packed from slot 0, as makeSide leaves them.
    void startupSkills() {
        struct Entry {
            PLAYER_INFO* side;
            long key;
            int index;
        };
        std::vector<Entry> order;
        for (PLAYER_INFO* side : {&player, &enemy}) {
            side->startupIndex = -1;
            for (int i = 0; i < 9; ++i)
                if (side->startupSkills[i].from >= 0) order.push_back({side, r4BattleRandom::Draw() % 1000, i});
        }
        // Stable, so equal keys keep the order of insertion: player before enemy, lower slot
        // first.
        std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        for (const Entry& e : order) {
            PLAYER_INFO* side = e.side;
            ++side->startupIndex;
            const STARTUP_SKILL& s = side->startupSkills[side->startupIndex];
            for (const STARTUP_SKILL_EFFECT& fx : s.effects) {
                for (SB_CARD_INFO& c : side->cards) {
                    if (c.place != fx.position) continue;
                    skill.Create_StartupEffect(side == &enemy, side, &c);
                    c.atk += fx.attack_diff;
                    c.hp += fx.hp_diff;
                    // A card's HP gain also has to reach the pool that attacks drain. One skill
                    // gives three cards 800 each, so the player's line, or the enemy's single
                    // pool, gains 2400.
                    if (side == &player) side->lineHp[c.line] += static_cast<float>(fx.hp_diff);
                    else side->hp += static_cast<float>(fx.hp_diff);
                    if (r4BattleSkill::Get_StartupSkillDamageDown(s.type))
                        c.damageDown = r4BattleSkill::Get_DamageDownFukuri(c.damageDown, fx.damage_ratio);
                    break;
                }
            }
        }
    }

    // One side's attack on the other's current line (follow-up included).
    void attack(PLAYER_INFO* a, PLAYER_INFO* d) {
        for (int round = 0; round < 2; ++round) {
            const bool followUp = round == 1;
            if (followUp) {
                bool any = false;
                for (const SB_CARD_INFO& c : a->cards) any = any || (c.tuigeki && c.line == a->line);
                if (!any) return;
                a->followUpDone = true;
            }
            const int ea = cal.Get_LeaderElement(a, a->line);
            const int ed = cal.Get_LeaderElement(d, d->line);
            const float g = r4BattleCal::Get_AttackRatio(a->critical, ea, ed, tuning);
            int dmg = 0;
            for (const SB_CARD_INFO& c : a->cards) {
                // Stunned cards add nothing in either round, yet the round still goes on to the
                // damage and log steps.
                if (c.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] > 0) continue;
                float f = 1.0f;
                if (followUp) {
                    if (!c.tuigeki) continue;
                    // The follow-up scales each tuigeki card by its own effect: with 1168 attack
                    // after the startup skills, g at 1 and an effect of 0.5, the card brings 584
                    // before the unique-skill adjustment.
                    f = static_cast<float>(JSON::getDouble(c.leaderSkill.params, "effect"));
                } else if (c.line != a->line) {
                    continue;
                }
                // The running total goes through Trunc after each card, so adding everything up
                // first and rounding once could change the result.
                dmg = r4BattleCal::Trunc(static_cast<float>(dmg) + static_cast<float>(c.atk) * g * f) +
                      r4BattleCal::Get_AtkAdjustUnique(&c);
            }
            if (a->leaderAttackUp > 0.0f &&
                static_cast<float>(cal.Get_CurHP(a)) / static_cast<float>(cal.Get_MaxHP(a)) < a->leaderAttackUpHp)
                dmg = r4BattleCal::Trunc(static_cast<float>(dmg) + static_cast<float>(dmg) * a->leaderAttackUp);
            int m = r4BattleCal::Get_DamageSpread(dmg, tuning);
            // The cut is a percentage and comes before the shield: 1000 with a cut of 30 leaves
            // 700, and only that is multiplied by criticalDefenceRatio. The defender's leader
            // reduction follows later, inside Damage_HP.
            const float cut = r4BattleCal::Get_LineDamageCut(d);
            m = m - r4BattleCal::Trunc(static_cast<float>(m) * cut / 100.0f);
            if (d->shield) m = r4BattleCal::Trunc(static_cast<float>(m) * tuning.criticalDefenceRatio);
            host.Damage_HP(d, m, true, -1, 0);
            host.log.Log_Attack(a, d, m);
        }
    }

    // Fires each ready unique skill on the side's current line in deck order. uniqueIndex,
    // uniquePlace and work must describe the acting card before Cal_SkillUnique is called.
    void useUnique(PLAYER_INFO* side, PLAYER_INFO* other) {
        for (size_t i = 0; i < side->cards.size(); ++i) {
            if (side->cards[i].line != (side->line < 0 ? 0 : side->line)) continue;
            if (!cal.Is_UniqueSkill(side, static_cast<int>(i))) continue;
            side->uniqueIndex = static_cast<int>(i);
            side->uniquePlace = side->cards[i].place;
            side->work = side->cards[i];
            skill.Cal_SkillUnique(side, other);
        }
    }

    // Moves the enemy on by one line, 0, 1, 2 and back to 0, in step with the player's loop in
    // run. Unique skills not yet done count their turns up, while status turns count down and stop
    // at 0, so a status of 2 is gone after two calls.
    void turnEnd() {
        enemy.line = (enemy.line + 1) % 3;
        player.followUpDone = enemy.followUpDone = false;
        for (PLAYER_INFO* side : {&player, &enemy}) {
            for (SB_CARD_INFO& c : side->cards) {
                if (!c.uniqueSkill.done) ++c.uniqueSkill.turn;
                for (STATUS_INFO_SUB& s : c.statusInfo)
                    for (int& t : s.turn) t = std::min(std::max(t - 1, 0), 999);
            }
        }
    }

    // Nothing here stops at zero HP: thirty exchanges are played whatever happens, which keeps the
    // amount of work steady.
    void run() {
        startupSkills();
        for (phase = 0; phase < 10; ++phase) {
            skill.Recal_DamageDown(&player);
            host.Damage_HP(&enemy, 3000, false, -1, 0);
            host.log.Log_Support(3000);
            for (int line = 0; line < 3; ++line) {
                player.line = line;
                useUnique(&player, &enemy);
                // Critical and shield checks come before both attacks, since attack reads critical
                // and shield from the sides.
                cal.Check_PlayerCriticalAttack();
                cal.Check_EnemyCriticalAttack();
                cal.Check_CriticalShield(&player);
                cal.Check_CriticalShield(&enemy);
                attack(&player, &enemy);
                attack(&enemy, &player);
                player.lineUsed[line] = true;
                turnEnd();
                // turnEnd has already moved enemy.line, so the enemy uses the skills of the line
                // it holds in the next exchange.
                useUnique(&enemy, &player);
                player.line = -1;
                skill.Recal_DamageDown(&player);
                skill.Recal_DamageDown(&enemy);
            }
            // Each phase opens all three lines again. Startup states drop by one here, so the 2
            // set in makeSide reaches 0 after the second phase.
            for (bool& used : player.lineUsed) used = false;
            for (PLAYER_INFO* side : {&player, &enemy})
                for (STARTUP_SKILL& s : side->startupSkills) s.state = std::min(std::max(s.state - 1, 0), 10);
        }
    }
};

void BM_FullBattle(benchmark::State& state) {
    const PLAYER_INFO player = makeSide(false);
    const PLAYER_INFO enemy = makeSide(true);
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Seeding again for each iteration restarts the drand48 family at the same point, so
        // iterations do not drift apart through their draws. Allocation, copying and wiring stay
        // outside the timing.
        srand48(20240601);
        Battle* b = new Battle;
        b->player = player;
        b->enemy = enemy;
        b->wire();
        state.ResumeTiming();
        b->run();
        benchmark::DoNotOptimize(b->enemy.hp);
        picojson::array log = b->host.log.Get_LogJson();
        benchmark::DoNotOptimize(log.data());
        entries = log.size();
        state.PauseTiming();
        delete b;
        state.ResumeTiming();
    }
    state.counters["log_entries"] = static_cast<double>(entries);
    // Any error line of the rules would open a box: a scripted battle has none.
    state.counters["message_boxes"] = static_cast<double>(kite::MessageBoxRecorder::getInstance()->records().size());
}
BENCHMARK(BM_FullBattle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
