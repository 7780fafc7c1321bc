// How a careful game server answers a call that changes the player's state
// and arrives again (the client's Retry, a restart that sends its kept call
// once more): with the reply it gave the first time, changing nothing. A
// route wraps its handler and says what identifies the call (from its URL
// or body); a call whose identity was answered with 200 gets that reply
// again without running the handler. A refused call (any other status) is
// not kept, so it is judged anew when it comes again.
//
//   ReplayRule& replays = world.replays();
//   server.route("POST", "/battles/(\\d+)/finish",
//                replays.wrap([](const Request& rq) { return "finish " + rq.matches[0]; }, finishHandler));
//   replays.forget("finish 7");          // battle 7 goes on (a continue): its next finish counts
//   replays.answered("finish 7");        // first answers kept for it (0 or 1)
//   replays.repeats("finish 7");         // repeats answered from the record
//
// The key function returns "" for a call that is not to be kept (a body
// the handler refuses anyway, say). A repeat arriving while the first
// call of its identity is still being answered waits for that answer.
// Any thread; the handler runs outside the rule's lock (it may call
// forget, and it takes the world's lock itself).
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Server.h"

namespace devserver {

class ReplayRule {
public:
    typedef std::function<std::string(const Request&)> Key;

    // The handler under the rule.
    Handler wrap(Key key, Handler handler);
    // Drops the kept reply of a key: the same call counts anew.
    void forget(const std::string& key);
    // Drops every kept reply (a world reset).
    void clear();
    // The kept reply of key; false when there is none.
    bool reply(const std::string& key, Reply& out) const;
    // 1 while a reply is kept for the key, else 0.
    size_t answered(const std::string& key) const;
    // Repeats answered from the record for the key (kept after a forget).
    size_t repeats(const std::string& key) const;
    // Repeats answered from the record, all keys together.
    size_t repeats() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, size_t> repeats_;
    std::set<std::string> answering_;
};

}  // namespace devserver
