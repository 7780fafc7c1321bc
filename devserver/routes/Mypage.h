// My page's side of the world: the banner list and the home message of the
// world's "mypage" section, the pages they open, and the switches a run or
// a test turns. The same moves are open to scripts as a control path:
//
//   GET /_devserver/mypage?oneshot=1                the message asks for the one-shot page
//   GET /_devserver/mypage?force_topic=1            ... opens the news list after the intro
//   GET /_devserver/mypage?news=12                  twelve news entries (the section's, then more)
//   GET /_devserver/mypage?skb_gauge=20             the player's gauge (the red tint)
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::mypage::setNewsCount(world, 12);
//   world.mypageState->message["mypage_voice"] = picojson::value("...");   // tests may change the reply
//
// Guarded by World::lock().
#pragma once
#include <string>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::MypageState {
    picojson::array banners;   // "banenrs", URLs with "{server}" and "{foreign}" still in them
    picojson::object message;  // the "users/message" reply
    picojson::object pages;    // path -> title of the pages they open
    int messageRequests = 0;
};

namespace mypage {

// The "mypage" section back as it was read.
void reset(World& world);
// The news list cut or grown to n entries (the section's first, then
// numbered notices).
void setNewsCount(World& world, int n);
// The player's gauge in the session's user and in "users/home.json".
void setGauge(World& world, long long gauge);
// A reply text's URL templates filled: "{server}" the game server's own
// origin (the request's host), "{foreign}" the same server under another
// host name, so that the client treats it as another origin.
std::string fillUrls(const std::string& text, const std::string& host);

}  // namespace mypage
}  // namespace devserver
