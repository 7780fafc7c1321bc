// Quest select's side of the world: the lists of the world's "quest"
// section and what GET "stages" answers, and the player values a quest
// select run needs set (stamina, card and friend counts). The same moves
// are open to scripts as control paths:
//
//   GET /_devserver/quest_select?entry=areas               "stages" answers the area list (the default)
//   GET /_devserver/quest_select?entry=stages&area=1002    ... the stage list of that small area
//   GET /_devserver/player?stamina=3&fairy_count=120       the player record's values
//   GET /_devserver/quest_select/clear?stage=100106        the stage counts as cleared
//   GET /_devserver/quest_select/supporters?stage=100103&like=100101
//                                                          the stage lists the other stage's supporters
//   GET /_devserver/quest_select/stage?area=1004&stage=100903
//                                                          the area's stage list shows that stage as its
//                                                          last active row (a copy of the row before it)
//
// A stage list's "story_rules" (read here, never sent): "prologue_until_visited"
// true sends "prologue" true until that list has been answered once (then
// "prologue_recollection"); "epilogue_after": STAGE sends "epilogue" true on
// the first answer after STAGE was cleared (then "epilogue_recollection").
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::questselect::setEntry(world, "stages", 1002);
//   world.questSelectState->config["small_areas"] = ...;   // tests may change the lists
//
// Guarded by World::lock().
#pragma once
#include <set>
#include <string>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct World::QuestSelectState {
    picojson::object config;      // the "quest" section as read
    bool entryStages = false;     // GET "stages" answers a stage list
    long long entryArea = 0;      // ... of this small area
    std::set<long long> visited;  // small areas whose stage list was answered
    std::set<long long> cleared;  // stages finished with status 1
};

namespace questselect {

// The player record's keys /_devserver/player may set.
extern const char* const kPlayerKeys[6];

// The "quest" section back as it was read.
void reset(World& world);
// "areas" or "stages" (with the small area); false for another mode.
bool setEntry(World& world, const std::string& mode, long long area);
// One of kPlayerKeys to a whole number; false for another key.
bool setPlayerValue(World& world, const std::string& key, long long value);

// The stage's supporters reply: "fellow_users", "guild_users" and
// "other_users" of the section's "supporters" entry for the stage (all
// empty for a stage without one).
picojson::object supporters(const World& world, long long stage);
// Why a start of the stage with that supporter (0: none) and event (0:
// none) is refused, "" when it is not: a stage the section lists
// supporters for takes only one of them; an event must be one of the
// section's and list the stage. Guarded by the caller's World::lock().
std::string startRefusal(World& world, long long stage, long long supporter, long long event);
// The stage lists (and takes) the supporters of stage `like`; false when
// `like` lists none. Guarded by the caller's World::lock().
bool lendSupporters(World& world, long long stage, long long like);
// Small area `area`'s stage list gains a row for `stage` after its last
// active row, a copy of that row under the stage's id (the last active
// row: the one the list centres); false when the area has no list or no
// active row. Guarded by the caller's World::lock().
bool addStageRow(World& world, long long area, long long stage);
// A stage cleared (the quest map's finish with status 1): a small area
// whose "story_rules" "epilogue_after" names it plays its epilogue once.
// Guarded by the caller's World::lock().
void noteCleared(World& world, long long stage);

}  // namespace questselect
}  // namespace devserver
