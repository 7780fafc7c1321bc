// The start-up's side of the world for tests and the devserver's options:
// which scenario the sessions follow and the switches of the update check
// and of maintenance. The same moves are open to scripts as control paths:
//
//   GET /_devserver/startup?scenario=returning|new          who a device key is
//   GET /_devserver/startup?need_update=1&app_review=0&maintenance=0
//   GET /_devserver/startup?register_without_user=2          that many empty registrations
//
//   devserver::startup::setScenario(world, devserver::startup::kNewPlayer);
//   devserver::startup::setMaintenance(world, true);
//
// Scenarios: "returning" (every device key is a player outside the
// tutorial, with the session's resource names) and "new" (an unknown
// device gets a session without a user until it registers; the registered
// player is inside the tutorial). Any thread.
#pragma once
#include <string>

#include "World.h"

namespace devserver {
namespace startup {

constexpr const char* kReturningPlayer = "returning";
constexpr const char* kNewPlayer = "new";

// False for a name that is not a scenario.
bool setScenario(World& world, const std::string& name);
void setNeedUpdate(World& world, bool on);
void setAppReview(World& world, bool on);
void setMaintenance(World& world, bool on);
void setRegisterWithoutUser(World& world, int count);
// The device keys registered so far.
size_t registeredCount(World& world);

}  // namespace startup
}  // namespace devserver
