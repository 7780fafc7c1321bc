// The player's session from launch, played once by its generated touch
// script in the device program against the local server, as
// scripts/run --play does (the script's "#run" lines give the run's end
// and the world it needs):
// the screens it passes in order, no failed call and no error reported,
// and the pictures of two screens that stand still (my page idle, the
// quest map waiting for its die) against their goldens.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/routes/Room.h"
#include "engine/Image.h"
#include "engine/Rasterizer.h"
#include "support/GoldenImage.h"
#include "support/HostPlay.h"

namespace {

constexpr const char* kScript = "session.touches";

// What the script's "#run control" lines ask of the local server, done to
// its world before the device starts (the one the session needs: the
// room's bath open).
void controls(const std::string& script, devserver::World& world) {
    std::istringstream in(testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/touches/" + script));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#run control ", 0) != 0) continue;
        if (line == "#run control /_devserver/bath?scenario=open") {
            std::lock_guard<std::mutex> hold(world.lock());
            world.roomState->bathEnd = 0;
        } else {
            ADD_FAILURE() << "no world change for " << line;
        }
    }
}

// The host options of the script's other "#run" lines (any line the
// session should not need fails the test).
std::vector<std::string> runArgs(const std::string& script) {
    std::vector<std::string> args;
    std::istringstream in(testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/touches/" + script));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#run ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        std::string key, value;
        words >> key;
        if (key == "until") key = "--until-scene";
        else if (key == "until-moment" || key == "until-frames") key = "--" + key;
        else if (key == "control") continue;
        else if (key != "host") ADD_FAILURE() << "the session needs no " << line;
        if (key != "host") args.push_back(key);
        while (words >> value) args.push_back(value);
    }
    return args;
}

// The scenes passed, in order: the host's picture of each new scene's
// first frame (NNN-<scene>.png), less the last frame's (its scene again).
std::vector<std::string> scenesPassed(const std::string& screens) {
    std::vector<std::string> scenes;
    for (const std::string& name : testing_support::listDir(screens)) {
        const std::size_t dash = name.find('-');
        if (dash != 3 || name.size() < 8 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        scenes.push_back(name.substr(4, name.size() - 8));
    }
    if (scenes.size() >= 2 && scenes[scenes.size() - 1] == scenes[scenes.size() - 2]) scenes.pop_back();
    return scenes;
}

// A screenshot halved (each 2 x 2 block's mean), as the goldens are kept.
bool halved(const std::string& file, kite::Surface& out) {
    kite::Image* img = new kite::Image();
    const bool ok = img->initWithImageFile(file) && img->getWidth() >= 2 && img->getHeight() >= 2;
    if (ok) {
        const int w = img->getWidth() / 2, h = img->getHeight() / 2, stride = img->getWidth() * 4;
        const std::vector<uint8_t>& p = img->getData();
        out.width = w;
        out.height = h;
        out.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const std::size_t at = static_cast<std::size_t>(2 * y) * stride + static_cast<std::size_t>(2 * x) * 4 + c;
                    const int sum = p[at] + p[at + 4] + p[at + stride] + p[at + stride + 4];
                    out.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
    }
    img->release();
    return ok;
}

class SessionHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        play_.reset(new testing_support::HostPlay(kScript, runArgs(kScript),
                                                  [](devserver::World& w) { controls(kScript, w); }));
    }
    static void TearDownTestSuite() { play_.reset(); }
    static std::unique_ptr<testing_support::HostPlay> play_;
};

std::unique_ptr<testing_support::HostPlay> SessionHost::play_;

