#include "Common/JSON.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace {

typedef const char* Iter;

// Our parse context over picojson's parser. It differs from picojson's own in
// what the game relies on: every number becomes the number kind (never the
// integer kind), a number that does not fit a double fails the text instead
// of throwing, and arrays and objects alike count against the nesting cap.
// picojson ignores what set_number returns, so a refused number is also
// noted in a flag that the whole parse shares.
class ParseContext {
public:
    ParseContext(picojson::value* out, std::size_t depth, Iter at, Iter end, bool* refused)
        : out_(out), depth_(depth), at_(at), end_(end), refused_(refused) {}

    bool set_null() {
        *out_ = picojson::value();
        return true;
    }
    bool set_bool(bool b) {
        *out_ = picojson::value(b);
        return true;
    }
    // picojson reads an integral text as an integer first; the game wants the
    // number strtod would give. The integer is exact, so only the sign of a
    // zero is lost on the way, and it is taken back from the text.
    bool set_int64(int64_t i) {
        double d = static_cast<double>(i);
        if (i == 0 && at_ != end_ && *at_ == '-') d = -0.0;
        *out_ = picojson::value(d);
        return true;
    }
    bool set_number(double f) {
        if (!std::isfinite(f)) {
            *refused_ = true;
            return false;
        }
        *out_ = picojson::value(f);
        return true;
    }
    bool parse_string(picojson::input<Iter>& in) {
        *out_ = picojson::value(picojson::string_type, false);
        return picojson::_parse_string(out_->get<std::string>(), in);
    }
    bool parse_array_start() {
        if (depth_ == 0) return false;
        --depth_;
        *out_ = picojson::value(picojson::array_type, false);
        return true;
    }
    bool parse_array_item(picojson::input<Iter>& in, std::size_t) {
        picojson::array& a = out_->get<picojson::array>();
        a.push_back(picojson::value());
        in.skip_ws();
        ParseContext child(&a.back(), depth_, in.cur(), end_, refused_);
        return picojson::_parse(child, in);
    }
    bool parse_array_stop(std::size_t) {
        ++depth_;
        return true;
    }
    bool parse_object_start() {
        if (depth_ == 0) return false;
        --depth_;
        *out_ = picojson::value(picojson::object_type, false);
        return true;
    }
    bool parse_object_item(picojson::input<Iter>& in, const std::string& key) {
        picojson::object& o = out_->get<picojson::object>();
        in.skip_ws();
        ParseContext child(&o[key], depth_, in.cur(), end_, refused_);
        return picojson::_parse(child, in);
    }
    bool parse_object_stop() {
        ++depth_;
        return true;
    }

private:
    ParseContext(const ParseContext&) = delete;
    ParseContext& operator=(const ParseContext&) = delete;

    picojson::value* out_;
    std::size_t depth_;
    Iter at_;  // where this value's text starts
    Iter end_;
    bool* refused_;
};

const picojson::value* find(const picojson::object& object, const char* key) {
    if (!key) return nullptr;
    picojson::object::const_iterator it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

void appendInteger(std::string& out, int64_t i) {
    char buf[24];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, r.ptr);
}

// The text forms of the two numeric kinds. "%f" of the largest double is
// 317 characters. Most numbers in replies are whole, and "%f" of a whole
// number is its digits and ".000000", which is written without printf.
void appendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (d > -9.0e18 && d < 9.0e18 && d == std::trunc(d)) {
        if (d == 0.0 && std::signbit(d)) out += '-';
        appendInteger(out, static_cast<int64_t>(d));
        out += ".000000";
        return;
    }
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%f", d);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// picojson's escapes, byte for byte ("/" too, control bytes and DEL as
// \u00XX), with the runs between them appended whole: a stage's thousands
// of texts took most of a quest save one character at a time.
struct Escapes {
    // 0: the byte as it is; 1: \u00XX; otherwise the escape's second character.
    char of[256] = {};
    Escapes() {
        for (int c = 0; c < 0x20; ++c) of[c] = 1;
        of[0x7f] = 1;
        of[static_cast<unsigned char>('"')] = '"';
        of[static_cast<unsigned char>('\\')] = '\\';
        of[static_cast<unsigned char>('/')] = '/';
        of[static_cast<unsigned char>('\b')] = 'b';
        of[static_cast<unsigned char>('\f')] = 'f';
        of[static_cast<unsigned char>('\n')] = 'n';
        of[static_cast<unsigned char>('\r')] = 'r';
        of[static_cast<unsigned char>('\t')] = 't';
    }
};
const Escapes kEscapes;

void appendString(std::string& out, const std::string& s) {
    out.push_back('"');
    const char* p = s.data();
    const char* const end = p + s.size();
    const char* run = p;
    for (; p != end; ++p) {
        const char e = kEscapes.of[static_cast<unsigned char>(*p)];
        if (!e) continue;
        out.append(run, p);
        run = p + 1;
        if (e == 1) {
            static const char kHex[] = "0123456789abcdef";
            const unsigned char c = static_cast<unsigned char>(*p);
            const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(u, sizeof u);
        } else {
            const char pair[2] = {'\\', e};
            out.append(pair, sizeof pair);
        }
    }
    out.append(run, end);
    out.push_back('"');
}

void appendObject(std::string& out, const picojson::object& o);

// Kinds are tested integer first: picojson's is<double>() also holds for the
// integer kind, and its get<double>() would turn that value into a number.
void appendValue(std::string& out, const picojson::value& v) {
    if (v.is<int64_t>()) {
        appendInteger(out, v.get<int64_t>());
    } else if (v.is<double>()) {
        appendNumber(out, v.get<double>());
    } else if (v.is<std::string>()) {
        appendString(out, v.get<std::string>());
    } else if (v.is<bool>()) {
        out += v.get<bool>() ? "true" : "false";
    } else if (v.is<picojson::array>()) {
        const picojson::array& a = v.get<picojson::array>();
        out += '[';
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i) out += ',';
            appendValue(out, a[i]);
        }
        out += ']';
    } else if (v.is<picojson::object>()) {
        appendObject(out, v.get<picojson::object>());
    } else {
        out += "null";
    }
}

