/*
 * Applies leader, startup and unique skills to the two sides of a battle and keeps the cards'
 * status icons in step. Set_PlayerInfo comes first, because later calls tell the sides apart by
 * comparing pointers. Recal_DamageDown rebuilds the damage reduction of a side from zero, while
 * Cal_SkillUnique carries out the caster's chosen skill: it changes card statuses itself, hands
 * damage and healing to the scene, writes the log and then refreshes the icons of both sides.
 * Scene, log and view may each be absent; the status rules still run without them.
 */
#include "Battle/r4BattleSkill.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleRandom.h"
#include "Battle/r4BattleSkillView.h"
#include "Common/PrintMsg.h"

namespace {

const char* const kPath = PRINT_MSG_SOURCE("Battle/r4BattleSkill.cpp");

// Sound effects of the unique skills.
const int kSoundSkillDamage = 145;
const int kSoundStatus = 143;
const int kSoundStun = 149;

// Timeline slots the heals of a unique skill are shown in.
const int kHealSlotEnemy = 4;
const int kHealSlotPlayer = 3;

const int kPermanentTurns = 99999999;

// A reply's number as a float: one beyond the float range has no float to
// become (converting it is undefined), so it is held to the largest one.
float paramFloat(const picojson::object& o, const char* key) {
    const double d = JSON::getDouble(o, key);
    // NaN needs its own test, because clamp compares and would let it through.
    if (std::isnan(d)) return 0.0f;
    return static_cast<float>(std::clamp(d, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

// True when at least one of the nine slots still has turns left.
bool anyActive(const STATUS_INFO_SUB& group) {
    for (int i = 0; i < 9; ++i) {
        if (group.turn[i] > 0) return true;
    }
    return false;
}

}  // namespace

r4BattleSkill::r4BattleSkill() = default;

// The pointers are kept, not the records, so both must stay valid while this object is used. Pass
// the same pointers to the other methods: a copy of a side would be taken for neither player nor
// enemy.
void r4BattleSkill::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

// ---- target codes

int r4BattleSkill::Get_TargetElement(const std::string& text) {
    // Codes 0 to 2 are single elements and 10 to 12 pairs: "power:speed" gives 11. Any other text,
    // an empty one included, gives 3, which matchesUnique takes as every card.
    if (text == "power") return 0;
    if (text == "technique") return 1;
    if (text == "speed") return 2;
    if (text == "power:technique") return 10;
    if (text == "power:speed") return 11;
    if (text == "technique:speed") return 12;
    return 3;
}

// Answers for pair codes alone: code 11 accepts elements 0 and 2. Single codes give false, so
// callers compare those themselves.
bool r4BattleSkill::Check_ElementDouble(int element, int code) {
    switch (code) {
        case 10: return element == 0 || element == 1;
        case 11: return element == 0 || element == 2;
        case 12: return element == 1 || element == 2;
        default: return false;
    }
}

// A different numbering from Get_TargetElement: "power" is 1 here and 0 there, so the result must
// not be compared with a card's element. Set_LeaderSkill uses it just to recognise 3, 4 and 5;
// unknown text gives 0 and takes the element path.
int r4BattleSkill::_Get_Target(const std::string& text) {
    if (text == "technique") return 0;
    if (text == "power") return 1;
    if (text == "speed") return 2;
    if (text == "self") return 3;
    if (text == "self_line") return 4;
    if (text == "deck") return 5;
    if (text == "power:technique") return 10;
    if (text == "power:speed") return 11;
    if (text == "technique:speed") return 12;
    return 0;
}

// Reductions compound on what is left and do not add up: 0.2 followed by 0.3 gives 1 - 0.7 * 0.8 =
// 0.44, not 0.5. The result is held to 0 .. 1, so damage cannot turn into healing.
float r4BattleSkill::Get_DamageDownFukuri(float current, float added) {
    float result = current > 0.0f ? 1.0f - (1.0f - added) * (1.0f - current) : added;
    if (result > 1.0f) result = 1.0f;
    if (result < 0.0f) result = 0.0f;
    return result;
}

bool r4BattleSkill::matchesUnique(int element, int code) {
    return element == code || Check_ElementDouble(element, code) || code == 3;
}

// Searches by the card's place, since a card's index in the list need not equal its place. The
// first match wins; a null side or an unoccupied place gives -1.
int r4BattleSkill::cardIndexAt(const PLAYER_INFO* side, int place) {
    if (!side) return -1;
    for (size_t i = 0; i < side->cards.size(); ++i) {
        if (side->cards[i].place == place) return static_cast<int>(i);
    }
    return -1;
}

// ---- leader skills

void r4BattleSkill::Set_LeaderSkill(int type, const picojson::object& params, PLAYER_INFO* side, SB_CARD_INFO* card,
                                    bool supporter) {
    if (!side) return;
    // On the player's side this check turns off every leader skill, the quest supporter's
    // included; the enemy's are unaffected.
    if (side == player_ && scene_ && scene_->Check_MasuNo(3)) return;
    const float effect = paramFloat(params, "effect");
    switch (type) {
        case 103: {
            const std::string target = JSON::getString(params, "target");
            const int cls = _Get_Target(target);
            if (cls == 3) {
                // A supporter's skill comes without a card, so "self" and "self_line" have no
                // effect for it.
                if (card) card->damageDown = Get_DamageDownFukuri(card->damageDown, effect);
            } else if (cls == 4) {
                // Read once: card is itself one of the cards changed below.
                if (!card) break;
                const int line = card->line;
                for (SB_CARD_INFO& c : side->cards) {
                    if (c.line == line) c.damageDown = Get_DamageDownFukuri(c.damageDown, effect);
                }
            } else if (cls == 5) {
                for (SB_CARD_INFO& c : side->cards) c.damageDown = Get_DamageDownFukuri(c.damageDown, effect);
            } else {
                // Unknown text arrives here with code 3, which on this path fits only cards whose
                // element is 3, unlike in matchesUnique.
                const int code = Get_TargetElement(target);
                for (SB_CARD_INFO& c : side->cards) {
                    if (c.element == code || Check_ElementDouble(c.element, code))
                        c.damageDown = Get_DamageDownFukuri(c.damageDown, effect);
                }
            }
            break;
        }
        case 104:
            // From here on values are assigned, not compounded, so running the skill again does
            // not strengthen it. A supporter's skill of the same type runs after the leader's and
            // replaces its values.
            side->leaderDamageDown = effect;
            side->leaderDamageDownHp = paramFloat(params, "hp_threshold");
            break;
        case 105:
            if (supporter) break;
            // Slot 0 is overwritten each time, so a recalculation does not stack the regeneration.
            // Supporters are kept out above.
            side->regen.target[0] = Get_TargetElement(JSON::getString(params, "target"));
            side->regen.turn[0] = kPermanentTurns;
            side->regen.value[0] = effect;
            break;
        case 106:
            if (card && !supporter) card->tuigeki = true;
            break;
        case 107:
            side->leaderAttackUp = effect;
            side->leaderAttackUpHp = paramFloat(params, "hp_threshold");
            break;
        case 108:
            side->leaderAttackHiUp = effect;
            break;
        case 109:
            side->leaderAttackAllUp = effect;
            break;
        case 110:
            side->leaderRevival = effect;
            break;
        default:
            break;
    }
}

// Recomputes the whole reduction from its sources: the leader, then the quest supporter, then the
// startup skills. The leader's skill is run whatever its type, so its other side-wide values are
// written again too.
void r4BattleSkill::Recal_DamageDown(PLAYER_INFO* side) {
    if (!side) return;
    // Zeroed first, because the steps below compound onto the current value and a second call
    // would otherwise count every skill twice.
    for (SB_CARD_INFO& c : side->cards) c.damageDown = 0.0f;

    // The leader is the card at place 1; without one, this step is skipped and the others still
    // run.
    const int leader = cardIndexAt(side, 1);
    if (leader >= 0) {
        SB_CARD_INFO& card = side->cards[static_cast<size_t>(leader)];
        // A copy: the skill may change the card that holds the parameters.
        const picojson::object params = card.leaderSkill.params;
        Set_LeaderSkill(card.leaderSkill.type, params, side, &card, false);
    }

    // Only the player has a supporter, and only in a quest. Null is passed because the supporter
    // is not one of the side's cards.
    if (side == player_ && scene_ && scene_->isQuest() && scene_->Has_QuestSupporter()) {
        const BATTLE_SUPPORT_DATA& support = scene_->Get_SupportData();
        Set_LeaderSkill(support.type, support.params, side, nullptr, true);
    }

    for (const STARTUP_SKILL& skill : side->startupSkills) {
        // Only types 218 and 219 reduce damage, and only while their state is above 0.
        if (!Get_StartupSkillDamageDown(skill.type) || skill.state <= 0) continue;
        for (const STARTUP_SKILL_EFFECT& effect : skill.effects) {
            const int index = cardIndexAt(side, effect.position);
            if (index < 0) continue;
            SB_CARD_INFO& c = side->cards[static_cast<size_t>(index)];
            // Compounds onto the skills before it: a ratio of 0.1 on top of 0.44 gives 1 - 0.9 *
            // 0.56 = 0.496.
            c.damageDown = Get_DamageDownFukuri(c.damageDown, effect.damage_ratio);
        }
    }
}

// ---- unique skills

void r4BattleSkill::placeStatus(SB_CARD_INFO& card, int group, int turns, float value, int code) {
    // Takes the first slot whose turn count is 0, so effects of one group run side by side. With
    // all nine in use an error is printed and slot 0 is overwritten.
    STATUS_INFO_SUB& status = card.statusInfo[group];
    int slot = -1;
    for (int i = 0; i < 9; ++i) {
        if (status.turn[i] == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        Print_Msg(2, kPath, __LINE__, " error");
        slot = 0;
    }
    status.turn[slot] = turns;
    status.value[slot] = value;
    status.target[slot] = code;
    // Left for Update_StartupStatus, which restarts the icon once and clears the mark.
    status.restart = 1;
}

void r4BattleSkill::statusByPlace(PLAYER_INFO* side, int group, int turns, float value, int code, float effects[9]) {
    // All nine entries are written: the value where a card received the status, 0 where the place
    // has no card or the element does not match. The log gets this array, indexed by place and not
    // by position in the card list.
    for (int place = 0; place < 9; ++place) {
        effects[place] = 0.0f;
        const int index = cardIndexAt(side, place);
        if (index < 0) continue;
        SB_CARD_INFO& card = side->cards[static_cast<size_t>(index)];
        if (!matchesUnique(card.element, code)) continue;
        placeStatus(card, group, turns, value, code);
        effects[place] = value;
    }
}

void r4BattleSkill::playEffect(int id) {
    if (view_) view_->Play_Effect(id);
}

void r4BattleSkill::Cal_SkillUnique(PLAYER_INFO* caster, PLAYER_INFO* target) {
    if (!caster) return;
    const int index = caster->uniqueIndex;
    // An index outside the card list means no skill was chosen; nothing happens and the icons are
    // not refreshed.
    if (index < 0 || static_cast<size_t>(index) >= caster->cards.size()) return;

    // Everything the skill needs is copied out first: the scene's damage and
    // heal steps may touch the card lists.
    const SB_CARD_INFO& c = caster->cards[static_cast<size_t>(index)];
    const int id = c.uniqueSkill.type;
    const picojson::object params = c.uniqueSkill.params;
    const float e = paramFloat(params, "effect");
    int t = JSON::getInteger(params, "effective_turn");
    const int code = Get_TargetElement(JSON::getString(params, "target"));
    const int baseAtk = c.baseAtk;
    const int adjust = r4BattleCal::Get_AtkAdjust(&c);
    const int cardHp = c.hp;
    const int cardLine = c.line;
    const bool enemyCaster = caster == enemy_;
    // An enemy's skill lasts one turn more than its parameters say: 3 becomes 4. A skill without
    // turns stays at 0.
    if (enemyCaster && t > 0) t += 1;

    r4BattleLog* log = scene_ ? scene_->Get_BattleLog() : nullptr;
    const int healSlot = enemyCaster ? kHealSlotEnemy : kHealSlotPlayer;
    float effects[9] = {};

    switch (id) {
        case 300: {
            // With a base attack of 1000, an adjustment of 200 and an effect of 1.5 the damage is
            // 1800.
            const int damage = r4BattleCal::Trunc(static_cast<float>(baseAtk + adjust) * e);
            if (scene_) scene_->Damage_HP(target, damage, false, -1, 0);
            if (log) log->Log_Damage(caster, target, damage);
            playEffect(kSoundSkillDamage);
            break;
        }
        case 301: {
            const int damage = r4BattleCal::Trunc(static_cast<float>(baseAtk + adjust) * e);
            // Half of the calculated damage, whatever the target really loses: 1800 damage heals
            // 900. The heal is handed to the scene before the damage.
            const int heal = r4BattleCal::Trunc(static_cast<float>(damage) * 0.5f);
            playEffect(kSoundSkillDamage);
            if (scene_) {
                scene_->Heal_HP(caster, heal, nullptr, healSlot, true, 0);
                scene_->Damage_HP(target, damage, false, -1, 0);
            }
            if (log) {
                log->Log_Heal(caster, target, heal);
                log->Log_Damage(caster, target, damage);
            }
            break;
        }
        case 302: {
            // The effect is the damage itself here; the card's attack plays no part.
            const int shown = r4BattleCal::Trunc(e);
            if (scene_) {
                // The tutorial's skill ends the battle at once but shows the fixed number.
                if (scene_->Is_Tutorial() && target)
                    scene_->Damage_HP(target, r4BattleCal::Trunc(target->maxHp), false, shown, 0);
                else
                    scene_->Damage_HP(target, shown, false, -1, 0);
            }
            if (log) log->Log_Damage(caster, target, shown);
            playEffect(kSoundSkillDamage);
            break;
        }
        case 303:
            // Goes to the caster's own cards, limited to those whose element matches the target
            // code.
            statusByPlace(caster, SB_CARD_INFO::STATUS_DAMAGE_DOWN, t, e, code, effects);
            if (log) log->Log_StatusChange(caster, target, effects);
            playEffect(kSoundStatus);
            break;
        case 304: {
            // A share of the casting card's own hp: 2000 hp with an effect of 0.25 heals 500.
            // Skill 305 takes its effect as the amount itself.
            const int amount = r4BattleCal::Trunc(static_cast<float>(cardHp) * e);
            if (scene_) scene_->Heal_HP(caster, amount, nullptr, healSlot, true, enemyCaster ? 0 : cardLine);
            if (log) log->Log_Heal(caster, target, amount);
            break;
        }
        case 305: {
            const int amount = r4BattleCal::Trunc(e);
            if (scene_) scene_->Heal_HP(caster, amount, nullptr, healSlot, true, enemyCaster ? 0 : cardLine);
            if (log) log->Log_Heal(caster, target, amount);
            break;
        }
        case 306: {
            // For a stun the effect is a number of picks, one per pass of the stun loop. The
            // caster's side decides which of the two picking rules applies.
            const int count = r4BattleCal::Trunc(e);
            if (enemyCaster)
                _Player_Stun(count, t, caster, target);
            else
                _Enemy_Stun(count, t, caster, target);
            playEffect(kSoundStun);
            break;
        }
        case 307:
            statusByPlace(caster, SB_CARD_INFO::STATUS_POWER, t, e, code, effects);
            if (log) log->Log_StatusChange(caster, target, effects);
            playEffect(kSoundStatus);
            break;
        case 308:
            // The one status skill that lands on the other side's cards. Without a target the
            // array stays all zero and is logged that way.
            if (target) statusByPlace(target, SB_CARD_INFO::STATUS_SHIELD_DOWN, t, e, code, effects);
            if (log) log->Log_StatusChange(caster, target, effects);
            playEffect(kSoundStatus);
            break;
        default:
            break;
    }

    // Looked up and range-checked again, because the scene's steps may have changed the card list
    // since the copies were made. A skill with an unknown id is marked as used too.
    if (static_cast<size_t>(index) < caster->cards.size()) {
        BATTLE_UNIQUE_SKILL& used = caster->cards[static_cast<size_t>(index)].uniqueSkill;
        used.turn = 0;
        used.done = 1;
    }
    // Both sides are refreshed, since a skill may have placed statuses on either.
    Update_StartupStatus(player_);
    Update_StartupStatus(enemy_);
}

bool r4BattleSkill::Get_CriticalAttack(const PLAYER_INFO* side) const { return side && side->critical; }

bool r4BattleSkill::Get_AttackUniqueSkill(int id) { return id >= 300 && id <= 302; }

bool r4BattleSkill::Get_StartupSkillDamageDown(int id) { return id == 218 || id == 219; }

// ---- stuns

void r4BattleSkill::logStun(PLAYER_INFO* caster, PLAYER_INFO* target, const std::vector<int>& indexes) {
    // A stun that hit nobody leaves no log entry.
    if (indexes.empty() || !scene_) return;
    if (r4BattleLog* log = scene_->Get_BattleLog())
        log->Log_Stun(caster, target, indexes, static_cast<int>(indexes.size()));
}

void r4BattleSkill::_Enemy_Stun(int count, int turns, PLAYER_INFO* caster, PLAYER_INFO* target) {
    if (!target) return;
    int order[3] = {0, 1, 2};
    // Shuffles the columns with ten swaps, 20 draws in all, taken even when nothing can be
    // stunned. Changing the number of swaps or the order of the two draws shifts every later
    // random result of the battle.
    for (int i = 0; i < 10; ++i) {
        const long a = r4BattleRandom::Draw() % 3;
        const long b = r4BattleRandom::Draw() % 3;
        std::swap(order[a], order[b]);
    }
    std::vector<int> stunned;
    for (int pass = 0; pass < count; ++pass) {
        for (int column : order) {
            const int index = PLAYER_INFO::validLine(target->line) ? cardIndexAt(target, target->line * 3 + column) : -1;
            if (index < 0) continue;
            STATUS_INFO_SUB& stun = target->cards[static_cast<size_t>(index)].statusInfo[SB_CARD_INFO::STATUS_STUN];
            if (stun.turn[0] > 0) continue;
            stun.turn[0] += turns;
            stunned.push_back(index);
            break;
        }
    }
    logStun(caster, target, stunned);
}

void r4BattleSkill::_Player_Stun(int count, int turns, PLAYER_INFO* caster, PLAYER_INFO* target) {
    if (!target) return;
    int order[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Thirty swaps, 60 draws, over all nine places: unlike the enemy's stun, this one is not
    // limited to the current line.
    for (int i = 0; i < 30; ++i) {
        const long a = r4BattleRandom::Draw() % 9;
        const long b = r4BattleRandom::Draw() % 9;
        std::swap(order[a], order[b]);
    }
    // The card at a place when it stands on a live line, used or not.
    auto liveCard = [target](int place, bool used) -> int {
        const int index = cardIndexAt(target, place);
        if (index < 0) return -1;
        const int line = target->cards[static_cast<size_t>(index)].line;
        // The line number is checked before it indexes lineHp and lineUsed; cards on a line
        // without HP cannot be picked.
        if (!PLAYER_INFO::validLine(line) || target->lineHp[line] <= 0.0f) return -1;
        return target->lineUsed[line] == used ? index : -1;
    };
    std::vector<int> stunned;
    for (int pass = 0; pass < count; ++pass) {
        int index = -1;
        // Cards on lines not yet used come first in shuffled order; those on used lines are a
        // fallback for when no such card exists.
        for (int place : order) {
            if ((index = liveCard(place, false)) >= 0) break;
        }
        if (index < 0) {
            for (int place : order) {
                if ((index = liveCard(place, true)) >= 0) break;
            }
        }
        if (index < 0) continue;
        target->cards[static_cast<size_t>(index)].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] += turns;
        stunned.push_back(index);
    }
    logStun(caster, target, stunned);
}

// ---- icons

bool r4BattleSkill::startupShieldActive(const PLAYER_INFO* side) const {
    // Asks about the whole side: one effect on an occupied place of a running shield skill is
    // enough. The caller therefore also checks the card's own startupShield mark.
    for (const STARTUP_SKILL& skill : side->startupSkills) {
        if (!Get_StartupSkillDamageDown(skill.type) || skill.state <= 0) continue;
        for (const STARTUP_SKILL_EFFECT& effect : skill.effects) {
            if (cardIndexAt(side, effect.position) >= 0) return true;
        }
    }
    return false;
}

void r4BattleSkill::Update_StartupStatus(PLAYER_INFO* side, SB_CARD_INFO* card) {
    if (!side || !card) return;
    const STATUS_INFO_SUB* s = card->statusInfo;
    // The entries are read by group number below, so their order has to follow the STATUS_
    // constants. Startup marks keep an icon visible even when no turns are left.
    const bool visible[SB_CARD_INFO::STATUS_COUNT] = {
        s[SB_CARD_INFO::STATUS_HPUP].turn[0] != 0 || card->startupHp,
        s[SB_CARD_INFO::STATUS_STUN].turn[0] != 0,
        anyActive(s[SB_CARD_INFO::STATUS_POWER]) || card->startupAtk,
        anyActive(s[SB_CARD_INFO::STATUS_DAMAGE_DOWN]) || (card->startupShield && startupShieldActive(side)),
        s[SB_CARD_INFO::STATUS_SHIELD_DOWN].turn[0] != 0,
    };
    for (int group = 0; group < SB_CARD_INFO::STATUS_COUNT; ++group) {
        if (view_) view_->Set_StatusIcon(side, card, group, visible[group]);
    }
    // Restarts come after every icon has its visibility. The mark is cleared even without a view,
    // so an old one does not set off a restart later.
    for (int group = 0; group < SB_CARD_INFO::STATUS_COUNT; ++group) {
        STATUS_INFO_SUB& status = card->statusInfo[group];
        if (!status.restart) continue;
        if (view_) view_->Restart_StatusIcon(side, card, group);
        status.restart = 0;
    }
}

void r4BattleSkill::Update_StartupStatus(PLAYER_INFO* side) {
    if (!side) return;
    for (SB_CARD_INFO& card : side->cards) {
        // Player cards on a line without HP, or with an invalid line, have their icons hidden;
        // enemy cards are not tested for this.
        const bool live = side != player_ ||
                          (PLAYER_INFO::validLine(card.line) && side->lineHp[card.line] > 0.0f);
        if (live)
            Update_StartupStatus(side, &card);
        else
            Clear_StartupStatus(side, &card);
    }
}

// Hides the icons and nothing else: turns and startup marks stay, so the next update shows them
// again if the line is alive.
void r4BattleSkill::Clear_StartupStatus(PLAYER_INFO* side, SB_CARD_INFO* card) {
    if (!side || !card || !view_) return;
    for (int group = 0; group < SB_CARD_INFO::STATUS_COUNT; ++group) view_->Set_StatusIcon(side, card, group, false);
}

// Covers the player's current line only. The stun itself goes on, and the next
// Update_StartupStatus brings its icon back.
void r4BattleSkill::Invisible_StunStatus(PLAYER_INFO* side) {
    if (!side || side != player_ || !view_) return;
    for (SB_CARD_INFO& card : side->cards) {
        if (card.line == side->line) view_->Set_StatusIcon(side, &card, SB_CARD_INFO::STATUS_STUN, false);
    }
}

void r4BattleSkill::Create_StartupEffect(bool enemySide, PLAYER_INFO* side, SB_CARD_INFO* card) {
    if (!side || !card) return;
    // The icons are made once per card; later calls only show more of them. Enemy cards use fixed
    // picture numbers, whereas on the player's side the leader's are one higher: 185 becomes 186.
    if (view_ && !view_->Has_StartupIcons(side, card)) {
        const int leader = card->leader ? 1 : 0;
        view_->Create_StartupIcons(side, card, enemySide ? 186 : 185 + leader, enemySide ? 190 : 189 + leader,
                                   enemySide ? 188 : 187 + leader);
    }
    // Done without a view too, because the marks it sets on the card also decide later visibility.
    _Set_StartupEffect(side, card);
}

void r4BattleSkill::_Set_StartupEffect(PLAYER_INFO* side, SB_CARD_INFO* card) {
    if (!side || !card) return;
    const int index = side->startupIndex;
    // No startup skill is selected when the index is out of range, and the card stays unmarked.
    if (index < 0 || index >= PLAYER_INFO::kStartupSkills) return;
    const int type = side->startupSkills[index].type;
    // Types 200 to 205 raise attack, 206 to 211 HP and 212 to 217 both: type 214 passes both tests
    // and shows two icons.
    const bool attack = (type >= 200 && type <= 205) || (type >= 212 && type <= 217);
    const bool hp = (type >= 206 && type <= 211) || (type >= 212 && type <= 217);
    const bool shield = Get_StartupSkillDamageDown(type);
    // The marks are only ever set here, so effects of several startup skills gather on one card;
    // Update_StartupStatus reads them.
    if (attack) {
        card->startupAtk = true;
        if (view_) view_->Show_StartupIcon(side, card, r4BattleSkillView::STARTUP_ICON_ATTACK);
    }
    if (hp) {
        card->startupHp = true;
        if (view_) view_->Show_StartupIcon(side, card, r4BattleSkillView::STARTUP_ICON_HP);
    }
    if (shield) {
        card->startupShield = true;
        if (view_) view_->Show_StartupIcon(side, card, r4BattleSkillView::STARTUP_ICON_SHIELD);
    }
}
