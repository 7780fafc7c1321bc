/*
 * Reads XML property lists into a tree of typed values. parse runs a recursive reader over the
 * text and hands back its tree, or a null value if any element fails. Scalars keep their text and
 * are converted when an as... method is called, while arrays and dictionaries sit behind shared
 * pointers. The accessors answer a wrong type or a missing key with an empty value, so callers can
 * chain lookups without checking each step.
 */
#include "engine/PropertyList.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"

namespace kite {

namespace {

// One shared null value that lookups can return by reference. Its own dict() is empty, so a chain
// such as p["a"]["b"] still works when "a" is missing.
const PropertyList& nullValue() {
    static const PropertyList v;
    return v;
}

// A small reader for the XML form: elements, text and the five entities.
class Reader {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader; parse holds both for the
    // same call.
    explicit Reader(const std::string& s) : s_(s) {}

    bool parseDocument(PropertyList* out) {
        skipMisc();
        // A failed openTag puts the position back, so value below sees the same first element
        // again.
        if (!openTag("plist")) {
            // Some writers leave the wrapper out.
            return value(out, 0);
        }
        skipMisc();
        if (!value(out, 0)) return false;
        skipMisc();
        return closeTag("plist");
    }

private:
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // compare throws if the start lies past the end of the text. Each move of i_ stops at the size
    // at the latest, which keeps this call valid at the end of input, where it simply finds no
    // match.
    bool startsWith(const char* p) const { return s_.compare(i_, std::char_traits<char>::length(p), p) == 0; }
    // Spaces, the XML declaration, doctype and comments.
    void skipMisc() {
        while (true) {
            skipSpace();
            if (startsWith("<?")) {
                size_t e = s_.find("?>", i_);
                i_ = e == std::string::npos ? s_.size() : e + 2;
            } else if (startsWith("<!--")) {
                // Comments are tested before the general "<!" case because they may contain a ">"
                // that would end that case too early. An unterminated one moves to the end of the
                // text, and the next element read then fails.
                size_t e = s_.find("-->", i_);
                i_ = e == std::string::npos ? s_.size() : e + 3;
            } else if (startsWith("<!")) {
                size_t e = s_.find('>', i_);
                i_ = e == std::string::npos ? s_.size() : e + 1;
            } else {
                return;
            }
        }
    }
    // "<name ...>" (attributes skipped); selfClosing tells "<name/>".
    bool openTag(const char* name, bool* selfClosing = nullptr) {
        // Remembered before anything is skipped, so a mismatch leaves the reader exactly where it
        // was. A self-closing tag also counts as a mismatch when the caller passes no selfClosing
        // pointer, since that caller expects content.
        size_t save = i_;
        std::string tag;
        bool sc = false;
        if (!readOpen(&tag, &sc) || tag != name) {
            i_ = save;
            return false;
        }
        if (selfClosing) *selfClosing = sc;
        else if (sc) {
            i_ = save;
            return false;
        }
        return true;
    }
    bool readOpen(std::string* tag, bool* selfClosing) {
        skipMisc();
        if (i_ >= s_.size() || s_[i_] != '<' || startsWith("</")) return false;
        size_t e = s_.find('>', i_);
        if (e == std::string::npos) return false;
        std::string inner = s_.substr(i_ + 1, e - i_ - 1);
        *selfClosing = !inner.empty() && inner.back() == '/';
        // The slash goes before the name is cut at the first blank, so "string/" becomes "string"
        // and "plist version=..." becomes "plist".
        if (*selfClosing) inner.pop_back();
        size_t sp = inner.find_first_of(" \t\r\n");
        *tag = inner.substr(0, sp);
        i_ = e + 1;
        return true;
    }
    bool closeTag(const char* name) {
        skipMisc();
        // The closing bracket is left out of the comparison and searched for separately, so blanks
        // between the name and the bracket are accepted.
        std::string want = std::string("</") + name;
        if (!startsWith(want.c_str())) return false;
        size_t e = s_.find('>', i_);
        if (e == std::string::npos) return false;
        i_ = e + 1;
        return true;
    }
    // Text up to the next "<", entities decoded.
    bool text(std::string* out) {
        // A "<" must follow, because text is read only inside an element that still has to be
        // closed. An empty element gives an empty string and succeeds.
        size_t e = s_.find('<', i_);
        if (e == std::string::npos) return false;
        const std::string raw = s_.substr(i_, e - i_);
        i_ = e;
        out->clear();
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '&') {
                *out += raw[k];
                continue;
            }
            size_t semi = raw.find(';', k);
            // An ampersand with no semicolon after it is kept as an ordinary character.
            if (semi == std::string::npos) {
                *out += raw[k];
                continue;
            }
            std::string ent = raw.substr(k + 1, semi - k - 1);
            if (ent == "amp") *out += '&';
            else if (ent == "lt") *out += '<';
            else if (ent == "gt") *out += '>';
            else if (ent == "quot") *out += '"';
            else if (ent == "apos") *out += '\'';
            else if (!ent.empty() && ent[0] == '#') {
                // Both "#65" and "#x41" give "A"; the offset skips the "#" or "#x" before the
                // digits. Codes outside 1..127 become "?".
                long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X') ? std::strtol(ent.c_str() + 2, nullptr, 16)
                                                                              : std::strtol(ent.c_str() + 1, nullptr, 10);
                if (cp > 0 && cp < 0x80) *out += static_cast<char>(cp);
                else *out += '?';
            } else {
                *out += raw.substr(k, semi - k + 1);
            }
            // Stops on the semicolon; the loop's own increment then steps past it.
            k = semi;
        }
        return true;
    }
    bool value(PropertyList* out, int depth) {
        // The root has depth 0 and each array or dict adds one, so this bounds the recursion and
        // with it the stack that hostile or broken nesting could use.
        if (depth > PropertyList::kMaxDepth) return false;
        std::string tag;
        bool sc = false;
        if (!readOpen(&tag, &sc)) return false;
        if (tag == "true" || tag == "false") {
            *out = PropertyList::makeString(PropertyList::Boolean, tag);
            return sc || closeTag(tag.c_str());
        }
        static const std::map<std::string, PropertyList::Type> scalars = {
            {"string", PropertyList::String}, {"real", PropertyList::Real},  {"integer", PropertyList::Integer},
            {"date", PropertyList::Date},     {"data", PropertyList::Data}, {"key", PropertyList::String}};
        auto sit = scalars.find(tag);
        if (sit != scalars.end()) {
            std::string t;
            // A self-closing scalar has no text or closing tag to read and yields the empty
            // string.
            if (!sc && (!text(&t) || !closeTag(tag.c_str()))) return false;
            *out = PropertyList::makeString(sit->second, t);
            return true;
        }
        if (tag == "array") {
            std::vector<PropertyList> items;
            if (!sc) {
                while (true) {
                    skipMisc();
                    // Any closing tag ends the loop, and closeTag then checks that it is the
                    // array's own. At the end of the input value fails, so a truncated array
                    // cannot loop forever.
                    if (startsWith("</")) break;
                    PropertyList item;
                    if (!value(&item, depth + 1)) return false;
                    items.push_back(std::move(item));
                }
                if (!closeTag("array")) return false;
            }
            *out = PropertyList::makeArray(std::move(items));
            return true;
        }
        if (tag == "dict") {
            std::map<std::string, PropertyList> members;
            if (!sc) {
                while (true) {
                    skipMisc();
                    if (startsWith("</")) break;
                    std::string key;
                    bool ksc = false;
                    if (!openTag("key", &ksc)) return false;
                    if (!ksc && (!text(&key) || !closeTag("key"))) return false;
                    PropertyList v;
                    if (!value(&v, depth + 1)) return false;
                    // A repeated key replaces the earlier value.
                    members[key] = std::move(v);
                }
                if (!closeTag("dict")) return false;
            }
            *out = PropertyList::makeDict(std::move(members));
            return true;
        }
        // An unknown element fails, and the failure passes up through the enclosing containers to
        // the whole document.
        return false;
    }

