#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneMypage : public mivet::PlaceholderScene<SceneMypage> {
public:
    static constexpr const char* kSceneName = "mivet::SceneMypage";
};

}  // namespace mivet
