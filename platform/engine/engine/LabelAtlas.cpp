/*
 * Draws text from a picture cut into equal cells, one cell for each byte. Initialising takes a
 * reference on the texture and works out the grid, and setString then sizes the node from the byte
 * count. Nothing is cached for drawing: draw() maps each byte to its cell through cellOf() and
 * adds one quad for it. Cell sizes are kept in picture pixels and divided by the content scale
 * where points are needed.
 */
#include "engine/LabelAtlas.h"

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

LabelAtlas* LabelAtlas::create(const char* text, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                               unsigned startCharMap) {
    auto* l = new LabelAtlas();
    if (l->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap))
        return static_cast<LabelAtlas*>(l->autorelease());
    delete l;
    return nullptr;
}

bool LabelAtlas::initWithString(const char* text, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                                unsigned startCharMap) {
    if (!charMapFile) return false;
    return initWithString(text, TextureCache::getInstance()->addImage(charMapFile), itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const char* text, Texture2D* texture, unsigned itemWidth, unsigned itemHeight,
                                unsigned startCharMap) {
    if (!texture || itemWidth == 0 || itemHeight == 0) return false;
    // Retained before the old one is released, so passing the texture already held cannot free it
    // in between.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startCharMap;
    // Whole cells only: a picture 125 pixels wide with items of 12 has 10 columns, and the last 5
    // pixels are unused.
    columns_ = static_cast<unsigned>(texture->getPixelsWide()) / itemWidth;
    rows_ = static_cast<unsigned>(texture->getPixelsHigh()) / itemHeight;
    setString(text);
    return true;
}

LabelAtlas::~LabelAtlas() {
    if (texture_) texture_->release();
}

void LabelAtlas::setString(const char* text) {
    text_ = text ? text : "";
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    // Counts bytes, including those without a cell, because draw() leaves their places blank.
    setContentSize(Size(text_.size() * itemWidth_ / scale, itemHeight_ / scale));
}

int LabelAtlas::cellOf(unsigned char c) const {
    // Tested before the subtraction, which is unsigned and would wrap to a huge number. Starting
    // at '0' (48), ',' (44) gives -1 and '7' gives cell 7 if the grid has that many.
    if (c < startChar_) return -1;
    unsigned cell = c - startChar_;
    return cell < cellCount() ? static_cast<int>(cell) : -1;
}

void LabelAtlas::draw(RenderState& rs) {
    if (!texture_ || columns_ == 0) return;
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const Size cell(itemWidth_ / scale, itemHeight_ / scale);
    for (size_t i = 0; i < text_.size(); ++i) {
        int k = cellOf(static_cast<unsigned char>(text_[i]));
        // The position comes from i, so a skipped byte still leaves a gap one cell wide.
        if (k < 0) continue;
        DrawCommand c = makeDrawCommand(rs, DrawCommand::Quad,
                                        AffineTransform::translation(static_cast<float>(i) * cell.width, 0), cell);
        c.texture = texture_->getKey();
        // With 10 columns of 12 x 16 pixels, cell 13 is column 3 of row 1, so its rectangle starts
        // at (36, 16).
        c.textureRect = Rect(static_cast<float>((static_cast<unsigned>(k) % columns_) * itemWidth_),
                             static_cast<float>((static_cast<unsigned>(k) / columns_) * itemHeight_),
                             static_cast<float>(itemWidth_), static_cast<float>(itemHeight_));
        rs.list->add(std::move(c));
    }
}

}  // namespace kite
