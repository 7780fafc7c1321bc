// The line choice played with a finger on the fixture battle (its line
// animations' drag areas and card parts are plain rectangles): a drag's
// thresholds and direction, the flight, tap versus drag, a used line's
// refusal, the tutorial's locks, the phase banner, the idle voice, and the
// skill window with its saves; the skill window's contents by the column
// map, totals, hidden enemy values, buttons, markers and leader skill.
#include <cstdio>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "BattleSceneKit.h"
#include "Battle/BattleLineChoice.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleSkillWindow.h"
#include "Battle/r4BattleVoice.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TutorialLayer.h"
#include "android/AudioTesting.h"
#include "engine/Screenshot.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"
#include "support/SoundsStarted.h"

using namespace battlescene;

namespace {

// Drives a fixture battle frame by frame with simulated touches, and checks what the line choice
// does with them and what the skill window then shows. Most tests reach the choice through one
// shared helper, press, move and release a finger, then step until the battle's mode or sub-step
// changes. Some steer the battle object directly instead, to force a lesson, a phase, a kill or an
// enemy's window. Sub-step 5 waits for a touch, 7 has the skill window open, 8 plays the skill and
// 11 waits for the finger to lift after a close. A frame must be stepped for a touch to take
// effect, so the order of press, step and release is part of each test.
const char* const kLines[3] = {"UserLineL_IDL", "UserLineC_IDL", "UserLineR_IDL"};
// Points of the fixture screen (design frame, y up): a line's drag area
// between its cards, and the cards themselves.
const float kLineX[3] = {58, 160, 262};
// Lines rest at height 150, and the drags begin here at 160. A line keeps that 10-point gap while
// it is carried: a finger moved up 30 stands at 190 and the line at 180. Expected heights are
// therefore 150 plus the drag, not the finger's own height.
constexpr float kBetweenCardsY = 160;
const kite::Vec2 kLeftLeader(58, 110);

class LineChoiceScene : public BattleSceneTest {
protected:
    // A quest battle at its first line choice, the screen's entry played.
    SceneBattle* toChoice() {
        // The battle is handed over only once the line-select timeline has ended its entry
        // animation. The wait tests the timeline for null first, so a frame on which it does not
        // exist yet counts as not ready.
        SceneBattle* b = enterQuestBattle(2, 0);
        EXPECT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        EXPECT_TRUE(stepUntil([&] { return select(b) && select(b)->isEnded(); }, 120));
        return b;
    }
    static SSTimelineManager* select(SceneBattle* b) { return b->Get_Timeline(TIMELINE_LINE_SELECT); }
    static float lineY(SceneBattle* b, int line) { return select(b)->getParent(kLines[line])->getPositionY(); }
    void move(float x, float y) {
        kite::Director::getInstance()->getTouchDispatcher()->touch(kite::TouchDispatcher::Moved, 1, kite::Vec2(x, y));
    }
    // A finger on a line's drag area moved by dy in 10-point moves, a frame
    // each (a finger that jumps leaves the area it is meant to carry).
    void drag(float x, float y, float dy) {
        // The press gets a frame of its own before the first move. The finger is still down on
        // return, so the caller can look at the held line and must release it itself.
        press(x, y);
        step();
        const float dir = dy < 0 ? -1.0f : 1.0f;
        // Multiplying by the direction lets one comparison serve both ways, and the last move is
        // cut to land exactly on dy. For -29 the moves end at -10, -20 and -29. A dy of 0 makes no
        // move at all.
        for (float done = 0; done * dir < dy * dir;) {
            done += dir * 10.0f;
            if (done * dir > dy * dir) done = dy;
            move(x, y + done);
            step();
        }
    }
    // Times an effect was started: its players set to Playing.
    static int effectsPlayed(const std::string& file) { return testing_support::soundsStarted(file); }
    // The effect on the device, as a played battle has it.
    void cacheEffect(const std::string& file) {
        FILE* f = std::fopen(device->cache(file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The content is plain text, not audio. It is enough because the tests count starts of the
        // effect and never listen to its sound.
        std::fputs("M4A-fixture", f);
        std::fclose(f);
    }
    static int restoreState() { return gameData::getInstance()->Get_RestoreState(); }
    void finishTutorialTexts(SceneBattle* b) {
        // Each round taps the middle of the screen and gives the text 20 frames to react, for 40
        // rounds at most. Running out of rounds is not reported here, so callers that depend on
        // the texts being read check the layer's state afterwards.
        for (int i = 0; i < 40 && b->Get_TutorialLayer()->checkEnd() != TUTORIAL_STATE_FINISHED; ++i) {
            tap(160, 240);
            for (int f = 0; f < 20; ++f) step();
        }
    }
};

}  // namespace

TEST_F(LineChoiceScene, ADragChoosesItsLineFromThirtyPointsAndItsDirectionSetsTheDefence) {
    // The limit is 30 points either way: 29 falls back and 30 strikes. The last two rows pass the
    // ends of the travel: 150 + 260 would be 410 but the line stops at 325, and 150 - 200 would be
    // -50 but it stops at 40. Direction is recorded even below the limit, which is why -29 defends
    // without striking.
    struct Case {
        float dy;
        float heldAt;   // the line's height under the finger
        bool strikes;   // released, the exchange begins
        bool defending;
    } cases[] = {
        {29, 179, false, false}, {30, 180, true, false}, {-30, 120, true, true},
        {-29, 121, false, true}, {260, 325, true, false}, {-200, 40, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        // Each row needs an untouched battle. The framework has already set the fixture up before
        // the body and tears it down after it, so tearing down first and setting up again keeps
        // the pairs balanced.
        TearDown();
        SetUp();
        SceneBattle* b = toChoice();
        drag(kLineX[1], kBetweenCardsY, c.dy);
        EXPECT_FLOAT_EQ(lineY(b, 1), c.heldAt);
        // The player's line is filled in while the finger is still down, as soon as the drag is
        // long enough. The dragged line is known from the start, so a short drag gives -1 here and
        // 1 on the next check.
        EXPECT_EQ(b->Get_Player().line, c.strikes ? 1 : -1);
        EXPECT_EQ(b->Get_DraggedLine(), 1);
        release(kLineX[1], kBetweenCardsY + c.dy);
        // The wait is also run for the short drags, where it must time out. Those 30 frames give
        // the line time to settle back to 150 before its height is checked.
        const bool struck = stepUntil([&] { return b->Get_Mode() == MODE_EXCHANGE; }, 30);
        EXPECT_EQ(struck, c.strikes);
        EXPECT_EQ(b->isDefending(), c.defending);
        if (struck) {
            EXPECT_TRUE(b->Get_Player().lineUsed[1]);
            EXPECT_FALSE(b->Get_Player().lineUsed[0] || b->Get_Player().lineUsed[2]);
        } else {
            EXPECT_EQ(b->Get_Mode(), MODE_SELECT_LINE);
            EXPECT_FLOAT_EQ(lineY(b, 1), 150) << "back at rest";
        }
    }
}

TEST_F(LineChoiceScene, AnUpwardLineRisesTwentyAFrameFromWhereItWasReleasedAndStrikesOnceAtTheTop) {
    SceneBattle* b = toChoice();
    drag(kLineX[2], kBetweenCardsY, 40);
    ASSERT_FLOAT_EQ(lineY(b, 2), 190);
    release(kLineX[2], kBetweenCardsY + 40);
    std::vector<float> heights;
    // Heights are taken after each step, so the first entry is already one flight step above the
    // 190 of the release. The loop stops by itself on the frame whose step changes the mode, which
    // makes the number of entries the length of the flight.
    for (int f = 0; f < 20 && b->Get_Mode() == MODE_SELECT_LINE; ++f) {
        step();
        heights.push_back(lineY(b, 2));
    }
    // The release frame already flies; 325 is reached on the eighth frame.
    const std::vector<float> want = {210, 230, 250, 270, 290, 310, 325};
    ASSERT_GE(heights.size(), want.size());
    // Six heights are compared, 210 to 310. The next step would give 330, past the top at 325, and
    // is the one that strikes, so for it the mode and the number of frames are checked instead of
    // the height.
    for (size_t i = 0; i + 1 < want.size(); ++i) EXPECT_FLOAT_EQ(heights[i], want[i]) << i;
    EXPECT_EQ(b->Get_Mode(), MODE_EXCHANGE);
    EXPECT_EQ(heights.size(), want.size());
    EXPECT_FALSE(b->isDefending());
    EXPECT_TRUE(b->Get_Player().lineUsed[2]);
    EXPECT_FALSE(b->Get_Player().lineUsed[0] || b->Get_Player().lineUsed[1]) << "one line struck, once";
}

TEST_F(LineChoiceScene, ATapOnACardOpensItsSkillWindowUnlessTheFingerMovedTenPointsOrLeft) {
    // Nine points still count as a tap and ten do not. In the last row the finger never moves but
    // lifts at (250, 300), away from the card, which must cancel as well.
    struct Case {
        float moved;
        bool releasedOnCard;
        bool opens;
    } cases[] = {{0, true, true}, {9, true, true}, {10, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved << " " << c.releasedOnCard);
        TearDown();
        SetUp();
        SceneBattle* b = toChoice();
        SSPlayer* card = select(b)->getSSPlayer(SceneBattle::Get_NameTable(false, "IDL")[1]);
        ASSERT_NE(card, nullptr);
        press(kLeftLeader.x, kLeftLeader.y);
        step();
        EXPECT_EQ(b->Get_Player().uniquePlace, 1) << "the left line's leader";
        // The pressed card is dimmed to 185 as feedback. White again while the finger is still
        // down means that the tap has been given up, which is what the check after the move relies
        // on.
        EXPECT_EQ(card->getColor(), kite::Color3B(185, 185, 185));
        if (c.moved > 0) {
            move(kLeftLeader.x, kLeftLeader.y + c.moved);
            step();
        }
        const bool cancelled = c.moved >= 10;
        EXPECT_EQ(card->getColor(), cancelled ? kite::Color3B(255, 255, 255) : kite::Color3B(185, 185, 185));
        const kite::Vec2 at = c.releasedOnCard ? kite::Vec2(kLeftLeader.x, kLeftLeader.y + c.moved) : kite::Vec2(250, 300);
        release(at.x, at.y);
        step();
        EXPECT_EQ(b->Get_SubStep() == 7, c.opens);
        EXPECT_EQ(b->Get_SkillWindow()->Get_Layer() != nullptr, c.opens);
        EXPECT_EQ(card->getColor(), kite::Color3B(255, 255, 255));
        EXPECT_EQ(b->Get_Mode(), MODE_SELECT_LINE) << "a tap launches nothing";
        for (bool used : b->Get_Player().lineUsed) EXPECT_FALSE(used);
    }
}

TEST_F(LineChoiceScene, AUsedLineStaysAndRefusesWithOneSoundPerTouch) {
    SceneBattle* b = toChoice();
    // A real strike with the centre line comes first, so the line is marked used by the battle
    // itself. The choice that follows must play its entry again before a touch on it means
    // anything.
    drag(kLineX[1], kBetweenCardsY, 60);
    release(kLineX[1], kBetweenCardsY + 60);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() == MODE_EXCHANGE; }, 30));
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    ASSERT_TRUE(stepUntil([&] { return select(b)->isEnded(); }, 120));
    ASSERT_TRUE(b->Get_Player().lineUsed[1]);
    // The order matters: the file is in the cache and the sound device is running before the
    // player is restarted. The count is read after that, and only the difference is checked, so
    // effects started earlier do not disturb it.
    cacheEffect("QVSE49_Btl_SelectError.m4a");
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    const int before = effectsPlayed("QVSE49_Btl_SelectError");
    // (A second touch asks again; the sound player merges an effect asked
    // twice within 100 ms of wall time, so one touch is what shows here.)
    drag(kLineX[1], kBetweenCardsY, 80);  // eight moves
    EXPECT_FLOAT_EQ(lineY(b, 1), 150);
    EXPECT_EQ(b->Get_Player().line, -1);
    EXPECT_EQ(effectsPlayed("QVSE49_Btl_SelectError") - before, 1);
    release(kLineX[1], kBetweenCardsY + 80);
    for (int f = 0; f < 3; ++f) step();
    EXPECT_EQ(b->Get_Mode(), MODE_SELECT_LINE);
    EXPECT_EQ(effectsPlayed("QVSE49_Btl_SelectError") - before, 1);
    AppSoundPlayer::term();
}

