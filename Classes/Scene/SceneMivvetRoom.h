#pragma once
#include "Common/PlaceholderScene.h"

class SceneMivvetRoom : public mivet::PlaceholderScene<SceneMivvetRoom> {
public:
    static constexpr const char* kSceneName = "SceneMivvetRoom";

    // Set to 1 by the animation command " room_change"; the room reads it to
    // open its room change. Game thread only.
    static int room_change_open;
    static void userDataRoomChange();
};
