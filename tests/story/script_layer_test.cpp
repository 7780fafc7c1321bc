// The story player on a test scene against the local resource server,
// under the fixed 1/60 s clock: its display, the generated scripts played
// to their end with touches (background change, portraits fading and
// sliding, messages waiting for a touch, sound cues, a concurrent block,
// shakes, jumps, colour fades, skipping), the message layout, speakers and
// balloons, damaged and missing scripts, a cancelled prefetch, names that
// are not plain file names, and the picture of a scene.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Common/PrintMsg.h"
#include "Graphic/ScriptLayer.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "ScriptBytes.h"
#include "StoryTestKit.h"
#include "engine/PngWriter.h"
#include "support/GoldenImage.h"
#include "zephra/base/io/ZPPlainFileName.h"

using namespace kite;
using storytest::step;
using storytest::stepUntil;
using testing_support::frames;

namespace {

constexpr int kFadeFrames = 42;  // 0.7 s at 60 frames a second

class ScriptPlayer : public storytest::StoryTest {};

int opacityOf(Node* n) { return n ? n->getOpacity() : -1; }

}  // namespace

TEST_F(ScriptPlayer, CreateBuildsTheDisplay) {
    ScriptLayer* l = makeLayer();
    EXPECT_EQ(l->getState(), SCRIPT_STATE_CREATED);
    EXPECT_TRUE(l->isTouchEnabled());
    EXPECT_EQ(l->getContentSize(), Size(320, 224));
    EXPECT_FALSE(l->Check_End());

    // In the order of adding; the middle portrait holder last of the three.
    std::vector<int> tags;
    for (Node* c : l->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 128, 130, 129, 0, kNodeTagInvalid, kNodeTagInvalid, 6}));

    struct Row {
        int tag;
        Vec2 position;
        Vec2 anchor;
        bool visible;
    } rows[] = {
        {1, {0, -128}, {0, 0}, true},     {3, {160, 112}, {0.5f, 0.5f}, true}, {128, {90, 0}, {0.5f, 0}, true},
        {129, {160, 0}, {0.5f, 0}, true}, {130, {230, 0}, {0.5f, 0}, true},    {0, {0, 0}, {0, 0}, true},
        {6, {160, 12}, {0.5f, 0}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        Node* n = child(r.tag);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getPosition(), r.position);
        if (!n->isLayer()) {
            EXPECT_EQ(n->getAnchorPoint(), r.anchor);
        }
        EXPECT_EQ(n->isVisible(), r.visible);
    }
    EXPECT_EQ(child(1)->getContentSize(), Size(320, 480));
    EXPECT_EQ(opacityOf(child(1)), 128);
    EXPECT_EQ(child(0)->getContentSize(), Size(320, 224));
    EXPECT_EQ(opacityOf(child(0)), 0);

    // The frames fade in over 0.7 s.
    Node* top = l->getChildren()[6];
    EXPECT_EQ(top->getPosition(), Vec2(160, 224));
    EXPECT_EQ(l->getChildren()[7]->getPosition(), Vec2(160, 3));
    EXPECT_EQ(opacityOf(top), 0);
    frames(kFadeFrames);
    EXPECT_EQ(opacityOf(top), 255);

    // The balloon takes the size of its picture (310 x 75 points).
    Node* b = child(6);
    EXPECT_EQ(b->getContentSize(), Size(310, 75));
    struct Part {
        int tag;
        bool visible;
    } parts[] = {{10, false}, {14, false}, {11, false}, {9, false}, {7, false}, {8, true},
                 {13, false}, {120, false}, {121, false}, {12, false}};
    for (const Part& p : parts) {
        SCOPED_TRACE(p.tag);
        ASSERT_NE(balloonChild(p.tag), nullptr);
        EXPECT_EQ(balloonChild(p.tag)->isVisible(), p.visible);
    }
    EXPECT_EQ(balloonChild(13)->getPosition(), Vec2(70, 54));
    EXPECT_EQ(line(13)->getDimensions(), Size(150, 18));
    EXPECT_EQ(line(120)->getDimensions(), Size(300, 18));
    EXPECT_EQ(line(120)->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(balloonChild(14)->getPosition(), Vec2(240, 30));
    EXPECT_EQ(balloonChild(14)->getZOrder(), 1);
    Node* mark = balloonChild(12);
    EXPECT_EQ(mark->getPosition(), Vec2(290, 30));
    EXPECT_FLOAT_EQ(mark->getScale(), 0.4f);
    EXPECT_EQ(mark->getContentSize(), Size(29, 50));
    ASSERT_EQ(mark->getChildrenCount(), 1u);
    EXPECT_EQ(mark->getChildAt(0)->numberOfRunningActions(), 1u);  // jumping in place
}

