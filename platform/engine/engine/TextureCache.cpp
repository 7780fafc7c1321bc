/*
 * Loads pictures into textures and hands the same one out to whoever asks for the same name or
 * file. One map leads from names to textures and may hold several names for one texture, while a
 * separate list holds each cached texture once and stands for the cache's own reference. Removal
 * clears both before that reference is given up. A second, static list tracks textures owned
 * elsewhere without holding a reference, and a reload goes through both lists and refills the
 * existing objects.
 */
#include "engine/TextureCache.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace kite {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    FileUtils::Location where = FileUtils::getInstance()->locate(name);
    if (!where.found()) {
        engineLog("texture %s not found", name.c_str());
        return nullptr;
    }
    // The same file can be asked for under different names, so its location key is tried next. On
    // a hit the new name becomes an alias, and later calls with it skip the file lookup.
    std::string key = where.key();
    auto same = names_.find(key);
    if (same != names_.end()) {
        names_[name] = same->second;
        return same->second;
    }
    std::vector<uint8_t> bytes;
    Image img;
    // Reading and decoding finish before the texture is created, so a failure leaves the cache
    // unchanged and a later call tries again.
    if (!FileUtils::getInstance()->getFileData(where, &bytes) || !img.initWithImageData(bytes.data(), bytes.size())) {
        engineLog("texture %s could not be decoded", name.c_str());
        return nullptr;
    }
    // The reference from new is the one the cache holds; it is released when the texture is
    // removed.
    auto* tex = new Texture2D();
    tex->initWithImage(&img);
    tex->setKey(name);
    tex->setSource(where);
    textures_.push_back(tex);
    names_[name] = tex;
    names_[key] = tex;
    return tex;
}

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    if (!key.empty()) {
        auto it = names_.find(key);
        if (it != names_.end()) return it->second;
    }
    auto* tex = new Texture2D();
    if (!tex->initWithImage(image)) {
        tex->release();
        return nullptr;
    }
    // Textures without a key still need a distinct name for draw commands, so they get image#1,
    // image#2 and so on.
    static unsigned made = 0;
    tex->setKey(key.empty() ? "image#" + std::to_string(++made) : key);
    if (key.empty()) {
        tex->autorelease();  // not cached: the caller keeps it alive
        return tex;
    }
    textures_.push_back(tex);
    names_[key] = tex;
    return tex;
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

// Erases every alias of the texture, since one left in the map would dangle after the release.
void TextureCache::forget(Texture2D* texture) {
    for (auto it = names_.begin(); it != names_.end();) {
        if (it->second == texture) it = names_.erase(it);
        else ++it;
    }
    textures_.erase(std::remove(textures_.begin(), textures_.end(), texture), textures_.end());
}

void TextureCache::removeTexture(Texture2D* texture) {
    // A texture the cache does not list is left alone, because the cache has no reference to it to
    // give back.
    if (!texture || std::find(textures_.begin(), textures_.end(), texture) == textures_.end()) return;
    forget(texture);
    texture->release();
}

void TextureCache::removeTextureForKey(const std::string& name) { removeTexture(textureForKey(name)); }

void TextureCache::removeUnusedTextures() {
    // Collected first, because removeTexture erases from textures_ and would break a loop over it.
    // A count of 1 means only the cache's reference is left.
    std::vector<Texture2D*> unused;
    for (Texture2D* t : textures_)
        if (t->referenceCount() == 1) unused.push_back(t);
    for (Texture2D* t : unused) removeTexture(t);
}

void TextureCache::removeAllTextures() {
    std::vector<Texture2D*> all;
    // Both containers are emptied before the first release, so no destructor runs while the cache
    // still lists its texture.
    all.swap(textures_);
    names_.clear();
    for (Texture2D* t : all) t->release();
}

namespace {
struct VolatileTexture {
    Texture2D* texture;
    std::string path;
};
// Never destroyed: textures may be released after the cache at exit.
std::vector<VolatileTexture>& volatiles() {
    static auto* list = new std::vector<VolatileTexture>();
    return *list;
}
}  // namespace

void TextureCache::addVolatileTexture(Texture2D* texture, const std::string& path) {
    if (!texture) return;
    for (auto& v : volatiles())
        if (v.texture == texture) {
            v.path = path;
            return;
        }
    volatiles().push_back({texture, path});
    // The flag makes the texture's destructor call removeVolatileTexture, which keeps dead
    // pointers off this list.
    texture->setVolatile(true);
}

void TextureCache::removeVolatileTexture(Texture2D* texture) {
    auto& list = volatiles();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const VolatileTexture& v) { return v.texture == texture; }),
               list.end());
    if (texture) texture->setVolatile(false);
}

size_t TextureCache::volatileTextureCount() { return volatiles().size(); }

std::string TextureCache::volatileTexturePath(const Texture2D* texture) {
    for (const auto& v : volatiles())
        if (v.texture == texture) return v.path;
    return std::string();
}

void TextureCache::reloadAllTextures() {
    ++reloads_;
    // Each texture object is refilled in place, so pointers held by its users stay valid.
    for (const VolatileTexture& v : volatiles()) {
        std::vector<uint8_t> bytes;
        Image img;
        if (FileUtils::getInstance()->getFileData(v.path, &bytes) && img.initWithImageData(bytes.data(), bytes.size()))
            v.texture->initWithImage(&img);
        else
            engineLog("texture %s could not be read again", v.path.c_str());
    }
    for (Texture2D* t : textures_) {
        // Textures with no file behind them, such as those built from an Image, have nothing to
        // read and keep their pixels.
        if (!t->source().found()) continue;
        std::vector<uint8_t> bytes;
        Image img;
        if (FileUtils::getInstance()->getFileData(t->source(), &bytes) && img.initWithImageData(bytes.data(), bytes.size()))
            t->initWithImage(&img);
        else
            engineLog("texture %s could not be read again", std::string(t->getKey()).c_str());
    }
}

}  // namespace kite
