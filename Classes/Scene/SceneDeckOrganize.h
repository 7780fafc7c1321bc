#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneDeckOrganize : public mivet::PlaceholderScene<SceneDeckOrganize> {
public:
    static constexpr const char* kSceneName = "mivet::SceneDeckOrganize";
};

}  // namespace mivet
