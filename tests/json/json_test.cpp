// The JSON functions: every reader against every kind, the text forms of the
// two numeric kinds, unreadable texts, the nesting cap and the output order.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/JSON.h"

namespace {

// One member of each kind: parsed members are numbers, the setter makes the
// integer kind.
picojson::object everyKind() {
    picojson::object o = JSON::JSONParse(
        "{\"null\":null,\"true\":true,\"false\":false,\"seven\":7,\"neg\":-3.9,\"big\":1e20,"
        "\"digits\":\"12abc\",\"word\":\"abc\",\"empty\":\"\",\"huge_digits\":\"99999999999\","
        "\"arr0\":[],\"arr1\":[1],\"obj0\":{},\"obj1\":{\"k\":1}}");
    JSON::setObject(o, "int", -5);
    return o;
}

struct ReaderRow {
    const char* key;
    const char* text;
    int integer;
    double number;
    bool flag;
    size_t arraySize;   // getArray's size
    size_t objectSize;  // getObject's size
};

TEST(JsonReaders, EveryReaderAgainstEveryKind) {
    const picojson::object o = everyKind();
    ASSERT_EQ(o.size(), 15u);
    const ReaderRow rows[] = {
        {"null", "null", 0, 0, false, 0, 0},
        {"true", "true", 1, 0, true, 0, 0},
        {"false", "false", 0, 0, false, 0, 0},
        {"seven", "7.000000", 7, 7, true, 0, 0},
        {"neg", "-3.900000", -3, -3.9, true, 0, 0},
        {"big", "100000000000000000000.000000", INT_MAX, 1e20, true, 0, 0},
        {"digits", "12abc", 12, 0, true, 0, 0},
        {"word", "abc", 0, 0, true, 0, 0},
        {"empty", "", 0, 0, false, 0, 0},
        {"huge_digits", "99999999999", INT_MAX, 0, true, 0, 0},
        {"arr0", "array", 0, 0, true, 0, 0},
        {"arr1", "array", 0, 0, true, 1, 0},
        {"obj0", "object", 0, 0, true, 0, 0},
        {"obj1", "object", 0, 0, true, 0, 1},
        {"int", "-5", -5, -5, true, 0, 0},
        {"absent", "", 0, 0, false, 0, 0},
    };
    for (const ReaderRow& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(JSON::getString(o, r.key), r.text);
        EXPECT_EQ(JSON::getInteger(o, r.key), r.integer);
        EXPECT_DOUBLE_EQ(JSON::getDouble(o, r.key), r.number);
        EXPECT_EQ(JSON::getBool(o, r.key), r.flag);
        EXPECT_EQ(JSON::getArray(o, r.key).size(), r.arraySize);
        EXPECT_EQ(JSON::getObject(o, r.key).size(), r.objectSize);
    }
    // Reading never inserts, and a null key reads as absent.
    EXPECT_EQ(o.size(), 15u);
    EXPECT_EQ(JSON::getInteger(o, nullptr), 0);
    EXPECT_EQ(JSON::getString(o, nullptr), "");
}

TEST(JsonReaders, ConversionsAtTheEdges) {
    picojson::object o = JSON::JSONParse("{\"a\":-1e20,\"b\":3.9,\"c\":\"  -42x\",\"d\":\"-99999999999\",\"z\":-0}");
    EXPECT_EQ(JSON::getInteger(o, "a"), INT_MIN);
    EXPECT_EQ(JSON::getInteger(o, "b"), 3);
    EXPECT_EQ(JSON::getInteger(o, "c"), -42);  // atoi: blanks and a sign before the digits
    EXPECT_EQ(JSON::getInteger(o, "d"), INT_MIN);
    EXPECT_EQ(JSON::getString(o, "z"), "-0.000000");
    // A copy of a nested array keeps its values.
    picojson::object n = JSON::JSONParse("{\"list\":[{\"id\":1},{\"id\":2}]}");
    picojson::array list = JSON::getArray(n, "list");
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(list[1].is<picojson::object>());
    EXPECT_EQ(JSON::getInteger(list[1].get<picojson::object>(), "id"), 2);
}

TEST(JsonText, NumberIntegerAndStringForms) {
    picojson::object o;
    JSON::setObject(o, "i", 5);
    JSON::setObject(o, "n", 5.0);
    JSON::setObject(o, "m", -1.5);
    JSON::setObject(o, "k", -5);
    JSON::setObject(o, "f", -5.0);
    JSON::setObject(o, "t", true);
    JSON::setObject(o, "s", "a\"b\\c/d\n\t\x01\x7f");
    JSON::setObject(o, "u", std::string("代碼 ABC"));
    JSON::setObject(o, "nan", std::nan(""));
    JSON::setObject(o, "inf", HUGE_VAL);
    EXPECT_EQ(JSON::serialize(o),
              "{\"f\":-5.000000,\"i\":5,\"inf\":null,\"k\":-5,\"m\":-1.500000,\"n\":5.000000,\"nan\":null,"
              "\"s\":\"a\\\"b\\\\c\\/d\\n\\t\\u0001\\u007f\",\"t\":true,\"u\":\"代碼 ABC\"}");
    EXPECT_EQ(JSON::serialize(picojson::object()), "{}");

    // Texts escape as picojson's own writer does, byte for byte: every byte
    // value alone, and between plain runs, in keys and values alike.
    for (int b = 0; b < 256; ++b) {
        const std::string text = std::string("ab") + static_cast<char>(b) + "cd" + static_cast<char>(b);
        picojson::object t;
        t[text] = picojson::value(text);
        const std::string quoted = picojson::value(text).serialize();
        EXPECT_EQ(JSON::serialize(t), "{" + quoted + ":" + quoted + "}") << b;
    }

    // Every number prints exactly as printf "%f" does, whole or not.
    const double numbers[] = {0.0,     -0.0,     1.0,     -1.0,    5.0,      1e15,    -1e15,    8.99e18, -8.99e18,
                              9.1e18,  1e20,     -1e300,  0.1,     2.5,      -1.5,    1e-7,     5e-7,    123456.789,
                              4294967296.0, 2147483648.0, 9007199254740993.0, 0.0000005, 1.0000005};
    for (double d : numbers) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", d);
        picojson::object n;
        JSON::setObject(n, "n", d);
        EXPECT_EQ(JSON::getString(n, "n"), expected) << d;
        EXPECT_EQ(JSON::serialize(n), std::string("{\"n\":") + expected + "}");
    }
}

