#include "engine/TextureCache.h"

namespace kite {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

}  // namespace kite
