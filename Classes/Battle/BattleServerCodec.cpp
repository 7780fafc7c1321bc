/*
 * Builds the path and JSON text of a battle's start call and the text of its finish call, and
 * copies parsed replies into battle records. A start reply must pass checkStartReply first,
 * because readStartCard uses its places without testing them again. That check rests on the local
 * helpers: member finds a key, optional and required judge its presence and kind, and checkSkill
 * and checkDeck apply them to nested objects, extending a path prefix for the reason text. The
 * pre-battle and finish readers have no such gate here and rely on the JSON getters' fallbacks.
 * Nothing is kept between calls.
 */
#include "Battle/BattleServerCodec.h"

#include <cmath>
#include <cstdio>

#include "Battle/r4BattleCal.h"
#include "Common/Element.h"

namespace {

// A whole number can be held as int64_t and a fractional one as double, so a number member has to
// be accepted in either form.
bool isNumber(const picojson::value& v) { return v.is<double>() || v.is<int64_t>(); }

// Null means the key is absent. A key whose value is JSON null still gives a pointer, so callers
// can tell the two apart. The pointer refers into o and lasts only as long as that entry does.
const picojson::value* member(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// A member that may be absent but, when present, must be of its kind.
enum Kind { NUMBER, TEXT, OBJECT, ARRAY };

// A JSON null matches none of the four kinds, so a member sent as null fails the check instead of
// counting as absent.
bool ofKind(const picojson::value& v, Kind kind) {
    switch (kind) {
        case NUMBER: return isNumber(v);
        case TEXT: return v.is<std::string>();
        case OBJECT: return v.is<picojson::object>();
        case ARRAY: return v.is<picojson::array>();
    }
    return false;
}

// Writes reason only on failure. The prefix in where already ends with its separator:
// "attack_deck[2]." and "hp" give "attack_deck[2].hp is of the wrong kind".
bool optional(const picojson::object& o, const char* key, Kind kind, const std::string& where, std::string& reason) {
    const picojson::value* v = member(o, key);
    if (!v || ofKind(*v, kind)) return true;
    reason = where + key + " is of the wrong kind";
    return false;
}

// Tests presence here and leaves the kind to optional, which would let an absent key through.
// After true, the member exists and get with the matching type can be used on it.
bool required(const picojson::object& o, const char* key, Kind kind, const std::string& where, std::string& reason) {
    if (!member(o, key)) {
        reason = where + key + " is missing";
        return false;
    }
    return optional(o, key, kind, where, reason);
}

// A card may lack the skill altogether, but a skill that is there must be an object with members
// of the right kinds. The contents of "params" and the elements of "messages" are not looked at.
bool checkSkill(const picojson::object& card, const char* key, const std::string& where, std::string& reason) {
    const picojson::value* v = member(card, key);
    if (!v) return true;
    if (!v->is<picojson::object>()) {
        reason = where + key + " is not an object";
        return false;
    }
    const picojson::object& skill = v->get<picojson::object>();
    // Extends the path for nested members, so a fault reads like "attack_deck[2].unique_skill.type
    // is of the wrong kind".
    const std::string in = where + key + ".";
    static const char* const kNumbers[] = {"type", "condition", "condition_param"};
    for (const char* n : kNumbers)
        if (!optional(skill, n, NUMBER, in, reason)) return false;
    return optional(skill, "name", TEXT, in, reason) && optional(skill, "description", TEXT, in, reason) &&
           optional(skill, "params", OBJECT, in, reason) && optional(skill, "messages", ARRAY, in, reason);
}

// Stops at the first fault, so reason names one member only. An empty array passes, since the loop
// then has nothing to check.
bool checkDeck(const picojson::object& reply, const char* key, std::string& reason) {
    if (!required(reply, key, ARRAY, "", reason)) return false;
    // member cannot return null here: required has just confirmed that the key exists and holds an
    // array.
    const picojson::array& cards = member(reply, key)->get<picojson::array>();
    if (cards.size() > static_cast<size_t>(BattleServerCodec::kMaxSideCards)) {
        reason = std::string(key) + " holds " + std::to_string(cards.size()) + " cards";
        return false;
    }
    static const char* const kNumbers[] = {"limit_break_count", "base_hp",     "oval_hp",     "base_attack",
                                           "oval_attack",       "attack",      "trademark_id"};
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::string where = std::string(key) + "[" + std::to_string(i) + "].";
        if (!cards[i].is<picojson::object>()) {
            // Drops the prefix's closing dot, because the element itself is at fault and no member
            // name follows: "attack_deck[3] is not an object".
            reason = where.substr(0, where.size() - 1) + " is not an object";
            return false;
        }
        const picojson::object& card = cards[i].get<picojson::object>();
        if (!required(card, "position", NUMBER, where, reason) || !required(card, "fairy_id", NUMBER, where, reason) ||
            !required(card, "hp", NUMBER, where, reason))
            return false;
        // Uses the same getter as readStartCard, so the value tested here is the value used there.
        // The range 0..8 is what keeps place / 3 and place % 3 within 0..2.
        const int place = JSON::getInteger(card, "position");
        if (place < 0 || place > 8) {
            reason = where + "position " + std::to_string(place) + " is out of range";
            return false;
        }
        for (const char* n : kNumbers)
            if (!optional(card, n, NUMBER, where, reason)) return false;
        if (!checkSkill(card, "leader_skill", where, reason) || !checkSkill(card, "unique_skill", where, reason))
            return false;
    }
    return true;
}

// A time in seconds does not fit a float: truncated in double, held in the
// int32 range.
int32_t truncated(double v) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    // The limits are tested before the cast because converting a double outside the int32 range is
    // undefined. For example, 3000000000.5 becomes 2147483647, and an infinity ends at the limit
    // of its sign.
    if (t >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest value
    // has no plain int literal.
    if (t <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(t);
}

// Anything outside ELEMENT_POWER..ELEMENT_SPEED falls back to ELEMENT_POWER, so a card read from a
// reply gets an element within that range whatever number was sent.
int elementOf(int trademark) {
    const int e = Element_FromTrademark(trademark);
    return e >= ELEMENT_POWER && e <= ELEMENT_SPEED ? e : ELEMENT_POWER;
}

}  // namespace

// ---- requests

int BattleServerCodec::startBodyDeck(const std::string& body) {
    const picojson::object o = JSON::JSONParse(body.c_str(), body.size());
    auto it = o.find("attack_deck_sort_order");
    // Presence and kind are tested before the getter is used. The getter reads a missing key as 0,
    // which would pass for deck 0 instead of giving -1.
    if (it == o.end() || !(it->second.is<int64_t>() || it->second.is<double>())) return -1;
    const int deck = JSON::getInteger(o, "attack_deck_sort_order");
    return deck >= 0 && deck < 5 ? deck : -1;
}

// Serializing a string value adds the quotes and escapes quotes, backslashes and control
// characters inside, so the result can be placed directly after a colon in a body.
std::string BattleServerCodec::quote(const std::string& text) { return picojson::value(text).serialize(); }

// leaveReason picks the path, and only 6 also changes the key that carries opponentId. With reason
// 6, deck 2, opponent 17, supporter 0 and stage 5 the body is {
// "kind":0,"attack_deck_sort_order":2,"boss_id":17,"support_user_id":0,"stage_id":5 }.
BattleServerCodec::Request BattleServerCodec::questStart(int leaveReason, int deckNo, int opponentId,
                                                         int supporterUserId, int stageId) {
    Request rq;
    const char* key = "npc_user_id";
    if (leaveReason == 6) {
        rq.path = "boss_battles";
        key = "boss_id";
    } else if (leaveReason == 3) {
        rq.path = "symbol_npc_battles";
    } else {
        rq.path = "npc_battles";
    }
    // Only a fixed key and five ints of at most 11 characters each go in, so the text stays far
    // below the buffer size and snprintf does not cut it.
    char body[2048];
    std::snprintf(body, sizeof body,
                  "{ \"kind\":%d,\"attack_deck_sort_order\":%d,\"%s\":%d,\"support_user_id\":%d,\"stage_id\":%d }", 0,
                  deckNo, key, opponentId, supporterUserId, stageId);
    rq.body = body;
    return rq;
}

BattleServerCodec::Request BattleServerCodec::arenaStart(const HTTP_PRE_BATTLE& pre, int deckNo) {
    Request rq;
    const HTTP_PRE_BATTLE_TARGET_USER& t = pre.target_user;
    // Holds numbers and fixed text only, which is why a fixed size is enough. For a computer
    // opponent it is the part after the name and starts with a comma; for a player it is the whole
    // body.
    char tail[512];
    if (t.npc) {
        rq.path = "npc_battles";
        // The name comes from the server: it goes in as a JSON string, and the
        // body is not cut to a fixed buffer, so no name can end it early.
        std::snprintf(tail, sizeof tail,
                      ",\"npc_sample_user_id\":%d,\"kind\":%d,\"attack_deck_sort_order\":%d,\"%s\":%d,\"stage_id\":%d,"
                      "\"symbol_id\":%d }",
                      t.npc_sample_user_id, pre.kind, deckNo, "npc_user_id", t.defense_user_id, 0, 0);
        rq.body = "{ \"npc_name\":" + quote(t.npc_name) + tail;
    } else {
        rq.path = "battles";
        std::snprintf(tail, sizeof tail,
                      "{ \"kind\":%d,\"attack_deck_sort_order\":%d,\"%s\":%d,\"support_user_id\":%d,\"stage_id\":%d }",
                      pre.kind, deckNo, "defense_user_id", t.defense_user_id, 0, 0);
        rq.body = tail;
    }
    return rq;
}

// picojson's object is a sorted map, so the keys come out in alphabetical order whatever the order
// of the calls below. phase counts from 0 here and from 1 in the text: 9 sends "phase" 10 with
// "force_finish" 0, and 10 sends 11 with "force_finish" 1.
std::string BattleServerCodec::finishBody(bool won, bool gaveUp, int phase, const picojson::array& log) {
    picojson::object body;
    JSON::setObject(body, "result", won ? 1 : 2);
    JSON::setObject(body, "giveup", gaveUp ? 1 : 0);
    JSON::setObject(body, "force_finish", phase > 9 ? 1 : 0);
    JSON::setObject(body, "phase", phase + 1);
    JSON::setObject(body, "log", log);
    return JSON::serialize(body);
}

// ---- the pre-battle reply

bool BattleServerCodec::readPreBattle(const picojson::object& reply, HTTP_PRE_BATTLE& out) {
    // Must stay ahead of the first assignment, since a refused reply has to leave the record as it
    // was.
    if (reply.empty()) return false;
    out.kind = JSON::getInteger(reply, "kind");
    out.change_count = JSON::getInteger(reply, "change_count");
    out.max_line_cst = JSON::getInteger(reply, "max_line_cst");
    const picojson::object rank = JSON::getObject(reply, "current_rank");
    out.current_rank_id = JSON::getInteger(rank, "id");
    out.current_rank_name = JSON::getString(rank, "name");
    out.last_rank = JSON::getBool(rank, "last_rank");
    out.total_attack_count = JSON::getInteger(reply, "total_attack_count");
    out.combo = JSON::getInteger(reply, "combo");
    // Read as a double because floats near 1700000000 lie 128 apart, which could shift the time by
    // up to 64 seconds.
    out.combo_end_at = truncated(JSON::getDouble(reply, "combo_end_at"));
    out.win_count = JSON::getInteger(reply, "win_count");
    out.rank_up_count = JSON::getInteger(reply, "rank_up_count");

    const picojson::object user = JSON::getObject(reply, "target_user");
    HTTP_PRE_BATTLE_TARGET_USER& t = out.target_user;
    t.defense_user_id = JSON::getInteger(user, "defense_user_id");
    t.name = JSON::getString(user, "name");
    t.npc_name = JSON::getString(user, "npc_name");
    t.npc_sample_user_id = JSON::getInteger(user, "npc_sample_user_id");
    t.level = JSON::getInteger(user, "level");
    t.deck_cst = JSON::getInteger(user, "deck_cst");
    t.deffense_win = JSON::getInteger(user, "deffense_win");
    t.deffense_lose = JSON::getInteger(user, "deffense_lose");
    t.deck_leader_fairy_id = JSON::getInteger(user, "deck_leader_fairy_id");
    t.limit_break_count = JSON::getInteger(user, "limit_break_count");
    // Only the exact text "false" marks a human opponent. A missing member reads as empty text and
    // therefore sets npc, which makes arenaStart choose "npc_battles".
    t.npc = JSON::getString(user, "npc") != "false";
    t.phrase = JSON::getString(user, "phrase");
    int32_t* lines[3] = {&t.line1_trademark, &t.line2_trademark, &t.line3_trademark};
    static const char* const kLines[3] = {"line1_trademark", "line2_trademark", "line3_trademark"};
    for (int i = 0; i < 3; ++i) {
        const int v = JSON::getInteger(user, kLines[i]);
        // The reply counts from 1 and the record from 0, so 3 is stored as 2. For 0, a negative
        // number or a missing key the field keeps the value it had.
        if (v > 0) *lines[i] = v - 1;
    }
    return true;
}

// ---- the start reply

bool BattleServerCodec::checkStartReply(const picojson::object& reply, std::string& reason) {
    if (!checkDeck(reply, "attack_deck", reason) || !checkDeck(reply, "defense_deck", reason)) return false;
    if (!required(reply, "url", TEXT, "", reason) || !optional(reply, "continue_url", TEXT, "", reason) ||
        !optional(reply, "bgm", TEXT, "", reason) || !optional(reply, "skill_effects", OBJECT, "", reason) ||
        !optional(reply, "support_master", OBJECT, "", reason))
        return false;
    // optional passes a key it does not find, so changing the spelling of a name in this list
    // would silently drop its check instead of causing a refusal.
    static const char* const kNumbers[] = {"advantage_ratio",       "disadvantage_ratio",    "damage_lower_offset",
                                           "damage_upper_offset",   "critical_attack_ratio", "critical_defence_raito",
                                           "critical_mode_hp_ratio", "attack_skb_gauge",     "defense_skb_gauge"};
    for (const char* n : kNumbers)
        if (!optional(reply, n, NUMBER, "", reason)) return false;
    // Both containers had their kind checked above. An absent one reads as an empty object, in
    // which the optional checks pass.
    const picojson::object effects = JSON::getObject(reply, "skill_effects");
    // Only the lists themselves are checked, not their entries; readStartupSkills copes with an
    // entry that is not an object.
    if (!optional(effects, "to_attack_user", ARRAY, "skill_effects.", reason) ||
        !optional(effects, "to_defense_user", ARRAY, "skill_effects.", reason))
        return false;
    const picojson::object support = JSON::getObject(reply, "support_master");
    return optional(support, "leader_skill", OBJECT, "support_master.", reason);
}

void BattleServerCodec::readStartCard(const picojson::object& e, int index, const CardRules& rules,
                                      SB_CARD_INFO& card) {
    card.place = JSON::getInteger(e, "position");
    card.line = card.place / 3;
    card.lineloc = card.place % 3;
    card.leader = card.lineloc == 1;
    card.index = index;

    card.fairyId = JSON::getInteger(e, "fairy_id");
    card.hasFreeSkill = true;

    // The count is kept twice, in the card part over the master record's value and in the battle
    // card, and the two must agree.
    card.card().limitBreakCount = JSON::getInteger(e, "limit_break_count");
    card.limitBreakCnt = card.card().limitBreakCount;
    card.hp = JSON::getInteger(e, "hp");
    card.baseHp = JSON::getInteger(e, "base_hp");
    card.ovalHp = JSON::getInteger(e, "oval_hp");
    card.baseAtk = JSON::getInteger(e, "base_attack");
    card.ovalAtk = JSON::getInteger(e, "oval_attack");
    card.atk = JSON::getInteger(e, "attack");
    // Applied to the player's cards only, after the reply's value is read: an attack of 1005
    // becomes 1105.5 and is cut to 1105.
    if (rules.playerSide && rules.attackUp) card.atk = r4BattleCal::Trunc(static_cast<float>(card.atk) * 1.1f);

    card.element = elementOf(JSON::getInteger(e, "trademark_id"));

    // Narrower than the leader flag: the cards at places 4 and 7 are leaders too, but their
    // "leader_skill" is not read and their leaderSkill stays as it came in.
    if (card.place == 1) {
        const picojson::object leader = JSON::getObject(e, "leader_skill");
        card.leaderSkill.type = JSON::getInteger(leader, "type");
        card.leaderSkill.params = JSON::getObject(leader, "params");
        card.leaderSkill.description = JSON::getString(leader, "description");
    }

    const picojson::object unique = JSON::getObject(e, "unique_skill");
    // With the skill switched off, only the replacement name is set, and only for a card that has
    // a skill to lose; type and hasUniqueSkill are not touched. The return ends the whole
    // function, so anything that must apply to these cards has to come before this block.
    if (rules.playerSide && rules.noUniqueSkill) {
        if (JSON::getInteger(unique, "type") > 0) card.uniqueSkill.name = rules.noUniqueName;
        return;
    }
    BATTLE_UNIQUE_SKILL& u = card.uniqueSkill;
    u.name = JSON::getString(unique, "name");
    u.type = JSON::getInteger(unique, "type");
    // The flag is raised here but not lowered: with a type of 0 it keeps the value the card
    // arrived with.
    if (u.type > 0) card.hasUniqueSkill = true;
    u.params = JSON::getObject(unique, "params");
    u.description = JSON::getString(unique, "description");
    u.condition = JSON::getInteger(unique, "condition");
    u.condition_param = JSON::getInteger(unique, "condition_param");
    u.messages = JSON::getArray(unique, "messages");
}

// The order and the cut after each step affect the result. With all three set, 1005 goes to 1105,
// then 994, then 944, while one multiplication by the combined factor would give 945.
int BattleServerCodec::playerLineHp(int hp, bool hpUp, bool hpDown, bool hpDownLight) {
    if (hpUp) hp = r4BattleCal::Trunc(static_cast<float>(hp) * 1.1f);
    if (hpDown) hp = r4BattleCal::Trunc(static_cast<float>(hp) * 0.9f);
    if (hpDownLight) hp = r4BattleCal::Trunc(static_cast<float>(hp) * 0.95f);
    return hp;
}

void BattleServerCodec::readStartupSkills(const picojson::object& skillEffects, bool player,
                                          STARTUP_SKILL out[PLAYER_INFO::kStartupSkills]) {
    const picojson::array list = JSON::getArray(skillEffects, player ? "to_attack_user" : "to_defense_user");
    // Bounded by both the list and the array, so a longer list is cut off and cannot write past
    // out.
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(PLAYER_INFO::kStartupSkills); ++i) {
        // An entry that is not an object is read as an empty one instead of being skipped, so slot
        // i still matches list position i and gets zeros and empty texts.
        const picojson::object entry = list[i].is<picojson::object>() ? list[i].get<picojson::object>() : picojson::object();
        STARTUP_SKILL& s = out[i];
        s.type = JSON::getInteger(entry, "type");
        s.from = JSON::getInteger(entry, "from");
        s.level = JSON::getInteger(entry, "level");
        s.name = JSON::getString(entry, "name");
        s.description = JSON::getString(entry, "description");
        s.state = 2;
        // Effects are appended below, so without this a second read into the same slot would keep
        // the earlier ones as well.
        s.effects.clear();
        for (const picojson::value& v : JSON::getArray(entry, "effects")) {
            // Unlike a bad entry, a bad effect is dropped, so the effects after it move up one
            // position in the vector.
            if (!v.is<picojson::object>()) continue;
            const picojson::object& fx = v.get<picojson::object>();
            STARTUP_SKILL_EFFECT effect;
            effect.position = JSON::getInteger(fx, "position");
            effect.attack_diff = JSON::getInteger(fx, "attack_diff");
            effect.hp_diff = JSON::getInteger(fx, "hp_diff");
            effect.damage_ratio = static_cast<float>(JSON::getDouble(fx, "damage_ratio"));
            s.effects.push_back(effect);
        }
    }
}