TEST(JsonText, ParsedTextRoundTripsWithNumbersAsPercentF) {
    // \u escapes become UTF-8, surrogate pairs included; a member read from
    // a reply and written back keeps the number kind.
    picojson::object o = JSON::JSONParse(
        " \r\n{ \"b\" : [ 1 , 2.5 , \"x\" , null , { } ] , \"a\" : \"\\u4ee3\\ud83d\\ude00\\/\" ,"
        " \"c\" : 9007199254740993 }");
    EXPECT_EQ(JSON::getString(o, "a"), "代\xF0\x9F\x98\x80/");
    EXPECT_DOUBLE_EQ(JSON::getDouble(o, "c"), std::strtod("9007199254740993", nullptr));
    EXPECT_EQ(JSON::serialize(o),
              "{\"a\":\"代\xF0\x9F\x98\x80\\/\",\"b\":[1.000000,2.500000,\"x\",null,{}],"
              "\"c\":9007199254740992.000000}");
}

TEST(JsonText, UnreadableTextsAndOtherTopLevelsGiveAnEmptyObject) {
    const char* bad[] = {
        "", "   ", "[1,2]", "\"s\"", "5", "true", "null", "{", "{\"a\":}", "{\"a\":1,}", "{'a':1}",
        "{\"a\":1e999}", "{\"a\":-1e999}", "{\"a\":\"unterminated}", "{\"a\":\"\\x\"}", "{\"a\":01.2.3}",
        "{\"a\":\"\\ud800\"}", "{\"a\":\"tab\there\"}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(JSON::JSONParse(text).empty());
    }
    EXPECT_TRUE(JSON::JSONParse(nullptr).empty());
    EXPECT_TRUE(JSON::JSONParse(nullptr, 3).empty());

    // Characters after the object are ignored; the length bounds a body that
    // does not end in NUL.
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse("{\"a\":1} trailing [garbage"), "a"), 1);
    const char body[] = {'{', '"', 'a', '"', ':', '2', '}', 'X', 'X'};
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse(body, 7), "a"), 2);
    EXPECT_TRUE(JSON::JSONParse(body, 6).empty());
}

