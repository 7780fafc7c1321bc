#include "engine/Texture2D.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"

namespace kite {

namespace {
unsigned g_nextId = 1;
}

Texture2D::Texture2D() : id_(g_nextId++) {}

Texture2D::~Texture2D() {
    if (volatile_) TextureCache::removeVolatileTexture(this);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    pixelsWide_ = image->getWidth();
    pixelsHigh_ = image->getHeight();
    hasAlpha_ = image->hasAlpha();
    pixels_ = image->sharedData();
    content_ = image->content();
    return true;
}

bool Texture2D::initWithSize(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > Image::kMaxSide || pixelsHigh > Image::kMaxSide) return false;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    pixels_.reset();
    return true;
}

Size Texture2D::getContentSize() const {
    float s = Director::getInstance()->getContentScaleFactor();
    if (s <= 0) s = 1;
    return Size(pixelsWide_ / s, pixelsHigh_ / s);
}

}  // namespace kite
