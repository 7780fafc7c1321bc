/*
 * Shows a rectangle of a texture, keeping the rectangle in points and turning it into pixels only
 * when a draw command is built. The file, frame and whole-texture forms of init all end in
 * initWithTexture with a rectangle, which goes through the virtual setters, so a subclass's
 * overrides take part in setup. The sprite owns one reference to its texture, swapped in
 * setTexture and dropped in the destructor.
 */
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

Sprite* Sprite::create() { return createNode<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    auto* s = new Sprite();
    if (s->initWithFile(fileName)) return static_cast<Sprite*>(s->autorelease());
    // A sprite whose init failed has not reached the autorelease pool, so it is deleted directly.
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    auto* s = new Sprite();
    if (s->initWithFile(fileName, rect)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    if (s->initWithTexture(texture)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = new Sprite();
    if (s->initWithTexture(texture, rect)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (s->initWithSpriteFrame(frame)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTexture(nullptr);
    setTextureRect(Rect());
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    Size s = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, s.width, s.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    // A failed load gives null, which initWithTexture turns into false.
    return initWithTexture(TextureCache::getInstance()->addImage(fileName));
}

bool Sprite::initWithFile(const std::string& fileName, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(fileName);
    return t && initWithTexture(t, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    return frame && initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

// With a content scale of 2, the rectangle (10, 0, 20, 20) becomes (20, 0, 40, 40).
Rect Sprite::getTextureRectInPixels() const { return rect_.scaled(Director::getInstance()->getContentScaleFactor()); }

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

// The result is null when the sprite has no texture, because createWithTexture refuses a null one.
SpriteFrame* Sprite::displayFrame() const { return SpriteFrame::createWithTexture(texture_, rect_); }

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares texture and rectangle, not frame objects, so a different frame with the same
    // picture area also matches; flips are not considered.
    return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

void Sprite::draw(RenderState& rs) {
    // Tested before the texture, so a sprite fresh from create(), which has neither rectangle nor
    // texture, adds no command.
    if (rect_.isEmpty()) return;
    if (!texture_) {
        rs.list->add(makeDrawCommand(rs, DrawCommand::Rect));
        return;
    }
    DrawCommand c = makeDrawCommand(rs, DrawCommand::Quad);
    c.texture = texture_->getKey();
    c.textureRect = getTextureRectInPixels();
    c.flipX = flipX_;
    c.flipY = flipY_;
    rs.list->add(std::move(c));
}

}  // namespace kite
