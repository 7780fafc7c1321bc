/*
 * Turns battle events into entries of one ordered list and converts that list to and from JSON.
 * The entry writers share the scratch entry work_: begin resets it and sets side and type,
 * beginSkill adds the caster's card data, the writer fills in its own values, and a copy goes to
 * the end of list_. Get_LogJson picks the keys to write by entry type, while Restore_Log replaces
 * the list with entries read from a snapshot. The sides should be set before events are logged,
 * because begin decides between "user" and "enemy" by comparing pointers with player_.
 */
#include "Battle/r4BattleLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The readers of the JSON functions work on object members; an array
// element is read through a one-member object so that it gets the same
// conversions.
int elementInteger(const picojson::value& v) {
    picojson::object one;
    one["v"] = v;
    return JSON::getInteger(one, "v");
}

// A number from a saved log as a float: one beyond the float range would
// become an infinity that no JSON text can hold, so it is clamped.
float elementFloat(const picojson::value& v) {
    picojson::object one;
    one["v"] = v;
    const double d = JSON::getDouble(one, "v");
    // NaN compares false with both limits, so the clamp below would let it through.
    if (std::isnan(d)) return 0.0f;
    return static_cast<float>(std::clamp(d, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

r4BattleLog::r4BattleLog() = default;

void r4BattleLog::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

// Returns a reference to work_, not to a list element, so the next begin overwrites it and the
// entry counts only once it is pushed. Starting from a fresh BATTLE_LOG_INFO keeps values of the
// previous event, such as its target list, out of this one.
BATTLE_LOG_INFO& r4BattleLog::begin(PLAYER_INFO* acting, int type) {
    work_ = BATTLE_LOG_INFO();
    // The side is matched by address, so a copy of the player's PLAYER_INFO would be logged as
    // "enemy". The null test matters before the sides are set: a null acting side would otherwise
    // equal the null player_ and become "user".
    work_.side = (acting && acting == player_) ? "user" : "enemy";
    work_.log_type = type;
    return work_;
}

void r4BattleLog::beginSkill(PLAYER_INFO* caster, int type) {
    BATTLE_LOG_INFO& e = begin(caster, type);
    if (caster) {
        e.position = caster->work.place;
        e.skill_type = caster->work.uniqueSkill.type;
    }
}

BATTLE_LOG_INFO r4BattleLog::Log_Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender, int damage) {
    BATTLE_LOG_INFO& e = begin(attacker, BATTLE_LOG_INFO::LOG_ATTACK);
    e.attacker = attacker ? attacker->line : 0;
    e.line = defender ? defender->line : 0;
    e.damage = damage;
    list_.push_back(e);
    // The caller gets its own copy, which stays valid when list_ grows or is cleared.
    return list_.back();
}

void r4BattleLog::Log_Heal(PLAYER_INFO* caster, PLAYER_INFO*, int amount) {
    beginSkill(caster, BATTLE_LOG_INFO::LOG_HEAL);
    work_.recover = amount;
    list_.push_back(work_);
}

void r4BattleLog::Log_Damage(PLAYER_INFO* caster, PLAYER_INFO*, int damage) {
    beginSkill(caster, BATTLE_LOG_INFO::LOG_SKILL_DAMAGE);
    work_.damage = damage;
    list_.push_back(work_);
}

void r4BattleLog::Log_Stun(PLAYER_INFO* caster, PLAYER_INFO*, const std::vector<int>& indexes, int count) {
    beginSkill(caster, BATTLE_LOG_INFO::LOG_STUN);
    // The sign is tested before the cast because a negative count would turn into a huge size_t.
    // With three indexes, a count of 5 keeps 3, a count of 2 keeps the first 2, and a count of -1
    // keeps none.
    const size_t n = count > 0 ? std::min(indexes.size(), static_cast<size_t>(count)) : 0;
    work_.target.assign(indexes.begin(), indexes.begin() + static_cast<std::ptrdiff_t>(n));
    list_.push_back(work_);
}

void r4BattleLog::Log_StatusChange(PLAYER_INFO* caster, PLAYER_INFO*, const float effects[9]) {
    beginSkill(caster, BATTLE_LOG_INFO::LOG_STATUS_CHANGE);
    // The entry holds nine values even when effects is null. A non-null pointer must have nine
    // readable floats behind it, since the 9 in the parameter type is not enforced.
    work_.effects.assign(9, 0.0f);
    if (effects) std::copy(effects, effects + 9, work_.effects.begin());
    list_.push_back(work_);
}

void r4BattleLog::Log_Support(int damage) {
    BATTLE_LOG_INFO& e = begin(player_, BATTLE_LOG_INFO::LOG_SUPPORT);
    // The supporter is the player's even before the sides are set.
    e.side = "user";
    // The -1 marks an event that no player line made; Get_LogJson writes its own constant -1 for
    // attacker and line of this type.
    e.attacker = -1;
    e.position = -1;
    e.damage = damage;
    list_.push_back(e);
}

picojson::array r4BattleLog::Get_LogJson() const {
    picojson::array out;
    out.reserve(list_.size());
    for (const BATTLE_LOG_INFO& e : list_) {
        picojson::object o;
        JSON::setObject(o, "side", e.side);
        JSON::setObject(o, "log_type", static_cast<int>(e.log_type));
        switch (e.log_type) {
            case BATTLE_LOG_INFO::LOG_ATTACK:
                JSON::setObject(o, "attacker", static_cast<int>(e.attacker));
                JSON::setObject(o, "line", static_cast<int>(e.line));
                JSON::setObject(o, "damage", static_cast<int>(e.damage));
                break;
            case BATTLE_LOG_INFO::LOG_HEAL:
                JSON::setObject(o, "position", static_cast<int>(e.position));
                JSON::setObject(o, "skill_type", static_cast<int>(e.skill_type));
                JSON::setObject(o, "recover", static_cast<int>(e.recover));
                break;
            case BATTLE_LOG_INFO::LOG_SKILL_DAMAGE:
                JSON::setObject(o, "position", static_cast<int>(e.position));
                JSON::setObject(o, "skill_type", static_cast<int>(e.skill_type));
                JSON::setObject(o, "damage", static_cast<int>(e.damage));
                break;
            case BATTLE_LOG_INFO::LOG_STUN: {
                JSON::setObject(o, "position", static_cast<int>(e.position));
                JSON::setObject(o, "skill_type", static_cast<int>(e.skill_type));
                picojson::array target;
                for (int32_t index : e.target) JSON::setArray(target, static_cast<int>(index));
                JSON::setObject(o, "target", std::move(target));
                break;
            }
            case BATTLE_LOG_INFO::LOG_STATUS_CHANGE: {
                JSON::setObject(o, "position", static_cast<int>(e.position));
                JSON::setObject(o, "skill_type", static_cast<int>(e.skill_type));
                picojson::array effects;
                for (float v : e.effects) JSON::setArray(effects, static_cast<double>(v));
                JSON::setObject(o, "effects", std::move(effects));
                break;
            }
            case BATTLE_LOG_INFO::LOG_SUPPORT:
                JSON::setObject(o, "attacker", -1);
                JSON::setObject(o, "line", -1);
                JSON::setObject(o, "damage", static_cast<int>(e.damage));
                break;
            // An entry with another type, which a restored snapshot can bring in, still yields an
            // object with just "side" and "log_type", so the array keeps one element per entry.
            default:
                break;
        }
        out.push_back(picojson::value(std::move(o)));
    }
    return out;
}

void r4BattleLog::Restore_Log(const picojson::object& snapshot) {
    // Emptied first, so restoring replaces the current entries and a second restore does not
    // double them.
    list_.clear();
    const picojson::array log = JSON::getArray(snapshot, "log");
    for (const picojson::value& v : log) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        BATTLE_LOG_INFO e;
        // Each field is requested whatever the type, although Get_LogJson saved only the keys of
        // that type. A new field must be added both here and in the matching case there to survive
        // a resume.
        e.log_type = JSON::getInteger(o, "log_type");
        e.side = JSON::getString(o, "side");
        e.attacker = JSON::getInteger(o, "attacker");
        e.line = JSON::getInteger(o, "line");
        e.damage = JSON::getInteger(o, "damage");
        e.position = JSON::getInteger(o, "position");
        e.skill_type = JSON::getInteger(o, "skill_type");
        e.recover = JSON::getInteger(o, "recover");
        for (const picojson::value& t : JSON::getArray(o, "target")) e.target.push_back(elementInteger(t));
        for (const picojson::value& f : JSON::getArray(o, "effects")) e.effects.push_back(elementFloat(f));
        list_.push_back(std::move(e));
    }
}

void r4BattleLog::Print_BattleLog() const {
    // Kept for the battle's debug path: it walks the entries and prints nothing.
    for (const BATTLE_LOG_INFO& e : list_) (void)e;
}
