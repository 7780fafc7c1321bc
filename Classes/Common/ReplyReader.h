// The reading rules the game applies to server objects parsed with simdjson
// (the player record, the owned cards and decks):
//
//   int32_t level = replyread::intOf(user, "level");      // 0 when absent or not a number
//   bool tutee = replyread::flagOf(user, "tutee?");       // false only for the boolean false
//
// A number reads truncated toward zero and held in the int32 range; any other
// kind, and an absent key, reads 0. A text reads only from a string (else
// empty). A flag is false only for the boolean false: absent or any other
// kind counts as true.
#pragma once
#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace replyread {

inline int32_t toInt32(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

// False, out untouched, when the member is absent or not a number.
inline bool numberOf(const simdjson::dom::object& o, const char* key, double& out) {
    simdjson::dom::element value;
    if (o.at_key(key).get(value) != simdjson::SUCCESS || !value.is_number()) return false;
    return value.get_double().get(out) == simdjson::SUCCESS;
}

inline double numberOf(const simdjson::dom::object& o, const char* key) {
    double number = 0.0;
    return numberOf(o, key, number) ? number : 0.0;
}

inline int32_t intOf(const simdjson::dom::object& o, const char* key) { return toInt32(numberOf(o, key)); }

inline std::string_view textOf(const simdjson::dom::object& o, const char* key) {
    std::string_view text;
    if (o.at_key(key).get_string().get(text) != simdjson::SUCCESS) return {};
    return text;
}

inline bool flagOf(const simdjson::dom::object& o, const char* key) {
    bool flag = true;
    if (o.at_key(key).get_bool().get(flag) != simdjson::SUCCESS) return true;
    return flag;
}

}  // namespace replyread
