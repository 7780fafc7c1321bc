// A bitmap font descriptor (".fnt", the text form): line height, the page
// picture and each character's rectangle, offsets and advance, in pixels
// of the page; kerning pairs.
//
//   auto cfg = kite::BMFontConfiguration::load("fontRarity.fnt");
//   if (cfg) cfg->glyph('A');
//
// The page's file name is taken without any folder part and looked for
// beside the descriptor. Lines that cannot be read are skipped; a
// descriptor without a page or without characters is refused. Parsed
// descriptors are kept by name for the process. Game thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace kite {

class BMFontConfiguration {
public:
    struct Glyph {
        Rect rect;  // pixels of the page, rows from the top
        int xOffset = 0, yOffset = 0, xAdvance = 0;
    };

    // Cached; null when the file cannot be read or makes no font.
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
    // Parses descriptor text; pagePathBase is prepended to the page name.
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& pagePathBase);
    static void purgeCache();

    const Glyph* glyph(uint32_t id) const;
    int kerning(uint32_t first, uint32_t second) const;
    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    // Where the page picture is looked for.
    const std::string& getAtlasName() const { return atlasName_; }
    size_t glyphCount() const { return glyphs_.size(); }

    static constexpr size_t kMaxGlyphs = 65536;

private:
    int lineHeight_ = 0, base_ = 0;
    std::string atlasName_;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<uint64_t, int> kerning_;
};

}  // namespace kite
