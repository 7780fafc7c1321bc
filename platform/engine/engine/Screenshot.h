// Screenshots of the running game: the director's last frame, rasterised at
// a surface size with the design frame fitted in (show-all), over the
// director's clear colour on black.
//
//   kite::writeScreenshot("shot.png", 640, 960);
//   kite::runningSceneName();     // "mivet::StartScene"
//
// The same two, as C entries for the host: it finds them in the loaded
// library (dlopen with RTLD_NOLOAD, dlsym), since the Java VM loaded it.
//   int kite_write_screenshot(const char* path, int width, int height);    // 0: written
//   unsigned long long kite_running_scene(char* name, int capacity);       // 0: no scene
// kite_running_scene writes the name (cut to fit, always terminated) and
// answers a number that differs from the last one whenever another scene
// runs.
//
// Named moments: the game reports a moment a touch script or a run may wait
// for ("mypage-idle": my page idle after its intro), and the host reads them
// in order beside the running scene.
//   kite::markMoment("mypage-idle");                                       // the game
//   long kite_moment(long index, char* name, int capacity);                // the host
// kite_moment answers how many moments were reported so far and, for an
// index below that, writes that moment's name (as kite_running_scene
// does). The last 256 names are kept; an older index writes "". Game
// thread only.
#pragma once
#include <string>

#include "engine/Rasterizer.h"

namespace kite {

// The view of a whole screen at width x height pixels.
Rasterizer::View screenView(int width, int height);
// Rasterises the last frame; false when the size is refused or the file
// cannot be written.
bool writeScreenshot(const std::string& path, int width, int height);
// The class a screenshot is named after: for a scene holding a layer (a
// screen's holder) the first layer's class, else the scene's own; "" with
// no running scene.
std::string runningSceneName();
// Reports a named moment (kept in order, the last 256).
void markMoment(const std::string& name);

}  // namespace kite

extern "C" {
__attribute__((visibility("default"))) int kite_write_screenshot(const char* path, int width, int height);
__attribute__((visibility("default"))) unsigned long long kite_running_scene(char* name, int capacity);
__attribute__((visibility("default"))) long kite_moment(long index, char* name, int capacity);
}
