// The tutorial overlay: its tree, the request queue worked one request a
// frame, messages waiting for a touch, highlight geometry, the full ring,
// callbacks and the finished state; the built-in lines; the battle's
// tutorial record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/MivetInfo.h"
#include "Manager/r4MessageManager.h"
#include "PresentationTestBase.h"
#include "Widgets/TutorialLayer.h"
#include "Widgets/TutorialMessages.h"
#include "Widgets/r4TutorialInfo.h"

using namespace kite;
using testing_support::frames;

namespace {

// Drives the tutorial overlay through its request queue and checks what each request shows.
// Requests are queued first; start() then sets the overlay running and each frame takes one
// request. A message stops the queue until a finger is lifted, while highlights and callbacks let
// the next frame go on, and an empty queue ends in the finished state. Parts are found by tag: 1
// is the dimming, 6 the highlight, 7 the balloon, with 9 and 10 for its message and name. SetUp
// must register the balloon picture first, since create fails without it.
class TutorialTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        picture("cmm_balloon_1.png", 300, 120);  // 150 x 60 points
        picture("q_cd1.jpg", 80, 80);
        scene = runScene();
    }
    TutorialLayer* overlay(int fairyId = 0) {
        auto* t = new TutorialLayer();
        bool made = t->create(fairyId);
        t->autorelease();
        // This is an EXPECT because an ASSERT returns without a value, which a function returning
        // a pointer does not allow.
        EXPECT_TRUE(made);
        // The scene's reference keeps the overlay alive after autorelease drops the one from new.
        scene->addChild(t, 1000);
        return t;
    }
    static Sprite* balloon(TutorialLayer* t) { return static_cast<Sprite*>(t->getChildByTag(7)); }
    static LabelTTF* message(TutorialLayer* t) { return static_cast<LabelTTF*>(balloon(t)->getChildByTag(9)); }
    void touch(TouchDispatcher::Phase phase) { touches()->touch(phase, 1, Vec2(100, 100)); }
    void tap() {
        touch(TouchDispatcher::Began);
        touch(TouchDispatcher::Ended);
    }
    Scene* scene = nullptr;
};

// Records the calls of the overlay's callbacks and can queue more work.
class Lesson : public Ref {
public:
    void call() { ++calls; }
    void queueMore() {
        ++calls;
        // The callback's own request has already left the ring when it runs, so a ring of 20 has
        // one free place: this message takes it and the next is refused.
        overlay->setMesRequest(1, 5);
        overlay->setMesRequest(1, 6);  // the ring is full again by now
    }
    void finish() {
        ++calls;
        // The tests go on reading the overlay after this call, so release has to leave the object
        // itself alive while it clears its content.
        overlay->release();
    }
    TutorialLayer* overlay = nullptr;
    int calls = 0;
};

using Box = std::tuple<float, float, float, float, int, int, int, int>;  // x y w h r g b a

