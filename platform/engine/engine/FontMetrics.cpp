/*
 * Measures text and draws it as coverage, either from a FreeType face or from a fixed metric. The
 * face is opened lazily by the first call that needs it, and a failure is remembered so that later
 * calls fall straight back to the fixed metric. One face serves all sizes, so its current pixel
 * size is shared state that must be set before face metrics or glyphs are read. renderLine takes
 * its picture size from measure and lineHeight and moves its pen by advance, which keeps drawing
 * and layout in agreement.
 */
#include "engine/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

#ifndef MIVET_FONT_FILE
#define MIVET_FONT_FILE ""
#endif

namespace kite {

FontMetrics* FontMetrics::getInstance() {
    static FontMetrics metrics;
    return &metrics;
}

FontMetrics::FontMetrics() : fontFile_(MIVET_FONT_FILE) {}

FontMetrics::~FontMetrics() {
    closeFace();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void FontMetrics::useFixedMetric(float emAdvance, float emLineHeight) {
    fixed_ = true;
    emAdvance_ = emAdvance;
    emLine_ = emLineHeight;
}

void FontMetrics::useFreeType() { fixed_ = false; }

void FontMetrics::setFontFile(const std::string& path) {
    // The same path changes nothing, a remembered failure included; a new path clears the failure,
    // so the next measurement tries to open it.
    if (path == fontFile_) return;
    closeFace();
    fontFile_ = path;
    faceFailed_ = false;
}

void FontMetrics::closeFace() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    face_ = nullptr;
    // The size key and the cached advances belong to the closed face. Left in place, they would
    // make the next face skip its size setting and return the old font's widths.
    sizeKey_ = -1;
    advances_.clear();
}

bool FontMetrics::openFace() {
    if (face_) return true;
    if (faceFailed_) return false;
    if (!library_) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            faceFailed_ = true;
            engineLog("FreeType could not start; labels use the fixed metric");
            return false;
        }
        library_ = lib;
    }
    FT_Face face = nullptr;
    if (fontFile_.empty() || FT_New_Face(static_cast<FT_Library>(library_), fontFile_.c_str(), 0, &face) != 0) {
        faceFailed_ = true;
        engineLog("font %s could not be opened; labels use the fixed metric", fontFile_.c_str());
        return false;
    }
    face_ = face;
    return true;
}

float FontMetrics::pixelScale() const {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1;
}

void FontMetrics::setPixelSize(float px) {
    // Sizes are held in 1/64 pixel: 10.5 points at scale 2 is 21 pixels, key 1344. At 72 dpi a
    // point equals a pixel, so FreeType takes the key as it is.
    long key = std::lround(px * 64);
    if (key == sizeKey_) return;
    FT_Set_Char_Size(static_cast<FT_Face>(face_), 0, key, 72, 72);
    sizeKey_ = key;
}

float FontMetrics::advance(uint32_t codepoint, float size) {
    if (size <= 0) return 0;
    if (fixed_ || !openFace()) return emAdvance_ * size;
    const float px = size * pixelScale();
    setPixelSize(px);
    // The size sits in the high 32 bits and the character in the low ones, so advances for several
    // sizes share one table. They are stored in pixels and divided by the scale on the way out.
    const uint64_t key = (static_cast<uint64_t>(sizeKey_) << 32) | codepoint;
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second / pixelScale();
    auto* face = static_cast<FT_Face>(face_);
    // A character the font lacks gives glyph 0, so the missing-glyph advance is measured.
    FT_UInt glyph = FT_Get_Char_Index(face, codepoint);
    FT_Fixed adv = 0;
    float out = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_DEFAULT, &adv) == 0) out = static_cast<float>(adv) / 65536.0f;
    advances_[key] = out;
    return out / pixelScale();
}

float FontMetrics::lineHeight(float size) {
    if (size <= 0) return 0;
    if (fixed_ || !openFace()) return emLine_ * size;
    setPixelSize(size * pixelScale());
    auto* face = static_cast<FT_Face>(face_);
    float px = std::ceil(static_cast<float>(face->size->metrics.height) / 64.0f);
    return px / pixelScale();
}