TEST_F(LineChoiceScene, TheTutorialsLessonsLockTheirLines) {
    struct Case {
        int lesson;
        bool locks[3];
    } cases[] = {{0, {true, false, true}}, {1, {true, true, false}}, {2, {false, true, true}},
                 {3, {true, false, true}}, {4, {true, true, true}}};
    SceneBattle* b = toChoice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        b->Get_TutorialInfo().flag = 1;
        b->Get_TutorialInfo().step = c.lesson;
        // Entering the line choice is what applies a lesson: it reads the step, sets the three
        // locks and colours, and moves the step on by one. The step is therefore written before
        // the mode is entered, and lesson 3 reads 4 afterwards.
        b->Next_Mode(MODE_SELECT_LINE);
        step();
        EXPECT_EQ(b->Get_TutorialInfo().step, c.lesson + 1);
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(b->Get_TutorialLock(l), c.locks[l]) << l;
            SSPlayer* line = select(b)->getSSPlayer(kLines[l]);
            EXPECT_EQ(line->getColor(), c.locks[l] ? kite::Color3B(185, 185, 185) : kite::Color3B(255, 255, 255));
        }
    }
    // Lesson 1 leaves only the right line: the centre one stays put.
    b->Get_TutorialInfo().step = 1;
    b->Next_Mode(MODE_SELECT_LINE);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    finishTutorialTexts(b);
    ASSERT_EQ(b->Get_TutorialLayer()->checkEnd(), TUTORIAL_STATE_FINISHED);
    drag(kLineX[1], kBetweenCardsY, 60);
    EXPECT_FLOAT_EQ(lineY(b, 1), 150);
    release(kLineX[1], kBetweenCardsY + 60);
    step();
    drag(kLineX[2], kBetweenCardsY, 60);
    EXPECT_FLOAT_EQ(lineY(b, 2), 210);
    EXPECT_EQ(b->Get_Player().line, 2);
}