TEST_F(SessionHost, PassesEveryScreenInOrderAndEndsOnMyPage) {
    ASSERT_EQ(play_->run.status, 0) << play_->run.output;
    const std::vector<std::string> expected = {
        "mivet.StartScene", "mivet.SceneMypage",
        // the quest part
        "SceneQuestSelect", "mivet.SceneQuest", "SceneBattle", "mivet.SceneQuest", "SceneQuestResult",
        "SceneQuestSelect", "mivet.SceneMypage",
        // the home part: deck organize, reinforce and its outcome page, the
        // room, the bath, the room (its job board), the point exchange from
        // the hub, the data exchange from the room, options, a web page, the
        // arena hub and a battle, my page
        "mivet.SceneDeckOrganize", "mivet.SceneMypage", "mivet.SceneReinforce", "SceneWebView", "SceneMivvetRoom",
        "mivet.SceneBathRoom", "SceneMivvetRoom", "mivet.SceneBattleArena", "mivet.SceneExchange",
        "mivet.SceneBattleArena", "SceneMivvetRoom", "SceneDataExchange", "SceneMivvetRoom", "SceneOption",
        "SceneWebView", "mivet.SceneBattleArena", "SceneBattle", "mivet.SceneBattleArena", "mivet.SceneMypage",
    };
    EXPECT_EQ(scenesPassed(play_->screens), expected);
    // The map's way: the stage started once with the world's supporter, the
    // greeting symbol's player greeted, the stage suspended once for the
    // rival's battle, the battle started once, the stage finished cleared.
    int starts = 0, greetings = 0, suspends = 0, battles = 0, finishes = 0;
    for (const devserver::Request& q : play_->server.requests()) {
        if (q.method != "POST") continue;
        if (q.path == "/greets/stage_create") {
            ++greetings;
            EXPECT_EQ(q.body, "{ \"to_user_id\":2002 }");
        }
        if (q.path == "/stages/100202/suspend.json") {
            ++suspends;
            // The squares walked (chip ids, stage x 1000 + row x 7 + column):
            // the fork (3,16), the warp's square (3,12) and its target
            // (3,8), not the square the warp skips (3,10); whichever way
            // the fork was left.
            for (const char* walked : {"\"100202115\"", "\"100202087\"", "\"100202059\""})
                EXPECT_NE(q.body.find(walked), std::string::npos) << walked << " " << q.body;
            EXPECT_EQ(q.body.find("\"100202073\""), std::string::npos) << q.body;
        }
        if (q.path == "/stages/100202/start.json") {
            ++starts;
            EXPECT_EQ(q.body, "{ \"supporter_user_id\": 2101 }");
        }
        if (q.path == "/npc_battles" && q.body.find("\"stage_id\":100202") != std::string::npos) {
            ++battles;
            EXPECT_NE(q.body.find("\"npc_user_id\":7101"), std::string::npos) << q.body;
        }
        if (q.path == "/stages/100202/finish.json") {
            ++finishes;
            EXPECT_NE(q.body.find("\"status\":1"), std::string::npos) << q.body;
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(greetings, 1);
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(finishes, 1);
}

// A failed call is the error dialog's (or a page's) cause; an error the
// game reports goes to the server as "errors".
TEST_F(SessionHost, NoCallFailsAndNoErrorIsReported) {
    ASSERT_EQ(play_->run.status, 0) << play_->run.output;
    const std::vector<devserver::Request> log = play_->server.requests();
    ASSERT_FALSE(log.empty());
    for (const devserver::Request& q : log) {
        EXPECT_LT(q.replyStatus, 400) << q.method << " " << q.path << " " << q.body;
        EXPECT_EQ(q.path.find("errors"), std::string::npos) << q.method << " " << q.path << " " << q.body;
    }
}

TEST_F(SessionHost, MyPageIdleAndTheQuestMapIdleMatchTheirGoldens) {
    ASSERT_EQ(play_->run.status, 0) << play_->run.output;
    const struct {
        const char* shot;
        const char* golden;
    } kCases[] = {
        {"session_mypage.png", "session_mypage_idle"},
        {"session_quest_map.png", "session_quest_map_idle"},
    };
    for (const auto& c : kCases) {
        kite::Surface shot;
        ASSERT_TRUE(halved(play_->screens + "/" + c.shot, shot)) << c.shot;
        EXPECT_TRUE(testing_support::matchesGolden(c.golden, shot)) << c.shot;
    }
}

}  // namespace