std::string nested(size_t depth, const char* open, const char* close) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    s += "1";
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonText, NestingCapCountsObjectsAndArrays) {
    const size_t cap = JSON::kMaxDepth;
    // Objects only: picojson's own context does not count these.
    EXPECT_FALSE(JSON::JSONParse(nested(cap, "{\"k\":", "}").c_str()).empty());
    EXPECT_TRUE(JSON::JSONParse(nested(cap + 1, "{\"k\":", "}").c_str()).empty());
    // Arrays inside the top-level object.
    EXPECT_FALSE(JSON::JSONParse(("{\"k\":" + nested(cap - 1, "[", "]") + "}").c_str()).empty());
    EXPECT_TRUE(JSON::JSONParse(("{\"k\":" + nested(cap, "[", "]") + "}").c_str()).empty());
    // Siblings do not add up: depth is per path.
    std::string wide = "{";
    for (int i = 0; i < 50; ++i) wide += "\"k" + std::to_string(i) + "\":" + nested(cap - 1, "[", "]") + ",";
    wide += "\"z\":0}";
    EXPECT_EQ(JSON::JSONParse(wide.c_str()).size(), 51u);
    // A hostile depth is refused without running out of stack.
    EXPECT_TRUE(JSON::JSONParse(nested(200000, "{\"k\":", "}").c_str()).empty());
}

TEST(JsonWriters, KeyOrderReplacementAndArrays) {
    picojson::object o;
    JSON::setObject(o, "b", 1);
    JSON::setObject(o, "a", 2);
    JSON::setObject(o, "B", 3);
    EXPECT_EQ(JSON::serialize(o), "{\"B\":3,\"a\":2,\"b\":1}");

    JSON::setObject(o, "a", "text");
    EXPECT_EQ(o.size(), 3u);
    EXPECT_EQ(JSON::getString(o, "a"), "text");
    JSON::setObject(o, "a", static_cast<const char*>(nullptr));
    EXPECT_EQ(JSON::getString(o, "a"), "");
    JSON::setObject(o, nullptr, 1);  // ignored
    EXPECT_EQ(o.size(), 3u);

    picojson::array list;
    JSON::setArray(list, 7);
    JSON::setArray(list, std::string("s"));
    picojson::object card;
    JSON::setObject(card, "id", 9);
    JSON::setArray(list, card);
    picojson::object body;
    JSON::setObject(body, "list", list);
    JSON::setObject(body, "card", card);
    JSON::setObject(card, "id", 10);  // the stored copies are unaffected
    EXPECT_EQ(JSON::serialize(body), "{\"card\":{\"id\":9},\"list\":[7,\"s\",{\"id\":9}]}");
    // Written, then read back: integers come back as numbers.
    picojson::object back = JSON::JSONParse(JSON::serialize(body).c_str());
    EXPECT_EQ(JSON::serialize(back), "{\"card\":{\"id\":9.000000},\"list\":[7.000000,\"s\",{\"id\":9.000000}]}");
}

}  // namespace