TEST_F(LineChoiceScene, ThePhaseBannerComesBeforeAPhasesFirstChoiceOnly) {
    SceneBattle* b = toChoice();
    SSPlayer* banner = b->Get_PhaseBanner();
    ASSERT_NE(banner, nullptr) << "phase 1's number";
    // A freed banner's memory could be given to the next one, and two different banners would then
    // compare equal. Holding a reference keeps the address taken until the comparison is done; the
    // release after it balances the count.
    banner->retain();  // so that no later banner can take its address
    EXPECT_EQ(banner->getParent(), select(b));
    EXPECT_EQ(SSController::getSSControllerNo(banner), 195);
    drag(kLineX[0], kBetweenCardsY, -40);  // a defence strikes at once
    release(kLineX[0], kBetweenCardsY - 40);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() == MODE_EXCHANGE; }, 30));
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_EQ(b->Get_Phase(), 0);
    EXPECT_EQ(b->Get_PhaseBanner(), banner) << "not renewed once a line of the phase is used";

    // Line 0 dies; lines 1 and 2 end the phase. The dead line stays used,
    // and the next phase still opens with its banner.
    b->Get_Player().lineHp[0] = 0.0f;
    for (int line : {1, 2}) {
        b->Get_Player().line = line;
        b->Set_Defending(true);
        b->_Slide_Attack();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    }
    ASSERT_EQ(b->Get_Phase(), 1);
    // This is the trap for the banner: a line is already marked used although the phase is new. A
    // rule that shows the banner only while no line is used would miss it here.
    ASSERT_TRUE(b->Get_Player().lineUsed[0]);
    SSPlayer* second = b->Get_PhaseBanner();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, banner) << "renewed for the new phase";
    banner->release();
    second->retain();
    EXPECT_EQ(second->getParent(), select(b)) << "phase 2's number";
    EXPECT_EQ(SSController::getSSControllerNo(second), 195);
    b->Get_Player().line = 1;
    b->_Slide_Attack();
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_EQ(b->Get_PhaseBanner(), second) << "not renewed within the phase";
    second->release();
}

