// One reward of the reinforce scene's event popup, as the compositions
// reply's "rewards" list sends it: type 1 a message, 2 a row of icons, 3
// icons followed by a message; other types show nothing. The icons are
// resource paths (type 0); image_icon is kept and not shown.
//
//   ReinforceEventReward r(2, "", "", {"reinforce/reward_01.png", "reinforce/reward_02.png"});
//
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mivet {

struct ReinforceEventReward {
    ReinforceEventReward(int32_t type_, std::string message_, std::string imageIcon, std::vector<std::string> imageIcons)
        : type(type_), message(std::move(message_)), image_icon(std::move(imageIcon)), image_icons(std::move(imageIcons)) {}

    int32_t type = 0;
    std::string message;
    std::string image_icon;
    std::vector<std::string> image_icons;
};

}  // namespace mivet
