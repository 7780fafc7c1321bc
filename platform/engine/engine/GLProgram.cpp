/*
 * Keeps a shader program's state in memory and makes no GL calls. Initialising scans both sources
 * for uniform declarations and gives each name a location; values are then stored by location, and
 * uniformValue goes from name to location to value. Initialising again drops the uniforms, the
 * values and the link state, but keeps bound attributes.
 */
#include "engine/GLProgram.h"

#include <cctype>

#include "engine/DrawList.h"
#include "engine/Log.h"

namespace kite {

namespace {
unsigned g_customPrograms = 0;

bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

GLProgram::GLProgram() { name_ = internName("custom#" + std::to_string(++g_customPrograms)); }

void GLProgram::setName(std::string_view name) { name_ = internName(name); }

bool GLProgram::initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource) {
    vertex_ = vertexSource ? vertexSource : "";
    fragment_ = fragmentSource ? fragmentSource : "";
    uniforms_.clear();
    values_.clear();
    linked_ = false;
    // The engine's uniforms take 0 and 1 before the scan, so names found in the sources start at
    // 2. A source that declares these two itself does not move them.
    uniforms_[kUniformMVPMatrix] = 0;
    uniforms_[kUniformSampler] = 1;
    declareUniforms(vertex_);
    declareUniforms(fragment_);
    return !vertex_.empty() && !fragment_.empty();
}

// Finds "uniform <type> <name>" declarations (with an optional precision).
void GLProgram::declareUniforms(const std::string& src) {
    size_t pos = 0;
    while ((pos = src.find("uniform", pos)) != std::string::npos) {
        // Only the whole word counts: "myuniform" and "uniforms" are passed over.
        bool startsWord = pos == 0 || !isIdent(src[pos - 1]);
        pos += 7;
        if (!startsWord || pos >= src.size() || isIdent(src[pos])) continue;
        // Words up to the ';': the last one (before any '[') is the name.
        size_t end = src.find(';', pos);
        if (end == std::string::npos) break;
        std::string decl = src.substr(pos, end - pos);
        size_t bracket = decl.find('[');
        // Cutting at the bracket keeps the array size from being taken for the name: "vec4
        // tint[4]" yields "tint".
        if (bracket != std::string::npos) decl.resize(bracket);
        size_t e = decl.size();
        while (e > 0 && !isIdent(decl[e - 1])) --e;
        size_t b = e;
        while (b > 0 && isIdent(decl[b - 1])) --b;
        if (b < e) {
            std::string name = decl.substr(b, e - b);
            // A name declared in both sources keeps one location. The right side is evaluated
            // before the subscript inserts, so the size is the next free number.
            if (!uniforms_.count(name)) uniforms_[name] = static_cast<int>(uniforms_.size());
        }
        pos = end;
    }
}

void GLProgram::addAttribute(const char* name, unsigned index) {
    if (name) attributes_[name] = index;
}

bool GLProgram::link() {
    linked_ = !vertex_.empty() && !fragment_.empty() && vertex_.find("main") != std::string::npos &&
              fragment_.find("main") != std::string::npos;
    if (!linked_) engineLog("shader program %s failed to link", std::string(name_).c_str());
    return linked_;
}

void GLProgram::updateUniforms() {}

void GLProgram::use() { ++uses_; }

int GLProgram::getUniformLocationForName(const char* name) const {
    if (!name) return -1;
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? -1 : it->second;
}

void GLProgram::setUniformLocationWith1f(int location, float v) {
    // A negative location is ignored, so the result of a failed name lookup can be passed straight
    // in.
    if (location >= 0) values_[location] = {v};
}

void GLProgram::setUniformLocationWith2f(int location, float a, float b) {
    if (location >= 0) values_[location] = {a, b};
}

void GLProgram::setUniformLocationWith4f(int location, float a, float b, float c, float d) {
    if (location >= 0) values_[location] = {a, b, c, d};
}

void GLProgram::setUniformLocationWith1i(int location, int v) {
    // Stored as a float so that uniformValue has one return type; whole numbers up to 16777216
    // stay exact.
    if (location >= 0) values_[location] = {static_cast<float>(v)};
}

std::vector<float> GLProgram::uniformValue(const std::string& name) const {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end()) return {};
    auto v = values_.find(it->second);
    return v == values_.end() ? std::vector<float>() : v->second;
}

int GLProgram::attributeLocation(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? -1 : static_cast<int>(it->second);
}

void GLProgram::reset() {
    // Uniform locations and attributes stay, so locations a caller has kept still fit after
    // linking again.
    linked_ = false;
    values_.clear();
}

}  // namespace kite