TEST_F(ScriptPlayer, AScriptWhoseFirstCommandIsEndFinishesRightAfterTheFadeIn) {
    testing_support::writeFile(cache + "/bgm_story.m4a", "sound");
    AppSoundPlayer::playBGM("bgm_story.m4a");
    ASSERT_TRUE(AppSoundPlayer::isBgmPlaying());
    play("story_end_first.sc");
    ASSERT_EQ(layer->getState(), SCRIPT_STATE_RUNNING);
    EXPECT_EQ(layer->downloadLayer(), nullptr);
    EXPECT_EQ(opacityOf(child(ScriptLayer::kTagBgHolder)), 0);
    EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), kFadeFrames);
    EXPECT_EQ(opacityOf(child(ScriptLayer::kTagBgHolder)), 255);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());  // END stops the music
    // The last picture stays until the scene removes the layer.
    frames(5);
    EXPECT_TRUE(layer->Check_End());
    EXPECT_NE(child(ScriptLayer::kTagBalloon), nullptr);
}

TEST_F(ScriptPlayer, TheOpeningPlaysToItsEndWithTouches) {
    play("story_opening.sc");
    ASSERT_EQ(layer->getState(), SCRIPT_STATE_RUNNING);
    // Everything the script names was fetched before it ran.
    for (const char* p : {"/resources/bg/bg_story_room.png", "/resources/script/chara_story_a.png",
                          "/resources/script/chara_story_b.png", "/resources/snd/bgm_story.m4a",
                          "/resources/snd/se_story_knock.m4a"})
        EXPECT_EQ(hits(p), 1u) << p;

    // The fade-in; then BGM (at once) and the background change.
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "bgm_story.m4a");
    EXPECT_EQ(layer->cursor(), 2u);
    Node* bg = background();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(opacityOf(bg), 0);
    EXPECT_FALSE(layer->Check_End());

    // The background fades in, then the portrait of slot 0 appears and fades in.
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(opacityOf(bg), 255);
    Sprite* a = portrait(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPosition(), Vec2(0, 112));
    EXPECT_EQ(a->getTextureRect(), Rect(0, 0, 224, 224));
    Node* mouth = a->getChildByTag(ScriptLayer::kTagMouth);
    ASSERT_NE(mouth, nullptr);
    EXPECT_EQ(static_cast<Sprite*>(mouth)->getTextureRect(), Rect(224, 0, 64, 224));
    EXPECT_EQ(opacityOf(mouth), 0);
    EXPECT_EQ(opacityOf(a), 0);
    EXPECT_EQ(layer->cursor(), 4u);

    // NAME, TALK and the first message, which waits for a touch.
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(opacityOf(a), 255);
    EXPECT_EQ(layer->cursor(), 7u);
    EXPECT_TRUE(child(ScriptLayer::kTagBalloon)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "今天天氣真好。");
    EXPECT_EQ(line(ScriptLayer::kTagLine2)->getString(), "阿明哥，一起去散步吧！");
    EXPECT_EQ(line(ScriptLayer::kTagName)->getString(), "小蜜");
    EXPECT_TRUE(balloonChild(ScriptLayer::kTagBalloonSlot0)->isVisible());  // TALK 2
    EXPECT_TRUE(layer->isMessagePending());
    frames(1);
    EXPECT_TRUE(layer->isMessageComplete());
    EXPECT_TRUE(balloonChild(ScriptLayer::kTagNextMark)->isVisible());
    EXPECT_EQ(framesUntilNextCommand(300), -1);  // no touch, no progress
    EXPECT_FALSE(layer->Check_End());

    // The touch: the tap sound, the sound cue, the second portrait sliding
    // in from the right, its speaker, the narration balloon, the next message.
    EXPECT_EQ(AppSoundPlayer::seSlotOf("QVSE04_TabChange.m4a"), -1);
    tap();
    EXPECT_NE(AppSoundPlayer::seSlotOf("QVSE04_TabChange.m4a"), -1);
    EXPECT_NE(AppSoundPlayer::seSlotOf("se_story_knock.m4a"), -1);
    EXPECT_FALSE(balloonChild(ScriptLayer::kTagNextMark)->isVisible());
    EXPECT_EQ(layer->cursor(), 10u);
    Node* holder1 = child(ScriptLayer::kTagHolder + 1);
    EXPECT_EQ(holder1->getPositionX(), 640);
    ASSERT_NE(portrait(1), nullptr);
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_FLOAT_EQ(holder1->getPositionX(), 160);
    EXPECT_EQ(layer->cursor(), 13u);
    EXPECT_EQ(a->getColor(), Color3B(128, 128, 128));  // TALK 4: slot 1 speaks
    EXPECT_EQ(portrait(1)->getColor(), Color3B(255, 255, 255));
    EXPECT_TRUE(balloonChild(ScriptLayer::kTagBalloonPlain)->isVisible());  // NAME "" after it
    EXPECT_FALSE(balloonChild(ScriptLayer::kTagBalloonSlot1)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "好像有人來了。");  // the wait marker is gone
    EXPECT_FALSE(line(ScriptLayer::kTagLine2)->isVisible());
    EXPECT_EQ(layer->waitMarkerPosition(), 6);
    EXPECT_EQ(layer->waitMarkerCount(), 15);

    // The touch that goes on starts the fade-out; touches during it change nothing.
    EXPECT_TRUE(layer->isMessageComplete());
    tap();
    EXPECT_EQ(layer->cursor(), 14u);
    frames(10);
    tap();
    tap();
    EXPECT_EQ(layer->cursor(), 14u);
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames - 10);
    EXPECT_EQ(opacityOf(a), 0);
    // The slide out to the left, CLEAR, WAIT 15 (0.5 s), END.
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_FLOAT_EQ(holder1->getPositionX(), -320);
    EXPECT_FALSE(child(ScriptLayer::kTagBalloon)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "");
    EXPECT_FALSE(layer->Check_End());
    EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), 30);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(ScriptPlayer, EffectsRunTogetherInABlockAndOneAfterAnotherOutsideIt) {
    play("story_effects.sc");
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);   // the fade-in
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);   // the background change
    // CONC_START, FIN 15, SIN 2 from the left, WAIT 45, CONC_END: together,
    // then on once, 1.5 s later.
    EXPECT_EQ(layer->cursor(), 7u);
    EXPECT_FALSE(layer->isConcurrent());
    Node* holder0 = child(ScriptLayer::kTagHolder);
    EXPECT_EQ(holder0->getPositionX(), -320);
    EXPECT_EQ(opacityOf(portrait(0)), 0);
    EXPECT_EQ(opacityOf(child(ScriptLayer::kTagBgHolder)), 0);
    EXPECT_NEAR(layer->waitLeft(), 1.5, 1e-6);
    frames(kFadeFrames);
    EXPECT_FLOAT_EQ(holder0->getPositionX(), 90);
    EXPECT_EQ(opacityOf(portrait(0)), 255);
    EXPECT_EQ(layer->cursor(), 7u);
    EXPECT_EQ(framesUntilNextCommand(), 90 - kFadeFrames);

    // SHAKE 15: the whole layer, 2 shakes of 3 x 0.1 s; back where it was.
    EXPECT_EQ(layer->cursor(), 8u);
    frames(3);
    EXPECT_NE(layer->getPosition(), Vec2(0, 128));
    EXPECT_EQ(framesUntilNextCommand(), 36 - 3);
    EXPECT_NEAR(layer->getPositionX(), 0, 1e-3);
    EXPECT_EQ(layer->getPositionY(), 128);
    // SHAKE 2 with count 0 shakes slot 0 until SHAKE_END; the message waits meanwhile.
    EXPECT_EQ(layer->cursor(), 10u);
    EXPECT_TRUE(layer->isMessagePending());
    frames(200);
    EXPECT_EQ(holder0->numberOfRunningActions(), 1u);
    frames(2);
    EXPECT_NE(holder0->getPositionX(), 90);
    tap();
    // SHAKE_END puts the holder back; JUMP 2: 2 jumps of 1 x 0.3 s.
    EXPECT_EQ(holder0->getPosition(), Vec2(90, 0));
    EXPECT_EQ(holder0->numberOfRunningActions(), 0u);
    EXPECT_EQ(layer->cursor(), 12u);
    frames(9);
    EXPECT_GT(portrait(0)->getPositionY(), 112);
    EXPECT_EQ(framesUntilNextCommand(), 36 - 9);
    EXPECT_NEAR(portrait(0)->getPositionY(), 112, 1e-3);
    // JUMP_END, then DOUT to white and DIN out of it, 0.7 s each.
    Node* colour = child(ScriptLayer::kTagColor);
    EXPECT_EQ(layer->cursor(), 14u);
    EXPECT_EQ(colour->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(opacityOf(colour), 0);
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(opacityOf(colour), 255);
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(opacityOf(colour), 0);
    // TALKWIN 8, a message in the balloon pointing at slot 2.
    EXPECT_TRUE(balloonChild(ScriptLayer::kTagBalloonSlot2)->isVisible());
    EXPECT_FALSE(balloonChild(ScriptLayer::kTagBalloonSlot0)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "……");
    frames(1);
    tap();
    // DISPOFF 3: the background and slot 0 gone; the second code of DISP
    // brings another background in.
    EXPECT_EQ(portrait(0), nullptr);
    Node* bg = background();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(opacityOf(bg), 0);
    EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), kFadeFrames);
    EXPECT_EQ(opacityOf(bg), 255);
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(ScriptPlayer, SkipPassesEveryCommandUpToEndSkipAndThePlayGoesOn) {
    play("story_skip.sc");
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);  // the room
    Node* room = background();
    // STARTSKIP shows the button; the first message waits.
    EXPECT_TRUE(balloonChild(ScriptLayer::kTagSkip)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "一");
    frames(1);
    tapSkip();
    // Nothing of what was skipped shows or plays; ENDSKIP hides the button
    // and the next message waits as usual.
    EXPECT_FALSE(layer->isSkipping());
    EXPECT_FALSE(balloonChild(ScriptLayer::kTagSkip)->isVisible());
    EXPECT_EQ(background(), room);
    EXPECT_EQ(opacityOf(child(ScriptLayer::kTagBgHolder)), 255);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "");
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "三");
    EXPECT_TRUE(layer->isMessagePending());
    EXPECT_FALSE(layer->Check_End());
    // A touch before the message is complete shows it whole and waits on.
    const size_t at = layer->cursor();
    tap();
    EXPECT_TRUE(layer->isMessageComplete());
    EXPECT_EQ(layer->cursor(), at);
    tap();
    EXPECT_TRUE(layer->Check_End());
}

