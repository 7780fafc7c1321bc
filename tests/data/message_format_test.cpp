// Texts from outside filled without ever being a printf format: the text
// when its conversions fit the arguments, else the built-in fallback.
#include <gtest/gtest.h>

#include "Common/MessageFormat.h"

using Arg = MessageFormat::Arg;

TEST(MessageFormat, ATextWhoseConversionsFitIsFilledAndAnyOtherFallsBack) {
    const char* const fallback = "持有數：%d個";
    struct Case {
        const char* text;
        const char* expected;  // with the argument 3
    } cases[] = {
        {"持有：%d個", "持有：3個"},
        {"%d%%", "3%"},         // a literal percent sign
        {"%-4d|", "3   |"},     // flags and width
        {"%03ld", "003"},       // a length modifier is read
        {"%s個", "持有數：3個"},  // a text where an integer goes
        {"%d %d", "持有數：3個"}, // one conversion too many
        {"持有", "持有數：3個"},   // one too few
        {"%n", "持有數：3個"},
        {"%f", "持有數：3個"},
        {"%*d", "持有數：3個"},
        {"%1$d", "持有數：3個"},
        {"%999d", "持有數：3個"}, // a width that could make a huge text
        {"%d%", "持有數：3個"},   // a lone percent at the end
        {"", "持有數：3個"},      // an id without a row
    };
    for (const Case& c : cases) EXPECT_EQ(MessageFormat::fill(c.text, fallback, {3}), c.expected) << c.text;
    EXPECT_EQ(MessageFormat::fill(nullptr, fallback, {3}), "持有數：3個");
    EXPECT_EQ(MessageFormat::fill("剩 %d小時%02d分", "?", {1, 5}), "剩 1小時05分");
}

TEST(MessageFormat, ATextArgumentIsCopiedNeverRead) {
    EXPECT_EQ(MessageFormat::fill("要使用「%s」嗎？", "?", {Arg("%s%n%d")}), "要使用「%s%n%d」嗎？");
    EXPECT_EQ(MessageFormat::fill("%d", "?", {Arg("text")}), "?");  // the fallback does not fit either
    EXPECT_TRUE(MessageFormat::matches("%s and %d", {Arg("a"), Arg(1)}));
    EXPECT_FALSE(MessageFormat::matches("%d and %s", {Arg("a"), Arg(1)}));
}
