// The character room's part that animations reach through their commands.
#include "Scene/SceneMivvetRoom.h"

int SceneMivvetRoom::room_change_open = 0;

void SceneMivvetRoom::userDataRoomChange() { room_change_open = 1; }
