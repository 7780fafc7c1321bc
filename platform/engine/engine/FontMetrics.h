// Text measurement for TrueType labels: FreeType over the configured CJK
// font (every font name maps to it), or a fixed metric that tests select so
// layout formulas come out exact.
//
//   kite::FontMetrics::getInstance()->useFixedMetric();   // 0.5 em a character, 1 em a line
//   float w = kite::FontMetrics::getInstance()->measure("abc", 12);   // 18
//
// FreeType measures at the label's pixel size (points x content scale,
// fractional sizes kept) and a line's width is rounded up to whole pixels,
// as a text texture would be; results are in points. When the font file
// cannot be opened, the fixed metric is used and one line is logged.
//
// renderLine draws a line the way measure() lays it out, for screenshots:
//   kite::FontMetrics::LineCoverage line = metrics->renderLine("Lv 12", 10.5f);
//   // line.width x line.height pixels of 8-bit coverage, rows from the top
// Game thread only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class FontMetrics {
public:
    static FontMetrics* getInstance();
    ~FontMetrics();

    void useFixedMetric(float emAdvance = 0.5f, float emLineHeight = 1.0f);
    void useFreeType();
    bool isFixed() const { return fixed_; }
    // Default: the build's CJK font.
    void setFontFile(const std::string& path);
    const std::string& fontFile() const { return fontFile_; }

    // One character's advance, in points at `size` points.
    float advance(uint32_t codepoint, float size);
    float lineHeight(float size);
    // A single line's width (line breaks count as nothing).
    float measure(const std::string& utf8, float size);

    // A line of text as 8-bit coverage at the label's pixel size (points x
    // content scale): ceil(measure) x ceil(lineHeight) pixels, rows from the
    // top. FreeType draws each glyph on one baseline at the advances measure
    // adds up; under the fixed metric each visible character is a box inside
    // its advance, so a picture still shows where text sits.
    struct LineCoverage {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;  // width x height
    };
    LineCoverage renderLine(const std::string& utf8, float size);

private:
    FontMetrics();
    bool openFace();
    void closeFace();
    float pixelScale() const;
    void setPixelSize(float px);
    bool fixed_ = false;
    float emAdvance_ = 0.5f, emLine_ = 1.0f;
    std::string fontFile_;
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    bool faceFailed_ = false;
    long sizeKey_ = -1;        // current pixel size in 1/64
    std::unordered_map<uint64_t, float> advances_;  // (size key, code point) -> pixels
};

}  // namespace kite
