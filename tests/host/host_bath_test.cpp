// The device program plays a bath from the character room with the
// generated touch script, in real time against the local server whose room
// has its bath open: the bath button, the roulette, the bath room's script
// with the first item chosen, its finish, and back to the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "devserver/routes/Room.h"
#include "support/HostPlay.h"

TEST(HostBath, ABathFromTheRoomChoosesTheFirstItemAndComesBack) {
    testing_support::HostPlay play("bath.touches",
                                   {"--until-scene", "SceneMivvetRoom#2", "--until-frames", "240", "--realtime"},
                                   [](devserver::World& world) {
                                       std::lock_guard<std::mutex> hold(world.lock());
                                       world.roomState->bathEnd = 0;
                                   });
    const testing_support::ProgramRun& r = play.run;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("touch section 5 starts on mivet::SceneBathRoom"), std::string::npos) << r.output;
    std::vector<std::string> calls;
    std::string finish;
    for (const devserver::Request& q : play.server.requests())
        if (q.path.compare(0, 7, "/baths/") == 0) {
            calls.push_back(q.path);
            if (q.path == "/baths/finish") finish = q.body;
        }
    EXPECT_EQ(calls, (std::vector<std::string>{"/baths/status", "/baths/start", "/baths/finish"}))
        << r.output;
    EXPECT_EQ(JSON::getInteger(JSON::JSONParse(finish.c_str()), "bath_item_id"), 1) << finish;
    const std::vector<std::string> shots = testing_support::listDir(play.screens);
    for (const char* name : {"bath_free_talk.png", "bath_items.png", "bath_gauge.png", "bath_back_in_room.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}
