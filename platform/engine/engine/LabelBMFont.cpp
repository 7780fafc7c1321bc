/*
 * Lays out text as glyph quads from a bitmap font and draws them from the font's page texture.
 * Initialising loads the descriptor, then the atlas it names, and lays the text out; changing the
 * text, width or alignment repeats the whole layout. layout() first splits the characters into
 * lines, then places glyphs line by line, and last shifts the quads for alignment once the box
 * width is known. The quads are stored in points, so draw() just turns each into a command.
 */
#include "engine/LabelBMFont.h"

#include <algorithm>

#include "engine/BMFontConfiguration.h"
#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Utf8.h"

namespace kite {

LabelBMFont* LabelBMFont::create() { return createNode<LabelBMFont>(); }

LabelBMFont* LabelBMFont::create(const char* text, const char* fntFile) {
    return create(text, fntFile, 0, kTextAlignmentLeft);
}

LabelBMFont* LabelBMFont::create(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    auto* l = new LabelBMFont();
    if (l->initWithString(text, fntFile, width, alignment)) return static_cast<LabelBMFont*>(l->autorelease());
    delete l;
    return nullptr;
}

bool LabelBMFont::initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    if (!fntFile) return false;
    // The descriptor has to be loaded first, since it supplies the atlas name.
    config_ = BMFontConfiguration::load(fntFile);
    if (!config_) return false;
    texture_ = TextureCache::getInstance()->addImage(config_->getAtlasName());
    if (!texture_) return false;
    texture_->retain();
    fntFile_ = fntFile;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    width_ = width;
    alignment_ = alignment;
    text_ = text ? text : "";
    layout();
    return true;
}

LabelBMFont::~LabelBMFont() {
    if (texture_) texture_->release();
}

void LabelBMFont::setString(const char* text) {
    text_ = text ? text : "";
    layout();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment a) {
    alignment_ = a;
    layout();
}

void LabelBMFont::layout() {
    quads_.clear();
    // A label made by the plain create() has no font yet, so it gets no quads and a zero size.
    if (!config_) {
        setContentSize(Size());
        return;
    }
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const std::vector<uint32_t> chars = utf8::decode(text_);
    // Advance in points; a character the font lacks counts as 0, in step with the placing loop,
    // which skips it.
    auto advanceOf = [&](uint32_t c) {
        const BMFontConfiguration::Glyph* g = config_->glyph(c);
        return g ? g->xAdvance / scale : 0.0f;
    };
    // Lines of characters: "\n" always breaks; with a width, a word that
    // would pass it starts a new line.
    std::vector<std::vector<uint32_t>> lines(1);
    float penX = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        if (c == '\n') {
            lines.emplace_back();
            penX = 0;
            continue;
        }
        // Tested only where a word starts, so a break never falls inside a word.
        if (width_ > 0 && c != ' ' && (i == 0 || chars[i - 1] == ' ' || chars[i - 1] == '\n')) {
            float word = 0;
            for (size_t k = i; k < chars.size() && chars[k] != ' ' && chars[k] != '\n'; ++k) word += advanceOf(chars[k]);
            // With a width of 100, a pen at 70 and a word of 40, 110 is too wide and the word
            // moves down. At penX 0 it stays, as a new line would give it no more room; a word
            // wider than the box therefore sticks out. The spaces before a break are dropped so
            // that they don't count in the line's width.
            if (penX > 0 && penX + word > width_) {
                while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
                lines.emplace_back();
                penX = 0;
            }
        }
        lines.back().push_back(c);
        penX += advanceOf(c);
    }
    const float lineHeight = config_->getLineHeight() / scale;
    // Empty text still has one line, so the label keeps the height of a line.
    const float totalH = lineHeight * static_cast<float>(lines.size());
    std::vector<float> widths;
    for (size_t li = 0; li < lines.size(); ++li) {
        float x = 0, right = 0;
        uint32_t prev = 0;
        // y runs up, so the first line is at the top: two lines of height 20 have their tops at 40
        // and 20.
        const float lineTop = totalH - lineHeight * static_cast<float>(li);
        for (uint32_t c : lines[li]) {
            const BMFontConfiguration::Glyph* g = config_->glyph(c);
            if (!g) continue;
            // prev is 0 at the start of a line, so kerning never reaches across a break. Skipped
            // characters leave prev alone, and the glyphs on either side are kerned as neighbours.
            if (prev) x += config_->kerning(prev, c) / scale;
            Quad q;
            q.character = c;
            q.line = li;
            q.texRect = g->rect;
            q.size = Size(g->rect.size.width / scale, g->rect.size.height / scale);
            // The font measures yOffset down from the line's top, while the origin is the bottom
            // left corner, so both offset and height are subtracted.
            q.origin = Vec2(x + g->xOffset / scale, lineTop - g->yOffset / scale - q.size.height);
            // A glyph with an empty rectangle, as a space may have, makes no quad but still moves
            // the pen.
            if (q.size.width > 0 && q.size.height > 0) quads_.push_back(q);
            right = std::max(right, q.origin.x + q.size.width);
            x += g->xAdvance / scale;
            prev = c;
        }
        // The last glyph's picture can reach past its advance, so the larger of the two is the
        // line's width.
        widths.push_back(std::max(x, right));
    }
    float longest = 0;
    for (float w : widths) longest = std::max(longest, w);
    const float boxW = width_ > 0 ? width_ : longest;
    // Waits until the lines are measured, because without a set width the box is the longest line.
    // In a box of 200, a line of 120 moves by 40 when centred and by 80 when right-aligned.
    if (alignment_ != kTextAlignmentLeft) {
        // Each line moves inside the box.
        for (Quad& q : quads_) {
            float w = widths[q.line];
            q.origin.x += alignment_ == kTextAlignmentCenter ? (boxW - w) / 2 : boxW - w;
        }
    }
    setContentSize(Size(boxW, totalH));
}

void LabelBMFont::draw(RenderState& rs) {
    if (!texture_) return;
    for (const Quad& q : quads_) {
        DrawCommand c =
            makeDrawCommand(rs, DrawCommand::Quad, AffineTransform::translation(q.origin.x, q.origin.y), q.size);
        c.texture = texture_->getKey();
        c.textureRect = q.texRect;
        rs.list->add(std::move(c));
    }
}

}  // namespace kite
