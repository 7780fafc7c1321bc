// The options on the game server (routes/Options.cpp): the push
// notifications, the player's age group, the names the world refuses, the
// secret questions and the player's game account.
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   world.optionsState->account.registered = true;        // a registered player
//   const std::string stored = world.optionsState->account.password;
//
// Read from the world's "options" section when the routes are installed;
// tests may change it. The account is the server's record of it: the
// request log keeps the account calls' bodies out (Server::withholdBodies).
//
// Control path:
//   GET /_devserver/options/account?registered=0   the player unregistered again
//   GET /_devserver/options/account?registered=1   registered as the section's "registered_account"
//
// Guarded by World::lock().
#pragma once
#include <string>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::OptionsState {
    picojson::array push;       // {"id": text, "name", "permitted"} in list order
    int generation = 0;
    std::vector<std::string> refusedNames;
    picojson::array questions;  // {"id": text, "question"}
    struct Account {
        bool registered = false;
        std::string email, password, answer;
        int64_t question = 0;
    };
    Account account;
    Account fixtureAccount;             // the section's "registered_account"
    std::vector<std::string> takenEmails;  // other players' addresses
    int pushUpdates = 0;                // accepted calls, by kind
    int userUpdates = 0;
    int registrations = 0;
    int accountUpdates = 0;
    // The last account call and its answer, for a call sent again.
    std::size_t lastCallFingerprint = 0;
    std::string lastCallReply;
};

namespace options {
// The texts a refused account call answers with ("error"), by reason.
extern const char* const kErrorEmailForm;
extern const char* const kErrorEmailTaken;
extern const char* const kErrorCurrentPassword;
extern const char* const kErrorQuestion;
}  // namespace options

}  // namespace devserver
