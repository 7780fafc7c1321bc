/*
 * Keeps a reference to each shader program under a string key and fills the table with the
 * built-in programs. The constructor, run by the first getInstance call, and reloadDefaultShaders
 * share one build routine, so a reload takes the same steps as the first load. Lookups hand out
 * the stored pointer without retaining it.
 */
#include "engine/ShaderCache.h"

#include "engine/GLProgram.h"

namespace kite {

namespace {
const char* const kDefaultVertex =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 kite_MVPMatrix;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_Position = kite_MVPMatrix * a_position; v_color = a_color; v_texCoord = a_texCoord; }\n";
const char* const kDefaultFragment =
    "uniform sampler2D kite_Texture0;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = v_color * texture2D(kite_Texture0, v_texCoord); }\n";
const char* const kDefaultKeys[] = {kShader_PositionTextureColor, kShader_PositionTextureColorAlphaTest,
                                    kShader_PositionColor,        kShader_PositionTexture,
                                    kShader_PositionTexture_uColor, kShader_PositionTextureA8Color,
                                    kShader_Position_uColor};
}  // namespace

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache cache;
    return &cache;
}

ShaderCache::ShaderCache() { loadDefaults(); }

ShaderCache::~ShaderCache() {
    for (auto& p : programs_) p.second->release();
}

void ShaderCache::loadDefaults() {
    for (const char* key : kDefaultKeys) {
        GLProgram* p = programForKey(key);
        // On a reload the existing object is rebuilt in place, so pointers that callers took
        // earlier stay usable. A new object's first reference belongs to the cache, hence no
        // retain here.
        if (!p) {
            p = new GLProgram();
            programs_[key] = p;
        }
        p->reset();
        p->initWithVertexShaderByteArray(kDefaultVertex, kDefaultFragment);
        // Attribute bindings take effect at link time, so they must come before link; uniform
        // locations exist only after it.
        p->addAttribute(kAttributeNamePosition, kVertexAttrib_Position);
        p->addAttribute(kAttributeNameColor, kVertexAttrib_Color);
        p->addAttribute(kAttributeNameTexCoord, kVertexAttrib_TexCoords);
        p->link();
        p->updateUniforms();
        p->setName(key);
    }
}

GLProgram* ShaderCache::programForKey(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second;
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    // Retaining before the release keeps the program alive when it is already stored under this
    // key and the cache holds its last reference.
    program->retain();
    auto it = programs_.find(key);
    if (it != programs_.end()) it->second->release();
    programs_[key] = program;
    program->setName(key);
}

void ShaderCache::reloadDefaultShaders() {
    ++reloads_;
    loadDefaults();
}

}  // namespace kite
