#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneDeckOrganize : public mivet::PlaceholderScene<SceneDeckOrganize> {
public:
    static constexpr const char* kSceneName = "mivet::SceneDeckOrganize";

    // Where the scene goes when it is left: 2 my page, 3 quest select, any
    // other value the arena hub. Set by the scene that opens it. Game
    // thread only.
    static int _directJump;
};

}  // namespace mivet
