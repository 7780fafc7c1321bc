// The game's JSON functions: request bodies, server replies, resume files and
// web-page arguments all go through here, on picojson's value model.
//
//   picojson::object body;
//   JSON::setObject(body, "uuid", key);            // a text
//   JSON::setObject(body, "deck_id", 3);           // the integer kind: "3"
//   std::string text = JSON::serialize(body);      // {"deck_id":3,"uuid":"..."}
//
//   picojson::object reply = JSON::JSONParse(replyText);
//   int level = JSON::getInteger(JSON::getObject(reply, "user"), "level");
//
// Rules every caller can rely on:
// - Reading never fails: a missing key, or a value of another kind, reads as
//   the asked kind's empty value ("" / 0 / 0.0 / false / [] / {}), after the
//   conversions each reader lists. Readers never insert the key.
// - Numbers read from text are always the number kind and print "%f"
//   ("5.000000"); only the integer setters make the integer kind, which
//   prints "%d". A reply member written back unchanged keeps "5.000000".
// - A text that is not JSON, is nested deeper than kMaxDepth, holds a number
//   too large for a double, or whose top level is not an object parses as an
//   empty object. Characters after the first value are ignored.
// - Output is compact: no white space, members in ascending byte order of
//   their keys, strings escaped by picojson's rules (UTF-8 passes through).
// - Nothing throws.
//
// Pure value operations; any thread, nothing is shared or cached.
#pragma once

#include <cstddef>
#include <string>

#ifndef PICOJSON_USE_INT64
// The integer kind is picojson's 64-bit integer value; every translation unit
// of the library must see the same value layout, so the build defines this
// for all of them rather than this header for some.
#error "PICOJSON_USE_INT64 must be defined for the whole build"
#endif
#include <picojson.h>

class JSON {
public:
    // Deepest nesting of arrays and objects a parsed text may have; the top
    // level object counts as one.
    static constexpr std::size_t kMaxDepth = 100;

    // ---- readers: the value under key converted to the asked kind
    // null "null", boolean "true"/"false", number "%f", string itself,
    // array "array", object "object", integer "%d"; absent "".
    static std::string getString(const picojson::object& object, const char* key);
    // boolean 0/1, number truncated toward zero (clamped to the int range),
    // string by its leading decimal digits (atoi, clamped), integer as is;
    // null, array, object and absent 0.
    static int getInteger(const picojson::object& object, const char* key);
    // number as is, integer converted; anything else 0.
    static double getDouble(const picojson::object& object, const char* key);
    // null false, boolean as is, number and integer non-zero, string
    // non-empty, array and object true; absent false.
    static bool getBool(const picojson::object& object, const char* key);
    // A copy of the array or object; any other kind gives an empty one.
    static picojson::array getArray(const picojson::object& object, const char* key);
    static picojson::object getObject(const picojson::object& object, const char* key);

    // ---- writers: insert the key, or replace its value whatever its kind
    static void setObject(picojson::object& object, const char* key, int value);     // integer
    static void setObject(picojson::object& object, const char* key, bool value);    // boolean
    // number; NaN and infinities have no JSON form and are stored as null.
    static void setObject(picojson::object& object, const char* key, double value);
    static void setObject(picojson::object& object, const char* key, const char* value);  // string; null as ""
    static void setObject(picojson::object& object, const char* key, std::string value);
    static void setObject(picojson::object& object, const char* key, picojson::array value);
    static void setObject(picojson::object& object, const char* key, picojson::object value);
    // Append to an array: a string, an object, an integer, a number (NaN
    // and infinities as null, as setObject stores them).
    static void setArray(picojson::array& array, std::string value);
    static void setArray(picojson::array& array, picojson::object value);
    static void setArray(picojson::array& array, int value);
    static void setArray(picojson::array& array, double value);

    // ---- whole texts
    // The object at the start of a NUL-terminated text (null reads as empty).
    static picojson::object JSONParse(const char* text);
    // The same for bytes that need not end in NUL (a reply body).
    static picojson::object JSONParse(const char* text, std::size_t length);
    // The same, telling an object (the empty one "{}" included) from a text
    // that is no JSON object at all (an HTML page, an empty text): false
    // with out emptied for the latter.
    static bool JSONParse(const char* text, picojson::object& out);
    // The compact text of an object.
    static std::string serialize(const picojson::object& object);

private:
    static bool parseObject(const char* text, std::size_t length, picojson::object& out);
};
