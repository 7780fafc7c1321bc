/*
 * Converts a battle in progress to JSON text and back, in two stages with the BATTLE_STORE structs
 * between them. Saving runs from PLAYER_INFO through storeSide and storeCard into BattleSaveData,
 * which encode turns into text. Loading runs the other way: decode checks the text and fills
 * BattleSaveData, then restoreSideValues and restoreCard copy it into the live side. The writers
 * and readers share no key table apart from kGroups, so a key changed in a writer must be changed
 * in its reader as well. decode reports a refusal by returning false with the reason in why.
 */
#include "Battle/BattleSaveCodec.h"

#include <cfloat>
#include <cmath>

#include "Common/UserDeck.h"

namespace {

// Indexed by the status constants of SB_CARD_INFO, for writing and for reading. The order must
// follow those constants: swapping two names here would load one status into another's group from
// files already saved.
const char* const kGroups[SB_CARD_INFO::STATUS_COUNT] = {"hpup", "stun", "power", "damageDown", "shieldDown"};

// ---- writing

void putNumber(picojson::object& o, const char* key, float v) { JSON::setObject(o, key, static_cast<double>(v)); }

// Writes nine slots as three parallel arrays, where position i in turn, value and target describes
// the same slot. Unused slots are written too, so the positions survive the round trip.
picojson::object groupObject(const BATTLE_STORE_STATUS_GROUP& g) {
    picojson::array turn, value, target;
    for (int i = 0; i < 9; ++i) {
        JSON::setArray(turn, static_cast<int>(g.turn[i]));
        // Widening a float to double is exact, so readGroup gets the same float back when it
        // narrows the number again.
        value.push_back(picojson::value(static_cast<double>(g.value[i])));
        JSON::setArray(target, static_cast<int>(g.target[i]));
    }
    picojson::object o;
    JSON::setObject(o, "turn", std::move(turn));
    JSON::setObject(o, "value", std::move(value));
    JSON::setObject(o, "target", std::move(target));
    return o;
}

// The keys here are the ones readCard looks up. line and lineloc are written although they follow
// from place, and readCard uses them as a cross-check, so a card whose three values disagree is
// written but refused on loading.
picojson::object cardObject(const BATTLE_STORE_CARD_INFO& c) {
    picojson::object o;
    JSON::setObject(o, "fairy_id", static_cast<int>(c.fairyId));
    JSON::setObject(o, "place", static_cast<int>(c.place));
    JSON::setObject(o, "index", static_cast<int>(c.index));
    JSON::setObject(o, "hp", static_cast<int>(c.hp));
    JSON::setObject(o, "baseHp", static_cast<int>(c.baseHp));
    JSON::setObject(o, "ovalHp", static_cast<int>(c.ovalHp));
    JSON::setObject(o, "atk", static_cast<int>(c.atk));
    JSON::setObject(o, "baseAtk", static_cast<int>(c.baseAtk));
    JSON::setObject(o, "ovalAtk", static_cast<int>(c.ovalAtk));
    JSON::setObject(o, "element", static_cast<int>(c.element));
    JSON::setObject(o, "line", static_cast<int>(c.line));
    JSON::setObject(o, "lineloc", static_cast<int>(c.lineloc));
    JSON::setObject(o, "limitBreakCnt", static_cast<int>(c.limitBreakCnt));
    JSON::setObject(o, "attacked", c.attacked);
    JSON::setObject(o, "leader", c.leader);
    JSON::setObject(o, "tuigeki", c.tuigeki);
    JSON::setObject(o, "startupAtk", c.startupAtk);
    JSON::setObject(o, "startupHp", c.startupHp);
    JSON::setObject(o, "startupShield", c.startupShield);
    putNumber(o, "damageDown", c.damageDown);
    picojson::object status;
    // Groups are stored under their names rather than as an array, so a reader finds a group by
    // key and not by its position in the file.
    for (int g = 0; g < SB_CARD_INFO::STATUS_COUNT; ++g) JSON::setObject(status, kGroups[g], groupObject(c.statusInfo.groups[g]));
    JSON::setObject(o, "statusInfo", std::move(status));
    picojson::object leader;
    JSON::setObject(leader, "type", static_cast<int>(c.leaderSkill.type));
    JSON::setObject(leader, "params", c.leaderSkill.params);
    JSON::setObject(leader, "description", c.leaderSkill.description);
    JSON::setObject(o, "leaderSkill", std::move(leader));
    const BATTLE_UNIQUE_SKILL& u = c.uniqueSkill;
    picojson::object unique;
    JSON::setObject(unique, "type", static_cast<int>(u.type));
    JSON::setObject(unique, "turn", static_cast<int>(u.turn));
    JSON::setObject(unique, "condition", static_cast<int>(u.condition));
    JSON::setObject(unique, "condition_param", static_cast<int>(u.condition_param));
    // done is stored as a flag, so its exact number is not kept: a done of 3 is written as true
    // and read back as 1.
    JSON::setObject(unique, "done", u.done != 0);
    JSON::setObject(unique, "name", u.name);
    JSON::setObject(unique, "description", u.description);
    JSON::setObject(unique, "params", u.params);
    JSON::setObject(unique, "messages", u.messages);
    JSON::setObject(o, "uniqueSkill", std::move(unique));
    return o;
}

// Stores one side, player or enemy, with the same keys; toObject tells the two apart by the member
// it puts them under.
picojson::object sideObject(const BATTLE_STORE_PLAYER_INFO& s) {
    picojson::object o;
    putNumber(o, "line1_hp", s.line1_hp);
    putNumber(o, "line2_hp", s.line2_hp);
    putNumber(o, "line3_hp", s.line3_hp);
    putNumber(o, "line1_maxhp", s.line1_maxhp);
    putNumber(o, "line2_maxhp", s.line2_maxhp);
    putNumber(o, "line3_maxhp", s.line3_maxhp);
    putNumber(o, "total_hp", s.total_hp);
    putNumber(o, "total_max_hp", s.total_max_hp);
    putNumber(o, "skb_gauge", s.skb_gauge);
    JSON::setObject(o, "ls_revival", s.ls_revival);
    picojson::array cards;
    // The array keeps the list's order, and readSide appends in that order, so a card has the same
    // list position after loading. Its board position comes from its own place value.
    for (const BATTLE_STORE_CARD_INFO& c : s.cardInfoList) JSON::setArray(cards, cardObject(c));
    JSON::setObject(o, "cardInfoList", std::move(cards));
    JSON::setObject(o, "regene", groupObject(s.regene));
    // The threshold sits one level down, in a "pinch" object, and readSide has to look for it
    // there.
    picojson::object pinch;
    putNumber(pinch, "threshold", s.threshold);
    JSON::setObject(o, "pinch", std::move(pinch));
    return o;
}

// ---- reading

// Every number of the document is finite and fits a float: the battle
// keeps its numbers in floats and the log writes them back.
bool numbersFit(const picojson::value& v, int depth) {
    // The document itself is depth 0 and each nested array or object adds one. The limit bounds
    // the recursion, and nesting beyond it counts as a failure even when the numbers are fine.
    if (depth > static_cast<int>(JSON::kMaxDepth)) return false;
    // The largest magnitude is 2 to the 63rd, about 9.2e18, against about 3.4e38 for a float.
    // Precision may be lost, but the range is not exceeded.
    if (v.is<int64_t>()) return true;  // every 64-bit integer fits a float's range
    if (v.is<double>()) {
        const double d = v.get<double>();
        // A value such as 1e39 is finite as a double yet beyond FLT_MAX, and narrowing it to float
        // would be undefined, so being finite is not enough.
        return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
    }
    if (v.is<picojson::array>()) {
        for (const picojson::value& e : v.get<picojson::array>())
            if (!numbersFit(e, depth + 1)) return false;
        return true;
    }
    if (v.is<picojson::object>()) {
        for (const auto& m : v.get<picojson::object>())
            if (!numbersFit(m.second, depth + 1)) return false;
    }
    // Reached by objects whose members all passed, and by strings, booleans and null, which hold
    // no number to check.
    return true;
}

// The narrowing cast relies on decode having run numbersFit over the whole document first; a new
// caller must keep that order.
float getFloat(const picojson::object& o, const char* key) { return static_cast<float>(JSON::getDouble(o, key)); }

// Fills the nine slots of a group from its three arrays, which may be shorter than nine and of
// different lengths. An array longer than nine fails the group before a slot is written; extra
// entries are not cut off silently.
bool readGroup(const picojson::object& o, BATTLE_STORE_STATUS_GROUP& g) {
    const picojson::array turn = JSON::getArray(o, "turn");
    const picojson::array value = JSON::getArray(o, "value");
    const picojson::array target = JSON::getArray(o, "target");
    if (turn.size() > 9 || value.size() > 9 || target.size() > 9) return false;
    // Elements read by the JSON layer's rules, as members are.
    auto wrap = [](const picojson::array& a, size_t i) {
        // getInteger and getDouble read members of an object, so the element is wrapped as member
        // "v". Past the end of the array the object stays empty, and the slot gets what those
        // getters give for a missing member. With two turns stored, slots 2 to 8 are read that
        // way.
        picojson::object o;
        if (i < a.size()) o["v"] = a[i];
        return o;
    };
    for (size_t i = 0; i < 9; ++i) {
        g.turn[i] = JSON::getInteger(wrap(turn, i), "v");
        g.target[i] = JSON::getInteger(wrap(target, i), "v");
        g.value[i] = static_cast<float>(JSON::getDouble(wrap(value, i), "v"));
    }
    return true;
}

// Fills c member by member and stops at the first broken rule, with the reason in why. After a
// failure c is partly filled and must be dropped, as readSide does. A missing member is not an
// error in itself; it takes the getter's result and then has to pass the same checks.
bool readCard(const picojson::object& o, BATTLE_STORE_CARD_INFO& c, std::string& why) {
    c.fairyId = JSON::getInteger(o, "fairy_id");
    c.place = JSON::getInteger(o, "place");
    c.index = JSON::getInteger(o, "index");
    c.line = JSON::getInteger(o, "line");
    c.lineloc = JSON::getInteger(o, "lineloc");
    if (c.place < 0 || c.place > 8 || c.line != c.place / 3 || c.lineloc != c.place % 3) {
        why = "card place " + std::to_string(c.place) + " line " + std::to_string(c.line) + " column " +
              std::to_string(c.lineloc);
        return false;
    }
    // index has the same bounds as place but is checked on its own; the two need not be equal.
    if (c.index < 0 || c.index > 8) {
        why = "card index " + std::to_string(c.index);
        return false;
    }
    c.hp = JSON::getInteger(o, "hp");
    c.baseHp = JSON::getInteger(o, "baseHp");
    c.ovalHp = JSON::getInteger(o, "ovalHp");
    c.atk = JSON::getInteger(o, "atk");
    c.baseAtk = JSON::getInteger(o, "baseAtk");
    c.ovalAtk = JSON::getInteger(o, "ovalAtk");
    c.element = JSON::getInteger(o, "element");
    c.limitBreakCnt = JSON::getInteger(o, "limitBreakCnt");
    c.attacked = JSON::getBool(o, "attacked");
    c.leader = JSON::getBool(o, "leader");
    c.tuigeki = JSON::getBool(o, "tuigeki");
    c.startupAtk = JSON::getBool(o, "startupAtk");
    c.startupHp = JSON::getBool(o, "startupHp");
    c.startupShield = JSON::getBool(o, "startupShield");
    c.damageDown = getFloat(o, "damageDown");
    const picojson::object status = JSON::getObject(o, "statusInfo");
    for (int g = 0; g < SB_CARD_INFO::STATUS_COUNT; ++g) {
        if (!readGroup(JSON::getObject(status, kGroups[g]), c.statusInfo.groups[g])) {
            why = std::string("card status ") + kGroups[g] + " holds more than nine slots";
            return false;
        }
    }
    const picojson::object leader = JSON::getObject(o, "leaderSkill");
    c.leaderSkill.type = JSON::getInteger(leader, "type");
    // Skill params are kept as raw JSON. Their numbers have been through numbersFit, but their
    // keys are not checked here.
    c.leaderSkill.params = JSON::getObject(leader, "params");
    c.leaderSkill.description = JSON::getString(leader, "description");
    const picojson::object unique = JSON::getObject(o, "uniqueSkill");
    BATTLE_UNIQUE_SKILL& u = c.uniqueSkill;
    u.type = JSON::getInteger(unique, "type");
    u.turn = JSON::getInteger(unique, "turn");
    u.condition = JSON::getInteger(unique, "condition");
    u.condition_param = JSON::getInteger(unique, "condition_param");
    u.done = JSON::getBool(unique, "done") ? 1 : 0;
    u.name = JSON::getString(unique, "name");
    u.description = JSON::getString(unique, "description");
    u.params = JSON::getObject(unique, "params");
    u.messages = JSON::getArray(unique, "messages");
    return true;
}

// Loads one side; name serves only to start the error text. On failure s may already hold values
// and some cards, so the caller has to discard it.
bool readSide(const picojson::object& o, const char* name, BATTLE_STORE_PLAYER_INFO& s, std::string& why) {
    // Cards are appended below, so the list has to start empty or a reused side would keep its old
    // cards.
    s = BATTLE_STORE_PLAYER_INFO();
    s.line1_hp = getFloat(o, "line1_hp");
    s.line2_hp = getFloat(o, "line2_hp");
    s.line3_hp = getFloat(o, "line3_hp");
    s.line1_maxhp = getFloat(o, "line1_maxhp");
    s.line2_maxhp = getFloat(o, "line2_maxhp");
    s.line3_maxhp = getFloat(o, "line3_maxhp");
    s.total_hp = getFloat(o, "total_hp");
    s.total_max_hp = getFloat(o, "total_max_hp");
    s.skb_gauge = getFloat(o, "skb_gauge");
    s.ls_revival = JSON::getBool(o, "ls_revival");
    const picojson::array cards = JSON::getArray(o, "cardInfoList");
    // Nine is the number of places on a side's board. An empty or absent list passes this check.
    if (cards.size() > 9) {
        why = std::string(name) + " holds " + std::to_string(cards.size()) + " cards";
        return false;
    }
    for (const picojson::value& v : cards) {
        // picojson's get requires the stored type to match, so the type is tested before the card
        // is taken out as an object.
        if (!v.is<picojson::object>()) {
            why = std::string(name) + " holds a card that is no object";
            return false;
        }
        BATTLE_STORE_CARD_INFO c;
        if (!readCard(v.get<picojson::object>(), c, why)) {
            // Puts the side in front of the card's reason, giving for example "enemy: card index
            // 9".
            why = std::string(name) + ": " + why;
            return false;
        }
        s.cardInfoList.push_back(c);
    }
    if (!readGroup(JSON::getObject(o, "regene"), s.regene)) {
        why = std::string(name) + " regeneration holds more than nine slots";
        return false;
    }
    s.threshold = getFloat(JSON::getObject(o, "pinch"), "threshold");
    return true;
}

// Both ends are included, so callers pass the last allowed value and not a count.
bool inRange(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

// ---- the file

picojson::object BattleSaveCodec::toObject(const BattleSaveData& d) {
    // Builds the top level of the file. log, startupSkill, support, result and continue are passed
    // through as they are, while the rest is spelled out key by key.
    picojson::object doc;
    JSON::setObject(doc, "log", d.log);
    picojson::object other;
    JSON::setObject(other, "isQuest", d.other.isQuest);
    JSON::setObject(other, "enemyLevel", static_cast<int>(d.other.enemyLevel));
    JSON::setObject(other, "phase", static_cast<int>(d.other.phase));
    // The three flags get a key each, with the line's index as the suffix; decode reads them back
    // by the same names.
    JSON::setObject(other, "player_line_used_0", d.other.lineUsed[0]);
    JSON::setObject(other, "player_line_used_1", d.other.lineUsed[1]);
    JSON::setObject(other, "player_line_used_2", d.other.lineUsed[2]);
    JSON::setObject(other, "element_roll_frame", static_cast<int>(d.other.elementRollFrame));
    JSON::setObject(other, "enemySelectLineNo", static_cast<int>(d.other.enemySelectLineNo));
    JSON::setObject(other, "userDeckNo", static_cast<int>(d.other.userDeckNo));
    JSON::setObject(doc, "other", std::move(other));
    JSON::setObject(doc, "url", d.url);
    JSON::setObject(doc, "continueUrl", d.continueUrl);
    JSON::setObject(doc, "bgm_name", d.bgmName);
    putNumber(doc, "advantage_ratio", d.tuning.advantageRatio);
    putNumber(doc, "disadvantage_ratio", d.tuning.disadvantageRatio);
    putNumber(doc, "damage_lower_offset", d.tuning.damageLowerOffset);
    putNumber(doc, "damage_upper_offset", d.tuning.damageUpperOffset);
    putNumber(doc, "critical_attack_ratio", d.tuning.criticalAttackRatio);
    // decode looks up exactly this spelling. Changing it in one place would lose the ratio, and
    // changing it in both would lose it from files already saved.
    putNumber(doc, "critical_defence_raito", d.tuning.criticalDefenceRatio);
    JSON::setObject(doc, "player", sideObject(d.player));
    JSON::setObject(doc, "enemy", sideObject(d.enemy));
    JSON::setObject(doc, "startupSkill", d.startupSkill);
    JSON::setObject(doc, "result", d.result);
    JSON::setObject(doc, "support", d.support);
    JSON::setObject(doc, "continue", d.continueReply);
    return doc;
}

// Applies no limits of its own: a phase above kMaxPhase is written here and refused by decode, so
// values must be within range before saving.
std::string BattleSaveCodec::encode(const BattleSaveData& data) { return JSON::serialize(toObject(data)); }

// Checks run from cheap to detailed: size, syntax, numbers, required parts, then single values.
// Failures before out is reset leave it untouched; later ones leave it partly filled, so out may
// be used only when the result is true. On success why is not written.
bool BattleSaveCodec::decode(const char* text, size_t length, BattleSaveData& out, std::string& why) {
    if (!text || length == 0) {
        why = "empty";
        return false;
    }
    // Tested before parsing, so an oversized text costs no parse. A text of exactly kMaxFileBytes
    // still passes.
    if (length > static_cast<size_t>(kMaxFileBytes)) {
        why = "longer than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    const picojson::object doc = JSON::JSONParse(text, length);
    // A document that is an empty object is refused here too, with the same reason as text that
    // yields no object.
    if (doc.empty()) {
        why = "no JSON object";
        return false;
    }
    // Covers the whole tree, including parts kept as raw JSON such as log and support, and must
    // run before the first getFloat below.
    if (!numbersFit(picojson::value(doc), 0)) {
        why = "a number beyond the float range";
        return false;
    }
    // These three must be present as objects. Other members may be absent and take the getters'
    // results, so a missing url does not make the file unreadable.
    static const char* const kParts[] = {"other", "player", "enemy"};
    for (const char* part : kParts) {
        auto it = doc.find(part);
        if (it == doc.end() || !it->second.is<picojson::object>()) {
            why = std::string("no \"") + part + "\" object";
            return false;
        }
    }

    // From here on out is overwritten. Starting from a fresh value keeps data of an earlier decode
    // out of the result.
    out = BattleSaveData();
    out.log = JSON::getArray(doc, "log");
    const picojson::object other = JSON::getObject(doc, "other");
    BattleSaveOther& o = out.other;
    o.isQuest = JSON::getBool(other, "isQuest");
    o.enemyLevel = JSON::getInteger(other, "enemyLevel");
    o.phase = JSON::getInteger(other, "phase");
    o.lineUsed[0] = JSON::getBool(other, "player_line_used_0");
    o.lineUsed[1] = JSON::getBool(other, "player_line_used_1");
    o.lineUsed[2] = JSON::getBool(other, "player_line_used_2");
    o.elementRollFrame = JSON::getInteger(other, "element_roll_frame");
    o.enemySelectLineNo = JSON::getInteger(other, "enemySelectLineNo");
    o.userDeckNo = JSON::getInteger(other, "userDeckNo");
    // The upper bounds are the last allowed values: a deck number equal to UserDeck::kDecks
    // already fails. One bad value refuses the file, and the message lists all four so the culprit
    // can be seen.
    if (!inRange(o.phase, 0, kMaxPhase) || !inRange(o.enemySelectLineNo, 0, PLAYER_INFO::kLines - 1) ||
        !inRange(o.userDeckNo, 0, UserDeck::kDecks - 1) || !inRange(o.elementRollFrame, 0, kMaxRollFrame)) {
        why = "phase " + std::to_string(o.phase) + ", enemy line " + std::to_string(o.enemySelectLineNo) + ", deck " +
              std::to_string(o.userDeckNo) + ", roll frame " + std::to_string(o.elementRollFrame);
        return false;
    }

    out.url = JSON::getString(doc, "url");
    out.continueUrl = JSON::getString(doc, "continueUrl");
    out.bgmName = JSON::getString(doc, "bgm_name");
    out.tuning.advantageRatio = getFloat(doc, "advantage_ratio");
    out.tuning.disadvantageRatio = getFloat(doc, "disadvantage_ratio");
    out.tuning.damageLowerOffset = getFloat(doc, "damage_lower_offset");
    out.tuning.damageUpperOffset = getFloat(doc, "damage_upper_offset");
    out.tuning.criticalAttackRatio = getFloat(doc, "critical_attack_ratio");
    out.tuning.criticalDefenceRatio = getFloat(doc, "critical_defence_raito");
    // The player is read first, and a failure there skips the enemy, so why describes the first
    // broken side.
    if (!readSide(JSON::getObject(doc, "player"), "player", out.player, why) ||
        !readSide(JSON::getObject(doc, "enemy"), "enemy", out.enemy, why))
        return false;
    out.startupSkill = JSON::getObject(doc, "startupSkill");
    out.result = JSON::getString(doc, "result");
    out.support = JSON::getObject(doc, "support");
    out.continueReply = JSON::getString(doc, "continue");
    return true;
}

// ---- a side and its stored form

BATTLE_STORE_CARD_INFO BattleSaveCodec::storeCard(const SB_CARD_INFO& card) {
    BATTLE_STORE_CARD_INFO c;
    c.fairyId = card.fairyId;
    c.place = card.place;
    c.index = card.index;
    c.baseHp = card.baseHp;
    c.ovalHp = card.ovalHp;
    c.hp = card.hp;
    c.baseAtk = card.baseAtk;
    c.ovalAtk = card.ovalAtk;
    c.atk = card.atk;
    c.element = card.element;
    c.limitBreakCnt = card.limitBreakCnt;
    c.line = card.line;
    c.lineloc = card.lineloc;
    c.leader = card.leader;
    c.tuigeki = card.tuigeki;
    c.damageDown = card.damageDown;
    c.startupAtk = card.startupAtk;
    c.startupHp = card.startupHp;
    c.startupShield = card.startupShield;
    // Starts at STATUS_STUN, so the hpup group is not copied and keeps the values of a newly made
    // BATTLE_STORE_CARD_INFO. restoreCard's withHpUp decides whether that group is taken over
    // again.
    for (int g = SB_CARD_INFO::STATUS_STUN; g < SB_CARD_INFO::STATUS_COUNT; ++g) {
        for (int i = 0; i < 9; ++i) {
            c.statusInfo.groups[g].turn[i] = card.statusInfo[g].turn[i];
            c.statusInfo.groups[g].value[i] = card.statusInfo[g].value[i];
            c.statusInfo.groups[g].target[i] = card.statusInfo[g].target[i];
        }
    }
    c.leaderSkill = card.leaderSkill;
    c.uniqueSkill = card.uniqueSkill;
    return c;
}

// Flattens a live side into its stored form: lineHp[0] to lineHp[2] become line1_hp to line3_hp,
// and pinchRatio becomes threshold. restoreSideValues reverses this mapping, so a value added here
// needs its counterpart there. The cards are copied in order through storeCard.
BATTLE_STORE_PLAYER_INFO BattleSaveCodec::storeSide(const PLAYER_INFO& side) {
    BATTLE_STORE_PLAYER_INFO s;
    for (const SB_CARD_INFO& card : side.cards) s.cardInfoList.push_back(storeCard(card));
    s.line1_hp = side.lineHp[0];
    s.line2_hp = side.lineHp[1];
    s.line3_hp = side.lineHp[2];
    s.line1_maxhp = side.lineMaxHp[0];
    s.line2_maxhp = side.lineMaxHp[1];
    s.line3_maxhp = side.lineMaxHp[2];
    s.total_hp = side.hp;
    s.total_max_hp = side.maxHp;
    s.skb_gauge = side.skbGauge;
    s.threshold = side.pinchRatio;
    s.ls_revival = side.revived;
    for (int i = 0; i < 9; ++i) {
        s.regene.turn[i] = side.regen.turn[i];
        s.regene.value[i] = side.regen.value[i];
        s.regene.target[i] = side.regen.target[i];
    }
    return s;
}

// Overwrites the listed members of an existing card and leaves its others as they are, so the
// caller must supply a card that is already set up.
void BattleSaveCodec::restoreCard(const BATTLE_STORE_CARD_INFO& c, bool withHpUp, SB_CARD_INFO& card) {
    card.fairyId = c.fairyId;
    card.place = c.place;
    card.index = c.index;
    card.baseHp = c.baseHp;
    card.ovalHp = c.ovalHp;
    card.hp = c.hp;
    card.baseAtk = c.baseAtk;
    card.ovalAtk = c.ovalAtk;
    card.atk = c.atk;
    card.element = c.element;
    card.limitBreakCnt = c.limitBreakCnt;
    card.attacked = c.attacked ? 1 : 0;
    card.line = c.line;
    card.lineloc = c.lineloc;
    card.leader = c.leader;
    card.tuigeki = c.tuigeki;
    card.damageDown = c.damageDown;
    card.startupAtk = c.startupAtk;
    card.startupHp = c.startupHp;
    card.startupShield = c.startupShield;
    // With withHpUp false the loop skips the hpup group, and the card keeps the nine slots it
    // already had there; with true they are replaced by the stored ones.
    for (int g = withHpUp ? SB_CARD_INFO::STATUS_HPUP : SB_CARD_INFO::STATUS_STUN; g < SB_CARD_INFO::STATUS_COUNT; ++g) {
        for (int i = 0; i < 9; ++i) {
            card.statusInfo[g].turn[i] = c.statusInfo.groups[g].turn[i];
            card.statusInfo[g].value[i] = c.statusInfo.groups[g].value[i];
            card.statusInfo[g].target[i] = c.statusInfo.groups[g].target[i];
        }
    }
    card.leaderSkill = c.leaderSkill;
    card.uniqueSkill = c.uniqueSkill;
    // Sets the flag but does not clear it: with a stored type of 0, hasUniqueSkill stays as the
    // card had it.
    if (c.uniqueSkill.type > 0) card.card().hasUniqueSkill = true;
    card.card().hasFreeSkill = true;
}

// Restores the side's own numbers and its regeneration slots, not its cards, which go through
// restoreCard one at a time. Totals are copied as stored and not summed from the lines, so hp is
// the saved total_hp even if the line values add up differently.
void BattleSaveCodec::restoreSideValues(const BATTLE_STORE_PLAYER_INFO& s, PLAYER_INFO& side) {
    side.lineHp[0] = s.line1_hp;
    side.lineHp[1] = s.line2_hp;
    side.lineHp[2] = s.line3_hp;
    side.lineMaxHp[0] = s.line1_maxhp;
    side.lineMaxHp[1] = s.line2_maxhp;
    side.lineMaxHp[2] = s.line3_maxhp;
    side.hp = s.total_hp;
    side.maxHp = s.total_max_hp;
    side.skbGauge = s.skb_gauge;
    side.revived = s.ls_revival;
    side.pinchRatio = s.threshold;
    for (int i = 0; i < 9; ++i) {
        side.regen.turn[i] = s.regene.turn[i];
        side.regen.value[i] = s.regene.value[i];
        side.regen.target[i] = s.regene.target[i];
    }
}