TEST_F(LineChoiceScene, TheIdleVoiceSpeaksOnTheThirtiethFrameOfWaitingOnce) {
    // The usual helper is not used, because it plays the entry out for up to 120 frames and the
    // count could reach 30 before the test looks.
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    // Frames may have been counted by the time the mode is noticed, so they are added to those
    // stepped here. With 1 already counted, the loop has to take 29 more. The limit of 100 only
    // keeps a voice that never comes from hanging the test.
    const int waited = SceneBattle::Get_IdleVoiceCounter();
    int frames = 0;
    while (!SceneBattle::Get_IdleVoiceLatch() && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames + waited, 30);
    EXPECT_EQ(SceneBattle::Get_IdleVoiceCounter(), 30);
    const std::string spoken = b->Get_Voice()->lastPlayed();
    for (int f = 0; f < 60; ++f) step();
    EXPECT_EQ(SceneBattle::Get_IdleVoiceCounter(), 30) << "once per entry";
    (void)spoken;
}

TEST_F(LineChoiceScene, ClosingTheSkillWindowSavesStateFourteenAndAKillingSkillEndsTheBattle) {
    SceneBattle* b = toChoice();
    tap(kLeftLeader.x, kLeftLeader.y);
    step();
    ASSERT_EQ(b->Get_SubStep(), 7);
    ASSERT_EQ(restoreState(), RESTORE_BATTLE_LINE_SELECT);
    // Closing removes the window's layer at once but does not yet return to the choice. Sub-step
    // 11 holds until no finger is down, so the touch that closed the window cannot also grab a
    // line. The resume state is checked after that, back at sub-step 5.
    b->Close_SkillWindow();
    EXPECT_EQ(b->Get_SubStep(), 11);
    EXPECT_EQ(b->Get_SkillWindow()->Get_Layer(), nullptr);
    press(10, 10);  // a finger down holds step 11
    step();
    EXPECT_EQ(b->Get_SubStep(), 11);
    release(10, 10);
    step();
    EXPECT_EQ(b->Get_SubStep(), 5);
    EXPECT_EQ(restoreState(), RESTORE_BATTLE_LINE_SELECT_AFTER_SKILL);

    // The leader's skill (301, ready after 3 turns) against an enemy with 1 HP.
    SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(1);
    ASSERT_NE(leader, nullptr);
    // Three turns make the skill ready and one hit point makes any damage deadly. Both are written
    // before the tap, since the window decides on opening whether to show the button.
    leader->uniqueSkill.turn = 3;
    b->Get_Enemy().hp = 1;
    tap(kLeftLeader.x, kLeftLeader.y);
    step();
    ASSERT_EQ(b->Get_SubStep(), 7);
    auto* fire = dynamic_cast<SpriteButton*>(b->Get_SkillWindow()->Get_Layer()->getChildByTag(4));
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->isVisible()) << "the ready leader's button";
    b->Click_UnSkillLoc1();
    EXPECT_EQ(b->Get_SubStep(), 8);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_SELECT_LINE; }, 200));
    EXPECT_EQ(b->Get_Mode(), MODE_PRE_RESULT);
    EXPECT_EQ(b->Get_EndKind(), END_WIN_SKILL);
    // Its dead action leaves no enemy gauge or ready mark on the screen.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DEAD_EFFECT; }, 600));
    for (int c = 0; c < 3; ++c) {
        // An enemy column may have no gauge or mark, and a null one passes. Only those that exist
        // have to be hidden.
        if (SSPlayer* g = b->Get_EnemyGauge(c)) {
            EXPECT_FALSE(g->isVisible()) << c;
        }
        if (SSPlayer* r = b->Get_EnemyReadyMark(c)) {
            EXPECT_FALSE(r->isVisible()) << c;
        }
    }
}