// Members in key order, no white space.
void appendObject(std::string& out, const picojson::object& o) {
    out += '{';
    bool first = true;
    for (const auto& member : o) {
        if (!first) out += ',';
        first = false;
        appendString(out, member.first);
        out += ':';
        appendValue(out, member.second);
    }
    out += '}';
}

int clampToInt(double d) {
    if (!(d > static_cast<double>(INT_MIN) - 1.0)) return INT_MIN;
    if (!(d < static_cast<double>(INT_MAX) + 1.0)) return INT_MAX;
    return static_cast<int>(d);  // truncates toward zero
}

int clampToInt(long long i) {
    if (i < INT_MIN) return INT_MIN;
    if (i > INT_MAX) return INT_MAX;
    return static_cast<int>(i);
}

}  // namespace

// ---- readers

std::string JSON::getString(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v) return std::string();
    if (v->is<std::string>()) return v->get<std::string>();
    if (v->is<picojson::array>()) return "array";
    if (v->is<picojson::object>()) return "object";
    std::string out;
    appendValue(out, *v);  // null, boolean, integer and number print as they serialize
    return out;
}

int JSON::getInteger(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v) return 0;
    if (v->is<int64_t>()) return clampToInt(static_cast<long long>(v->get<int64_t>()));
    if (v->is<double>()) return clampToInt(v->get<double>());
    if (v->is<bool>()) return v->get<bool>() ? 1 : 0;
    if (v->is<std::string>()) {
        long long n = std::strtoll(v->get<std::string>().c_str(), nullptr, 10);
        return clampToInt(n);
    }
    return 0;
}

double JSON::getDouble(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v) return 0.0;
    if (v->is<int64_t>()) return static_cast<double>(v->get<int64_t>());
    if (v->is<double>()) return v->get<double>();
    return 0.0;
}

bool JSON::getBool(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v) return false;
    if (v->is<picojson::null>()) return false;
    if (v->is<bool>()) return v->get<bool>();
    if (v->is<int64_t>()) return v->get<int64_t>() != 0;
    if (v->is<double>()) return v->get<double>() != 0.0;
    if (v->is<std::string>()) return !v->get<std::string>().empty();
    return true;  // array, object
}

picojson::array JSON::getArray(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v || !v->is<picojson::array>()) return picojson::array();
    return v->get<picojson::array>();
}

picojson::object JSON::getObject(const picojson::object& object, const char* key) {
    const picojson::value* v = find(object, key);
    if (!v || !v->is<picojson::object>()) return picojson::object();
    return v->get<picojson::object>();
}

// ---- writers

void JSON::setObject(picojson::object& object, const char* key, int value) {
    if (key) object[key] = picojson::value(static_cast<int64_t>(value));
}

void JSON::setObject(picojson::object& object, const char* key, bool value) {
    if (key) object[key] = picojson::value(value);
}

void JSON::setObject(picojson::object& object, const char* key, double value) {
    if (!key) return;
    // picojson's constructor throws on these; JSON has no text for them.
    object[key] = std::isfinite(value) ? picojson::value(value) : picojson::value();
}

void JSON::setObject(picojson::object& object, const char* key, const char* value) {
    if (key) object[key] = picojson::value(std::string(value ? value : ""));
}

void JSON::setObject(picojson::object& object, const char* key, std::string value) {
    if (key) object[key] = picojson::value(std::move(value));
}

void JSON::setObject(picojson::object& object, const char* key, picojson::array value) {
    if (key) object[key] = picojson::value(std::move(value));
}

void JSON::setObject(picojson::object& object, const char* key, picojson::object value) {
    if (key) object[key] = picojson::value(std::move(value));
}

void JSON::setArray(picojson::array& array, std::string value) { array.push_back(picojson::value(std::move(value))); }

void JSON::setArray(picojson::array& array, picojson::object value) {
    array.push_back(picojson::value(std::move(value)));
}

void JSON::setArray(picojson::array& array, int value) { array.push_back(picojson::value(static_cast<int64_t>(value))); }

void JSON::setArray(picojson::array& array, double value) {
    array.push_back(std::isfinite(value) ? picojson::value(value) : picojson::value());
}

// ---- whole texts

picojson::object JSON::JSONParse(const char* text) {
    if (!text) return picojson::object();
    return JSONParse(text, std::strlen(text));
}

picojson::object JSON::JSONParse(const char* text, std::size_t length) {
    picojson::object out;
    parseObject(text, length, out);
    return out;
}

bool JSON::JSONParse(const char* text, picojson::object& out) {
    return parseObject(text, text ? std::strlen(text) : 0, out);
}

bool JSON::parseObject(const char* text, std::size_t length, picojson::object& out) {
    out.clear();
    if (!text || length == 0) return false;
    Iter end = text + length;
    picojson::value root;
    try {
        picojson::input<Iter> in(text, end);
        bool refused = false;
        ParseContext ctx(&root, kMaxDepth, text, end, &refused);
        if (!picojson::_parse(ctx, in) || refused || !root.is<picojson::object>()) return false;
    } catch (const std::bad_alloc&) {
        // A reply too large to hold reads like any other unreadable text.
        return false;
    }
    out = std::move(root.get<picojson::object>());
    return true;
}

std::string JSON::serialize(const picojson::object& object) {
    std::string out;
    appendObject(out, object);
    return out;
}
