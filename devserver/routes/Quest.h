// The quest map on the game server: the world's stages and the one running
// (routes/Quest.cpp).
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   int stage = world.questState->running;               // 0 before any start
//   const std::string& reply = world.questState->stages.at(100103);
//
// Read from <fixtures>/quest/stages/<id>.json (fixtures/quest writes them)
// when the routes are installed; tests may change them. Guarded by
// World::lock().
#pragma once
#include <map>
#include <string>
#include <vector>

#include "World.h"

namespace devserver {

struct World::QuestState {
    std::map<int, std::string> stages;  // stage id -> its start reply, as served
    int running = 0;                    // the stage started last (0: none)
    std::string runningBody;            // the body and query that started it
    int starts = 0;                     // starts that began a stage (a repeat is not one)
    std::vector<std::string> suspends;  // suspend bodies taken, in order (a repeat is not one)
    std::vector<std::string> finishes;  // finish bodies taken, in order (a repeat is not one)
    std::vector<std::string> greets;      // to_user_id of each greeting taken, in order
    std::vector<std::string> fellowAsks;  // ask_id of each friend request taken, in order
    // The supporter of the stage started last, kept after its finish: the
    // quest result asks it for friendship (0: none).
    long long lastSupporter = 0;
};

}  // namespace devserver
