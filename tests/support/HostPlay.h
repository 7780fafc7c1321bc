// The device program played from launch by a generated touch script against
// a local game and resource server with the fixture world, in a folder of
// its own; for the tests that run the host as scripts/run --play does.
//
//   testing_support::HostPlay play("quest.touches", {"--until-scene", "mivet.SceneQuest", "--until-frames", "420"},
//                                  [](devserver::World& w) { ... });   // what the script's "#run control" lines do
//   ASSERT_EQ(play.run.status, 0) << play.run.output;
//   for (const devserver::Request& q : play.server.requests()) ...
//   testing_support::listDir(play.screens);               // the screenshots
//
// The test target defines MIVET_HOST_BIN (the device program) and
// MIVET_FIXTURES_DIR, and links mivet_devserver. The server has stopped when
// the constructor returns; its request log stays. Runs up to 400,000 frames.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

namespace testing_support {

struct HostPlay {
    TempDir tmp;
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
    std::string screens = tmp.file("screens");
    std::string device = tmp.file("device");
    ProgramRun run;

    // touches: a script of <fixtures>/touches; args: the host options
    // after the common ones (the screen or moment that ends the run).
    // prepare, when given, changes the world once its routes are in and
    // before the device starts (a control path's work).
    HostPlay(const std::string& touches, const std::vector<std::string>& args,
             const std::function<void(devserver::World&)>& prepare = {}) {
        world.install(server);
        if (prepare) prepare(world);
        if (!server.start()) return;
        std::vector<std::string> all = {MIVET_HOST_BIN, "--data", device, "--assets",
                                        std::string(MIVET_FIXTURES_DIR) + "/resources-assets", "--game-url",
                                        server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                                        std::string(MIVET_FIXTURES_DIR) + "/touches/" + touches, "--frames", "400000",
                                        "--screenshots", screens};
        all.insert(all.end(), args.begin(), args.end());
        run = runProgram(all, tmp.file("host.log"));
        server.stop();
    }
};

}  // namespace testing_support