std::vector<Box> boxes(const Node* highlight) {
    std::vector<Box> out;
    for (Node* child : highlight->getChildren()) {
        auto* layer = static_cast<LayerColor*>(child);
        Color3B c = layer->getColor();
        out.emplace_back(layer->getPositionX(), layer->getPositionY(), layer->getContentSize().width,
                         layer->getContentSize().height, c.r, c.g, c.b, layer->getOpacity());
    }
    // Sorted by x, then y, so the comparison does not depend on the order in which the highlight
    // adds its layers.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(TutorialTest, CreateBuildsTheHiddenBalloonAndDimming) {
    TutorialLayer* t = overlay();
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_CREATED);
    EXPECT_TRUE(t->isTouchEnabled());
    EXPECT_EQ(t->getContentSize(), Size(320, 480));

    auto* dim = static_cast<LayerColor*>(t->getChildByTag(1));
    ASSERT_NE(dim, nullptr);
    EXPECT_FALSE(dim->isVisible());
    EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(dim->getOpacity(), 0);
    EXPECT_EQ(dim->getContentSize(), Size(320, 480));

    Sprite* b = balloon(t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getZOrder(), 1);
    EXPECT_EQ(b->getPosition(), Vec2(180, 320));
    EXPECT_FLOAT_EQ(b->getScale(), 0);
    EXPECT_FALSE(b->isVisible());
    ASSERT_EQ(b->getChildrenCount(), 3u);

    // The portrait is reached by its position among the children, so it has to stay the first one
    // added to the balloon.
    auto* portrait = static_cast<Sprite*>(b->getChildAt(0));
    EXPECT_EQ(portrait->getTexture(), TextureCache::getInstance()->textureForKey("q_cd1.jpg"));
    EXPECT_EQ(portrait->getPosition(), Vec2(-27, 32));

    LabelTTF* text = message(t);
    EXPECT_EQ(text->getPosition(), Vec2(163, 26));
    EXPECT_EQ(text->getDimensions(), Size(300, 40));
    EXPECT_FLOAT_EQ(text->getFontSize(), 12);
    EXPECT_EQ(text->getHorizontalAlignment(), kTextAlignmentLeft);
    EXPECT_EQ(text->getString(), "");

    auto* name = static_cast<LabelTTF*>(b->getChildByTag(10));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getPosition(), Vec2(70, 42));
    EXPECT_EQ(name->getDimensions(), Size(300, 20));
    EXPECT_FLOAT_EQ(name->getFontSize(), 11);
    EXPECT_EQ(name->getHorizontalAlignment(), kTextAlignmentCenter);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->getString(), r4MessageManager::Get_Message(1013));

    EXPECT_TRUE(t->create(0));  // built again from scratch, not doubled
    // The two children are the dimming and the balloon; a second create that kept the old ones
    // would give four.
    EXPECT_EQ(t->getChildrenCount(), 2u);
    EXPECT_EQ(balloon(t)->getChildrenCount(), 3u);
}

TEST_F(TutorialTest, CardGuideUsesTheCardPictureAndCharacterName) {
    FairyCardInfo card;
    card.fairyId = card.userFairyId = 1001;
    card.mivetId = 7;
    gameData::getInstance()->masterCards.push_back(card);
    MivetInfo mivet;
    mivet.id = 7;
    mivet.name = "小藍";
    gameData::getInstance()->mivets.push_back(mivet);
    // The card data and the cached picture must exist before create, which reads both: card 1001
    // leads to character 7 and so to the name. The 40 x 24 photo measures 20 x 12 points.
    testing_support::writeFile(cache + "/fairy_1001_0_t1.jpg", testing_support::readFile(image("photo_40x24.jpg")));

    TutorialLayer* t = overlay(1001);
    Sprite* b = balloon(t);
    auto* portrait = static_cast<Sprite*>(b->getChildAt(0));
    ASSERT_NE(portrait, nullptr);
    EXPECT_FLOAT_EQ(portrait->getScale(), 0.65f);
    EXPECT_EQ(portrait->getContentSize(), Size(20, 12));
    EXPECT_EQ(static_cast<LabelTTF*>(b->getChildByTag(10))->getString(), "小藍");
}

TEST_F(TutorialTest, MissingBalloonPictureFailsCreate) {
    TextureCache::getInstance()->removeTextureForKey("cmm_balloon_1.png");
    auto* t = new TutorialLayer();
    EXPECT_FALSE(t->create(0));
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_NONE);
    // This overlay never joined a scene and was not autoreleased, so the test deletes it directly.
    delete t;
    EXPECT_NE(log().find("tutorial balloon picture missing"), std::string::npos);
}

TEST_F(TutorialTest, EmptyQueueFinishesOnTheFirstFrame) {
    TutorialLayer* t = overlay();
    t->start();
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_RUNNING);
    // The end is noticed by the frame and not by start(), so even an empty queue passes through
    // the running state. The balloon never appears.
    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_FINISHED);
    EXPECT_FALSE(balloon(t)->isVisible());
    EXPECT_FALSE(t->getChildByTag(1)->isVisible());
}