    const std::string& s_;
    size_t i_ = 0;
};

}  // namespace

PropertyList PropertyList::makeString(Type t, std::string text) {
    PropertyList p;
    p.type_ = t;
    // Taken before the text is moved into text_, after which the parameter's content can no longer
    // be relied on.
    p.flag_ = t == Boolean && text == "true";
    p.text_ = std::move(text);
    return p;
}

PropertyList PropertyList::makeArray(std::vector<PropertyList> items) {
    PropertyList p;
    p.type_ = Array;
    // Copies of a PropertyList share this container, which keeps them cheap. The public accessors
    // give const references, so one copy cannot change another through them.
    p.array_ = std::make_shared<std::vector<PropertyList>>(std::move(items));
    return p;
}

PropertyList PropertyList::makeDict(std::map<std::string, PropertyList> members) {
    PropertyList p;
    p.type_ = Dict;
    p.dict_ = std::make_shared<std::map<std::string, PropertyList>>(std::move(members));
    return p;
}

PropertyList PropertyList::parse(const std::string& xml) {
    PropertyList out;
    Reader r(xml);
    // The reader may already have filled out when it fails, for instance on a missing closing
    // plist tag; returning a fresh value drops that partial tree.
    if (!r.parseDocument(&out)) return {};
    return out;
}

