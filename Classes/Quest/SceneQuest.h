#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneQuest : public mivet::PlaceholderScene<SceneQuest> {
public:
    static constexpr const char* kSceneName = "mivet::SceneQuest";
};

}  // namespace mivet
