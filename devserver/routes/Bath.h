// The bath on the game server (routes/Bath.cpp): the script of the running
// bath (its characters from the main deck, lines, questions and the items
// offered), the item stock, the characters' bonds and the finishes
// received, read from the world's "bath" section when the routes are
// installed. Guarded by World::lock().
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::World::BathState& bath = *world.bathState;
//   bath.config["questions"] = picojson::value(picojson::array());   // the next start offers none
//   bath.finishes.size();                                             // finishes accepted
#pragma once
#include <map>
#include <string>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::BathState {
    picojson::object config;             // the section as read (tests may change it)
    bool running = false;                // started and not finished
    std::string script;                  // the running bath's start reply
    std::vector<long long> ids;          // its characters, in order
    long long mainId = 0;
    std::map<long long, long long> stock;  // item id -> quantity (-1 no count)
    std::map<long long, long long> bonds;  // user card id -> bond percent
    std::vector<std::string> finishes;   // bodies of the finishes accepted
    int starts = 0;                      // start calls answered (repeats included)
    int refused = 0;                     // finishes answered 400
    std::string lastFinishBody, lastFinishReply;
};

// Back to the world's "bath" section. Under lock().
void resetBath(World& world);

}  // namespace devserver
