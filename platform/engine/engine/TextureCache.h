// Textures by name. addImage decodes a picture once and keeps the texture
// until it is removed; sprites, labels and batch nodes made from a name all
// share it.
//
//   kite::Texture2D* t = kite::TextureCache::getInstance()->addImage("bg_main.jpg");
//   if (!t) ...;   // missing or not a PNG / JPEG
//   kite::TextureCache::getInstance()->removeUnusedTextures();
//
// Names are looked up as FileUtils does (full path, cache folder, assets);
// two names of the same file share one texture. The cache holds one
// reference to each texture. Game thread only.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    ~TextureCache() { removeAllTextures(); }

    // The texture of a picture file; null when it cannot be found or decoded.
    Texture2D* addImage(const std::string& name);
    // A texture made from a decoded picture (render-texture snapshots, built
    // images). Kept under `key` when it is not empty, replacing nothing: a key
    // already used returns the texture it names.
    Texture2D* addUIImage(Image* image, const std::string& key);
    Texture2D* textureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    // Drops every texture nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t textureCount() const { return textures_.size(); }

    // Reads every texture made from a file again (after a lost GL context);
    // a file that can no longer be read keeps its old texture.
    void reloadAllTextures();
    unsigned reloadCount() const { return reloads_; }

    // Textures made outside the cache from a file (one texture per call):
    // reloadAllTextures reads them again from their path too. The list
    // holds no reference; a texture leaves it when it is destroyed. The
    // list outlives the cache, so textures may die in any order at exit.
    static void addVolatileTexture(Texture2D* texture, const std::string& path);
    static void removeVolatileTexture(Texture2D* texture);
    static size_t volatileTextureCount();
    // The path a texture on the list is rebuilt from; "" when not on it.
    static std::string volatileTexturePath(const Texture2D* texture);

private:
    void forget(Texture2D* texture);
    std::vector<Texture2D*> textures_;
    std::unordered_map<std::string, Texture2D*> names_;
    unsigned reloads_ = 0;
};

}  // namespace kite
