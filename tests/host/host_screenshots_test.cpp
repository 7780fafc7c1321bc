// The host's screenshot options, run as the main job runs the host: a
// picture of every scene and of the frames asked for, at the surface size.
// (What the pictures show is the rasteriser's tests' concern.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Image.h"
#include "support/TestSupport.h"

using testing_support::TempDir;

namespace {

using HostRun = testing_support::ProgramRun;

// The host with its loopback-only server addresses and `args`.
HostRun host(const TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN,       "--data",     tmp.file("device"),    "--assets",
                                    tmp.path(),           "--game-url", "http://127.0.0.1:9/", "--resource-url",
                                    "http://127.0.0.1:9/"};
    // The caller's options go last, so a case that ends in a bare "--screenshot" really leaves
    // that option without a value, instead of letting it take the next fixed option as its value.
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(all, tmp.file("host.log"));
}

// The ASSERT here leaves only this helper, so a picture that fails to load is reported with its
// path and the calling test goes on to check the others.
void expectPicture(const std::string& path, int w, int h) {
    kite::Image img;
    ASSERT_TRUE(img.initWithImageFile(path)) << path;
    EXPECT_EQ(img.getWidth(), w) << path;
    EXPECT_EQ(img.getHeight(), h) << path;
}

}  // namespace

TEST(HostScreenshots, WritesEverySceneAndTheFramesAskedAtTheSurfaceSize) {
    TempDir tmp;
    const std::string screens = tmp.file("run/screens");  // made as needed
    // The run lasts 4 frames, so the picture asked for at frame 1 falls inside it and the one at
    // frame 9 lies past its end. The two requests cover both outcomes in one run.
    HostRun r = host(tmp, {"--frames", "4", "--surface", "320x480", "--screenshots", screens, "--screenshot",
                           "1:" + tmp.file("one.png"), "--screenshot", "9:" + tmp.file("late.png")});
    ASSERT_EQ(r.status, 0) << r.output;
    // The start scene after its first frame, and the last frame.
    EXPECT_EQ(testing_support::listDir(screens),
              (std::vector<std::string>{"000-mivet.StartScene.png", "001-mivet.StartScene.png"}));
    expectPicture(screens + "/000-mivet.StartScene.png", 320, 480);
    expectPicture(screens + "/001-mivet.StartScene.png", 320, 480);
    expectPicture(tmp.file("one.png"), 320, 480);
    EXPECT_NE(r.output.find("host: frame 1 screenshot " + tmp.file("one.png")), std::string::npos) << r.output;
    // An unreached frame must leave no file behind, yet the run still ends with status 0. The miss
    // is told in the output alone.
    EXPECT_FALSE(testing_support::exists(tmp.file("late.png")));
    EXPECT_NE(r.output.find("frame 9 not reached"), std::string::npos) << r.output;
}

TEST(HostScreenshots, RefusesMalformedScreenshotOptions) {
    TempDir tmp;
    // In order: no colon, an empty frame, a frame that is not a number, a negative frame, an empty
    // file name, an empty directory, and the option with no value at all.
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot", "3"},
        {"--screenshot", ":a.png"},
        {"--screenshot", "x:a.png"},
        {"--screenshot", "-1:a.png"},
        {"--screenshot", "4:"},
        {"--screenshots", ""},
        {"--screenshot"},
    };
    for (const auto& args : cases) {
        HostRun r = host(tmp, args);
        // The last case holds a single word, so args[1] may be read only after the size check.
        EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(r.output.find("[--screenshot FRAME:FILE]"), std::string::npos) << r.output;
    }
}

TEST(HostScreenshots, ATouchSectionCountsItsFramesFromTheArrivalOfItsScreen) {
    TempDir tmp;
    testing_support::writeFile(tmp.file("script.touches"),
                               "0 began 1 10 10\n"
                               "3 began 4 40 40\n"  // section 1 has started by then: dropped
                               "@ mivet::StartScene\n"
                               "2 began 2 20 20\n"
                               "@ mivet.SceneMypage\n"  // never reached: its touches never play
                               "0 began 3 30 30\n");
    HostRun r = host(tmp, {"--frames", "6", "--touches", tmp.file("script.touches"), "--until-scene",
                           "mivet::StartScene#1"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("host: frame 0 touch section 1 starts on mivet::StartScene"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("host: frame 0 touch began 1 (10, 10)"), std::string::npos) << r.output;
    // The section starts on host frame 0 and its own count begins with the frame after, so its
    // touch at 2 plays on host frame 0 + 1 + 2 = 3.
    EXPECT_NE(r.output.find("host: frame 3 touch began 2 (20, 20)"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("touch began 3"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("touch began 4"), std::string::npos) << r.output;

    // A section line needs a screen name after the "@". Without one the script is refused with
    // status 2, the same status as for a malformed option.
    testing_support::writeFile(tmp.file("bad.touches"), "@\n");
    EXPECT_EQ(host(tmp, {"--touches", tmp.file("bad.touches")}).status, 2);
}