// ---- the skill window

TEST_F(LineChoiceScene, TheSkillWindowShowsTheCurrentLineByItsColumnMapWithTotalsButtonsAndMarkers) {
    SceneBattle* b = toChoice();
    PLAYER_INFO& p = b->Get_Player();
    // Line 0 (fairies 104, 101, 102): the leader ready, position 2 waiting.
    for (SB_CARD_INFO& c : p.cards)
        if (c.line == 0) c.uniqueSkill.turn = c.lineloc == 1 ? 99 : 0;
    tap(kLeftLeader.x, kLeftLeader.y);  // no line is chosen: the tapped card's line is shown
    step();
    ASSERT_EQ(b->Get_SubStep(), 7);
    ASSERT_EQ(p.line, -1);
    r4BattleSkillWindow* w = b->Get_SkillWindow();
    const r4BattleSkillWindow::Columns& cols = w->Get_Columns();
    for (const SB_CARD_INFO& c : p.cards) {
        if (c.line != 0) continue;
        EXPECT_EQ(cols.ids[r4BattleSkillWindow::kColumnOfPosition[c.lineloc]], c.fairyId) << c.lineloc;
    }
    EXPECT_EQ(cols.ids[0], b->_Get_PlayerCardInfo(1)->fairyId) << "the leader in column 0";
    // The labels are compared with totals worked out from the same columns, which by itself would
    // not notice a wrong sum. The hit points are therefore also added up straight from the line's
    // cards below.
    const r4BattleSkillWindow::Totals t = r4BattleSkillWindow::Line_Totals(cols);
    kite::Node* layer = w->Get_Layer();
    ASSERT_NE(layer, nullptr);
    // A missing child or one that is not a label gives a text that no expectation uses, so the
    // comparison fails and says so instead of following a null pointer.
    auto text = [&](int tag) {
        auto* l = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(tag));
        return l ? std::string(l->getString()) : std::string("<none>");
    };
    EXPECT_EQ(text(r4BattleSkillWindow::kTagAtkTotal), std::to_string(t.atk));
    EXPECT_EQ(text(r4BattleSkillWindow::kTagHpTotal), std::to_string(t.hp));
    EXPECT_EQ(text(r4BattleSkillWindow::kTagHpBonus), "(+" + std::to_string(t.hpBonus) + ")");
    int hp = 0;
    for (const SB_CARD_INFO& c : p.cards)
        if (c.line == 0) hp += c.hp;
    EXPECT_EQ(t.hp, hp);
    // Buttons and markers: a ready skill its button, a waiting one its marker.
    r4BattleCal* cal = b->Get_Cal();
    // The column map goes from position to column, so the card of a column is found by searching
    // the line's cards for the one that maps to it. Its index in the whole card list is what the
    // skill checks take.
    for (int col = 0; col < 3; ++col) {
        int index = -1;
        for (size_t i = 0; i < p.cards.size(); ++i)
            if (p.cards[i].line == 0 && r4BattleSkillWindow::kColumnOfPosition[p.cards[i].lineloc] == col)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        const auto show = r4BattleSkillWindow::Column_Show(false, cal->Has_UniqueSkill(&p, index), cal->Is_UniqueSkill(&p, index));
        kite::Node* fire = layer->getChildByTag(r4BattleSkillWindow::kFireTags[col]);
        kite::Node* marker = layer->getChildByTag(r4BattleSkillWindow::kMarkerTags[col]);
        ASSERT_NE(fire, nullptr);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(fire->isVisible(), show == r4BattleSkillWindow::SHOW_FIRE_BUTTON) << col;
        EXPECT_EQ(marker->isVisible(), show == r4BattleSkillWindow::SHOW_MARKER) << col;
        EXPECT_EQ(layer->getChildByTag(r4BattleSkillWindow::kTagCardData + 10 * col + 6) != nullptr,
                  show == r4BattleSkillWindow::SHOW_MARKER)
            << "turns left only for a skill not ready";
    }
    // The loop's expectations come from the same readiness check that the window may use. These
    // lines state the outcome outright, so both being wrong together would still show.
    EXPECT_TRUE(layer->getChildByTag(r4BattleSkillWindow::kFireTags[0])->isVisible()) << "the leader is ready";
    EXPECT_TRUE(layer->getChildByTag(r4BattleSkillWindow::kLineTags[0])->isVisible());
    EXPECT_FALSE(layer->getChildByTag(r4BattleSkillWindow::kLineTags[1])->isVisible());
    EXPECT_TRUE(layer->getChildByTag(18)->isVisible()) << "the close button";
    EXPECT_TRUE(kite::writeScreenshot(testing_support::testOutputDir() + "/battle_skill_window.png", 640, 960));
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("battle_skill_window", half, {8, 200}));
}

