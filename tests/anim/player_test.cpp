// The animation player under the fixed engine step: the frame clock at the
// file's rate, which frames fire their user data, loop limits and the end
// callback, drawing in points with the file's ratio, and missing textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animation/SSBinaryLoader.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "engine/kite.h"
#include "fixtures/ssd/SsdWriter.h"
#include "support/TestSupport.h"

namespace {

const std::string kFixtures = std::string(MIVET_FIXTURES_DIR) + "/ssd/";

// Callback target that notes the text and the player's frame number each time user data fires.
// With jumpTo at 0 or more it also moves the player from inside the callback, while the player is
// still walking through the frames that are due.
class Recorder : public kite::Ref {
public:
    void onData(kite::Node* node, void* ud) {
        auto* player = static_cast<SSPlayer*>(node);
        fired.push_back(static_cast<SSUserData*>(ud)->text);
        frames.push_back(player->getFrameNo());
        if (jumpTo >= 0) player->setFrameNo(jumpTo);
    }
    void onEnd() { ++ends; }
    std::vector<std::string> fired;
    std::vector<int> frames;
    int ends = 0;
    int jumpTo = -1;
};

// n frames at fps, each frame's only state carrying "f<k>" as user data.
ssdfix::Anim counting(int n, int fps) {
    ssdfix::Anim a;
    a.fps = static_cast<int16_t>(fps);
    a.images = {"test_tex_a.png"};
    a.parts = {{"body", 0}};
    a.frames.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        ssdfix::State s(0, 0, 0, 16, 16);
        s.userData = "f" + std::to_string(k);
        a.frames[static_cast<size_t>(k)].push_back(s);
    }
    return a;
}

// Builds players from animations encoded in memory and drives them by hand, without a scene. The
// fixture holds one reference to each player and to the recorder, and TearDown gives them back.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        rec = new Recorder();
    }
    void TearDown() override {
        // The players go before the image list, because each was created with a pointer to it.
        for (SSPlayer* p : players) p->release();
        images.clear();
        rec->release();
        testing_support::resetEngine();
    }
    // Encodes the description, loads it back through the binary loader and hooks the recorder up.
    // The image list belongs to the fixture and is initialised on each call, so a test makes one
    // player.
    SSPlayer* make(const ssdfix::Anim& a) {
        std::string bytes = ssdfix::encode(a);
        SSBinaryLoader* l = SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size());
        EXPECT_NE(l, nullptr);
        // EXPECT only records the failure and carries on, so the null has to be stopped here.
        if (!l) return nullptr;
        images.init(l->getImageNames(), kFixtures.c_str());
        SSPlayer* p = SSPlayer::create(l->getData(), &images);
        p->setBinaryLoader(l);
        // Nothing else holds the player in tests without a scene; this reference keeps it alive
        // until TearDown.
        p->retain();
        players.push_back(p);
        p->setCallbackForUserdata(rec, callfuncND_selector(Recorder::onData));
        return p;
    }
    static void tick(SSPlayer* p, int n) {
        // One engine step of 1/60 s moves a 30 fps file by half a frame.
        for (int i = 0; i < n; ++i) p->update(1.0f / 60);
    }
    Recorder* rec = nullptr;
    SSImageList images;
    std::vector<SSPlayer*> players;
};

}  // namespace

TEST_F(Player, SixtyHertzTicksOnAThirtyFpsFileFireEachFrameOnce) {
    SSPlayer* p = make(counting(4, 30));
    EXPECT_EQ(p->getFrameNo(), 0);
    EXPECT_TRUE(rec->fired.empty());  // frame 0 fires nothing when play starts
    tick(p, 1);
    EXPECT_EQ(p->getFrameNo(), 0);  // clock 0.5
    EXPECT_TRUE(rec->fired.empty());
    tick(p, 1);
    EXPECT_EQ(p->getFrameNo(), 1);
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1"}));
    tick(p, 4);  // clock 3.0
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1", "f2", "f3"}));
    // The wrap back to frame 0 and the following frames of the endless loop:
    // frame 0 never fires.
    tick(p, 4);
    // Ten ticks in all put the clock at 5.0, and 5 - 4 frames = 1, in the second turn.
    EXPECT_EQ(p->getFrameNo(), 1);
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1", "f2", "f3", "f1"}));
    EXPECT_EQ(p->getLoopCount(), 1);
}

TEST_F(Player, TheEngineSchedulesTheClock) {
    SSPlayer* p = make(counting(10, 30));
    kite::Scene* scene = kite::Scene::create();
    scene->addChild(p);
    kite::Director::getInstance()->runWithScene(scene);
    testing_support::frames(9);
    // Nine engine frames are worth about 4.5 file frames. The range leaves room for how the first
    // step is counted.
    EXPECT_GE(p->getFrameNo(), 3);
    EXPECT_LE(p->getFrameNo(), 5);
    EXPECT_FALSE(rec->fired.empty());
}

TEST_F(Player, LoopOnceFiresTheRestEndsOnceAndStaysOnTheLastFrame) {
    SSPlayer* p = make(counting(3, 30));
    p->setLoop(1);
    p->Set_EndCallback(rec, callfunc_selector(Recorder::onEnd));
    tick(p, 3);  // clock 1.5
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1"}));
    // The frames left before the end still fire, so f2 comes before the end callback. The player
    // then stays on frame 2 instead of wrapping to 0.
    tick(p, 3);  // clock would be 3.0: the play ends
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(p->getFrameNo(), 2);
    // More ticks after the end must neither fire user data nor call the end callback again.
    tick(p, 10);
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(rec->fired.size(), 2u);
    EXPECT_EQ(p->getFrameNo(), 2);

    p->setLoop(-1);  // ignored
    EXPECT_EQ(p->getLoop(), 1);
    p->setLoop(0);  // endless again: plays on from the last frame
    // Two ticks move one frame on from frame 2, which wraps to 0.
    tick(p, 2);
    EXPECT_EQ(p->getFrameNo(), 0);
}