TEST_F(ScriptPlayer, SkipToTheEndStopsTheMusicAndFinishes) {
    play("story_skip_end.sc");
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "bgm_story.m4a");
    frames(1);
    tapSkip();
    EXPECT_TRUE(layer->Check_End());
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "一");
    // The layer keeps its last picture; later touches do nothing.
    tap();
    frames(5);
    EXPECT_TRUE(child(ScriptLayer::kTagBalloon)->isVisible());
}

TEST_F(ScriptPlayer, AnUnknownCommandEndsThePlayThereWithOneLineAndTheMusicStopped) {
    play("unknown_opcode.sc");
    const int linesBefore = errorLines();
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "bgm_story.m4a");
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "一");  // played up to the command
    EXPECT_FALSE(layer->Check_End());
    frames(30);  // the message written out
    tap();
    frames(1);
    EXPECT_TRUE(layer->Check_End());
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(errorLines(), linesBefore + 1);
    EXPECT_NE(log().rfind("Script type error"), std::string::npos);
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "一") << "nothing after it is played";
}

TEST_F(ScriptPlayer, MessagesAreLaidOutTwelvePointsACharacterFromTheLeftEdge) {
    ScriptLayer* l = makeLayer();
    struct Row {
        const char* text;
        const char* line1;
        const char* line2;  // null: hidden
        int n, m;           // characters: all (the break included), the first line's
        int waitAt, waitCount;
    } rows[] = {
        // "<user>" becomes the player's three-character name.
        {"你好<user>", "你好阿明哥", nullptr, 5, 5, -1, 0},
        // A wait marker disappears and delays nothing.
        {"等<wait15>一下<wait15>。", "等一下。", nullptr, 4, 4, 1, 15},
        {"第一行\n第二行字", "第一行", "第二行字", 8, 3, -1, 0},
        // An open marker stays as it is.
        {"a<wait3", "a<wait3", nullptr, 7, 7, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        l->_Set_Message(r.text);
        l->_Refresh_Message();
        LabelTTF* l1 = line(ScriptLayer::kTagLine1);
        LabelTTF* l2 = line(ScriptLayer::kTagLine2);
        EXPECT_EQ(l1->getString(), r.line1);
        EXPECT_EQ(l->messageLength(), r.n);
        EXPECT_EQ(l->firstLineLength(), r.m);
        EXPECT_EQ(l->waitMarkerPosition(), r.waitAt);
        EXPECT_EQ(l->waitMarkerCount(), r.waitCount);
        EXPECT_TRUE(l1->isVisible());
        EXPECT_TRUE(child(ScriptLayer::kTagBalloon)->isVisible());
        if (!r.line2) {
            EXPECT_FALSE(l2->isVisible());
            EXPECT_EQ(l1->getPosition(), Vec2(r.n * 6 + 10, 32));
            EXPECT_EQ(l1->getContentSize(), Size(r.n * 12, 18));
        } else {
            EXPECT_TRUE(l2->isVisible());
            EXPECT_EQ(l2->getString(), r.line2);
            EXPECT_EQ(l1->getPosition(), Vec2(160, 32));
            EXPECT_EQ(l1->getContentSize(), Size(300, 18));
            EXPECT_EQ(l2->getPosition(), Vec2((r.n - r.m) * 6 + 10, 14));
            EXPECT_EQ(l2->getContentSize(), Size((r.n - r.m) * 12, 18));
        }
        // Its left edge sits at x 10 either way.
        EXPECT_FLOAT_EQ(l1->getPositionX() - l1->getContentSize().width / 2, r.line2 ? 10 : 10);
    }
    l->_Clear_Message();
    EXPECT_FALSE(child(ScriptLayer::kTagBalloon)->isVisible());
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "");
    EXPECT_EQ(l->speaker(), 1);
}