TEST_F(LineChoiceScene, TheEnemysWindowHidesAttackAndHpAndTheLeaderSkillFollowsTheSquareEffect) {
    SceneBattle* b = toChoice();
    b->_Show_SkillWindow(&b->Get_Enemy());
    kite::Node* layer = b->Get_SkillWindow()->Get_Layer();
    ASSERT_NE(layer, nullptr);
    // The layer is captured by reference. Closing the window destroys it, so the variable has to
    // be assigned anew after each reopening before this is called again.
    auto text = [&](int tag) {
        auto* l = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(tag));
        return l ? std::string(l->getString()) : std::string("<none>");
    };
    EXPECT_EQ(text(r4BattleSkillWindow::kTagAtkTotal), "?????");
    EXPECT_EQ(text(r4BattleSkillWindow::kTagHpTotal), "?????");
    EXPECT_EQ(text(r4BattleSkillWindow::kTagAtkBonus).substr(0, 2), "(+");
    for (int col = 0; col < 3; ++col) {
        // An id of -1 marks a column without a card, which has no texts to check.
        if (b->Get_SkillWindow()->Get_Columns().ids[col] == -1) continue;
        EXPECT_EQ(text(r4BattleSkillWindow::kTagCardData + 10 * col + 1), "?????") << col;
        EXPECT_EQ(text(r4BattleSkillWindow::kTagCardData + 10 * col + 3), "?????") << col;
        EXPECT_NE(text(r4BattleSkillWindow::kTagCardData + 10 * col + 5).find("\xEF\xBC\x85"), std::string::npos);
        EXPECT_FALSE(layer->getChildByTag(r4BattleSkillWindow::kFireTags[col])->isVisible()) << "no buttons";
    }
    const std::string enemyLeaderSkill = text(r4BattleSkillWindow::kTagLeaderSkill);

    // Square effect 3 switches the player's leader skill off, not the enemy's.
    gameData::getInstance()->questResume.masuEffects[0] = 3;
    b->Close_SkillWindow();
    b->_Show_SkillWindow(&b->Get_Player());
    layer = b->Get_SkillWindow()->Get_Layer();
    EXPECT_EQ(text(r4BattleSkillWindow::kTagLeaderSkill), r4MessageManager::Get_Message(1144));
    b->Close_SkillWindow();
    b->_Show_SkillWindow(&b->Get_Enemy());
    layer = b->Get_SkillWindow()->Get_Layer();
    EXPECT_EQ(text(r4BattleSkillWindow::kTagLeaderSkill), enemyLeaderSkill);

    // A side without a deck leader reads "none".
    gameData::getInstance()->questResume.masuEffects[0] = 0;
    // Place 1 is where the deck leader is looked for, and moving its card to 40 leaves that place
    // empty. The square effect is set back to 0 before this, as it would otherwise give its own
    // message.
    for (SB_CARD_INFO& c : b->Get_Player().cards)
        if (c.place == 1) c.place = 40;
    b->Close_SkillWindow();
    b->_Show_SkillWindow(&b->Get_Player());
    layer = b->Get_SkillWindow()->Get_Layer();
    EXPECT_EQ(text(r4BattleSkillWindow::kTagLeaderSkill), r4MessageManager::Get_Message(1058));
}

