// The default shader programs by name, and room for the game's own.
//
//   kite::GLProgram* p = kite::ShaderCache::getInstance()->programForKey(kite::kShader_PositionTextureColor);
//   kite::ShaderCache::getInstance()->addProgram(blur, "blur");
//
// Programs are retained by the cache. Game thread only.
#pragma once
#include <map>
#include <string>

namespace kite {

class GLProgram;

class ShaderCache {
public:
    static ShaderCache* getInstance();
    ~ShaderCache();
    GLProgram* programForKey(const std::string& key) const;
    // Retains the program; it is named after the key.
    void addProgram(GLProgram* program, const std::string& key);
    // Rebuilds the default programs (after a lost GL context).
    void reloadDefaultShaders();
    unsigned reloadCount() const { return reloads_; }

private:
    ShaderCache();
    void loadDefaults();
    std::map<std::string, GLProgram*> programs_;
    unsigned reloads_ = 0;
};

}  // namespace kite
