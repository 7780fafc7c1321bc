// One of the reinforce top screen's three event buttons as the compositions
// reply names it ("left_button", "center_button", "right_button"): a
// button is present exactly when its picture name is not empty; only then
// does it carry a text and a page.
//
//   EvButtonInfo b;
//   if (b.present) { ... b.image, b.text, b.url ... }
//
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>

namespace mivet {

struct EvButtonInfo {
    int32_t present = 0;   // 1 when image is not empty
    std::string image;     // a composition banner (resource type 24)
    std::string text;      // shown on the picture; may hold colour tags
    std::string url;       // a game-server page, relative to the game server
};

}  // namespace mivet