TEST(SkillWindowRules, ButtonsMarkersAndTheTurnsLeftByTheSkillsState) {
    // A ready skill gets a button only on the player's side. The enemy's keeps its marker and its
    // turns left whether ready or not, and a card without a skill shows nothing on either side.
    struct Case {
        bool enemy, has, ready;
        r4BattleSkillWindow::ColumnShow show;
        bool turns;
    } cases[] = {
        {false, true, true, r4BattleSkillWindow::SHOW_FIRE_BUTTON, false},
        {false, true, false, r4BattleSkillWindow::SHOW_MARKER, true},
        {false, false, false, r4BattleSkillWindow::SHOW_NOTHING, false},
        {true, true, true, r4BattleSkillWindow::SHOW_MARKER, true},
        {true, true, false, r4BattleSkillWindow::SHOW_MARKER, true},
        {true, false, false, r4BattleSkillWindow::SHOW_NOTHING, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r4BattleSkillWindow::Column_Show(c.enemy, c.has, c.ready), c.show);
        EXPECT_EQ(r4BattleSkillWindow::Shows_TurnsLeft(c.enemy, c.has, c.ready), c.turns);
    }
    // The bonus follows its total: (L + 1) x 13 / 2 points, integer halves.
    EXPECT_FLOAT_EQ(r4BattleSkillWindow::Bonus_X("1234"), 165 + 32);
    EXPECT_FLOAT_EQ(r4BattleSkillWindow::Bonus_X("?????"), 165 + 39);

    // Gathering by the column map: position 1 (the leader) in column 0,
    // position 0 in column 1, position 2 in column 2; a missing card -1.
    PLAYER_INFO side;
    side.line = 1;
    for (int place : {3, 4, 7, 8}) {
        SB_CARD_INFO c;
        c.place = place;
        c.line = place / 3;
        c.lineloc = place % 3;
        c.fairyId = 100 + place;
        c.baseAtk = 10 * place;
        c.atk = c.baseAtk + place;  // a bonus of place
        c.baseHp = 100;
        c.hp = 100 + place;
        side.cards.push_back(c);
    }
    const r4BattleSkillWindow::Columns cols =
        r4BattleSkillWindow::Gather_Cards(side, side.line, r4BattleSkillWindow::kColumnOfPosition);
    EXPECT_EQ(cols.ids[0], 104);
    EXPECT_EQ(cols.ids[1], 103);
    EXPECT_EQ(cols.ids[2], -1);
    const r4BattleSkillWindow::Totals t = r4BattleSkillWindow::Line_Totals(cols);
    EXPECT_EQ(t.atk, 30 + 3 + 40 + 4);
    EXPECT_EQ(t.atkBonus, 7);
    EXPECT_EQ(t.hp, 207);
    EXPECT_EQ(t.hpBonus, 7);
}

TEST_F(LineChoiceScene, AFingerDownSkipsTheUniqueSkillsSummonThenItsShot) {
    SceneBattle* b = toChoice();
    SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(1);
    ASSERT_NE(leader, nullptr);
    leader->uniqueSkill.turn = 3;
    tap(kLeftLeader.x, kLeftLeader.y);
    step();
    ASSERT_EQ(b->Get_SubStep(), 7);
    b->Click_UnSkillLoc1();
    ASSERT_EQ(b->Get_SubStep(), 8);
    EXPECT_FALSE(b->Get_SkillWindow()->Get_Layer()->isVisible()) << "the window steps aside for the skill";
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_UNIQUE_SKILL);
    ASSERT_NE(tl, nullptr);
    const int shot = tl->Get_FunctionFrame("playShot");
    const int call = tl->Get_FunctionFrame("callSkill");
    // The two marks must leave something to skip: a summon before the shot, and a shot before the
    // skill strikes. Without these checks the skips below could pass on a timeline that had
    // already got there.
    ASSERT_GT(shot, 1);
    ASSERT_GT(call, shot);
    const float enemyBefore = b->Get_Enemy().hp;
    press(10, 10);
    step();  // the summon is skipped: on to the shot, the finger taken
    EXPECT_EQ(tl->getFrame(), shot + 1);
    EXPECT_FALSE(tl->getSSPlayer("ACTIVE_SKILL_SUMMON_ANIM")->isVisible());
    EXPECT_FALSE(b->Get_Touch().pressed) << "a further skip needs a new touch";
    EXPECT_FLOAT_EQ(b->Get_Enemy().hp, enemyBefore);
    // Lifting and pressing again makes a new touch. The first one was used up by the summon's
    // skip, so merely keeping the finger down would not skip the shot.
    release(10, 10);
    press(10, 10);
    step();  // the shot is skipped: the skill strikes
    EXPECT_LT(b->Get_Enemy().hp, enemyBefore);
    EXPECT_FALSE(tl->getSSPlayer("ACTIVE_SKILL_SHOT_00_ANIM")->isVisible());
    release(10, 10);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() == 5; }, 100));
    EXPECT_EQ(b->Get_Timeline(TIMELINE_UNIQUE_SKILL), nullptr);
    EXPECT_EQ(restoreState(), RESTORE_BATTLE_LINE_SELECT_AFTER_SKILL);
}