TEST_F(TutorialTest, MessagesWaitForTouchesWithAHighlightBetween) {
    TutorialLayer* t = overlay();
    t->setMesRequest(0, 0);
    t->setMaskRequest(Rect(40, 100, 80, 60));
    t->setMesRequest(2, 46);
    t->start();

    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_WAIT_TOUCH);
    EXPECT_EQ(message(t)->getString(), tutorial_messages[0]);
    EXPECT_TRUE(balloon(t)->isVisible());
    EXPECT_TRUE(t->getChildByTag(1)->isVisible());
    frames(18);  // the balloon and the dimming have faded in (0.3 s)
    EXPECT_FLOAT_EQ(balloon(t)->getScale(), 1);
    EXPECT_EQ(balloon(t)->getOpacity(), 255);
    EXPECT_EQ(t->getChildByTag(1)->getOpacity(), 64);
    // The highlight is queued behind the message and must not appear while the message still
    // waits.
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_WAIT_TOUCH);
    EXPECT_EQ(t->getChildByTag(6), nullptr);

    touch(TouchDispatcher::Began);  // only a lifted finger counts
    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_WAIT_TOUCH);
    touch(TouchDispatcher::Ended);
    // The touch only releases the wait; the next request is taken by the following frame.
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_RUNNING);
    frames(1);  // the highlight
    EXPECT_NE(t->getChildByTag(6), nullptr);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_RUNNING);
    EXPECT_EQ(message(t)->getString(), tutorial_messages[0]);
    frames(1);  // the second message, balloon already up
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_WAIT_TOUCH);
    EXPECT_EQ(message(t)->getString(), tutorial_messages[2 * 47 + 46]);
    // Full scale on the very first frame shows that a balloon already open does not grow in again.
    EXPECT_FLOAT_EQ(balloon(t)->getScale(), 1);

    tap();
    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_FINISHED);
    EXPECT_FALSE(balloon(t)->isVisible());
    EXPECT_FALSE(t->getChildByTag(1)->isVisible());
    EXPECT_EQ(message(t)->getString(), "");
    EXPECT_NE(t->getChildByTag(6), nullptr);  // the scene clears it when it wants
    t->clearMaskRequest();
    EXPECT_EQ(t->getChildByTag(6), nullptr);

    // More work after the end: start again.
    t->setMesRequest(5, 1);
    t->start();
    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_WAIT_TOUCH);
    EXPECT_EQ(message(t)->getString(), tutorial_messages[5 * 47 + 1]);
}

TEST_F(TutorialTest, HighlightFramesTheRectangleAndShadesTheRest) {
    TutorialLayer* t = overlay();
    t->setMaskRequest(Rect(40, 100, 80, 60));
    t->start();
    frames(1);
    Node* h = t->getChildByTag(6);
    ASSERT_NE(h, nullptr);
    // The rectangle covers x 40 to 120 and y 100 to 160 on a 320 x 480 screen. The side shades
    // take the full height and the other two only the rectangle's width, so no shade overlaps
    // another. The bars are 5 thick and lie inside the edge; the side bars are 60 - 2 * 5 = 50
    // high, so the corners are not drawn twice.
    const std::vector<Box> expected = {
        Box{0, 0, 40, 480, 0, 0, 0, 128},        // left of it
        Box{40, 0, 80, 100, 0, 0, 0, 128},       // below it
        Box{40, 100, 80, 5, 255, 215, 0, 200},   // bottom bar
        Box{40, 105, 5, 50, 255, 215, 0, 200},   // left bar
        Box{40, 155, 80, 5, 255, 215, 0, 200},   // top bar
        Box{40, 160, 80, 320, 0, 0, 0, 128},     // above it
        Box{115, 105, 5, 50, 255, 215, 0, 200},  // right bar
        Box{120, 0, 200, 480, 0, 0, 0, 128},     // right of it
    };
    EXPECT_EQ(boxes(h), expected);

    // The bars blink from 200 up to 255 and between 128 and 255 forever,
    // 0.4 s each way.
    auto barOpacity = [&] { return static_cast<int>(h->getChildren().back()->getOpacity()); };
    std::vector<int> seen;
    // Five phases of 24 frames: up to 255 by about frame 24, down to 128 by about 48, up again by
    // about 72, and so on.
    for (int i = 0; i < 24 * 5; ++i) {
        frames(1);
        seen.push_back(barOpacity());
    }
    auto peak = std::max_element(seen.begin(), seen.begin() + 30);
    EXPECT_EQ(*peak, 255);
    EXPECT_LE(peak - seen.begin(), 24);  // reached in 0.4 s
    // The low point is searched from the first peak onward, since the opening rise starts at 200
    // and not at 128.
    EXPECT_EQ(*std::min_element(peak, seen.end()), 128);
    EXPECT_EQ(*std::max_element(seen.begin() + 60, seen.end()), 255);  // and again
    for (int v : seen) EXPECT_GE(v, 128);
    t->setMaskRequest(Rect(0, 0, 320, 480));
    t->start();
    frames(1);  // the full-screen highlight replaces it and shades nothing
    // Dimming, balloon and a single highlight: the old one must be gone, not covered by the new
    // one.
    ASSERT_EQ(t->getChildrenCount(), 3u);
    Node* full = t->getChildByTag(6);
    ASSERT_NE(full, nullptr);
    // Shades are told from the bars by their red of 0. With the whole screen highlighted, all four
    // shades still exist but have no width or no height, so their areas add up to 0 while the
    // count stays 8.
    float shaded = 0;
    for (const Box& b : boxes(full))
        if (std::get<4>(b) == 0) shaded += std::get<2>(b) * std::get<3>(b);
    EXPECT_EQ(shaded, 0);
    EXPECT_EQ(boxes(full).size(), 8u);
}