PropertyList PropertyList::loadFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getFileData(name, &bytes)) return {};
    return parse(std::string(bytes.begin(), bytes.end()));
}

const std::string& PropertyList::asString() const {
    static const std::string empty;
    // A Boolean gives the empty string here, although it keeps its text internally.
    return type_ == String || type_ == Real || type_ == Integer || type_ == Date || type_ == Data ? text_ : empty;
}

double PropertyList::asDouble() const {
    if (type_ == Boolean) return flag_ ? 1 : 0;
    if (type_ != Real && type_ != Integer && type_ != String) return 0;
    // strtod reads the leading number and ignores the rest, so "12px" gives 12 and text without a
    // number gives 0.
    return std::strtod(text_.c_str(), nullptr);
}

float PropertyList::asFloat() const {
    double d = asDouble();
    if (!std::isfinite(d)) return 0;
    // Converting a double beyond the float range is undefined, so 1e40 is brought to FLT_MAX
    // before the cast.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

int PropertyList::asInt() const {
    double d = asDouble();
    if (!std::isfinite(d)) return 0;
    if (d > 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int. Values in range are cut
    // towards zero: 3.9 gives 3 and -3.9 gives -3.
    if (d < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

bool PropertyList::asBool() const {
    if (type_ == Boolean) return flag_;
    // Other types go by their number, so a String "1" is true while a String "true" reads as 0 and
    // is false.
    return asDouble() != 0;
}

const std::vector<PropertyList>& PropertyList::array() const {
    // Static, so the reference stays valid after the call when the type does not match.
    static const std::vector<PropertyList> empty;
    return type_ == Array && array_ ? *array_ : empty;
}

const std::map<std::string, PropertyList>& PropertyList::dict() const {
    static const std::map<std::string, PropertyList> empty;
    return type_ == Dict && dict_ ? *dict_ : empty;
}

bool PropertyList::has(const std::string& key) const { return dict().count(key) != 0; }

const PropertyList& PropertyList::operator[](const std::string& key) const {
    // On a value that is not a dictionary dict() is empty, and the lookup ends in the shared null
    // value.
    const auto& d = dict();
    auto it = d.find(key);
    return it == d.end() ? nullValue() : it->second;
}

}  // namespace kite
