// What a cleared stage's finish reply tells the quest result, from the
// world's "quest_finish" section (routes/QuestResult.cpp): named sets of
// keys, the set each stage answers, and the pages a reply's "next_url" names.
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   devserver::FinishKeys k = devserver::stageFinishKeys(world, 100103, bodyDrops, "127.0.0.1:8080");
//   if (k.bare) reply = k.keys; else for (auto& kv : k.keys) reply[kv.first] = kv.second;
//   // without a server (the tool writing a device folder):
//   devserver::FinishKeys w = devserver::namedFinishKeys(world.section("quest_finish"), "whole", drops, host);
//
// Plain functions over the world; stageFinishKeys under World::lock().
#pragma once
#include <map>
#include <string>
#include <vector>

#include <picojson.h>

#include "World.h"

namespace devserver {

struct FinishKeys {
    bool found = false;      // the stage (or the name) has a set of keys
    bool bare = false;       // answered alone, without the route's own keys
    picojson::object keys;
};

// The named set of the section, its texts' addresses filled for host
// ("127.0.0.1:8080") and its drop statuses given the sequences of the
// card drops (objects with "sequence", "type") in drops.
FinishKeys namedFinishKeys(const picojson::object& section, const std::string& name, const picojson::array& drops,
                           const std::string& host);
// The set the stage answers now (the control path's choice, else the
// section's). Under World::lock().
FinishKeys stageFinishKeys(World& world, int stageId, const picojson::array& drops, const std::string& host);

struct World::QuestResultState {
    std::map<int, std::string> chosen;  // stage -> reply name the control path set ("" the plain reply)
    struct PageVisit {
        std::string host;     // the Host the page was asked under
        bool session = false; // it carried "_masquerade_session"
        std::string query;
    };
    std::vector<PageVisit> pages;  // "quest_result/next.html" visits, in order
};

}  // namespace devserver