TEST_F(ScriptPlayer, SpeakersLightTheirPortraitAndChooseTheBalloon) {
    ScriptLayer* l = makeLayer();
    for (int slot = 0; slot < 3; ++slot) l->_Load_Char(slot, "chara_story_a.png");
    const Color3B white(255, 255, 255), grey(128, 128, 128);
    struct Row {
        int speaker;
        Color3B c0, c1, c2;
    } talks[] = {{1, white, white, white}, {2, white, grey, grey}, {4, grey, white, grey}, {8, grey, grey, white}};
    for (const Row& r : talks) {
        SCOPED_TRACE(r.speaker);
        l->_Set_TalkColor(r.speaker);
        EXPECT_EQ(portrait(0)->getColor(), r.c0);
        EXPECT_EQ(portrait(1)->getColor(), r.c1);
        EXPECT_EQ(portrait(2)->getColor(), r.c2);
    }
    auto shown = [this] {
        std::vector<int> tags;
        for (int tag : {7, 8, 9, 10, 11})
            if (balloonChild(tag)->isVisible()) tags.push_back(tag);
        return tags;
    };
    struct Win {
        const char* name;
        int kind;
        std::vector<int> shown;
    } wins[] = {{"", 2, {9}}, {"", 4, {10}}, {"", 8, {11}}, {"", 1, {8}}, {"小蜜", 1, {7}}, {"小蜜", 6, {7}}};
    for (const Win& w : wins) {
        SCOPED_TRACE(w.kind);
        l->_Set_Name(w.name);
        l->_Set_TalkWin(w.kind);
        EXPECT_EQ(shown(), w.shown);
    }
    // TALK 2, then NAME "" as a command: the narration balloon without a name.
    l->_Set_TalkColor(2);
    l->_Set_TalkWin(2);
    playBytes(ScriptBytes().op(SCRIPT_TALK, {2}).op(SCRIPT_NAME).text("").op(SCRIPT_MSG).text("一").bytes());
    framesUntilNextCommand();
    EXPECT_EQ(shown(), std::vector<int>{8});
    EXPECT_FALSE(balloonChild(ScriptLayer::kTagName)->isVisible());
}