void BattleServerCodec::readSupport(const picojson::object& supportMaster, BATTLE_SUPPORT_DATA& out) {
    out.fairyId = JSON::getInteger(supportMaster, "fairy_id");
    out.message = JSON::getString(supportMaster, "message");
    out.limitBreakCount = JSON::getInteger(supportMaster, "limit_break_count");
    // The name, type, description and params stored below belong to the supporter's leader skill,
    // not to the supporter. Without "leader_skill" they read as 0 or empty.
    const picojson::object leader = JSON::getObject(supportMaster, "leader_skill");
    out.name = JSON::getString(leader, "name");
    out.type = JSON::getInteger(leader, "type");
    out.description = JSON::getString(leader, "description");
    out.params = JSON::getObject(leader, "params");
}

// ---- the finish reply

bool BattleServerCodec::flagOf(const picojson::object& object, const char* key) {
    const picojson::value* v = member(object, key);
    if (!v) return false;
    // picojson's get must match the stored type, so each kind is tested first. A text such as
    // "true" or "1" and a JSON null fall through to false.
    if (v->is<bool>()) return v->get<bool>();
    if (isNumber(*v)) return JSON::getDouble(object, key) != 0.0;
    return false;
}

void BattleServerCodec::readFinishReply(const picojson::object& reply, int currentLevel, HTTP_BATTLE_RESULT& out) {
    out.result = JSON::getInteger(reply, "result");
    // Stored as 1 or 0, and read before the rewards because it decides below whether they are
    // read.
    out.rank_up = flagOf(reply, "rank_up") ? 1 : 0;
    out.level_up = flagOf(reply, "level_up") ? 1 : 0;
    out.add_exp = JSON::getInteger(reply, "add_exp");
    out.before_point = JSON::getInteger(reply, "before_point");
    out.after_point = JSON::getInteger(reply, "after_point");
    out.total_win = JSON::getInteger(reply, "total_win");
    out.total_lose = JSON::getInteger(reply, "total_lose");
    out.attack_win = JSON::getInteger(reply, "attack_win");
    out.attack_lose = JSON::getInteger(reply, "attack_lose");
    out.defense_win = JSON::getInteger(reply, "defense_win");
    out.defense_lose = JSON::getInteger(reply, "defense_lose");
    out.rank_up_count = JSON::getInteger(reply, "rank_up_count");
    out.rank_down_count = JSON::getInteger(reply, "rank_down_count");
    const picojson::object rank = JSON::getObject(reply, "current_rank");
    out.current_rank_id = JSON::getInteger(rank, "id");
    out.last_rank = JSON::getBool(rank, "last_rank");
    out.require_ap = JSON::getInteger(reply, "require_ap");
    out.fight_money = JSON::getInteger(reply, "fight_money");
    out.result_message = JSON::getString(reply, "result_message");
    // A page address only when it is a text: a number or any other kind
    // names no page, and the arena hub follows.
    auto next = reply.find("next_url");
    out.next_url = next != reply.end() && next->second.is<std::string>() ? next->second.get<std::string>() : std::string();
    out.kizuna_message = JSON::getString(reply, "kizuna_message");

    // Without a rank up, the reward list and both bonus values stay as the caller passed them in.
    if (out.rank_up) {
        for (const picojson::value& v : JSON::getArray(reply, "rank_up_rewards")) {
            if (!v.is<picojson::object>()) continue;
            const picojson::object& r = v.get<picojson::object>();
            HTTP_BATTLE_RESULT_RANKUP_REWARD reward;
            reward.content_type = JSON::getString(r, "content_type");
            reward.content_id = JSON::getInteger(r, "content_id");
            reward.quantity = JSON::getInteger(r, "quantity");
            reward.name = JSON::getString(r, "name");
            out.rank_up_rewards.push_back(reward);
        }
        const picojson::object bonus = JSON::getObject(reply, "rank_bonus");
        out.attack_bonus = static_cast<float>(JSON::getDouble(bonus, "attack_bonus"));
        out.hp_bonus = static_cast<float>(JSON::getDouble(bonus, "hp_bonus"));
    }

    const picojson::array levels = JSON::getArray(reply, "levels");
    // One element describes no change of level, so both level records stay untouched. The test
    // also keeps levels.size() - 1 below from wrapping around on an empty list. As it leaves the
    // function, reads that do not depend on levels belong above it.
    if (levels.size() < 2) return;
    // An element that is not an object gives an empty one, so its values read as 0 while it still
    // counts as a level.
    auto objectAt = [&levels](size_t i) {
        return levels[i].is<picojson::object>() ? levels[i].get<picojson::object>() : picojson::object();
    };
    const picojson::object first = objectAt(0);
    const picojson::object last = objectAt(levels.size() - 1);
    out.levelBefore.level = currentLevel;
    out.levelBefore.maxExp = JSON::getInteger(first, "max_exp");
    out.levelBefore.maxLineCost = JSON::getInteger(first, "max_line_cost");
    out.levelBefore.maxStamina = JSON::getInteger(first, "max_stamina");
    out.levelBefore.maxFellow = JSON::getInteger(first, "max_fellow");
    // The elements run from the old level to the new one, both included: level 12 with three
    // elements ends at 14. The size is cast first so the sum is done in signed int.
    out.levelAfter.level = currentLevel + static_cast<int>(levels.size()) - 1;
    out.levelAfter.minExp = JSON::getInteger(last, "min_exp");
    out.levelAfter.maxExp = JSON::getInteger(last, "max_exp");
    out.levelAfter.maxLineCost = JSON::getInteger(last, "max_line_cost");
    out.levelAfter.maxStamina = JSON::getInteger(last, "max_stamina");
    out.levelAfter.maxFellow = JSON::getInteger(last, "max_fellow");
}
