/*
 * Counts each reload, then has the shared shader cache rebuild its programs.
 */
#include "engine/GLState.h"

#include "engine/ShaderCache.h"

namespace kite {

void GLState::reloadDefaultShaders() {
    ++shaderReloads_;
    ShaderCache::getInstance()->reloadDefaultShaders();
}

}  // namespace kite
