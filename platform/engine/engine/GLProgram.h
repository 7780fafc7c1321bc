// Shader programs. Headless: a program keeps its sources, the attributes
// bound to locations and the uniforms it was given, and the draw list names
// the program that drew each node.
//
//   auto* p = new kite::GLProgram();
//   p->initWithVertexShaderByteArray(vertexSource, fragmentSource);
//   p->addAttribute(kite::kAttributeNamePosition, kite::kVertexAttrib_Position);
//   p->addAttribute(kite::kAttributeNameTexCoord, kite::kVertexAttrib_TexCoords);
//   p->link();
//   p->updateUniforms();
//   p->use();
//   p->setUniformLocationWith1f(p->getUniformLocationForName("blur_x"), 1.5f / w);
//   sprite->setShaderProgram(p);
//   p->release();
//
// Uniform locations are given to the uniforms the sources declare
// ("uniform float blur_x;"), in order of appearance, plus the engine's own
// (kUniformMVPMatrix, kUniformSampler); other names have location -1.
// link fails when a source is empty or has no main function.
// Game thread only.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace kite {

enum VertexAttrib {
    kVertexAttrib_Position = 0,
    kVertexAttrib_Color = 1,
    kVertexAttrib_TexCoords = 2,
};

constexpr const char* kAttributeNamePosition = "a_position";
constexpr const char* kAttributeNameColor = "a_color";
constexpr const char* kAttributeNameTexCoord = "a_texCoord";
// Uniforms every program gets from the engine.
constexpr const char* kUniformMVPMatrix = "kite_MVPMatrix";
constexpr const char* kUniformSampler = "kite_Texture0";

// The default programs' names (ShaderCache keys).
constexpr const char* kShader_PositionTextureColor = "ShaderPositionTextureColor";
constexpr const char* kShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
constexpr const char* kShader_PositionColor = "ShaderPositionColor";
constexpr const char* kShader_PositionTexture = "ShaderPositionTexture";
constexpr const char* kShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
constexpr const char* kShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
constexpr const char* kShader_Position_uColor = "ShaderPosition_uColor";

class GLProgram : public Ref {
public:
    GLProgram();
    bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);
    void addAttribute(const char* name, unsigned index);
    bool link();
    // Looks up the engine's own uniforms (kept for the GL habit).
    void updateUniforms();
    void use();
    void setUniformsForBuiltins() { ++builtinsSet_; }

    int getUniformLocationForName(const char* name) const;
    void setUniformLocationWith1f(int location, float v);
    void setUniformLocationWith2f(int location, float a, float b);
    void setUniformLocationWith4f(int location, float a, float b, float c, float d);
    void setUniformLocationWith1i(int location, int v);

    // What was set, by uniform name (empty when never set or unknown).
    std::vector<float> uniformValue(const std::string& name) const;
    // Location of a bound attribute, -1 when not bound.
    int attributeLocation(const std::string& name) const;
    bool isLinked() const { return linked_; }
    unsigned useCount() const { return uses_; }
    const std::string& vertexSource() const { return vertex_; }
    const std::string& fragmentSource() const { return fragment_; }

    // The name draw commands carry: a default's key, or "custom#N".
    std::string_view getName() const { return name_; }
    void setName(std::string_view name);

    // Clears linking and values, as after a lost GL context (sources stay).
    void reset();

private:
    void declareUniforms(const std::string& source);
    std::string vertex_, fragment_;
    std::map<std::string, unsigned> attributes_;
    std::map<std::string, int> uniforms_;
    std::map<int, std::vector<float>> values_;
    std::string_view name_;
    bool linked_ = false;
    unsigned uses_ = 0;
    unsigned builtinsSet_ = 0;
};

}  // namespace kite
