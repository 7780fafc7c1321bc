#include "engine/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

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
    if (path == fontFile_) return;
    closeFace();
    fontFile_ = path;
    faceFailed_ = false;
}

void FontMetrics::closeFace() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    face_ = nullptr;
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
    const uint64_t key = (static_cast<uint64_t>(sizeKey_) << 32) | codepoint;
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second / pixelScale();
    auto* face = static_cast<FT_Face>(face_);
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
    if (fixed_ || faceFailed_) return sum;
    float scale = pixelScale();
    return std::ceil(sum * scale - 1e-3f) / scale;
}

}  // namespace kite
