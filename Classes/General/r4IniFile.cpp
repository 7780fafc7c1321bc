#include "General/r4IniFile.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "zephra/base/io/ZPFile.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("General/r4IniFile");

// At most kMaxPiece bytes of the text, ending on a character boundary.
std::string piece(const char* text, std::size_t length) {
    return std::string(text, FixedText::cutLength(text, length, r4IniFile::kMaxPiece));
}

// A value piece: the cut may end it on a CR that was inside the line, which
// a save would write before the line's own CR LF and a reload would then drop;
// dropped here, the value is the same before and after a save and a reload.
std::string valuePiece(const char* text, std::size_t length) {
    std::string out = piece(text, length);
    while (!out.empty() && out.back() == '\r') out.pop_back();
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string name(const char* text) {
    return upper(piece(text, std::strlen(text)));
}

bool blank(const char* line) {
    for (const char* p = line; *p; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\n') return false;
    return true;
}

// The length of the text without its trailing CR and LF bytes.
std::size_t withoutLineEnd(const char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    return n;
}

// The next line of the file as a text of at most 1023 bytes, its line
// break included: a longer physical line comes as several.
bool nextLine(const std::vector<uint8_t>& bytes, std::size_t& at, char (&line)[1024]) {
    if (at >= bytes.size()) return false;
    std::size_t n = 0;
    while (at < bytes.size() && n < sizeof line - 1) {
        char c = static_cast<char>(bytes[at++]);
        line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = '\0';
    return true;
}

}  // namespace

r4IniFile::~r4IniFile() = default;

void r4IniFile::setPath(const char* path) {
    path_.assign(path, FixedText::cutLength(path, std::strlen(path), kMaxPath));
}

int r4IniFile::Load_FromFile(const char* path) {
    if (!path) {
        Print_Msg(2, kSource, __LINE__, "%s file error", path_.c_str());
        return 0;
    }
    setPath(path);
    std::vector<uint8_t> bytes;
    zephraBase::IO::File::ReadError why = zephraBase::IO::File::ReadError::None;
    if (!zephraBase::IO::File::readAll(path, bytes, INT32_MAX, &why) &&
        why == zephraBase::IO::File::ReadError::Missing) {
        Print_Msg(2, kSource, __LINE__, "%s file error", path_.c_str());
        return 0;
    }
    sections_.clear();

    char line[1024];
    int number = 0;
    r4IniSection* current = nullptr;
    std::size_t at = 0;
    while (nextLine(bytes, at, line)) {
        ++number;
        if (line[0] == '#' || line[0] == ';' || blank(line)) continue;
        std::string shown(line, withoutLineEnd(line));
        if (const char* equals = std::strchr(line, '=')) {
            if (!current) {
                Print_Msg(2, kSource, __LINE__, "%s line = %d %s no section2", path_.c_str(), number, shown.c_str());
                break;
            }
            std::string key = upper(piece(line, static_cast<std::size_t>(equals - line)));
            const char* value = equals + 1;
            current->keys[key] = valuePiece(value, withoutLineEnd(value));
            continue;
        }
        if (const char* open = std::strchr(line, '[')) {
            const char* close = std::strchr(open + 1, ']');
            if (!close) {
                Print_Msg(2, kSource, __LINE__, "%s line =%d %s section error", path_.c_str(), number, shown.c_str());
                break;
            }
            current = &sections_[upper(piece(open + 1, static_cast<std::size_t>(close - open - 1)))];
            continue;
        }
        if (!current) {
            Print_Msg(2, kSource, __LINE__, "%s line = %d %s no section", path_.c_str(), number, shown.c_str());
            break;
        }
    }
    return 1;
}

int r4IniFile::Save_File(const char* path) {
    if (!path) {
        Print_Msg(2, kSource, __LINE__, "%s file error", path_.c_str());
        return 0;
    }
    setPath(path);
    // A section line keeps its "]" even at the longest name: cut, it would
    // stop every later read of the file at that line.
    std::string text;
    for (const auto& section : sections_) {
        text += "[" + section.first + "]\r\n";
        for (const auto& key : section.second.keys) {
            std::string entry = key.first + "=" + key.second;
            if (entry.size() > 255) entry.resize(FixedText::cutLength(entry.data(), entry.size(), 255));
            text += entry + "\r\n";
        }
    }
    if (!zephraBase::IO::File::replace(path, text.data(), text.size())) {
        Print_Msg(2, kSource, __LINE__, "%s file error", path_.c_str());
        return 0;
    }
    return 1;
}

const std::string* r4IniFile::find(const char* section, const char* key) const {
    if (!section || !key) return nullptr;
    auto s = sections_.find(name(section));
    if (s == sections_.end()) return nullptr;
    auto k = s->second.keys.find(name(key));
    if (k == s->second.keys.end() || k->second.empty()) return nullptr;
    return &k->second;
}

const char* r4IniFile::Read_String(const char* section, const char* key, const char* defaultValue) const {
    const std::string* value = find(section, key);
    return value ? value->c_str() : defaultValue;
}

int r4IniFile::Read_Integer(const char* section, const char* key, int defaultValue) const {
    const std::string* value = find(section, key);
    return value ? std::atoi(value->c_str()) : defaultValue;
}

float r4IniFile::Read_Float(const char* section, const char* key, float defaultValue) const {
    const std::string* value = find(section, key);
    if (!value) return defaultValue;
    // A float holds less than strtod reads: out of its range the nearest
    // float, never an infinity; "inf" and "nan" read as 0.
    const double d = std::strtod(value->c_str(), nullptr);
    if (!std::isfinite(d)) return 0.0f;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

bool r4IniFile::Read_Bool(const char* section, const char* key, bool defaultValue) const {
    const std::string* value = find(section, key);
    return value ? std::atoi(value->c_str()) != 0 : defaultValue;
}

bool r4IniFile::store(const char* section, const char* key, const std::string& value, const char* writer) {
    if (!section || !key) {
        Print_Msg(2, kSource, __LINE__, "%s %s error", path_.c_str(), writer);
        return false;
    }
    sections_[name(section)].keys[name(key)] = valuePiece(value.data(), value.size());
    return true;
}

void r4IniFile::Write_String(const char* section, const char* key, const char* value) {
    if (!section || !key) {
        store(section, key, "", "Write_String");
        return;
    }
    if (!value) return;
    store(section, key, value, "Write_String");
}

void r4IniFile::Write_Integer(const char* section, const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    store(section, key, text, "Write_Integer");
}

void r4IniFile::Write_Float(const char* section, const char* key, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    store(section, key, text, "Write_Float");
}

void r4IniFile::Write_Bool(const char* section, const char* key, bool value) {
    store(section, key, value ? "1" : "0", "Write_Bool");
}

int r4IniFile::Get_NumKey(const char* section) const {
    if (!section) return 0;
    auto s = sections_.find(name(section));
    return s == sections_.end() ? 0 : s->second.Get_NumKey();
}
