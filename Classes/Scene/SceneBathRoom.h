#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneBathRoom : public mivet::PlaceholderScene<SceneBathRoom> {
public:
    static constexpr const char* kSceneName = "mivet::SceneBathRoom";
};

}  // namespace mivet
