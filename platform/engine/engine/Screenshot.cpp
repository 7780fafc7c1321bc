/*
 * Rasterises the director's current draw list to a PNG, and tells the host which scene is running
 * and which named moments have been reported. The C entries at the end wrap the C++ functions and
 * copy names into the caller's buffer. Moments live in one shared store that pairs a total count
 * with a window of recent names, from which an index is resolved.
 */
#include "engine/Screenshot.h"

#include <cstdint>
#include <cstring>
#include <deque>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Scene.h"

namespace kite {

namespace {

constexpr std::size_t kMomentsKept = 256;

struct Moments {
    long count = 0;  // reported so far
    std::deque<std::string> names;  // the last kMomentsKept, the oldest first
};

Moments& moments() {
    static Moments m;
    return m;
}

void copyName(const std::string& n, char* name, int capacity) {
    // Without room for even the terminator nothing is written. A capacity of 8 takes 7 bytes of
    // the name and the closing zero.
    if (!name || capacity <= 0) return;
    size_t len = std::min(n.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(name, n.data(), len);
    name[len] = '\0';
}

uint8_t channel(float v) { return static_cast<uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255 + 0.5f); }

// The clear colour as it shows over the black of the screen.
Color4B screenBackground() {
    const Color4F& c = Director::getInstance()->getClearColor();
    const float a = c.a < 0 ? 0 : c.a > 1 ? 1 : c.a;
    // Blending over black is just multiplying by alpha: red 1 at alpha 0.5 gives 128. The result
    // itself is opaque.
    return {channel(c.r * a), channel(c.g * a), channel(c.b * a), 255};
}

}  // namespace

Rasterizer::View screenView(int width, int height) {
    Rasterizer::View v;
    v.width = width;
    v.height = height;
    const Size design = GLView::sharedOpenGLView()->getDesignResolutionSize();
    // Without a design size yet, the region keeps its default.
    if (design.width > 0 && design.height > 0) v.region = Rect(0, 0, design.width, design.height);
    v.background = screenBackground();
    return v;
}

bool writeScreenshot(const std::string& path, int width, int height) {
    // Kept between screenshots: label lines already drawn are drawn again
    // from its cache.
    static Rasterizer raster;
    Surface shot;
    raster.render(Director::getInstance()->getDrawList(), screenView(width, height), &shot);
    // An empty surface means that nothing was rendered, so no file is attempted.
    if (shot.width <= 0 || !writePng(path, shot)) {
        engineLog("screenshot %s (%dx%d) could not be written", path.c_str(), width, height);
        return false;
    }
    return true;
}

std::string runningSceneName() {
    const Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return std::string();
    // The first layer in child order gives the name, even if others follow.
    for (const Node* child : scene->getChildren())
        if (child->isLayer()) return child->describe();
    return scene->describe();
}

void markMoment(const std::string& name) {
    Moments& m = moments();
    m.names.push_back(name);
    // Dropping the oldest name leaves count alone, so indexes already given out stay valid.
    if (m.names.size() > kMomentsKept) m.names.pop_front();
    ++m.count;
}

}  // namespace kite

extern "C" int kite_write_screenshot(const char* path, int width, int height) {
    // Null and empty paths fail before any rendering.
    if (!path || !*path) return -1;
    return kite::writeScreenshot(path, width, height) ? 0 : -1;
}

extern "C" unsigned long long kite_running_scene(char* name, int capacity) {
    const kite::Scene* scene = kite::Director::getInstance()->getRunningScene();
    kite::copyName(kite::runningSceneName(), name, capacity);
    // A replacing scene is made while the one it replaces still lives, so
    // two scenes in a row never share an address.
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(scene));
}

extern "C" long kite_moment(long index, char* name, int capacity) {
    const kite::Moments& m = kite::moments();
    // Index of the oldest name kept. After 300 reports 256 names remain, so first is 44 and index
    // 44 reads names[0].
    const long first = m.count - static_cast<long>(m.names.size());
    if (index >= first && index < m.count)
        kite::copyName(m.names[static_cast<size_t>(index - first)], name, capacity);
    else
        kite::copyName(std::string(), name, capacity);
    // The count is returned for any index, so a caller can pass -1 just to learn it.
    return m.count;
}