TEST_F(TutorialTest, WindowPositionAndBackgroundBand) {
    TutorialLayer* t = overlay();
    struct Case {
        int pos;
        float y;
    } cases[] = {{1, 240}, {3, 240}, {2, 160}, {-1, 160}, {0, 320}};
    for (const Case& k : cases) {
        t->setWindowPos(k.pos);
        EXPECT_EQ(balloon(t)->getPosition(), Vec2(180, k.y)) << k.pos;
    }
    Node* dim = t->getChildByTag(1);
    t->setWindowPos(1);
    t->setBackground(1);
    // The band reaches from y 180 to 300, centred on the balloon's 240.
    EXPECT_EQ(dim->getPosition(), Vec2(0, 180));
    EXPECT_EQ(dim->getContentSize(), Size(320, 120));
    // An unknown value leaves the band as it was; 0 brings back the full screen.
    t->setBackground(7);
    EXPECT_EQ(dim->getPosition(), Vec2(0, 180));
    t->setBackground(0);
    EXPECT_EQ(dim->getPosition(), Vec2(0, 0));
    EXPECT_EQ(dim->getContentSize(), Size(320, 480));
}

TEST_F(TutorialTest, CallbacksRunOneAFrameAndMayQueueMore) {
    TutorialLayer* t = overlay();
    Lesson lesson;
    lesson.overlay = t;
    t->setFuncRequest(&lesson, callfunc_selector(Lesson::call));
    t->setFuncRequest(&lesson, callfunc_selector(Lesson::call));
    t->start();
    frames(1);
    EXPECT_EQ(lesson.calls, 1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_RUNNING);
    frames(1);
    // Callbacks do not wait for a touch, yet two of them still take two frames.
    EXPECT_EQ(lesson.calls, 2);
    frames(1);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_FINISHED);

    // A callback may release the overlay: nothing after it runs.
    t->setFuncRequest(&lesson, callfunc_selector(Lesson::finish));
    // This message is queued behind the releasing callback and must be dropped with the rest of
    // the queue.
    t->setMesRequest(0, 1);
    t->start();
    frames(1);
    EXPECT_EQ(lesson.calls, 3);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_NONE);
    EXPECT_EQ(t->getChildrenCount(), 0u);
    EXPECT_EQ(t->queuedCount(), 0);
    t->start();  // a released overlay stays released
    frames(2);
    EXPECT_EQ(t->checkEnd(), TUTORIAL_STATE_NONE);
}