TEST_F(ScriptPlayer, SlidesShakesAndJumpsOfSingleSlots) {
    ScriptLayer* l = makeLayer();
    l->_Load_Char(2, "chara_story_b.png");
    Node* h2 = child(ScriptLayer::kTagHolder + 2);
    // SIN 8 with side 0: slot 2 from the right to x 230.
    EXPECT_FLOAT_EQ(l->_Char_MoveIn(2, 0), 0.7f);
    EXPECT_EQ(h2->getPositionX(), 640);
    frames(kFadeFrames);
    EXPECT_FLOAT_EQ(h2->getPositionX(), 230);
    EXPECT_FLOAT_EQ(l->_Char_MoveOut(2, 1), 0.7f);
    frames(kFadeFrames);
    EXPECT_FLOAT_EQ(h2->getPositionX(), -320);
    // A portrait loaded again goes back to its slot.
    l->_Load_Char(2, "chara_story_a.png");
    EXPECT_EQ(h2->getPositionX(), 230);

    // A shake with count 0 goes on until it is stopped, and the holder comes back.
    l->_Set_ShakeRepeat(2, 5, 1);
    frames(600);
    EXPECT_EQ(h2->numberOfRunningActions(), 1u);
    frames(2);
    EXPECT_NE(h2->getPositionX(), 230);
    l->_Stop_Shake(2);
    EXPECT_EQ(h2->getPosition(), Vec2(230, 0));
    // A counted shake of the whole layer: 3 x step x 0.1 s a shake.
    EXPECT_FLOAT_EQ(l->_Set_ShakeAll(2, 4, 2), 1.2f);
    frames(5);
    l->_Stop_ShakeAll();
    EXPECT_EQ(l->getPosition(), Vec2(0, 128));

    // Effects on an empty slot: fades do nothing; a jump logs its line.
    EXPECT_EQ(l->_Char_FadeIn(0), 0);
    EXPECT_EQ(l->_Set_Jump(0, 2, 10, 1), 0);
    EXPECT_EQ(errorLines(), 1);
    EXPECT_NE(log().find("Set_Jump chara0が未設定"), std::string::npos);
    EXPECT_EQ(kite::MessageBoxRecorder::getInstance()->records().size(), 1u);
    EXPECT_EQ(posts.size(), 1u);
    // A jump stopped in the air lands.
    EXPECT_FLOAT_EQ(l->_Set_Jump(2, 3, 10, 2), 1.8f);
    frames(10);
    l->_Stop_Jump(2);
    EXPECT_EQ(portrait(2)->getPosition(), Vec2(0, 112));
}

