/*
 * Plays a battle from a start reply to its verdict with no scene behind it. Run seeds the
 * generator, reads the reply into both sides, applies the startup skills and then loops over
 * phases: a supporter strike, then exchanges, each followed by the enemy's skills and End_Turn,
 * which picks the next mode. The object is its own host, so the rule members call back into it for
 * damage and heals. Steps that can end the battle return true, normally through decide, which
 * fills outcome_. One object plays one battle, because reading the reply appends to the decks;
 * Report is meant for after Run.
 */
#include "BattleSimulation.h"

#include <cstdlib>

#include "Battle/BattlePhaseSkills.h"
#include "Battle/BattleRouting.h"
#include "Battle/BattleServerCodec.h"
#include "Common/MasuEffect.h"

// The rule members receive pointers to this object and to its own player_, enemy_, cal_ and
// tuning_, so it must not be copied or moved once built.
BattleSimulation::BattleSimulation(const Setup& setup) : setup_(setup) {
    cal_.Set_Scene(this);
    skill_.Set_Scene(this);
    log_.Set_Scene(this);
    exchange_.Set_Scene(this);
    cal_.Set_PlayerInfo(&player_, &enemy_);
    skill_.Set_PlayerInfo(&player_, &enemy_);
    log_.Set_PlayerInfo(&player_, &enemy_);
    exchange_.Set_PlayerInfo(&player_, &enemy_);
    exchange_.Set_Cal(&cal_);
    exchange_.Set_Tuning(&tuning_);
}

bool BattleSimulation::Check_MasuNo(int n) const {
    for (int m : setup_.masu)
        if (m == n) return true;
    return false;
}

// ---- the host's damage and heals: the rules' arithmetic, nothing shown

void BattleSimulation::Damage_HP(PLAYER_INFO* side, int damage, bool, int, int line) {
    exchange_.Apply_Damage(side, damage, line);
}

// The cards only decide whether the heal happens: one qualifying card is enough, and the amount is
// then applied once, not per card. A null side or no qualifying card returns false and changes
// nothing.
bool BattleSimulation::Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int, bool allLines, int line) {
    if (!side) return false;
    bool any = false;
    for (const SB_CARD_INFO& card : side->cards)
        if (BattleExchange::Heal_Qualifies(side, card, filter, allLines)) any = true;
    if (!any) return false;
    exchange_.Apply_Heal(side, amount, line);
    return true;
}

// ---- reading the start reply, as the scene does

void BattleSimulation::readSide(PLAYER_INFO* side, const char* key) {
    const bool player = side == &player_;
    BattleServerCodec::CardRules rules;
    rules.playerSide = player;
    // Square effects touch the player's deck only; for the enemy both rules stay false and the HP
    // below is taken as it is.
    rules.attackUp = player && Check_MasuNo(MASU_EFFECT_ATTACK_UP);
    rules.noUniqueSkill = player && Check_MasuNo(MASU_EFFECT_NO_UNIQUE_SKILL);
    const picojson::array cards = JSON::getArray(setup_.reply, key);
    for (size_t i = 0; i < cards.size() && i < static_cast<size_t>(BattleServerCodec::kMaxSideCards); ++i) {
        // A malformed entry is skipped but still uses up its index, so the cards after it keep
        // their position in the reply.
        if (!cards[i].is<picojson::object>()) continue;
        SB_CARD_INFO card;
        BattleServerCodec::readStartCard(cards[i].get<picojson::object>(), static_cast<int>(i), rules, card);
        side->cards.push_back(card);
        const int hp = player ? BattleServerCodec::playerLineHp(card.hp, Check_MasuNo(MASU_EFFECT_HP_UP),
                                                                Check_MasuNo(MASU_EFFECT_HP_DOWN),
                                                                Check_MasuNo(MASU_EFFECT_HP_DOWN_LIGHT))
                              : card.hp;
        BattlePhaseSkills::Increase_HPValues(side, player, hp, card.line);
    }
    // A second pass, because the skill receives a pointer to the card: another push_back could
    // move the vector's storage, and here the whole deck is already in place.
    for (SB_CARD_INFO& card : side->cards)
        if (card.place == 1) skill_.Set_LeaderSkill(card.leaderSkill.type, card.leaderSkill.params, side, &card, false);
}

