// The named battles of the simulation's regression logs: each a start call
// the fixture world answers (opponent kind, deck, supporter), a line
// script and a seed. Their expected logs are checked in under
// fixtures/battle/sim/<name>.json and are regenerated only on a deliberate
// rule change (battle-sim NAME > fixtures/battle/sim/NAME.json).
//
//   const SimFixture* f = SimFixture::find("quick_win");
//   BattleSimulation::Setup setup = f->setup(world);
//
// Plain values; any thread.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "BattleSimulation.h"
#include "devserver/World.h"
#include "devserver/routes/Domains.h"

struct SimFixture {
    const char* name;
    const char* path;   // the start call's path
    int deck;
    bool supporter;
    std::vector<int> lines;
    bool playerSkills;
    long seed;
    // Top-level keys laid over the world's reply (the server's tuning
    // values), as JSON object text; empty for none.
    const char* overrides;

    // The quest supporter of the world ("support_master", fairy 103) has a
    // master attack of 1000 in the fixture master database.
    static constexpr int kSupporterAttack = 1000;

    BattleSimulation::Setup setup(const devserver::World& world) const {
        BattleSimulation::Setup s;
        s.reply = devserver::questStartReply(world, path, deck, supporter);
        if (overrides && *overrides) {
            picojson::value v;
            picojson::parse(v, std::string(overrides));
            if (v.is<picojson::object>())
                for (const auto& m : v.get<picojson::object>()) s.reply[m.first] = m.second;
        }
        s.quest = true;
        s.questSupporter = supporter;
        s.supporterAttack = kSupporterAttack;
        s.lines = lines;
        s.playerSkills = playerSkills;
        s.seed = seed;
        return s;
    }

    static const std::vector<SimFixture>& all() {
        static const std::vector<SimFixture> table = {
            // The full deck with the supporter and its unique skills against
            // the weakest computer deck.
            {"quick_win", "npc_battles", 0, true, {1, 0, 2, 4, 0, 2}, true, 11, ""},
            // Two cards against the stage's boss.
            {"loss", "boss_battles", 2, false, {1, 0}, false, 5, ""},
            // The full deck against the computer deck with blows of 3 % to
            // 5 %: no side falls before the end of phase 10, decided there by
            // the remaining HP; one line defends in every phase.
            {"phase_ten", "npc_battles", 0, false, {0, 4, 2, 1, 3, 5, 2, 0, 4}, false, 23,
             R"({"damage_lower_offset":-0.97,"damage_upper_offset":-0.95})"},
        };
        return table;
    }
    static const SimFixture* find(const std::string& name) {
        for (const SimFixture& f : all())
            if (name == f.name) return &f;
        return nullptr;
    }
};
