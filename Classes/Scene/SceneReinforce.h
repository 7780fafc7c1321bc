#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneReinforce : public mivet::PlaceholderScene<SceneReinforce> {
public:
    static constexpr const char* kSceneName = "mivet::SceneReinforce";
};

}  // namespace mivet
