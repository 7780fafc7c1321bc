#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class StartScene : public mivet::PlaceholderScene<StartScene> {
public:
    static constexpr const char* kSceneName = "mivet::StartScene";
};

}  // namespace mivet
