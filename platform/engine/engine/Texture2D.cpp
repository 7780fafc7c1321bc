#include "engine/Texture2D.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"

namespace kite {

namespace {
unsigned g_nextId = 1;

// Live textures by key. Keys are interned, so the name's address is the key;
// several textures may share a name (the last one given it is shown).
struct Registry {
    std::mutex mutex;
    std::unordered_map<const char*, std::vector<const Texture2D*>> byKey;
};
// Never destroyed: textures may die after static destruction began.
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

void unregister(const Texture2D* t, std::string_view key) {
    if (key.empty()) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byKey.find(key.data());
    if (it == r.byKey.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
    if (list.empty()) r.byKey.erase(it);
}

}  // namespace

Texture2D::Texture2D() : id_(g_nextId++) {}

Texture2D::~Texture2D() {
    if (volatile_) TextureCache::removeVolatileTexture(this);
    unregister(this, key_);
}

void Texture2D::setKey(std::string_view key) {
    unregister(this, key_);
    key_ = internName(key);
    if (key_.empty()) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byKey[key_.data()].push_back(this);
}

const Texture2D* Texture2D::forKey(std::string_view key) {
    if (key.empty()) return nullptr;
    // Draw commands carry interned names; anything else is interned first.
    std::string_view interned = internName(key);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byKey.find(interned.data());
    return it == r.byKey.end() || it->second.empty() ? nullptr : it->second.back();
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
