/*
 * Keeps name/value pairs in a sorted map, filled by set or from raw header lines, and reads them
 * back as text or numbers. The numeric getters share one strict parser and give the caller's
 * fallback whenever it refuses. Names are stored and compared exactly as given.
 */
#include "zephra/base/net/WebHeaderCollection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zephraBase {
namespace Net {

namespace {
const size_t kMaxLine = 8191;

// Accepts text only when all of it is one decimal number: "12 " gives 12, "12a" and "" fail, and a
// value beyond 64 bits fails through errno. out is written only on success.
bool parseInt64(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str()) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    out = v;
    return true;
}
}  // namespace

WebHeaderCollection::~WebHeaderCollection() = default;

void WebHeaderCollection::dispose() { map_.clear(); }

bool WebHeaderCollection::set(const std::string& name, const std::string& value) {
    map_[name] = value;
    return true;
}

WebHeaderCollection::const_iterator WebHeaderCollection::get(const std::string& name) const { return map_.find(name); }

bool WebHeaderCollection::containsKey(const std::string& name) const { return map_.count(name) != 0; }

std::string WebHeaderCollection::getString(const std::string& name, const std::string& fallback) const {
    auto it = map_.find(name);
    return it == map_.end() ? fallback : it->second;
}

int WebHeaderCollection::getInt(const std::string& name, int fallback) const {
    int64_t v = 0;
    auto it = map_.find(name);
    if (it == map_.end() || !parseInt64(it->second, v)) return fallback;
    // Checked before narrowing: "3000000000" parses as 64 bits but does not fit an int, so the
    // fallback is returned.
    if (v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

int64_t WebHeaderCollection::getInt64(const std::string& name, int64_t fallback) const {
    int64_t v = 0;
    auto it = map_.find(name);
    if (it == map_.end() || !parseInt64(it->second, v)) return fallback;
    return v;
}

void WebHeaderCollection::getCombinedString(std::string& out) const {
    bool first = true;
    for (const auto& kv : map_) {
        if (!first) out += '&';
        first = false;
        out += kv.first;
        out += '=';
        out += kv.second;
    }
}

const WebHeaderCollection::Map::value_type* WebHeaderCollection::storeCombinedHttpHeader(const char* line) {
    if (!line) return nullptr;
    // Bytes below 33 (spaces, CR, LF) are trimmed; the unsigned casts keep bytes from 0x80 up from
    // counting as negative.
    std::string copy(line, strnlen(line, kMaxLine));
    while (!copy.empty() && static_cast<unsigned char>(copy.back()) < 33) copy.pop_back();
    size_t colon = copy.find(':');
    if (colon == std::string::npos) return nullptr;
    size_t v = colon + 1;
    while (v < copy.size() && static_cast<unsigned char>(copy[v]) < 33) ++v;
    auto it = map_.insert_or_assign(copy.substr(0, colon), copy.substr(v)).first;
    // Map nodes do not move: the pointer holds until this pair is removed, though a repeated name
    // changes its value.
    return &*it;
}

size_t WebHeaderCollection::count() const { return map_.size(); }

WebHeaderCollection::const_iterator WebHeaderCollection::elementsBegin() const { return map_.begin(); }

WebHeaderCollection::const_iterator WebHeaderCollection::elementsEnd() const { return map_.end(); }

}  // namespace Net
}  // namespace zephraBase
