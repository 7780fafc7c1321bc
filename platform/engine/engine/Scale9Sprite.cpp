/*
 * Cuts a rectangle of a texture into three columns and three rows and draws up to nine quads that
 * together fill the node's content size. The create and init variants that take a picture end in
 * initWithTexture, which holds the texture and sets the rectangle before the insets, because the
 * insets are measured against it. Slices are worked out anew in each draw, so a new size or new
 * insets need no further call.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

// Has no texture yet, so draw shows nothing until one of the init methods supplies it.
Scale9Sprite* Scale9Sprite::create() { return createNode<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& fileName) {
    Texture2D* t = TextureCache::getInstance()->addImage(fileName);
    if (!t) return nullptr;
    Size s = t->getContentSize();
    return createWithTexture(t, Rect(0, 0, s.width, s.height), Rect());
}

Scale9Sprite* Scale9Sprite::create(const std::string& fileName, const Rect& rect, const Rect& capInsets) {
    // A failed load passes null on, and initWithTexture turns it down.
    return createWithTexture(TextureCache::getInstance()->addImage(fileName), rect, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    if (s->initWithTexture(texture, rect, capInsets)) return static_cast<Scale9Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return frame ? createWithTexture(frame->getTexture(), frame->getRect(), capInsets) : nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    if (texture_) texture_->release();
}

bool Scale9Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!texture) return false;
    // Retained before the old one is released, so setting the same texture again cannot destroy it
    // in between.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    rect_ = rect;
    // An empty rectangle stands for the whole texture.
    if (rect_.isEmpty()) {
        Size s = texture->getContentSize();
        rect_ = Rect(0, 0, s.width, s.height);
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCapInsets(capInsets);
    // The box starts at the picture's own size, where nothing is stretched.
    setContentSize(rect_.size);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& fileName, const Rect& rect, const Rect& capInsets) {
    return initWithTexture(TextureCache::getInstance()->addImage(fileName), rect, capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // Only an all-zero rectangle selects the default: a 96 x 27 picture then gets insets of (32,
    // 9, 32, 9). Zero size with a non-zero origin is taken literally.
    if (insets.size.width == 0 && insets.size.height == 0 && insets.origin == Vec2()) {
        float w = rect_.size.width / 3, h = rect_.size.height / 3;
        insets_ = Rect(w, h, w, h);
    } else {
        // Kept inside the picture.
        float x0 = std::clamp(insets.minX(), 0.0f, rect_.size.width);
        float y0 = std::clamp(insets.minY(), 0.0f, rect_.size.height);
        // The lower bound x0 keeps the width from going negative. In a picture 96 wide, insets
        // from 90 to 110 become 90 to 96, leaving no right column.
        float x1 = std::clamp(insets.maxX(), x0, rect_.size.width);
        float y1 = std::clamp(insets.maxY(), y0, rect_.size.height);
        insets_ = Rect(x0, y0, x1 - x0, y1 - y0);
    }
}

void Scale9Sprite::draw(RenderState& rs) {
    if (!texture_ || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Source columns and rows in points (rows from the picture's top).
    const float srcW[3] = {insets_.minX(), insets_.size.width, rect_.size.width - insets_.maxX()};
    const float srcH[3] = {insets_.minY(), insets_.size.height, rect_.size.height - insets_.maxY()};
    // Destination sizes: fixed parts as they are, shrunk together when the
    // box is too small; the centre takes the rest.
    auto split = [](const float src[3], float total, float out[3]) {
        // For borders of 5 and 5, a box of 140 gives 5, 130, 5. A box of 8 gives k = 0.8 and so 4,
        // 0, 4.
        float fixed = src[0] + src[2];
        if (fixed > total && fixed > 0) {
            float k = total / fixed;
            out[0] = src[0] * k;
            out[2] = src[2] * k;
            out[1] = 0;
        } else {
            out[0] = src[0];
            out[2] = src[2];
            out[1] = total - fixed;
        }
    };
    float dstW[3], dstH[3];
    split(srcW, contentSize_.width, dstW);
    split(srcH, contentSize_.height, dstH);
    float srcX = rect_.minX();
    float dstX = 0;
    for (int col = 0; col < 3; ++col) {
        float srcY = rect_.minY();
        // Row 0 (the picture's top) is drawn at the top of the box.
        float dstTop = contentSize_.height;
        for (int row = 0; row < 3; ++row) {
            float dw = dstW[col], dh = dstH[row];
            // Slices without area are skipped; insets that span the full height leave only the
            // middle row.
            if (dw > 0 && dh > 0 && srcW[col] > 0 && srcH[row] > 0) {
                // Node coordinates run up, so a quad's origin is its lower edge, dh below the
                // current top.
                DrawCommand c = makeDrawCommand(rs, DrawCommand::Quad, AffineTransform::translation(dstX, dstTop - dh),
                                                Size(dw, dh));
                c.texture = texture_->getKey();
                // Points become texture pixels here.
                c.textureRect = Rect(srcX, srcY, srcW[col], srcH[row]).scaled(scale);
                rs.list->add(std::move(c));
            }
            // Both positions advance for skipped slices too, or the next ones would be misplaced.
            srcY += srcH[row];
            dstTop -= dh;
        }
        srcX += srcW[col];
        dstX += dstW[col];
    }
}

}  // namespace kite
