// The character room on the game server (routes/Room.cpp): the room's data
// fields and amounts, the owned themes and mini characters with the ones
// shown, and the bath's clock, read from the world's "room" section when
// the routes are installed. Other room domains (jobs, the bath's scene, the
// data exchange) read and change it under World::lock().
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::World::RoomState& room = *world.roomState;
//   room.fields[0] = {5, 40};                        // a top-grade field in the centre
//   picojson::object userRoom = devserver::roomObject(room);   // "user_room" as the replies send it
//   long long left = devserver::roomDataSum(room);   // what the grid still holds
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::RoomState {
    static constexpr int kFields = 35;
    picojson::object config;  // the section as read
    long long segment = 0;    // the room data, as stored (the replies send it as it is)
    long long totalSegment = 0;
    // (level, amount) in the server's order; (-1, -1) locked.
    std::array<std::pair<long long, long long>, kFields> fields;
    size_t fieldsSent = 0;    // how many of them the replies list (the rest read locked)
    picojson::array refill;   // [level, amount] put into collected fields, in turn
    size_t nextRefill = 0;
    long long themeId = 0, miniId = 0;
    picojson::array themes, minis;
    long long bathEnd = 0;    // Unix seconds of this server's clock when the bath opens
    long long payStamina = 0;
    std::string bathMessage;
    // The last accepted report: a repeat of it (a resend) answers the same
    // reply and changes nothing.
    std::string lastReportBody;
    std::string lastReportReply;
    int reports = 0;           // reports accepted (repeats not counted)
    int refused = 0;           // reports answered 400
    std::vector<long long> themeSets, miniSets;  // user ids set, in order
    int staminaUses = 0;
};

// Back to the world's "room" section. Under lock().
void resetRoom(World& world);
// The "user_room" object: "segment", "total_segment", "data_fields".
picojson::object roomObject(const World::RoomState& room);
// The amounts of the collectable fields (level 1 or more).
long long roomDataSum(const World::RoomState& room);
// A named scenario of the section's "scenarios" ("first-visit": demo 1
// pending). False for an unknown name. Under lock().
bool setRoomScenario(World& world, const std::string& name);

}  // namespace devserver
