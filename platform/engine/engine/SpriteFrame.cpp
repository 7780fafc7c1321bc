/*
 * Pairs a texture with a rectangle in points; each frame keeps its own reference to the texture,
 * so the picture stays when other owners release it.
 */
#include "engine/SpriteFrame.h"

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

SpriteFrame* SpriteFrame::create(const char* fileName, const Rect& rect) {
    Texture2D* tex = fileName ? TextureCache::getInstance()->addImage(fileName) : nullptr;
    return tex ? createWithTexture(tex, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    texture->retain();
    f->texture_ = texture;
    f->rect_ = rect;
    // The pool takes over the creating reference, so a caller that keeps the frame must retain it.
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

Rect SpriteFrame::getRectInPixels() const { return rect_.scaled(Director::getInstance()->getContentScaleFactor()); }

}  // namespace kite
