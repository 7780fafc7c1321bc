/*
 * Records what nodes draw between begin and end as a list of commands, and hands a copy of that
 * list, with the clear colour, to a texture shown by a private sprite. begin pushes the texture's
 * own render state onto the director, and end pops it and publishes the result, so the two must
 * pair. With auto-draw on, visit runs that whole cycle each time on the children before it draws
 * the sprite.
 */
#include "engine/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace kite {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height)) return static_cast<RenderTexture*>(rt->autorelease());
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    float scale = Director::getInstance()->getContentScaleFactor();
    auto* tex = new Texture2D();
    // Rounded to the nearest pixel: 33 points at scale 1.5 give 49.5, so 50.
    if (!tex->initWithSize(static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)))) {
        tex->release();
        return false;
    }
    static unsigned made = 0;
    // Draw commands name a texture by its key, so each render texture needs one of its own.
    tex->setKey("RenderTexture#" + std::to_string(++made));
    sprite_ = Sprite::createWithTexture(tex);
    tex->release();  // the sprite holds it
    if (!sprite_) return false;
    // The sprite is not added as a child, so this reference keeps it until the destructor.
    sprite_->retain();
    sprite_->setFlipY(true);
    size_ = Size(static_cast<float>(width), static_cast<float>(height));
    publish();
    return true;
}

RenderTexture::~RenderTexture() {
    // The director was given a pointer to target_, which dies with this object.
    if (drawing_) Director::getInstance()->popRenderTarget();
    if (sprite_) sprite_->release();
}

Texture2D* RenderTexture::getTexture() const { return sprite_ ? sprite_->getTexture() : nullptr; }

void RenderTexture::begin() {
    if (drawing_) {
        engineLog("RenderTexture begin while drawing ignored");
        return;
    }
    Director* d = Director::getInstance();
    // A fresh state drops old transforms, but its list is still captured_: a plain begin adds to
    // the earlier drawing.
    target_ = RenderState();
    target_.list = &captured_;
    target_.viewSize = size_;
    target_.viewProjection = d->viewProjectionFor(size_);
    drawing_ = true;
    d->pushRenderTarget(&target_);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clearColor_ = Color4F(r, g, b, a);
    captured_.clear();
    begin();
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Director::getInstance()->popRenderTarget();
    publish();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::publish() {
    // The texture gets a copy, so later drawing does not change what was published.
    if (Texture2D* t = getTexture()) t->setContent(std::make_shared<DrawList>(captured_), clearColor_);
}

Image* RenderTexture::newImage(bool flipImage) const {
    Texture2D* t = getTexture();
    if (!t) return nullptr;
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255)); };
    auto* img = new Image();
    if (!img->initWithColor(t->getPixelsWide(), t->getPixelsHigh(), channel(clearColor_.r), channel(clearColor_.g),
                            channel(clearColor_.b), channel(clearColor_.a))) {
        img->release();
        return nullptr;
    }
    if (flipImage) img->flipVertically();
    img->setContent(std::make_shared<DrawList>(captured_));
    return img;
}

bool RenderTexture::saveToFile(const std::string& path) const {
    Image* img = newImage(true);
    if (!img) return false;
    bool ok = img->saveToFile(path);
    img->release();
    return ok;
}

void RenderTexture::visit(RenderState& rs) {
    if (!visible_) return;
    if (!autoDraw_) {
        Node::visit(rs);
        return;
    }
    // The children go into the texture, only the picture onto the screen.
    beginWithClear(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    // Looping over a copy lets a child change children_ while it is visited.
    for (Node* c : std::vector<Node*>(children_)) c->visit(target_);
    end();
    // Node::visit is bypassed on this path, so the node's transform is pushed here for the sprite.
    rs.transforms.push_back(rs.top().concat(nodeToParentTransform()));
    draw(rs);
    rs.transforms.pop_back();
}

void RenderTexture::draw(RenderState& rs) {
    if (sprite_) sprite_->visit(rs);
}

}  // namespace kite