TEST_F(Player, BackwardsPlayWrapsAndEndsOnTheFirstFrame) {
    SSPlayer* p = make(counting(4, 30));
    // Jumping to a frame does not fire its user data: f3 is missing from the list below.
    p->setFrameNo(3);
    p->setStep(-1);
    p->setLoop(1);
    p->Set_EndCallback(rec, callfunc_selector(Recorder::onEnd));
    tick(p, 2);
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f2"}));
    tick(p, 6);
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(p->getFrameNo(), 0);
    // Going backwards, frame 0 is reached by a normal step and fires, unlike the forward wrap onto
    // it. The play ends when the clock would pass below it.
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f2", "f1", "f0"}));
}

TEST_F(Player, ACallbackJumpingFramesStopsTheWalk) {
    SSPlayer* p = make(counting(10, 30));
    rec->jumpTo = 8;
    p->update(4.0f / 30);  // frames 1..4 due, the first one jumps
    // The jump drops the frames that were still due, f2 to f4, and frame 8 does not fire either.
    // Without that stop the walk would go on from a position the callback has already replaced.
    EXPECT_EQ(rec->fired, (std::vector<std::string>{"f1"}));
    EXPECT_EQ(p->getFrameNo(), 8);
}

TEST_F(Player, DrawsInPointsWithTheRatioAndKeepsPartStates) {
    ssdfix::Anim a = counting(1, 30);
    a.hasRatio = true;
    // A ratio of 50 percent and a content scale of 2 turn file pixels into points by 0.5 / 2 =
    // 0.25.
    a.ratio = 50;
    a.frames[0][0].srcW = 100;
    a.frames[0][0].srcH = 40;
    a.frames[0][0].anchorX = 50;
    a.frames[0][0].posX = 40;
    a.frames[0][0].posY = 80;
    a.frames[0][0].scaleX = 2;
    a.frames[0][0].flags = 1;
    a.frames[0][0].rotation = 30;
    // Only the low byte counts as opacity, so 0x1f40 gives 0x40.
    a.frames[0][0].opacity = 0x1f40;
    SSPlayer* p = make(a);
    auto* child = static_cast<kite::Sprite*>(p->getChildren().at(0));
    EXPECT_TRUE(child->isVisible());
    EXPECT_FLOAT_EQ(child->getTextureRect().size.width, 25);  // 100 x 0.5 / 2
    EXPECT_FLOAT_EQ(child->getTextureRect().size.height, 10);
    EXPECT_FLOAT_EQ(child->getAnchorPoint().x, 12.0f / 25);   // trunc(12.5) / 25
    // 40 x 0.25 = 10. The vertical position changes sign as well, 80 x 0.25 giving -20, because y
    // runs down in the file and up in the engine. The rotation is negated too.
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    EXPECT_FLOAT_EQ(child->getPositionY(), -20);
    EXPECT_FLOAT_EQ(child->getRotation(), -30);
    EXPECT_TRUE(child->isFlipX());
    EXPECT_FALSE(child->isFlipY());
    EXPECT_EQ(child->getOpacity(), 0x40);

    SSPlayer::PartState st;
    ASSERT_TRUE(p->getPartState(st, "body"));
    EXPECT_FLOAT_EQ(st.x, 10);
    // The child's own rectangle stays 25 wide; the part state reports it with the scale of 2, so
    // 50.
    EXPECT_FLOAT_EQ(st.rect.size.width, 50);  // scale x applied
    EXPECT_FALSE(p->getPartState(st, "nothing"));
    p->setChildVisible(false, "nothing");
    p->setChildVisible(false, "body");
    // Applying the frame again must not bring back a part that was hidden by name.
    p->setFrame(0);
    EXPECT_FALSE(child->isVisible());
}

TEST_F(Player, EmptyPartsAndMissingTexturesDrawNothingAndKeepIndices) {
    ssdfix::Anim a;
    a.fps = 30;
    a.images = {"no_such_texture.png", "test_tex_b.png"};
    a.parts = {{"gone", 0}, {"kept", 1}, {"empty", 1}};
    a.frames.resize(1);
    a.frames[0].push_back(ssdfix::State(0, 0, 0, 8, 8));
    a.frames[0].push_back(ssdfix::State(1, 0, 0, 8, 8));
    a.frames[0].push_back(ssdfix::State(2, 0, 0, 0, 0));  // no extent: no pivot division
    SSPlayer* p = make(a);
    ASSERT_EQ(images.count(), 2);
    // A texture that fails to load keeps its place as null. If it were dropped, index 1 would no
    // longer mean test_tex_b.png and parts would draw the wrong picture.
    EXPECT_EQ(images.getTexture(0), nullptr);
    ASSERT_NE(images.getTexture(1), nullptr);
    EXPECT_NE(std::string(images.getTexture(1)->getKey()).find("test_tex_b.png"), std::string::npos);
    // An index past the end gives null.
    EXPECT_EQ(images.getTexture(2), nullptr);
    const auto& kids = p->getChildren();
    EXPECT_FALSE(kids[0]->isVisible());
    EXPECT_TRUE(kids[1]->isVisible());
    EXPECT_TRUE(kids[2]->isVisible());
    // With a width and height of zero, the anchor is set to 0 instead of being divided by the
    // extent.
    EXPECT_FLOAT_EQ(kids[2]->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(kids[2]->getAnchorPoint().y, 0);
    // This is the index of the last frame, so a file with one frame gives 0.
    EXPECT_EQ(p->getMaxFrameNo(), 0);
}
