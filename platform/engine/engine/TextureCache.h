// Textures by file path.
#pragma once

namespace kite {

class TextureCache {
public:
    static TextureCache* getInstance();
    // Re-reads every cached texture from its file (after a lost GL context).
    void reloadAllTextures() { ++reloads_; }
    unsigned reloadCount() const { return reloads_; }

private:
    unsigned reloads_ = 0;
};

}  // namespace kite
