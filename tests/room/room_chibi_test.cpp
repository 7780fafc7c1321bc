// The room's mini character on the top screen: a tap on its figure starts
// the tapped reaction (a tap during it does nothing), the seventh quick tap
// is the angry one, one voice at a time, the idle reaction thirty seconds
// after the last tap and then every sixty, and walks inside the floor band.
#include <gtest/gtest.h>

#include "Animation/SSController.h"
#include "RoomKit.h"

using room_test::RoomTest;

namespace {

class RoomChibi : public RoomTest {
protected:
    kite::Node* figure() const {
        kite::Node* top = room->getMivettopLayer();
        return top ? top->getChildByTag(SceneMivvetRoom::kTagFigure) : nullptr;
    }
    int animation() const { return SSController::getPlayeNo(SceneMivvetRoom::kSlotFigure); }
    // A finger on the figure: inside its tap area, 40 points above its feet.
    void tapFigure() {
        const kite::Vec2 p = figure()->getPosition();
        tap({p.x, p.y + 40});
        step();
    }
    // Frames until the figure is another node (the next behaviour began).
    bool nextBehaviour() {
        kite::Node* now = figure();
        return stepUntil([&] { return figure() != now; });
    }
};

TEST_F(RoomChibi, TapsReactTheSeventhQuickOneAngrilyAndOnlyOneVoicePlaysAtATime) {
    ASSERT_NE(enterTop(), nullptr);
    ASSERT_TRUE(room->isVoicePlaying());  // the first entry's greeting
    const std::string greeting = room->getLastVoice();
    tapFigure();
    EXPECT_EQ(room->getChibiKind(), RoomRules::kKindTapped);
    EXPECT_EQ(animation(), 77);
    EXPECT_EQ(room->getLastVoice(), greeting);  // the greeting still speaks: no second voice
    // A tap while the reaction runs does nothing.
    kite::Node* reacting = figure();
    tapFigure();
    EXPECT_EQ(figure(), reacting);
    EXPECT_EQ(room->getTapCount().count, 0);

    for (int n = 2; n <= 7; ++n) {
        ASSERT_TRUE(nextBehaviour()) << n;
        endVoices();
        advanceClock(19);  // exactly 19 seconds still continues the series
        tapFigure();
        EXPECT_EQ(room->getChibiKind(), RoomRules::kKindTapped) << n;
        if (n < 7) {
            EXPECT_EQ(animation(), 77) << n;
            EXPECT_EQ(room->getLastVoice().find("voice_rarud_1500_"), 0u) << room->getLastVoice();
        }
    }
    EXPECT_EQ(animation(), 79);
    EXPECT_EQ(room->getLastVoice(), "voice_rarud_1001_01.m4a");
    EXPECT_EQ(room->getTapCount().count, 0);
    // Twenty seconds later a tap starts a new series.
    ASSERT_TRUE(nextBehaviour());
    endVoices();
    advanceClock(20);
    tapFigure();
    EXPECT_EQ(animation(), 77);
    EXPECT_EQ(room->getTapCount().count, 0);
}

TEST_F(RoomChibi, IdleReactionsComeThirtySecondsAfterTheLastTapThenEverySixty) {
    ASSERT_NE(enterTop(), nullptr);
    advanceClock(100);  // no tap yet: no idle reaction
    for (int i = 0; i < 5; ++i) step();
    EXPECT_NE(room->getChibiKind(), RoomRules::kKindIdleReaction);
    tapFigure();
    ASSERT_TRUE(nextBehaviour());
    advanceClock(30);
    step();
    EXPECT_NE(room->getChibiKind(), RoomRules::kKindIdleReaction);
    advanceClock(1);
    step();
    EXPECT_EQ(room->getChibiKind(), RoomRules::kKindIdleReaction);
    EXPECT_EQ(animation(), 78);
    ASSERT_TRUE(nextBehaviour());
    advanceClock(59);
    step();
    EXPECT_NE(room->getChibiKind(), RoomRules::kKindIdleReaction);
    advanceClock(2);
    step();
    EXPECT_EQ(room->getChibiKind(), RoomRules::kKindIdleReaction);
}

TEST_F(RoomChibi, WalksNeverLeaveTheFloorBand) {
    ASSERT_NE(enterTop(), nullptr);
    for (int walk = 0; walk < 24; ++walk) {
        room->requestChibichara(1);
        EXPECT_TRUE(animation() == 74 || animation() == 75);
        for (int i = 0; i < 215; ++i) step();  // 3.5 s and a little
        const float x = figure()->getPosition().x;
        EXPECT_GE(x, 130) << walk;
        EXPECT_LE(x, 260) << walk;
    }
}

}  // namespace