TEST_F(TutorialTest, FullRingRefusesInsteadOfOverwriting) {
    TutorialLayer* t = overlay();
    Lesson lesson;
    lesson.overlay = t;
    t->setFuncRequest(&lesson, callfunc_selector(Lesson::queueMore));
    // Nineteen messages and the callback fill the ring's 20 places.
    for (int i = 0; i < 19; ++i) t->setMesRequest(0, i);
    EXPECT_EQ(t->queuedCount(), 20);
    t->setMesRequest(0, 30);  // the 21st
    EXPECT_EQ(t->queuedCount(), 20);
    std::string text = log();
    EXPECT_EQ(occurrences(text, "tutorial request refused"), 1) << text;

    // While the callback runs it is out of the ring: one more fits, the next does not.
    t->start();
    frames(1);
    EXPECT_EQ(lesson.calls, 1);
    EXPECT_EQ(t->queuedCount(), 20);
    // The count covers the whole log so far: one refusal from the 21st request and one from inside
    // the callback.
    EXPECT_EQ(occurrences(log(), "tutorial request refused"), 2);

    std::vector<std::string> shown;
    // Each round shows one message and taps it away. The guard stops the loop if the overlay never
    // finishes.
    for (int guard = 0; guard < 100 && t->checkEnd() != TUTORIAL_STATE_FINISHED; ++guard) {
        frames(1);
        if (t->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH) {
            shown.push_back(message(t)->getString());
            tap();
        }
    }
    ASSERT_EQ(shown.size(), 20u);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(shown[i], tutorial_messages[i]) << i;
    EXPECT_EQ(shown[19], tutorial_messages[47 + 5]);
}

TEST_F(TutorialTest, MessagesOutOfRangeAreRefused) {
    TutorialLayer* t = overlay();
    t->setMesRequest(6, 0);
    t->setMesRequest(0, 47);
    t->setMesRequest(-1, 3);
    EXPECT_EQ(t->queuedCount(), 0);
    EXPECT_EQ(occurrences(log(), "out of range"), 3);
}

TEST(TutorialMessages, SixGuidesWordTheSameFortySevenLines) {
    int withBreak = 0;
    for (int g = 0; g < kTutorialMessageGroups; ++g) {
        for (int i = 0; i < kTutorialMessagesPerGroup; ++i) {
            const char* text = tutorialMessage(g, i);
            ASSERT_NE(text, nullptr);
            // Both sides are char pointers, so this compares addresses: the function must hand out
            // the table's own entry, not a copy.
            EXPECT_EQ(text, tutorial_messages[g * 47 + i]);
            size_t len = std::strlen(text);
            EXPECT_GT(len, 0u);
            EXPECT_LE(len, 127u) << g << "/" << i;  // fits a request whole
            if (std::strchr(text, '\n')) ++withBreak;
            // Comparing with the earlier groups alone covers every pair once. EXPECT_STRNE
            // compares the text, so two groups may not word the same line alike.
            for (int other = 0; other < g; ++other)
                EXPECT_STRNE(text, tutorialMessage(other, i)) << "groups " << other << " and " << g << " line " << i;
        }
    }
    EXPECT_GT(withBreak, 200);
    EXPECT_EQ(tutorialMessage(6, 0), nullptr);
    EXPECT_EQ(tutorialMessage(0, 47), nullptr);
    EXPECT_EQ(tutorialMessage(-1, 0), nullptr);
    EXPECT_EQ(tutorialMessage(0, -1), nullptr);
}

TEST(TutorialInfo, UniqueSkillModeNeedsFlagAndStepFive) {
    r4TutorialInfo info;
    EXPECT_EQ(info.flag, 0);
    EXPECT_EQ(info.step, 0);
    EXPECT_EQ(info.value1, 0);
    EXPECT_EQ(info.value2, 0);
    struct Case {
        int flag, step;
        bool mode;
    } cases[] = {{0, 5, false}, {1, 5, true}, {1, 4, false}, {2, 5, true}, {0, 0, false}};
    for (const Case& k : cases) {
        info.flag = k.flag;
        info.step = k.step;
        EXPECT_EQ(info.Get_UniqueSkillMode(), k.mode) << k.flag << "," << k.step;
    }
}
