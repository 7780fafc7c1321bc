/*
 * Decides when skills take effect and applies startup skills to the cards. Startup_Order has to
 * run first, because it resets the startupIndex cursor that Next_StartupSkill advances; the caller
 * hands each skill found to Apply_StartupSkill, which changes the cards in place and leaves the
 * side's HP to the increase callback. Support_Strike and the enemy skill search change neither
 * side: they return a value for the caller to act on.
 */
#include "Battle/BattlePhaseSkills.h"

#include <algorithm>

#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleRandom.h"
#include "Battle/r4BattleSkill.h"
#include "Common/UtilFunc.h"

// ---- startup skills

std::vector<STARTUP_INFO_LIST> BattlePhaseSkills::Startup_Order(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    std::vector<STARTUP_INFO_LIST> order;
    for (PLAYER_INFO* side : {player, enemy}) {
        if (!side) continue;
        side->startupIndex = -1;
        for (int i = 0; i < PLAYER_INFO::kStartupSkills; ++i) {
            if (side->startupSkills[i].from < 0) continue;
            STARTUP_INFO_LIST e;
            e.side = side;
            // Null sides and unfilled slots draw nothing, so the number of filled skills decides
            // how far the random sequence advances.
            e.key = static_cast<int>(r4BattleRandom::Draw() % 1000);
            e.entry = i;
            order.push_back(e);
        }
    }
    // With keys 700 and 20 for the player and 300 for the enemy, the turns go player, enemy,
    // player. The player's first turn still plays its first stored skill, not the one that drew
    // 20.
    std::stable_sort(order.begin(), order.end(),
                     [](const STARTUP_INFO_LIST& a, const STARTUP_INFO_LIST& b) { return a.key < b.key; });
    return order;
}

SB_CARD_INFO* BattlePhaseSkills::Card_AtPlace(PLAYER_INFO* side, int place) {
    if (!side) return nullptr;
    for (SB_CARD_INFO& card : side->cards)
        if (card.place == place) return &card;
    return nullptr;
}

const STARTUP_SKILL* BattlePhaseSkills::Next_StartupSkill(PLAYER_INFO* side) {
    if (!side) return nullptr;
    // The cursor moves before the checks, so a null answer still uses up the slot and the next
    // call looks at the one after it. A returned pointer refers into the side's own array.
    ++side->startupIndex;
    if (side->startupIndex > PLAYER_INFO::kStartupSkills - 1) return nullptr;
    const STARTUP_SKILL& s = side->startupSkills[side->startupIndex];
    if (s.from < 0 || !Card_AtPlace(side, s.from)) return nullptr;
    return &s;
}

void BattlePhaseSkills::Apply_StartupSkill(PLAYER_INFO* side, const STARTUP_SKILL& skill, const IncreaseHp& increase,
                                           const std::function<void(SB_CARD_INFO&)>& perCard) {
    if (!side) return;
    // A copy: the callbacks may touch the side's skills.
    const STARTUP_SKILL s = skill;
    for (const STARTUP_SKILL_EFFECT& effect : s.effects) {
        SB_CARD_INFO* card = Card_AtPlace(side, effect.position);
        if (!card) continue;
        if (perCard) perCard(*card);
        card->atk += effect.attack_diff;
        card->hp += effect.hp_diff;
        // Without this callback the card's HP grows but the side's pool and line do not. The line
        // is read after perCard has run.
        if (increase) increase(side, effect.hp_diff, card->line);
        if (r4BattleSkill::Get_StartupSkillDamageDown(s.type))
            card->damageDown = r4BattleSkill::Get_DamageDownFukuri(card->damageDown, effect.damage_ratio);
    }
}

// The pool grows before the line is checked, so for the player false means that the line's values
// were left alone, not that nothing changed.
bool BattlePhaseSkills::Increase_HPValues(PLAYER_INFO* side, bool playerSide, int amount, int line) {
    if (!side) return false;
    side->maxHp += static_cast<float>(amount);
    side->hp += static_cast<float>(amount);
    if (!playerSide) return true;
    if (!PLAYER_INFO::validLine(line)) return false;
    side->lineHp[line] += static_cast<float>(amount);
    side->lineMaxHp[line] += static_cast<float>(amount);
    return true;
}

void BattlePhaseSkills::Refresh_StartupSkillPhase(PLAYER_INFO* side, int phase) {
    if (!side) return;
    for (STARTUP_SKILL& s : side->startupSkills) {
        s.state -= phase;
        UtilFunc::limitCheck(&s.state, 10, 0);
    }
}

// ---- the quest supporter

BattlePhaseSkills::SupportStrike BattlePhaseSkills::Support_Strike(const BATTLE_SUPPORT_DATA& support,
                                                                   int masterAttack) {
    SupportStrike s;
    s.first = masterAttack;
    // The same parameter is a factor for one type and a status value for the other. An attack of
    // 333 with effect 0.5 gives a second strike of 166, as the fraction is dropped.
    const float effect = static_cast<float>(JSON::getDouble(support.params, "effect"));
    if (support.type == kLeaderSupportTwice) {
        s.second = r4BattleCal::Trunc(static_cast<float>(masterAttack) * effect);
    } else if (support.type == kLeaderSupportRegen) {
        s.regen = true;
        s.regenStatus.target[0] = r4BattleSkill::Get_TargetElement(JSON::getString(support.params, "target"));
        s.regenStatus.value[0] = effect;
        s.regenStatus.turn[0] = 99999;
    }
    return s;
}

// ---- the enemy's unique skills

bool BattlePhaseSkills::Get_EnemyUseSkill(const PLAYER_INFO* enemy, const PLAYER_INFO* player, int index) {
    if (!enemy || index < 0 || static_cast<size_t>(index) >= enemy->cards.size()) return false;
    const int type = enemy->cards[static_cast<size_t>(index)].uniqueSkill.type;
    // The maxHp test comes first to keep the division from running on zero. Exactly half
    // qualifies: 5000 of 10000 passes, 5001 does not.
    if (type == 304 || type == 305) return enemy->maxHp > 0.0f && enemy->hp / enemy->maxHp * 100.0f <= 50.0f;
    if (type == 308) {
        if (!player) return false;
        // One protected card is enough, whichever line it stands on.
        for (const SB_CARD_INFO& card : player->cards) {
            if (card.damageDown > 0.0f) return true;
            for (int32_t turn : card.statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].turn)
                if (turn > 0) return true;
        }
        return false;
    }
    return true;
}

int BattlePhaseSkills::Find_EnemyUniqueSkill(const r4BattleCal& cal, const PLAYER_INFO* enemy,
                                             const PLAYER_INFO* player) {
    if (!enemy) return -1;
    for (size_t i = 0; i < enemy->cards.size(); ++i) {
        if (enemy->cards[i].line != enemy->line) continue;
        const int index = static_cast<int>(i);
        // A card that is ready but not wanted does not end the search; a later card on the same
        // line can still be chosen.
        if (cal.Is_UniqueSkill(enemy, index) && Get_EnemyUseSkill(enemy, player, index)) return index;
    }
    return -1;
}
