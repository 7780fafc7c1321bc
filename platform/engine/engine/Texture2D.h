// A texture: a decoded picture's pixel size (and pixels) under a name. Draw
// commands carry the texture's name and the rectangle of its pixels that is
// shown; the rasteriser finds the texture again by that name (forKey) and
// reads the pixels kept here since decoding.
//
//   kite::Texture2D* t = kite::TextureCache::getInstance()->addImage("card.png");
//   t->getPixelsWide();      // real pixels
//   t->getContentSize();     // points: pixels / the director's content scale
//
// Game thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DrawList.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace kite {

class DrawList;
class Image;

class Texture2D : public Ref {
public:
    Texture2D();
    // Leaves the rebuild list of TextureCache::addVolatileTexture, if on it.
    ~Texture2D() override;
    // Takes the picture's size and pixels (and render-texture content).
    bool initWithImage(const Image* image);
    // An empty texture of the given pixel size (render textures).
    bool initWithSize(int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const { return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)); }
    // In points, at the director's content scale.
    Size getContentSize() const;
    bool hasAlpha() const { return hasAlpha_; }
    bool hasPremultipliedAlpha() const { return false; }
    // The stand-in for the GL texture name: unique per texture.
    unsigned getName() const { return id_; }

    // The name draw commands carry (the file name as asked, or the key given).
    std::string_view getKey() const { return key_; }
    void setKey(std::string_view key);
    // The live texture that draw commands naming `key` show: the one that
    // most recently took that key. Null when none lives (or for an empty
    // key). For readers of a draw list (the rasteriser).
    static const Texture2D* forKey(std::string_view key);
    const std::shared_ptr<const std::vector<uint8_t>>& pixels() const { return pixels_; }
    // What was drawn into it, for textures of render textures, and the
    // colour it was cleared to before.
    std::shared_ptr<const DrawList> content() const { return content_; }
    const Color4F& contentBackground() const { return background_; }
    void setContent(std::shared_ptr<const DrawList> c, const Color4F& background = Color4F()) {
        content_ = std::move(c);
        background_ = background;
    }

    // Where it was read from, so a lost GL context can read it again.
    const FileUtils::Location& source() const { return source_; }
    void setSource(const FileUtils::Location& s) { source_ = s; }

    void setAntiAliasTexParameters() { antiAlias_ = true; }
    void setAliasTexParameters() { antiAlias_ = false; }
    bool isAntiAlias() const { return antiAlias_; }

    // Set by TextureCache while the texture is on its rebuild list.
    void setVolatile(bool v) { volatile_ = v; }
    bool isVolatile() const { return volatile_; }

private:
    bool volatile_ = false;
    int pixelsWide_ = 0, pixelsHigh_ = 0;
    bool hasAlpha_ = true;
    bool antiAlias_ = true;
    unsigned id_;
    std::string_view key_;
    std::shared_ptr<const std::vector<uint8_t>> pixels_;
    std::shared_ptr<const DrawList> content_;
    Color4F background_;
    FileUtils::Location source_;
};

}  // namespace kite