TEST_F(ScriptPlayer, DamagedScriptsLoadAsAnErrorWithOneLineAndPlayNothing) {
    const std::string opening = storytest::servedScript("story_opening.sc");
    struct Row {
        std::string what;
        std::string bytes;
        const char* line;
    };
    std::vector<Row> rows = {
        {"text past the end", storytest::servedScript("damaged_text_past_end.sc"), "Script damaged: text cut"},
        {"negative length", storytest::servedScript("damaged_negative_length.sc"), "negative text length"},
        {"size past the end", storytest::servedScript("damaged_size.sc"), "size past the end"},
        {"file cut short", storytest::servedScript("damaged_cut.sc"), "size past the end"},
    };
    for (size_t n : {size_t(1), size_t(7), opening.size() / 2, opening.size() - 1})
        rows.push_back({"opening cut to " + std::to_string(n), opening.substr(0, n), "Script damaged"});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        kite::MessageBoxRecorder::getInstance()->clear();
        posts.clear();
        const size_t before = server.requests().size();
        const int linesBefore = errorLines();
        playBytes(r.bytes);
        EXPECT_FALSE(layer->hasScript());
        EXPECT_EQ(errorLines(), linesBefore + 1);
        EXPECT_NE(log().rfind(r.line), std::string::npos);
        auto boxes = kite::MessageBoxRecorder::getInstance()->records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "ERROR");
        EXPECT_EQ(posts.size(), 1u);
        // Nothing fetched, nothing shown, finished on the first update.
        EXPECT_EQ(layer->downloadLayer(), nullptr);
        EXPECT_EQ(layer->getChildrenCount(), 0u);
        EXPECT_TRUE(layer->Check_End());
        EXPECT_EQ(server.requests().size(), before);
    }
}

TEST_F(ScriptPlayer, AMissingScriptFinishesAtOnce) {
    ScriptLayer* l = makeLayer();
    l->Load_Script(nullptr, 0);
    l->Start();
    EXPECT_FALSE(l->Check_End());
    frames(1);
    EXPECT_TRUE(l->Check_End());
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(ScriptPlayer, ACancelledPrefetchFinishesTheScriptUnplayed) {
    // The background cannot be stored: a folder stands where its temporary file goes.
    const std::string blocker = cache + "/bg_story_room.png.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    makeLayer();
    int size = 0;
    unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, "story_picture.sc", size);
    layer->Load_Script(bytes, size);
    layer->Start();
    ResourcesDownloadLayer* queue = layer->downloadLayer();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getMode(), 4);
    EXPECT_EQ(queue->getPosition(), Vec2(0, -132));
    ASSERT_TRUE(stepUntil([queue] { return queue->getChildByTag(ResourcesDownloadLayer::kTagDialog) != nullptr; }));
    queue->clickCancel(nullptr);
    ASSERT_TRUE(stepUntil([this] { return layer->Check_End(); }));
    EXPECT_EQ(layer->downloadLayer(), nullptr);
    EXPECT_EQ(layer->cursor(), 0u);
    EXPECT_FALSE(child(ScriptLayer::kTagBalloon)->isVisible());
    EXPECT_EQ(portrait(0), nullptr);
}

TEST_F(ScriptPlayer, AScriptFetchedThroughTheQueuePlaysAndACachedExtraZeroIsAccepted) {
    auto* queue = new ResourcesDownloadLayer();
    queue->create(4);
    scene->addChild(queue);
    ASSERT_TRUE(queue->Add_QueueRequest(RESOURCE_TYPE_SCRIPT, "story_picture.sc"));
    queue->start();
    ASSERT_TRUE(stepUntil([queue] { return queue->checkEnd() == DownloadQueueState_Done; }));
    queue->release();
    queue->removeFromParentAndCleanup(true);
    delete queue;
    ASSERT_EQ(testing_support::readFile(cache + "/story_picture.sc"), storytest::servedScript("story_picture.sc"));
    play("story_picture.sc");
    ASSERT_EQ(layer->getState(), SCRIPT_STATE_RUNNING);
    EXPECT_EQ(layer->script().commands().size(), 7u);

    // Copies the queue stored earlier carry the reply's zero after the script.
    testing_support::writeFile(cache + "/story_picture.sc",
                               storytest::servedScript("story_picture.sc") + std::string(1, '\0'));
    play("story_picture.sc");
    ASSERT_EQ(layer->getState(), SCRIPT_STATE_RUNNING);
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_NE(portrait(0), nullptr);
    EXPECT_NE(portrait(2), nullptr);
    EXPECT_EQ(line(ScriptLayer::kTagLine2)->getString(), "一起去散步吧！");
    frames(1);
    tap();
    EXPECT_TRUE(layer->Check_End());

    // The same file through a path.
    makeLayer();
    EXPECT_TRUE(layer->Load_File((cache + "/story_picture.sc").c_str()));
    EXPECT_EQ(layer->script().commands().size(), 7u);
    makeLayer();
    EXPECT_FALSE(layer->Load_File((cache + "/none.sc").c_str()));
    EXPECT_FALSE(layer->hasScript());
}

