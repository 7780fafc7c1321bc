#include "Animation/SSImageList.h"

#include <algorithm>

#include "engine/TextureCache.h"
#include "engine/Texture2D.h"
#include "zephra/base/io/ZPPlainFileName.h"

SSImageList::~SSImageList() { clear(); }

void SSImageList::init(const char* const* names, const char* directory) {
    // The old textures go only after the new list holds its own: a slot
    // reloaded with the pictures it already shows (an animation replayed
    // each time it ends) finds them in the cache instead of decoding them
    // again; those the new list does not use still leave the cache.
    std::vector<kite::Texture2D*> old;
    old.swap(textures_);
    fill(names, directory);
    for (kite::Texture2D* tex : old) {
        if (!tex) continue;
        if (std::find(textures_.begin(), textures_.end(), tex) == textures_.end())
            kite::TextureCache::getInstance()->removeTexture(tex);
        tex->release();
    }
}

void SSImageList::fill(const char* const* names, const char* directory) {
    if (!names) return;
    std::string dir = directory ? directory : "";
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    for (; *names; ++names) {
        kite::Texture2D* tex = nullptr;
        std::string path;
        if (dir.empty()) {
            if (zephraBase::IO::PlainFileName::isPlain(*names)) path = *names;
        } else {
            zephraBase::IO::PlainFileName::join(dir, *names, path);
        }
        if (!path.empty()) tex = kite::TextureCache::getInstance()->addImage(path);
        if (tex) tex->retain();
        textures_.push_back(tex);
    }
}

kite::Texture2D* SSImageList::getTexture(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return textures_[static_cast<size_t>(i)];
}

void SSImageList::clear() {
    std::vector<kite::Texture2D*> old;
    old.swap(textures_);
    for (kite::Texture2D* tex : old) {
        if (!tex) continue;
        kite::TextureCache::getInstance()->removeTexture(tex);
        tex->release();
    }
}

void SSImageList::clearCache() { kite::TextureCache::getInstance()->removeUnusedTextures(); }
