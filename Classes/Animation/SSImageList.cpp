#include "Animation/SSImageList.h"

#include "engine/TextureCache.h"
#include "engine/Texture2D.h"
#include "zephra/base/io/ZPPlainFileName.h"

SSImageList::~SSImageList() { clear(); }

void SSImageList::init(const char* const* names, const char* directory) {
    clear();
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
