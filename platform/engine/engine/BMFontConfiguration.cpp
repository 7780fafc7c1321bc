/*
 * Turns descriptor text into lookup tables for glyphs and kerning and shares each parsed result
 * through a process-wide cache. load() checks the cache, then locates and reads the file, derives
 * the page's folder from the path found and passes text and folder to parse(), which splits each
 * line into a tag and its fields and stores those it knows. Numbers are read leniently, with
 * fallbacks and clamping, so one damaged field does not stop the parse.
 */
#include "engine/BMFontConfiguration.h"

#include <cstdlib>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace kite {

namespace {

// A static inside the function is built on first use, so callers do not depend on the order of
// static initialisation.
std::unordered_map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const BMFontConfiguration>> c;
    return c;
}

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string* tag) {
    // For `char id=65 x="10"` the tag is char and the map holds id 65 and x 10; a repeated key
    // keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    *tag = line.substr(s, i - s);
    while (i < line.size()) {
        skipSpace();
        size_t k = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(k, i - k);
        // A word without '=' is dropped, and the next pass starts at the space after it.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            size_t e = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line.
            if (e == std::string::npos) e = line.size();
            value = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            size_t v = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v, i - v);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

long number(const std::map<std::string, std::string>& f, const char* key, long fallback = 0) {
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    // strtol stops at the first non-digit, so "12px" gives 12, while text with no leading number
    // leaves end at the start and yields the fallback.
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return fallback;
    // Pixel values of any real font stay far inside this.
    if (v < -1000000) v = -1000000;
    if (v > 1000000) v = 1000000;
    return v;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& base) {
    auto cfg = std::make_shared<BMFontConfiguration>();
    std::istringstream in(text);
    std::string line, tag;
    while (std::getline(in, line)) {
        auto f = fields(line, &tag);
        if (tag == "common") {
            cfg->lineHeight_ = static_cast<int>(number(f, "lineHeight"));
            cfg->base_ = static_cast<int>(number(f, "base"));
        } else if (tag == "page") {
            // Only page 0 is used; its name never leaves the descriptor's folder.
            if (number(f, "id") == 0 && f.count("file")) {
                std::string name = baseName(f["file"]);
                if (!name.empty() && name != "." && name != "..") cfg->atlasName_ = base + name;
            }
        } else if (tag == "char") {
            // The -1 fallback makes a line without an id fail the range check instead of defining
            // character 0.
            long id = number(f, "id", -1);
            if (id < 0 || id > 0x10ffff || cfg->glyphs_.size() >= kMaxGlyphs) continue;
            Glyph g;
            g.rect = Rect(static_cast<float>(number(f, "x")), static_cast<float>(number(f, "y")),
                          static_cast<float>(number(f, "width")), static_cast<float>(number(f, "height")));
            g.xOffset = static_cast<int>(number(f, "xoffset"));
            g.yOffset = static_cast<int>(number(f, "yoffset"));
            g.xAdvance = static_cast<int>(number(f, "xadvance"));
            cfg->glyphs_[static_cast<uint32_t>(id)] = g;
        } else if (tag == "kerning") {
            long a = number(f, "first", -1), b = number(f, "second", -1);
            if (a < 0 || b < 0 || a > 0x10ffff || b > 0x10ffff || cfg->kerning_.size() >= kMaxGlyphs) continue;
            // Widened to 64 bits before the shift so the pair packs without loss: first 65 and
            // second 66 become 65 * 2^32 + 66, the same key kerning() builds.
            cfg->kerning_[(static_cast<uint64_t>(a) << 32) | static_cast<uint64_t>(b)] =
                static_cast<int>(number(f, "amount"));
        }
    }
    if (cfg->atlasName_.empty() || cfg->glyphs_.empty()) return nullptr;
    return cfg;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    auto it = cache().find(fntFile);
    if (it != cache().end()) return it->second;
    FileUtils::Location where = FileUtils::getInstance()->locate(fntFile);
    std::vector<uint8_t> bytes;
    if (!where.found() || !FileUtils::getInstance()->getFileData(where, &bytes)) {
        engineLog("bitmap font %s not found", fntFile.c_str());
        return nullptr;
    }
    // The page sits beside the descriptor: same folder, or same asset folder.
    size_t slash = where.path.find_last_of('/');
    // The slash is kept so that the page name can simply be appended: fonts/a.fnt gives fonts/.
    std::string base = slash == std::string::npos ? std::string() : where.path.substr(0, slash + 1);
    auto cfg = parse(std::string(bytes.begin(), bytes.end()), base);
    if (!cfg) {
        engineLog("bitmap font %s has no page or no characters", fntFile.c_str());
        return nullptr;
    }
    // Only successes are stored, so a failed load is tried again on the next call.
    cache()[fntFile] = cfg;
    return cfg;
}

// Holders of a shared_ptr keep their configuration; later loads parse the file again.
void BMFontConfiguration::purgeCache() { cache().clear(); }

// The pointer refers into this object's map, so it lasts only as long as the configuration does.
const BMFontConfiguration::Glyph* BMFontConfiguration::glyph(uint32_t id) const {
    auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    auto it = kerning_.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kerning_.end() ? 0 : it->second;
}

}  // namespace kite
