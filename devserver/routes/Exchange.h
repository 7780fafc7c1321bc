// The exchange shops on the game server (routes/Exchange.cpp): the point
// exchange's offers, what its exchanges took and gave, and its switches.
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::World::ExchangeState& x = *world.exchangeState;
//   x.emptyReply = true;                        // the next exchange answers 200 "{}"
//   int64_t left = x.stockOf(3);                // offer 3's stock now (-1 unlimited)
//   for (const auto& p : x.posts) ...           // every exchange received, in order
//
// Read from the world's "point_exchange" section when the routes are
// installed ("offers": the entries of "exchanges" as the shop lists them,
// each with the "after_comment" and "card_message" its exchange answers);
// the balance is the arena's point (World::ArenaState). Tests may change
// the state.
//
// Control path:
//   GET /_devserver/exchange                     the posts, grants, stocks and the balance, as JSON
//   GET /_devserver/exchange?reset=1             offers and switches back to the world's, no posts
//   GET /_devserver/exchange?empty_reply=1       the exchange answers 200 "{}" and changes nothing (0: off)
//   GET /_devserver/exchange?empty_tab=BathItem  the list leaves that content type out ("" : none)
//   GET /_devserver/exchange?point=N             the arena's point becomes N
//
// Guarded by World::lock().
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::ExchangeState {
    picojson::array offers;  // the section's entries, stocks kept up to date
    bool emptyReply = false;
    std::string emptyTab;
    int listGeneration = 0;  // the point exchange's list requests so far

    struct Post {
        int64_t offer = 0;
        int status = 0;
        std::string reason;   // why it was refused
        bool repeat = false;  // answered as the same call was before
    };
    std::vector<Post> posts;
    struct Grant {
        std::string type;
        int64_t contentId = 0;
        int64_t userFairyId = 0;  // the card a "Fairy" put into the card box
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

// The state back to the world's "point_exchange" section. Under lock().
void resetExchange(World& world);

// What both exchange shops' offer lists share: the entry of an offer id
// (null when none) and every offer's stock by its id, for the control paths.
picojson::object* exchangeOffer(picojson::array& offers, int64_t id);
// An offer's stock; 0 for an unknown offer.
int64_t exchangeStock(picojson::array& offers, int64_t id);
// The "offers" array of a world section; empty when it has none.
picojson::array exchangeSectionOffers(World& world, const char* section);
picojson::object exchangeStocks(const picojson::array& offers);
// A control path's amount: 1 to 9 decimal digits. False for anything else.
bool exchangeAmount(const std::string& text, int64_t& out);
// The exchanges received as the control paths list them: "offer",
// "status", "repeat" and, when refused, "error".
template <class Post>
picojson::array exchangePosts(const std::vector<Post>& posts) {
    picojson::array out;
    for (const Post& p : posts) {
        picojson::object o;
        o["offer"] = picojson::value(p.offer);
        o["status"] = picojson::value(static_cast<int64_t>(p.status));
        o["repeat"] = picojson::value(p.repeat);
        if (!p.reason.empty()) o["error"] = picojson::value(p.reason);
        out.push_back(picojson::value(o));
    }
    return out;
}

}  // namespace devserver