void BattleSimulation::readReply() {
    std::string why;
    // A reply that fails the check is not read at all, and the decks stay empty.
    if (!BattleServerCodec::checkStartReply(setup_.reply, why)) return;
    readSide(&player_, "attack_deck");
    readSide(&enemy_, "defense_deck");
    const picojson::object effects = JSON::getObject(setup_.reply, "skill_effects");
    if (!Check_MasuNo(MASU_EFFECT_NO_STARTUP_SKILL))
        BattleServerCodec::readStartupSkills(effects, true, player_.startupSkills);
    BattleServerCodec::readStartupSkills(effects, false, enemy_.startupSkills);
    BattleServerCodec::readSupport(JSON::getObject(setup_.reply, "support_master"), support_);
    r4BattleCal::Read_Tuning(setup_.reply, tuning_, &player_, &enemy_);
}

// ---- the modes

void BattleSimulation::startupSkills() {
    const std::vector<STARTUP_INFO_LIST> order = BattlePhaseSkills::Startup_Order(&player_, &enemy_);
    for (const STARTUP_INFO_LIST& turn : order) {
        // The order names only whose turn it is; the skill comes from that side's own sequence,
        // and a turn with none left is passed over.
        const STARTUP_SKILL* s = BattlePhaseSkills::Next_StartupSkill(turn.side);
        if (!s) continue;
        BattlePhaseSkills::Apply_StartupSkill(
            turn.side, *s,
            [this](PLAYER_INFO* side, int amount, int line) {
                BattlePhaseSkills::Increase_HPValues(side, side == &player_, amount, line);
            },
            nullptr);
    }
}

// Returns true so that callers can end the battle with "return decide(...)". The winner is judged
// from the state at this moment, not from endKind, so damage must be applied before the call.
bool BattleSimulation::decide(int endKind) {
    outcome_.won = BattleExchange::Is_Win(phase_, player_, enemy_);
    outcome_.endKind = endKind;
    return true;
}

bool BattleSimulation::support() {
    if (!Has_QuestSupporter()) return false;
    skill_.Recal_DamageDown(&player_);
    const BattlePhaseSkills::SupportStrike strike = BattlePhaseSkills::Support_Strike(support_, setup_.supporterAttack);
    Damage_HP(&enemy_, strike.first, false, -1, 0);
    log_.Log_Support(strike.first);
    // A second strike of 0 still counts as a strike and is logged; only a negative value means
    // there is none, and only then is regeneration considered.
    if (strike.second >= 0) {
        Damage_HP(&enemy_, strike.second, true, -1, 0);
        log_.Log_Support(strike.second);
    } else if (strike.regen) {
        STATUS_INFO_SUB status = strike.regenStatus;
        exchange_._Check_RegeneSub(&player_, &status, phase_ == 0 ? TIMELINE_OPENING : TIMELINE_LINE_SELECT, true);
    }
    if (BattleExchange::Is_Win(phase_, player_, enemy_)) return decide(END_WIN_SUPPORT);
    return false;
}

int BattleSimulation::chooseLine(int exchangeNo) const {
    if (exchangeNo < static_cast<int>(setup_.lines.size())) {
        const int choice = setup_.lines[static_cast<size_t>(exchangeNo)];
        const int line = choice % 3;
        // The range test must stay ahead of lineUsed: a choice of -1 gives line -1, which would
        // index before the array.
        if (choice >= 0 && choice < 6 && !player_.lineUsed[line]) return choice;
    }
    for (int l = 0; l < PLAYER_INFO::kLines; ++l)
        if (!player_.lineUsed[l]) return l;
    return -1;
}

