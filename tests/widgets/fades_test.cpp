// The fade layer's start / end / stop under the fixed 1/60 s step, and the
// single-axis actions running together with different eases.
#include <gtest/gtest.h>

#include "WidgetTestBase.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/MoveToX.h"
#include "Widgets/MoveToY.h"
#include "Widgets/ScaleToX.h"
#include "Widgets/ScaleToY.h"

using namespace kite;
using testing_support::frames;
using widgets_test::Recorder;
using Strings = std::vector<std::string>;

namespace {

class FadesTest : public widgets_test::WidgetTestBase {};

// Puts new content on the scene from the middle of a fade.
class Swapper : public Ref {
public:
    void swap() {
        opacityAtCall = fade->getOpacity();
        scene->addChild(Node::create(), 0, 77);
    }
    FadeLayer* fade = nullptr;
    Scene* scene = nullptr;
    int opacityAtCall = -1;
};

}  // namespace

TEST_F(FadesTest, StartRevealsTheSceneAndTheFirstIdleStopHidesTheLayer) {
    Scene* s = runScene();
    FadeLayer* fade = FadeLayer::create(Color4B(0, 0, 0, 255));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_FLOAT_EQ(fade->getFadeTime(), 0.5f);
    s->addChild(fade);

    fade->start();  // the layer fades out: the scene appears
    EXPECT_TRUE(fade->isVisible());
    frames(15);
    EXPECT_FALSE(fade->isStop());
    EXPECT_TRUE(fade->isVisible());
    EXPECT_GT(fade->getOpacity(), 0);
    EXPECT_LT(fade->getOpacity(), 255);
    frames(15);  // 30 steps of 1/60 s: 0.5 s
    EXPECT_EQ(fade->getOpacity(), 0);
    frames(1);
    EXPECT_TRUE(fade->isStop());
    EXPECT_FALSE(fade->isVisible());

    // end() covers the scene again, then calls back.
    Recorder r(&log, "covered");
    fade->setFadeTime(0.25f);
    fade->end(&r, callfunc_selector(Recorder::call));
    EXPECT_TRUE(fade->isVisible());
    frames(14);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(fade->isStop());
    frames(2);
    EXPECT_EQ(log, Strings{"covered"});
    EXPECT_EQ(fade->getOpacity(), 255);
    EXPECT_TRUE(fade->isStop());
    EXPECT_FALSE(fade->isVisible());

    EXPECT_EQ(FadeLayer::create()->getColor(), Color3B::white());
}

TEST_F(FadesTest, StartEndFadesOutCallsBackThenFadesBackIn) {
    Scene* s = runScene();
    FadeLayer* fade = FadeLayer::create(Color4B(0, 0, 0, 255));
    s->addChild(fade);
    Swapper sw;
    sw.fade = fade;
    sw.scene = s;
    fade->startEnd(&sw, callfunc_selector(Swapper::swap));
    frames(31);
    EXPECT_EQ(sw.opacityAtCall, 0);  // the callback runs with the scene fully shown
    EXPECT_NE(s->getChildByTag(77), nullptr);
    EXPECT_FALSE(fade->isStop());
    EXPECT_TRUE(testing_support::waitFor([&] {
        frames(1);
        return fade->isStop();
    }));
    EXPECT_EQ(fade->getOpacity(), 255);

    // endStart: the other way round, with no callback at all.
    fade->endStart(nullptr, nullptr);
    frames(62);
    EXPECT_TRUE(fade->isStop());
    EXPECT_EQ(fade->getOpacity(), 0);
}

TEST_F(FadesTest, SingleAxisActionsRunTogetherWithDifferentEases) {
    Scene* s = runScene();
    Node* n = Node::create();
    n->setPosition({0, 10});
    s->addChild(n);
    n->runAction(MoveToX::create(0.5f, Vec2(200, 50)));
    n->runAction(EaseIn::create(MoveToY::create(0.5f, Vec2(999, 110)), 2.0f));
    frames(15);  // half-way: x linear, y eased in (t squared)
    EXPECT_NEAR(n->getPosition().x, 100, 0.01);
    EXPECT_NEAR(n->getPosition().y, 10 + 100 * 0.25f, 0.01);
    frames(16);
    EXPECT_EQ(n->getPosition(), Vec2(200, 110));

    Node* alone = Node::create();
    alone->setPosition({0, 10});
    s->addChild(alone);
    alone->runAction(MoveToX::create(0.2f, Vec2(200, 50)));
    frames(13);
    EXPECT_EQ(alone->getPosition(), Vec2(200, 10));  // y untouched

    n->setScale(1);
    n->runAction(ScaleToX::create(0.5f, 3.0f));
    n->runAction(EaseOut::create(ScaleToY::create(0.25f, 0.5f), 2.0f));
    frames(15);
    EXPECT_NEAR(n->getScaleX(), 2.0f, 0.001);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
    frames(16);
    EXPECT_FLOAT_EQ(n->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);

    // Without a target an update does nothing.
    MoveToX* idle = MoveToX::create(1, Vec2(5, 5));
    idle->update(1);
    ScaleToY::create(1, 2)->update(0.5f);
}
