// The character room on a device: the kit's base (clean director, fixed
// font metric, the kit's pictures and the fixture master database in the
// cache, a manual wall clock, widget sounds logged), the room's layouts and
// pictures flat in the cache as the start-up's downloads and the package
// leave them, the room's animations, the master tables loaded (the room
// ranks), the sound player on a stand-in device whose voices end when the
// test says, and, for the suites that ask, the local server with the
// fixture world (its "room" section: segment 1200, total 95 just below rank
// 1's maximum, seven themes, three mini characters, a closed bath).
//
//   class RoomScene : public room_test::RoomTest { void SetUp() override { RoomTest::SetUp(); serve(); } };
//   SceneMivvetRoom* room = enterTop();            // the top screen, settled
//   tapCell(17);                                   // the centre cell, as a finger
//   std::vector<picojson::object> sent = reports();   // the POSTs of "user_room.json"
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/SceneMivvetRoom.h"
#include "Scene/SceneRoutes.h"
#include "kit/KitTestBase.h"

class TakeData;

namespace devserver {
class Server;
}

namespace room_test {

class RoomTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The room entered as the footer enters it (a new scene replaces the
    // running one), then the top screen settled: state 8, the fade gone,
    // the header's record in. Null (a test failure) when it never got there.
    SceneMivvetRoom* enterTop();
    SceneMivvetRoom* enter();
    // Steps until the entered room settled on its top screen; room = r.
    bool settle(SceneMivvetRoom* r);
    SceneMivvetRoom* running() const;
    bool on(SceneId id) const;
    TakeData* field() const;
    // A finger on the centre of a cell's hit zone (began and ended).
    void tapCell(int position);
    // A finger along y from x0 to x1 in `moves` moves.
    void swipe(float x0, float x1, float y, int moves);
    // Frames until no particle flies (their amounts counted).
    void landAll();
    // The layout button of a destination (interface row) pressed.
    void pressButton(int row);
    // The voice playing ends (its finish callback runs).
    void endVoices();
    // The bodies of the POSTs of "user_room.json", in order.
    std::vector<picojson::object> reports() const;
    size_t requestsFor(const std::string& path, const std::string& query = "") const;
    // The world's room, changed under its lock.
    template <class F>
    void withRoom(F change);

    SceneMivvetRoom* room = nullptr;
};

}  // namespace room_test

#include "devserver/routes/Room.h"

namespace room_test {

template <class F>
void RoomTest::withRoom(F change) {
    std::lock_guard<std::mutex> hold(world->lock());
    change(*world->roomState);
}

}  // namespace room_test
