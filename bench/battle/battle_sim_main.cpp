// battle-sim: prints the log of one simulated battle.
//
//   battle-sim FIXTURE [SEED] [--world DIR]    # FIXTURE: quick_win, loss, phase_ten
//
// The battle is the fixture's (opponent, deck, supporter, line script),
// read from the fixture world's start reply; SEED replaces its seed. DIR is
// the generated fixtures folder (default: the build's). Prints the report
// JSON (verdict, final HP, the battle log) on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/BattleSimulation.h"
#include "sim/SimFixtures.h"

int main(int argc, char** argv) {
    std::string name, world = MIVET_FIXTURES_DIR;
    long seed = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--world") && i + 1 < argc) world = argv[++i];
        else if (name.empty()) name = argv[i];
        else seed = std::strtol(argv[i], nullptr, 10);
    }
    const SimFixture* fixture = SimFixture::find(name);
    if (!fixture) {
        std::fprintf(stderr, "usage: battle-sim FIXTURE [SEED] [--world DIR]; fixtures:");
        for (const SimFixture& f : SimFixture::all()) std::fprintf(stderr, " %s", f.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const devserver::World w(world);
    BattleSimulation::Setup setup = fixture->setup(w);
    if (seed >= 0) setup.seed = seed;
    BattleSimulation sim(setup);
    sim.Run();
    std::printf("%s", sim.Report().c_str());
    return 0;
}
