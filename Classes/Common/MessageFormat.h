// Fills the placeholders of a text that comes from outside the program (the
// message table of the downloaded master database, a reply, a page) without
// ever handing that text to printf as a format.
//
//   using MessageFormat::Arg;
//   std::string stock = MessageFormat::fill(r4MessageManager::Get_Message(1088), "持有數：%d個", {Arg(3)});
//   std::string ask = MessageFormat::fill(r4MessageManager::Get_Message(1153), "要使用「%s」嗎？", {Arg(name)});
//
// The text is used when its conversions match the arguments one to one, in
// order: %d, %i, %u, %x, %X and %o take an integer, %s a text; each may
// carry the flags "-+ #0", a width and a precision of at most two digits
// and the length modifiers h, hh, l, ll, z. "%%" writes one "%". Anything
// else ("%n", "%f", "%*d", "%1$d", a missing or an extra conversion, a
// lone "%" at the end) makes the text unusable and the built-in fallback,
// written by the caller, is filled instead. A text argument is only ever
// copied, never read as a format. A fallback that does not match either
// comes back as it stands (a programming error the caller's tests catch).
//
// Pure; any thread.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

class MessageFormat {
public:
    struct Arg {
        enum Kind { Integer, Text };
        Arg(int value) : kind(Integer), integer(value) {}
        Arg(long value) : kind(Integer), integer(value) {}
        Arg(long long value) : kind(Integer), integer(value) {}
        Arg(const char* value) : kind(Text), text(value ? value : "") {}
        Arg(std::string value) : kind(Text), text(std::move(value)) {}
        Kind kind;
        int64_t integer = 0;
        std::string text;
    };

    static std::string fill(const char* text, const char* fallback, std::initializer_list<Arg> args);
    // Whether the text's conversions match the arguments' kinds, as above.
    static bool matches(const char* text, std::initializer_list<Arg> args);
};
