// A render texture: a texture that nodes are drawn into, shown by its own
// sprite (flipped vertically, as GL keeps such textures).
//
//   auto* rt = kite::RenderTexture::create(320, 480);
//   rt->setPosition({160, 240});     // the picture is centred on the node
//   rt->begin();
//   scene->visit();                  // each node with its own transform
//   rt->end();
//   parent->addChild(rt, 10000);
//   rt->addChild(dark);              // children draw over the picture, as usual
//
// Headless: what was drawn inside begin / end is kept as a draw list (the
// texture's content, with the clear colour under it) instead of pixels, and
// the rasteriser draws it where the texture is shown; newImage gives a
// picture of the texture's pixel size in the clear colour, carrying that
// content. With auto-draw on, the children are drawn into the texture every
// frame instead of onto the screen. Game thread only.
#pragma once
#include <memory>

#include "engine/DrawList.h"
#include "engine/Node.h"

namespace kite {

class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Width and height in points; the texture has points x content scale pixels.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Empties the texture to one colour.
    void clear(float r, float g, float b, float a);
    const Color4F& getClearColor() const { return clearColor_; }

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;
    // A new picture of the texture (the caller releases it), rows flipped
    // for use as a texture when asked.
    Image* newImage(bool flipImage = true) const;
    bool saveToFile(const std::string& path) const;
    // Everything drawn into the texture since it was last cleared.
    const DrawList& getCapturedCommands() const { return captured_; }

    void setAutoDraw(bool on) { autoDraw_ = on; }
    bool isAutoDraw() const { return autoDraw_; }

    using Node::visit;
    void visit(RenderState& rs) override;
    void draw(RenderState& rs) override;

private:
    void publish();
    Sprite* sprite_ = nullptr;
    Size size_;
    Color4F clearColor_;
    DrawList captured_;
    RenderState target_;
    bool drawing_ = false;
    bool autoDraw_ = false;
};

}  // namespace kite
