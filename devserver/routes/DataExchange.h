// The data exchange on the game server (routes/DataExchange.cpp): its
// offers, the exchanges received and its switches. The room data it spends
// is the character room's "segment" (World::RoomState).
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::World::DataExchangeState& x = *world.dataExchangeState;
//   x.notJson = true;                           // the next exchange answers 200 with a text that is no JSON
//   int64_t left = x.stockOf(3);                // offer 3's stock now (-1 unlimited)
//   for (const auto& p : x.posts) ...           // every exchange received, in order
//
// Read from the world's "data_exchange" section when the routes are
// installed ("offers": the entries of "segment_exchanges" as the shop
// lists them). Tests may change the state.
//
// Control path:
//   GET /_devserver/data_exchange                      the posts, grants, stocks and the room data, as JSON
//   GET /_devserver/data_exchange?reset=1              offers and switches back to the world's, no posts
//   GET /_devserver/data_exchange?not_json=1           the exchange answers 200 "exchanged" and changes nothing (0: off)
//   GET /_devserver/data_exchange?empty_tab=BathItem   the list leaves that content type out ("": none)
//   GET /_devserver/data_exchange?segment=N            the room data becomes N
//
// Guarded by World::lock().
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::DataExchangeState {
    picojson::array offers;  // the section's entries, stocks kept up to date
    bool notJson = false;
    std::string emptyTab;
    int listGeneration = 0;  // list requests so far

    struct Post {
        int64_t offer = 0;
        int status = 0;
        std::string body;     // as received (an exchange takes none)
        std::string reason;   // why it was refused
        bool repeat = false;  // answered as the same call was before
    };
    std::vector<Post> posts;
    struct Grant {
        std::string type;
        int64_t contentId = 0;
        int64_t price = 0;
    };
    std::vector<Grant> granted;
    // The last accepted exchange, for a call sent again before the list was.
    std::string lastKey;
    std::string lastReply;

    // The entry of an offer id; null when none.
    picojson::object* offer(int64_t id);
    // Its stock; 0 for an unknown offer.
    int64_t stockOf(int64_t id);
};

// The state back to the world's "data_exchange" section. Under lock().
void resetDataExchange(World& world);

}  // namespace devserver
