// The continue after a lost quest battle, on the game server: the player's
// continue items and what the continue calls left (routes/Continue.cpp).
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   world.continueState->items[0].get<picojson::object>()["count"] = picojson::value(int64_t(0));
//
// Read from the world's "continue" section when the routes are installed;
// tests may change it. Guarded by World::lock().
#pragma once
#include <map>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::ContinueState {
    picojson::array items;               // {"id", "name", "count"} in list order
    std::map<int, int> continueCalls;    // battle id -> POST "battles/<id>/continue" received
    std::vector<int> uses;               // item ids used, in order
};

}  // namespace devserver
