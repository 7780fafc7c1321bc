#include "Common/MessageFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One conversion of a text: where it starts and ends, the printf spec
// rebuilt from the parts that were accepted, and the kind it takes.
struct Conversion {
    size_t begin = 0, end = 0;
    std::string spec;
    MessageFormat::Arg::Kind kind = MessageFormat::Arg::Integer;
};

// Splits the text into its conversions; false when one is not accepted.
bool parse(const char* text, std::vector<Conversion>& out) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '%') continue;
        Conversion c;
        c.begin = i;
        size_t j = i + 1;
        if (j < n && text[j] == '%') {
            i = j;
            continue;
        }
        std::string spec = "%";
        while (j < n && std::strchr("-+ #0", text[j])) spec += text[j++];
        int digits = 0;
        while (j < n && text[j] >= '0' && text[j] <= '9' && digits < 3) spec += text[j++], ++digits;
        if (digits > 2) return false;  // a width that could make a huge text
        if (j < n && text[j] == '.') {
            spec += text[j++];
            digits = 0;
            while (j < n && text[j] >= '0' && text[j] <= '9' && digits < 3) spec += text[j++], ++digits;
            if (digits > 2) return false;
        }
        // Length modifiers are read and dropped: every integer is printed
        // from a 64-bit value with "ll".
        while (j < n && std::strchr("hlz", text[j])) ++j;
        if (j >= n) return false;
        const char conv = text[j];
        if (std::strchr("diuxXo", conv)) {
            c.kind = MessageFormat::Arg::Integer;
            spec += "ll";
            spec += conv;
        } else if (conv == 's') {
            c.kind = MessageFormat::Arg::Text;
            spec += 's';
        } else {
            return false;
        }
        c.end = j + 1;
        c.spec = spec;
        out.push_back(c);
        i = j;
    }
    return true;
}

bool fits(const std::vector<Conversion>& conversions, std::initializer_list<MessageFormat::Arg> args) {
    if (conversions.size() != args.size()) return false;
    size_t k = 0;
    for (const MessageFormat::Arg& a : args)
        if (conversions[k++].kind != a.kind) return false;
    return true;
}

// The text between conversions with "%%" written as "%".
void appendLiteral(std::string& out, const char* text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < end && text[i + 1] == '%') ++i;
    }
}

std::string render(const char* text, const std::vector<Conversion>& conversions,
                   std::initializer_list<MessageFormat::Arg> args) {
    std::string out;
    size_t at = 0, k = 0;
    for (const MessageFormat::Arg& a : args) {
        const Conversion& c = conversions[k++];
        appendLiteral(out, text, at, c.begin);
        // The spec is ours: rebuilt above from accepted characters only,
        // with a width and a precision below 100.
        if (a.kind == MessageFormat::Arg::Integer) {
            char piece[128];
            int written = std::snprintf(piece, sizeof piece, c.spec.c_str(), static_cast<long long>(a.integer));
            if (written > 0) out.append(piece, static_cast<size_t>(written));
        } else {
            int size = std::snprintf(nullptr, 0, c.spec.c_str(), a.text.c_str());
            if (size > 0) {
                std::string s(static_cast<size_t>(size) + 1, '\0');
                std::snprintf(&s[0], s.size(), c.spec.c_str(), a.text.c_str());
                s.resize(static_cast<size_t>(size));
                out += s;
            }
        }
        at = c.end;
    }
    appendLiteral(out, text, at, std::strlen(text));
    return out;
}

}  // namespace

bool MessageFormat::matches(const char* text, std::initializer_list<Arg> args) {
    std::vector<Conversion> conversions;
    return text && parse(text, conversions) && fits(conversions, args);
}

std::string MessageFormat::fill(const char* text, const char* fallback, std::initializer_list<Arg> args) {
    std::vector<Conversion> conversions;
    if (text && parse(text, conversions) && fits(conversions, args)) return render(text, conversions, args);
    conversions.clear();
    if (!fallback) return std::string();
    if (parse(fallback, conversions) && fits(conversions, args)) return render(fallback, conversions, args);
    return fallback;
}