bool BattleSimulation::exchange(int choice) {
    const int line = choice % 3;
    defending_ = choice >= 3;
    player_.line = line;
    if (setup_.playerSkills) {
        for (size_t i = 0; i < player_.cards.size(); ++i) {
            const SB_CARD_INFO& card = player_.cards[i];
            if (card.line != line || !cal_.Is_UniqueSkill(&player_, static_cast<int>(i))) continue;
            player_.uniqueIndex = static_cast<int>(i);
            player_.uniquePlace = card.place;
            player_.work = card;
            skill_.Cal_SkillUnique(&player_, &enemy_);
            // A win by skill leaves before the line is marked used, so this exchange is not
            // counted in the outcome.
            if (BattleExchange::Is_Win(phase_, player_, enemy_)) return decide(END_WIN_SKILL);
        }
    }
    player_.lineUsed[line] = true;  // the swipe (_Slide_Attack)
    ++outcome_.exchanges;

    exchange_.Roll();
    // The timeline's frames: userAtack, enemDamaged, enemyAtack, userDamaged,
    // autoHeal, turnEnd, with the jumps back for the follow-ups.
    do {
        // When defending, the player's attack is left out but the win check and the follow-up test
        // still run.
        if (!defending_) exchange_._Attack(&player_, &enemy_, defending_);
        if (BattleExchange::Is_Win(phase_, player_, enemy_)) return decide(END_WIN_EXCHANGE);
    } while (BattleExchange::Take_FollowUp(&player_));
    do {
        exchange_._Attack(&enemy_, &player_, defending_);
        if (BattleExchange::Is_Lose(phase_, player_, enemy_)) return decide(END_LOSE_EXCHANGE);
    } while (BattleExchange::Take_FollowUp(&enemy_));
    // Reached only if neither attack loop ended the battle, so regeneration and Revive cannot
    // overturn a verdict already given.
    exchange_._Check_Regene();
    exchange_.Revive();
    return false;
}

// Uses enemy skills one at a time until none is found, checking for a loss before each search and
// so also after the last skill. Using a skill has to make it unavailable, or the loop would not
// end.
bool BattleSimulation::enemySkills() {
    for (;;) {
        if (BattleExchange::Is_Lose(phase_, player_, enemy_)) return decide(END_NONE);
        const int index = BattlePhaseSkills::Find_EnemyUniqueSkill(cal_, &enemy_, &player_);
        if (index < 0) return false;
        enemy_.work = enemy_.cards[static_cast<size_t>(index)];
        enemy_.uniqueIndex = index;
        skill_.Cal_SkillUnique(&enemy_, &player_);
    }
}

BattleSimulation::Outcome BattleSimulation::Run() {
    // Comes before anything that may draw; a negative seed leaves the generator as it stands.
    if (setup_.seed >= 0) srand48(setup_.seed);
    readReply();
    startupSkills();
    int exchanges = 0;
    bool decided = false;
    while (!decided) {
        if (support()) break;
        int next = MODE_SELECT_LINE;
        while (next == MODE_SELECT_LINE) {
            // This counter walks the line script over the whole battle and is not reset between
            // phases.
            const int choice = chooseLine(exchanges++);
            if (choice < 0 || exchange(choice) || enemySkills()) {
                decided = true;
                break;
            }
            // MODE_SELECT_LINE stays in this phase, MODE_RESULT ends the battle below, and any
            // other mode goes round the outer loop to the next supporter strike.
            next = exchange_.End_Turn(phase_, &skill_);
        }
        if (!decided && next == MODE_RESULT) decided = decide(END_NONE);
    }
    outcome_.phase = phase_;
    for (int l = 0; l < PLAYER_INFO::kLines; ++l) outcome_.playerHp[l] = player_.lineHp[l];
    outcome_.enemyHp = enemy_.hp;
    return outcome_;
}

std::string BattleSimulation::Report() const {
    picojson::object o;
    JSON::setObject(o, "verdict", outcome_.won ? "win" : "lose");
    JSON::setObject(o, "end_kind", outcome_.endKind);
    JSON::setObject(o, "phase", outcome_.phase);
    JSON::setObject(o, "exchanges", outcome_.exchanges);
    picojson::array hp;
    for (float h : outcome_.playerHp) JSON::setArray(hp, r4BattleCal::Trunc(h));
    JSON::setObject(o, "player_hp", hp);
    JSON::setObject(o, "enemy_hp", r4BattleCal::Trunc(outcome_.enemyHp));
    JSON::setObject(o, "log", log_.Get_LogJson());
    return picojson::value(o).serialize(true);
}
