// The fixture touch script (the host's --touches format, generated into
// fixtures/touches) played by finger on an arena battle against the local
// server: from the opening, through every line choice, to the verdict and
// the finish call. Touches go through the engine's touch dispatch as the
// host sends them, their surface pixels mapped to the design frame.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Animation/SSTimelineManager.h"
#include "BattleSceneKit.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace battlescene;

namespace {

struct ScriptTouch {
    std::string phase;
    int id = 0;
    float x = 0, y = 0;  // surface pixels, top left
};

std::multimap<long, ScriptTouch> loadScript(const std::string& path) {
    std::multimap<long, ScriptTouch> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        long frame = 0;
        ScriptTouch t;
        if (ss >> frame >> t.phase >> t.id >> t.x >> t.y) out.emplace(frame, t);
    }
    return out;
}

// The host's 640 x 960 surface holds the design frame at twice its size.
void send(const ScriptTouch& t) {
    static const std::map<std::string, kite::TouchDispatcher::Phase> kinds = {
        {"began", kite::TouchDispatcher::Began},
        {"moved", kite::TouchDispatcher::Moved},
        {"ended", kite::TouchDispatcher::Ended},
        {"cancelled", kite::TouchDispatcher::Cancelled}};
    auto k = kinds.find(t.phase);
    if (k == kinds.end()) return;
    kite::Director::getInstance()->getTouchDispatcher()->touch(k->second, t.id,
                                                                kite::Vec2(t.x / 2.0f, 480.0f - t.y / 2.0f));
}

class TouchScript : public BattleSceneTest {};

}  // namespace

TEST_F(TouchScript, TheFixtureScriptPlaysAnArenaBattleFromItsOpeningToItsVerdict) {
    const std::multimap<long, ScriptTouch> script = loadScript(fixtures() + "/touches/arena_battle.touches");
    ASSERT_GT(script.size(), 100u);
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    pressStart();
    ASSERT_TRUE(stepUntilMode(MODE_OPENING));
    const std::string out = testing_support::testOutputDir();
    bool lineSelectShot = false;
    int exchanges = 0;
    int lastMode = b->Get_Mode();
    const long last = script.rbegin()->first;
    long played = 0;
    for (long frame = 0; frame <= last && b->Get_Mode() < MODE_RESULT; ++frame, ++played) {
        auto range = script.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it) send(it->second);
        step();
        if (b->Get_Mode() == MODE_EXCHANGE && lastMode != MODE_EXCHANGE) ++exchanges;
        lastMode = b->Get_Mode();
        SSTimelineManager* select = b->Get_Timeline(TIMELINE_LINE_SELECT);
        if (!lineSelectShot && b->Get_Mode() == MODE_SELECT_LINE && b->Get_SubStep() == 5 && select &&
            select->isEnded()) {
            EXPECT_TRUE(kite::writeScreenshot(out + "/battle_script_line_select.png", 640, 960));
            lineSelectShot = true;
        }
    }
    ASSERT_GE(b->Get_Mode(), MODE_RESULT) << "the script ran out after " << exchanges << " exchanges";
    std::printf("touch script: %s after %d exchanges, %ld frames\n", b->_Is_Win() ? "won" : "lost", exchanges, played);
    EXPECT_TRUE(lineSelectShot);
    EXPECT_GE(exchanges, 3);
    EXPECT_NE(b->_Is_Win(), b->_Is_Lose()) << "a verdict";
    EXPECT_TRUE(b->Get_EndKind() == END_WIN_EXCHANGE || b->Get_EndKind() == END_LOSE_EXCHANGE);
    ASSERT_TRUE(stepUntil([&] { return !runningBattle() || b->Get_Result().received; }));
    if (runningBattle()) {
        EXPECT_TRUE(kite::writeScreenshot(out + "/battle_script_result.png", 640, 960));
    }
}
