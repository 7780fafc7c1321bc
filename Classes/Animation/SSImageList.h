// The textures one animation slot draws from, in the packed image order of
// its file.
//
//   SSImageList list;
//   list.init(loader->getImageNames(), "/data/.../Cache/");
//   kite::Texture2D* t = list.getTexture(part.imageIndex);   // null: missing or out of range
//
// A name that is not a plain file name or whose texture cannot be loaded
// keeps its place as an empty entry, so the textures after it keep their
// indices and the parts using it are simply not drawn. Holds a reference on
// each texture; clear() (and the destructor) also drops them from the
// engine's texture cache. Game thread only.
#pragma once
#include <string>
#include <vector>

namespace kite {
class Texture2D;
}

class SSImageList {
public:
    SSImageList() = default;
    SSImageList(const SSImageList&) = delete;
    SSImageList& operator=(const SSImageList&) = delete;
    virtual ~SSImageList();

    // names: null-terminated; directory ends with "/" (or is empty).
    void init(const char* const* names, const char* directory);
    kite::Texture2D* getTexture(int i) const;
    int count() const { return static_cast<int>(textures_.size()); }
    void clear();
    // Drops every texture of the engine's cache that nothing references.
    static void clearCache();

private:
    void fill(const char* const* names, const char* directory);
    std::vector<kite::Texture2D*> textures_;
};