TEST_F(LineChoiceScene, ATimelineThatWouldRunIntoTheNextTimelinesSlotsIsRefused) {
    toChoice();
    // The line-select set has 34 records: 295 + 34 fits below 335, not below 320.
    SSTimelineManager* fits = SSTimelineManager::create("SS_battle_lineSelect", 295, 335);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(SSTimelineManager::create("SS_battle_lineSelect", 295, 320), nullptr);
    const std::string log = testing_support::readFile(device->documents("DebugLog.txt"));
    EXPECT_NE(log.find("timeline SS_battle_lineSelect: 34 records from slot 295 run past slot 320"), std::string::npos);
}

TEST_F(LineChoiceScene, TheUniqueSkillLessonLetsOnlyTheLeaderBeTappedAndHoldsItsButtonUntilTheTextsAreRead) {
    SceneBattle* b = toChoice();
    r4TutorialInfo& tutorial = b->Get_TutorialInfo();
    tutorial.flag = 1;
    tutorial.step = 4;  // lesson 4: every line locked, the leader's skill to use
    b->_Get_PlayerCardInfo(1)->uniqueSkill.turn = 3;
    b->Next_Mode(MODE_SELECT_LINE);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() == 5; }, 200));
    ASSERT_TRUE(tutorial.Get_UniqueSkillMode());
    finishTutorialTexts(b);
    ASSERT_EQ(b->Get_TutorialLayer()->checkEnd(), TUTORIAL_STATE_FINISHED);
    // With every line locked, this card is refused although it is also a leader. The place staying
    // at -1 shows that the press was never taken up, not just that no window opened.
    tap(160, 110);  // the centre line's leader: not in this lesson
    step();
    EXPECT_EQ(b->Get_SubStep(), 5);
    EXPECT_EQ(b->Get_Player().uniquePlace, -1);
    tap(kLeftLeader.x, kLeftLeader.y);
    step();
    ASSERT_EQ(b->Get_SubStep(), 7);
    // Entering the choice moved the step from 4 to 5, and opening the window moves it to 6. The
    // same opening lifts all three line locks.
    EXPECT_EQ(tutorial.step, 6);
    for (int l = 0; l < 3; ++l) EXPECT_FALSE(b->Get_TutorialLock(l)) << l;
    kite::Node* layer = b->Get_SkillWindow()->Get_Layer();
    auto* close = dynamic_cast<SpriteButton*>(layer->getChildByTag(18));
    auto* fire = dynamic_cast<SpriteButton*>(layer->getChildByTag(4));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(close->getMenu()->isEnabled());
    EXPECT_FALSE(fire->getMenu()->isEnabled()) << "until the lesson's text is read";
    EXPECT_TRUE(fire->isVisible());
    finishTutorialTexts(b);
    // The fire button is released on a frame after the texts end, so one more step is needed. The
    // close button stays disabled even then, which leaves using the skill as the way on.
    step();
    EXPECT_TRUE(fire->getMenu()->isEnabled());
    EXPECT_FALSE(close->getMenu()->isEnabled());
}

TEST_F(LineChoiceScene, TheLineSelectScreenMadeAgainAfterItsRemovalHasMarksOfItsOwn) {
    SceneBattle* b = toChoice();  // as a continue finds it after the results removed the screen
    ASSERT_NE(b->Get_PlayerGauge(1), nullptr) << "the left leader's unique-skill gauge";
    b->_Remove_TimeLine(TIMELINE_LINE_SELECT);
    // The gauges, the banner and the cards' status overlays are children of the removed screen,
    // and the battle keeps pointers to them. They must be null after the removal, or the rebuilt
    // screen would work on nodes that are gone.
    EXPECT_EQ(b->Get_PlayerGauge(1), nullptr);
    EXPECT_EQ(b->Get_PhaseBanner(), nullptr);
    for (const SB_CARD_INFO& c : b->Get_Player().cards)
        for (const STATUS_INFO_SUB& g : c.statusInfo) EXPECT_EQ(g.overlay, nullptr);
    b->_Create_TimeLineSelectline();
    b->_Update_TimeLineSelectline();
    SSTimelineManager* tl = select(b);
    ASSERT_NE(tl, nullptr);
    ASSERT_NE(b->Get_PlayerGauge(1), nullptr);
    // The gauge sits two levels below its timeline, so the grandparent tells which screen it
    // belongs to. Not being null would not be enough, as an old pointer would pass that too.
    EXPECT_EQ(b->Get_PlayerGauge(1)->getParent()->getParent(), tl);
    for (int c = 0; c < 3; ++c) {
        if (SSPlayer* g = b->Get_EnemyGauge(c)) {
            EXPECT_EQ(g->getParent()->getParent(), tl);
        }
    }
    for (int f = 0; f < 5; ++f) step();
}
