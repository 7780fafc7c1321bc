// GL resources that a lost context forces the engine to rebuild. Headless,
// so each rebuild counts; the default shaders are made again and the
// texture cache's reload re-reads its files.
#pragma once

namespace kite {

class GLState {
public:
    static void initPrimitives() { ++primitiveInits_; }
    static void invalidateStateCache() { ++stateInvalidations_; }
    // Rebuilds the shader cache's default programs.
    static void reloadDefaultShaders();
    static unsigned primitiveInits() { return primitiveInits_; }
    static unsigned stateInvalidations() { return stateInvalidations_; }
    static unsigned shaderReloads() { return shaderReloads_; }

private:
    static inline unsigned primitiveInits_ = 0;
    static inline unsigned stateInvalidations_ = 0;
    static inline unsigned shaderReloads_ = 0;
};

}  // namespace kite