TEST_F(ScriptPlayer, NamesThatAreNotPlainFileNamesReachNoFile) {
    testing_support::writeFile(device.path() + "/secret.png", "x");
    playBytes(ScriptBytes()
                  .op(SCRIPT_DISP, {1}).text("../secret.png")
                  .op(SCRIPT_DISP, {2}).text("/etc/passwd")
                  .op(SCRIPT_SE).text("../../x.m4a")
                  .op(SCRIPT_BGM).text("a/b.m4a")
                  .op(SCRIPT_MSG).text("一")
                  .bytes());
    ASSERT_EQ(layer->getState(), SCRIPT_STATE_RUNNING);
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    framesUntil([this] { return layer->isMessagePending(); });
    EXPECT_EQ(background(), nullptr);
    EXPECT_EQ(portrait(0), nullptr);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "");
    for (const auto& r : server.requests()) EXPECT_EQ(r.path.find(".."), std::string::npos) << r.path;
    for (const auto& f : fetches) EXPECT_TRUE(zephraBase::IO::PlainFileName::isPlain(f.second.c_str())) << f.second;
}

TEST_F(ScriptPlayer, EachCommandContinuesOnceAfterItsEffect) {
    struct Row {
        const char* what;
        ScriptBytes command;
        int frames;  // until the next command runs
        int errors;
    };
    auto cmd = [](int op, std::initializer_list<int> values) { return ScriptBytes().op(op, values); };
    std::vector<Row> rows;
    rows.push_back({"FIN 3: background and slot 0 together", cmd(SCRIPT_FIN, {3}), kFadeFrames, 0});
    rows.push_back({"FOUT 15", cmd(SCRIPT_FOUT, {15}), kFadeFrames, 0});
    rows.push_back({"FIN 8: an empty slot", cmd(SCRIPT_FIN, {8}), 0, 0});
    rows.push_back({"SIN 6 from the left", cmd(SCRIPT_SIN, {6, 1}), kFadeFrames, 0});
    rows.push_back({"DIN", cmd(SCRIPT_DIN, {0, 0, 0}), kFadeFrames, 0});
    rows.push_back({"WAIT 45", cmd(SCRIPT_WAIT, {45}), 90, 0});
    rows.push_back({"WAIT 0", cmd(SCRIPT_WAIT, {0}), 0, 0});
    rows.push_back({"SHAKE slot 0, 2 x step 1", cmd(SCRIPT_SHAKE, {2, 2, 4, 1}), 36, 0});
    rows.push_back({"SHAKE count 0", cmd(SCRIPT_SHAKE, {2, 0, 4, 1}), 0, 0});
    rows.push_back({"JUMP slot 0, 2 jumps of seconds 1", cmd(SCRIPT_JUMP, {2, 2, 10, 1}), 36, 0});
    rows.push_back({"JUMP an empty slot", cmd(SCRIPT_JUMP, {4, 2, 10, 1}), 0, 1});
    rows.push_back({"TALK", cmd(SCRIPT_TALK, {2}), 0, 0});
    rows.push_back({"DISP a portrait", ScriptBytes().op(SCRIPT_DISP, {8}).text("chara_story_b.png"), 0, 0});
    rows.push_back({"DISP a background", ScriptBytes().op(SCRIPT_DISP, {1}).text("bg_story_field.png"), kFadeFrames, 0});
    rows.push_back({"DISP with no name", ScriptBytes().op(SCRIPT_DISP, {1}).text(""), 0, 0});
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A background and slot 0 first, then the command and a last WAIT 30.
        std::string body = ScriptBytes()
                               .op(SCRIPT_DISP, {1}).text("bg_story_room.png")
                               .op(SCRIPT_DISP, {2}).text("chara_story_a.png")
                               .bytes();
        std::string command = r.command.bytes().substr(2);
        std::string tail = ScriptBytes().op(SCRIPT_WAIT, {30}).op(SCRIPT_END).bytes().substr(2);
        const int linesBefore = errorLines();
        playBytes(ScriptBytes().size(static_cast<int>(body.size() - 2 + command.size() + tail.size())).bytes() +
                  body.substr(2) + command + tail);
        ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);  // the fade-in
        ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);  // the background
        // The command has run; without a lasting effect the script is at the WAIT already.
        EXPECT_EQ(layer->cursor(), r.frames ? 3u : 4u);
        EXPECT_EQ(framesUntil([this] { return layer->cursor() == 4; }, 200), r.frames);
        EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), 60);
        EXPECT_EQ(errorLines() - linesBefore, r.errors);
    }
}

