// One marquee (news ticker) message of the game state: its type and text.
#pragma once
#include <cstdint>
#include <string>

typedef int32_t MarqueeTextType;

struct MarqueeMessage {
    MarqueeTextType type = 0;
    std::string text;
};
