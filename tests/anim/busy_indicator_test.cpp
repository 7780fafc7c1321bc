// The game-server client's busy indicator once the animation kit has
// installed it: the busy animation from its slot, looping, where the client
// puts it; what stands in when the animation cannot be loaded; and what it
// looks like.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Animation/BusyIndicator.h"
#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Http/HttpConnection.h"
#include "Resources/ResourceManager.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using testing_support::frames;

namespace {

const std::string kFixtures = std::string(MIVET_FIXTURES_DIR) + "/ssd/";

// Runs the indicator against a temporary cache directory and a local fetch hook, so the first load
// in each test has to go through the hook and can be made to fail.
class BusyIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        const std::string cache = zephraBase::IO::Directory::getCacheDirectory();
        // Records each request before deciding, so refused ones can be checked too, and answers
        // true only once the file is in the cache. It captures this, so TearDown has to clear it
        // before the fixture is destroyed.
        ResourceManager::setFetchHook([this, cache](int type, const char* name) {
            fetched.emplace_back(type, name);
            const std::string from = kFixtures + name;
            if (!serve || !testing_support::exists(from)) return false;
            testing_support::writeFile(cache + "/" + name, testing_support::readFile(from));
            return true;
        });
        SSController::release();
        scene = kite::Scene::create();
        // An opaque backdrop behind the indicator (z -10 against 999) gives the rendered shots a
        // fixed colour to blend with.
        scene->addChild(kite::LayerColor::create(kite::Color4B(30, 30, 40, 255)), -10);
        kite::Director::getInstance()->runWithScene(scene);
        frames(1);
        BusyIndicator::install();
    }
    void TearDown() override {
        HttpConnection::setIndicatorFactory(nullptr);
        SSController::release();
        ResourceManager::setFetchHook(nullptr);
        testing_support::resetEngine();
    }
    kite::Node* indicator() const { return scene->getChildByTag(HttpConnection::kIndicatorTag); }
    bool fetchedName(int type, const std::string& name) const {
        for (const auto& f : fetched)
            if (f.first == type && f.second == name) return true;
        return false;
    }
    // The centre of the design frame, 80 points square, at content scale 2.
    static kite::Rasterizer::View centre() {
        kite::Rasterizer::View v;
        v.width = v.height = 160;
        // The middle is 120 + 40 = 160 and 200 + 40 = 240, the point where the indicator is
        // expected.
        v.region = kite::Rect(120, 200, 80, 80);
        return v;
    }
    // Renders the draw list as it stands, so a test must run engine frames first to see a new
    // animation frame.
    static kite::Surface shot() {
        kite::Surface s;
        kite::Rasterizer().render(kite::Director::getInstance()->getDrawList(), centre(), &s);
        return s;
    }

    testing_support::TempDir dir;
    kite::Scene* scene = nullptr;
    // Set to false before the indicator is requested, it makes the hook refuse every file.
    bool serve = true;
    std::vector<std::pair<int, std::string>> fetched;
};

}  // namespace

TEST_F(BusyIndicatorTest, TheIndicatorIsTheBusyAnimationInItsSlotLoopingAtTheCentre) {
    HttpConnection::setIndicator(scene);
    auto* player = dynamic_cast<SSPlayer*>(indicator());
    ASSERT_NE(player, nullptr) << "the client's indicator is an animation player";
    EXPECT_TRUE(fetchedName(SSController::kResourceData, "cmm_indicator_anim.ssd"));
    EXPECT_TRUE(fetchedName(SSController::kResourceImage, "cmm_indicator_tex.png"));
    // The player sits in slot 1023, while 4 is the number of the animation loaded into it.
    EXPECT_EQ(SSController::Get_Player(1023), player);
    EXPECT_EQ(SSController::getPlayeNo(1023), 4);
    EXPECT_EQ(player->getPosition(), kite::Vec2(160, 240));
    EXPECT_EQ(player->getZOrder(), 999);
    EXPECT_EQ(player->getLoop(), 0) << "endless";

    // 8 frames at 15 fps: 32 engine frames a turn. Three turns later it
    // still plays.
    frames(3 * 32 + 8);
    // An animation frame lasts 32 / 8 = 4 engine frames. The 104 frames run are three turns of 32
    // with 8 left over, which is frame 2 of the fourth turn.
    EXPECT_EQ(player->getLoopCount(), 3);
    EXPECT_EQ(player->getFrameNo(), 2);
    EXPECT_EQ(indicator(), player);
}

TEST_F(BusyIndicatorTest, AnIndicatorThatCannotBeLoadedIsAnEmptyNodeWithTheTag) {
    serve = false;
    HttpConnection::setIndicator(scene);
    kite::Node* n = indicator();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(dynamic_cast<SSPlayer*>(n), nullptr);
    EXPECT_EQ(n->getPosition(), kite::Vec2(160, 240));
    EXPECT_EQ(SSController::Get_Player(1023), nullptr);
}

TEST_F(BusyIndicatorTest, TheIndicatorTurnsAtTheCentreOfTheScreen) {
    HttpConnection::setIndicator(scene);
    ASSERT_NE(dynamic_cast<SSPlayer*>(indicator()), nullptr);
    frames(4);  // frame 1 of the animation: turned 45 degrees
    EXPECT_TRUE(testing_support::matchesGolden("busy_indicator", centre()));
    // Kept by value before the clock moves on, so the later shot is compared with the earlier
    // pixels.
    const kite::Surface first = shot();
    frames(4);
    EXPECT_NE(shot().straightRgba(), first.straightRgba()) << "the next frame is turned further";
}