TEST_F(ScriptPlayer, ABlockWaitsForItsLongestEffectOnce) {
    // A JUMP counts seconds x 0.3 per jump inside a block as it waits outside one.
    struct Row {
        const char* what;
        ScriptBytes block;  // between CONC_START and CONC_END
        int frames;         // from CONC_END until the next command runs
        int errors;
    };
    std::vector<Row> rows;
    rows.push_back({"JUMP 2 x seconds 3 and FIN 15",
                    ScriptBytes().op(SCRIPT_JUMP, {2, 2, 10, 3}).op(SCRIPT_FIN, {15}), 108, 0});
    rows.push_back({"SHAKE 2 x step 2 and WAIT 30",
                    ScriptBytes().op(SCRIPT_SHAKE, {2, 2, 4, 2}).op(SCRIPT_WAIT, {30}), 72, 0});
    rows.push_back({"WAIT 45 and SOUT 2", ScriptBytes().op(SCRIPT_WAIT, {45}).op(SCRIPT_SOUT, {2, 0}), 90, 0});
    rows.push_back({"a message does not wait for its touch",
                    ScriptBytes().op(SCRIPT_MSG).text("一").op(SCRIPT_WAIT, {30}), 60, 0});
    rows.push_back({"a JUMP of an empty slot still counts", ScriptBytes().op(SCRIPT_JUMP, {8, 1, 10, 2}), 36, 1});
    rows.push_back({"nothing in it", ScriptBytes(), 0, 0});
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string body = ScriptBytes()
                               .op(SCRIPT_DISP, {1}).text("bg_story_room.png")
                               .op(SCRIPT_DISP, {2}).text("chara_story_a.png")
                               .op(SCRIPT_CONC_START)
                               .bytes().substr(2) +
                           r.block.bytes().substr(2) +
                           ScriptBytes().op(SCRIPT_CONC_END).op(SCRIPT_WAIT, {30}).op(SCRIPT_END).bytes().substr(2);
        const int linesBefore = errorLines();
        playBytes(ScriptBytes().size(static_cast<int>(body.size())).bytes() + body);
        const size_t waitAt = layer->script().commands().size() - 2;  // the WAIT 30 after the block
        ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);  // the fade-in
        ASSERT_EQ(framesUntil([&] { return layer->cursor() >= waitAt; }), kFadeFrames);  // the background
        EXPECT_FALSE(layer->isConcurrent());
        EXPECT_FALSE(layer->isMessagePending());
        EXPECT_EQ(framesUntil([&] { return layer->cursor() > waitAt; }, 300), r.frames);
        // The block went on once: the WAIT 30 alone is left.
        EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), 60);
        EXPECT_EQ(errorLines() - linesBefore, r.errors);
    }
}

TEST_F(ScriptPlayer, SkipDuringAWaitDropsItsContinuation) {
    playBytes(ScriptBytes()
                  .op(SCRIPT_STARTSKIP)
                  .op(SCRIPT_MSG).text("一")
                  .op(SCRIPT_WAIT, {60})
                  .op(SCRIPT_MSG).text("二")
                  .op(SCRIPT_ENDSKIP)
                  .op(SCRIPT_FIN, {15})
                  .op(SCRIPT_WAIT, {90})
                  .bytes());
    ASSERT_EQ(framesUntilNextCommand(), kFadeFrames);
    frames(1);
    tap();  // on to WAIT 60
    frames(10);
    tapSkip();
    EXPECT_EQ(line(ScriptLayer::kTagLine1)->getString(), "一");  // the second message was passed
    EXPECT_EQ(layer->cursor(), 6u);                               // FIN 15 waits
    // The wait that was skipped never comes back.
    EXPECT_EQ(framesUntilNextCommand(), kFadeFrames);
    EXPECT_EQ(framesUntil([this] { return layer->Check_End(); }), 180);
}

TEST_F(ScriptPlayer, APictureOfABackgroundTwoPortraitsAndAMessage) {
    play("story_picture.sc");
    ASSERT_GE(framesUntil([this] { return layer->isMessageComplete(); }), 0);
    frames(30);
    // The whole screen for a person to look at, when asked for; a half-size golden.
    if (std::getenv("MIVET_TEST_OUTPUT_DIR")) {
        kite::Rasterizer raster;
        kite::Surface shot;
        raster.render(kite::Director::getInstance()->getDrawList(), kite::Rasterizer::View(), &shot);
        EXPECT_TRUE(kite::writePng(testing_support::testOutputDir() + "/story_picture.png", shot));
    }
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("story_two_portraits_message", half, {4, 60}));
}