float FontMetrics::measure(const std::string& text, float size) {
    float sum = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        if (cp == '\n' || cp == '\r') continue;
        sum += advance(cp, size);
    }
    // Tested after the loop because advance is what tries to open the face. Fixed widths are
    // returned unrounded.
    if (fixed_ || faceFailed_) return sum;
    float scale = pixelScale();
    // The small subtraction absorbs float noise: a sum of 18.0004 pixels stays 18, while 18.3
    // becomes 19.
    return std::ceil(sum * scale - 1e-3f) / scale;
}

namespace {

// Characters that leave no mark.
bool isBlank(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xa0; }

// A picture side in pixels from a size in points; huge sizes are capped so a
// wild font size cannot ask for gigabytes.
int pixelSide(float points, float scale, int cap) {
    double px = std::ceil(static_cast<double>(points) * scale - 1e-3);
    // Written as a negation so that NaN also gives 0.
    if (!(px > 0)) return 0;
    return px > cap ? cap : static_cast<int>(px);
}

}  // namespace

FontMetrics::LineCoverage FontMetrics::renderLine(const std::string& text, float size) {
    LineCoverage out;
    if (size <= 0 || text.empty()) return out;
    const float scale = pixelScale();
    out.width = pixelSide(measure(text, size), scale, 8192);
    out.height = pixelSide(lineHeight(size), scale, 2048);
    if (out.width <= 0 || out.height <= 0) return LineCoverage();
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    auto put = [&](int x, int y, uint8_t v) {
        // Glyphs may reach past their advance or the line box; whatever falls outside the picture
        // is dropped.
        if (x < 0 || y < 0 || x >= out.width || y >= out.height) return;
        uint8_t& d = out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)];
        d = std::max(d, v);  // overlapping glyphs keep the stronger ink
    };
    double pen = 0;
    // Example at 20 points, scale 1 and 0.5 em: the picture is 10 x 20, and the first character
    // fills columns 1 to 8 and rows 4 to 16.
    if (fixed_ || !openFace()) {
        // A box a character: 12% of the advance free on each side, from 20%
        // to 85% of the line's height.
        const int y0 = static_cast<int>(std::lround(out.height * 0.2));
        const int y1 = static_cast<int>(std::lround(out.height * 0.85));
        for (size_t i = 0; i < text.size();) {
            uint32_t cp = utf8::next(text, i);
            if (cp == '\n' || cp == '\r') continue;
            const double adv = static_cast<double>(advance(cp, size)) * scale;
            if (!isBlank(cp)) {
                int x0 = static_cast<int>(std::lround(pen + adv * 0.12));
                // At least one pixel wide, so tiny text still leaves a mark.
                int x1 = std::max(x0 + 1, static_cast<int>(std::lround(pen + adv * 0.88)));
                for (int y = y0; y < std::max(y1, y0 + 1); ++y)
                    for (int x = x0; x < x1; ++x) put(x, y, 255);
            }
            pen += adv;
        }
        return out;
    }
    auto* face = static_cast<FT_Face>(face_);
    setPixelSize(size * scale);
    // The face's ascent-to-descent box centred in the line.
    const double asc = face->size->metrics.ascender / 64.0, desc = face->size->metrics.descender / 64.0;
    // The descender is normally negative. With height 24, ascent 15 and descent -5 the baseline is
    // row 17, leaving two rows free above and below.
    const int baseline = static_cast<int>(std::lround((out.height + asc + desc) / 2));
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        if (cp == '\n' || cp == '\r') continue;
        const double adv = static_cast<double>(advance(cp, size)) * scale;  // keeps the face at this size
        // A glyph that fails to load is left blank, but the pen still moves on, so the rest of the
        // line stays where measure put it.
        if (!isBlank(cp) && FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) {
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            // The pen stays fractional and is rounded for each glyph, so rounding errors do not
            // add up along the line.
            const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left, top = baseline - g->bitmap_top;
            const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const unsigned char* row = bm.buffer + static_cast<size_t>(bm.pitch < 0 ? bm.rows - 1 - r : r) * pitch;
                for (unsigned c = 0; c < bm.width; ++c) {
                    uint8_t v = 0;
                    // Gray bytes are coverage already. One-bit rows are packed from the high bit,
                    // so column 10 is mask 0x20 of byte 1.
                    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) v = row[c];
                    else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[c / 8] & (0x80 >> (c % 8))) ? 255 : 0;
                    if (v) put(left + static_cast<int>(c), top + static_cast<int>(r), v);
                }
            }
        }
        pen += adv;
    }
    return out;
}

}  // namespace kite
