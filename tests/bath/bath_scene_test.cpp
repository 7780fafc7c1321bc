// The bath room against the local server, on the manual clock: the whole
// run from the start call to the room, the demo, the wait-or-touch rule,
// the questions, the items and their effects, the finish, the gauge, and
// the empty lists, the item that cannot be chosen and the cancelled
// download.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "BathKit.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/ColorLabelTTF.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/DrawList.h"
#include "engine/ProgressTimer.h"

using bath_test::BathTest;
using mivet::SceneBathRoom;

namespace {

// Drives the bath scene through touches and frames and checks what it shows, plays and sends to
// the local server. The helpers follow the order of a bath: toChoice taps through the talk until
// phase 6 stands at step 5, choose then taps an item, and effectFile tells which animation that
// choice started. Waits are measured on the manual clock, which moves with the frames. Changes to
// the server's script must be made before the bath is entered, because the scene works from the
// start reply it received.
class BathScene : public BathTest {
protected:
    // The item button of index i (null when none).
    kite::MenuItem* itemButton(int i) const {
        // The menu and the button inside it carry the same tag, so the lookup goes down two levels
        // with one number.
        kite::Node* menu = bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagItemMenu + i);
        return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(SceneBathRoom::kTagItemMenu + i)) : nullptr;
    }
    // Through the talk to the offered items.
    bool toChoice() {
        // This stops at phase 6; the taps below then close the question boxes. Only an opened box
        // is tapped, since a touch during the opening is lost.
        if (!touchThrough(6)) return false;
        return framesUntil([&] {
            if (bath->getStep() == 5) return true;
            if (bath->isBoxOpened()) tap({160, 300});
            return false;
        });
    }
    void choose(int i) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without an
        // item chosen.
        kite::MenuItem* button = itemButton(i);
        ASSERT_NE(button, nullptr);
        // The button's position is relative to its menu, so the menu converts it to the world
        // point that tap needs.
        tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        frame();
    }
    // The animation of a file number running under the message layer's tag.
    int effectFile(int tag) const {
        auto* player = dynamic_cast<SSPlayer*>(bath->getMessageLayer()->getChildByTag(tag));
        // 0 stands for no player under the tag, which lets callers wait for the animation with a
        // plain "!= 0".
        return player ? SSController::getPlayeNo(SSController::getSSControllerNo(player)) : 0;
    }
};

TEST_F(BathScene, ABathRunsFromItsStartCallThroughEveryPhaseToTheRoom) {
    ASSERT_NE(enterStage(), nullptr);
    // Starting with the current phase gives back() something to compare with, so a phase is
    // recorded only when it changes.
    std::vector<int> phases{bath->getPhase()};
    // Frames waiting on the start, the files and the finish are not
    // counted (a loaded machine answers late), up to a minute of them.
    const bool left = framesUntil(
        [&] {
            // This comparison must come first: once another scene runs, the bath may be gone and
            // nothing should be read through its pointer.
            if (running() != bath) return true;
            if (bath->getPhase() != phases.back()) phases.push_back(bath->getPhase());
            // The item is chosen only at step 5 of phase 6. Elsewhere a tap waits for an open box,
            // but from phase 12 on taps are sent without one.
            if (bath->getPhase() == 6 && bath->getStep() == 5) choose(0);
            else if (bath->isBoxOpened() || bath->getPhase() >= 12) tap({160, 300});
            return false;
        },
        8000);
    ASSERT_TRUE(left);
    ASSERT_TRUE(framesUntil([&] { return on(SceneId::MivvetRoom); }, 10));
    // The run passes from phase 3 straight to 6, so 4 and 5 do not appear.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    std::vector<std::string> order;
    for (const devserver::Request& r : server->requests())
        if (r.path == "/user_cards" || r.path.compare(0, 7, "/baths/") == 0 || r.path == "/tutorials/read_demo")
            order.push_back(r.path);
    // The room's own calls follow; the bath's come first and once each.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"/user_cards", "/baths/start", "/baths/finish"}));
    EXPECT_EQ(requestsFor("/tutorials/read_demo"), 0u);
    // What it downloaded: the pictures, portraits, voices and item pictures of the script.
    for (const char* file : {"/resources/bath_ui/bathbg_00001.jpg", "/resources/mivet/mivet_00002_b1.jpg",
                             "/resources/voice/voice_bath_miko_01.m4a", "/resources/bath_item/bath_item_00002_l1.jpg",
                             "/resources/voice/voice_bath_after_02.m4a"})
        EXPECT_EQ(requestsFor(file), 1u) << file;
}

TEST_F(BathScene, WithoutTheDemoFlagTheDemoPassesInOneFrameAndWithItTheScriptPlaysAndIsReported) {
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(untilPhase(1));
    frame();
    EXPECT_EQ(bath->getPhase(), 2);
    EXPECT_EQ(bath->getChildByTag(SceneBathRoom::kTagStory), nullptr);

    // The flag has to be set before the bath is entered again, so that phase 1 finds it.
    gameData::getInstance()->userProfile.tutorialDemo[SceneBathRoom::kTutorialDemoId] = true;
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(untilPhase(1));
    frame();
    // The flag is cleared as the demo starts, while the script is still on the screen, and not
    // when the read call is answered.
    EXPECT_FALSE(gameData::getInstance()->userProfile.tutorialDemo[SceneBathRoom::kTutorialDemoId]);
    ASSERT_NE(bath->getChildByTag(SceneBathRoom::kTagStory), nullptr);
    EXPECT_EQ(bath->getPhase(), 1);
    // Read through by taps; the phase waits for the read call's reply.
    ASSERT_TRUE(framesUntil([&] {
        tap({160, 240});
        return bath->getPhase() == 2;
    }));
    EXPECT_EQ(bath->getChildByTag(SceneBathRoom::kTagStory), nullptr);
    size_t reads = 0;
    for (const devserver::Request& r : server->requests())
        if (r.path == "/tutorials/read_demo" && r.query == "tutorial_demo_id=3") ++reads;
    EXPECT_EQ(reads, 1u);
}

TEST_F(BathScene, ALineWaitsItsSecondsOrThreeAndATouchBeforeItsBoxOpenedIsLost) {
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(touchThrough(3));
    ASSERT_TRUE(untilBoxOpened());
    EXPECT_EQ(balloonText(), "熱水剛剛好呢！");
    EXPECT_EQ(balloonName(), "露露");
    // Line 1 waits 4 s, line 2 the 3 s of a missing wait... line 3 waits 0: 3 s.
    struct Case {
        const char* next;
        double wait;
    } cases[] = {{"肩膀放鬆了～", 4}, {"下次也一起來吧。", 3}};
    for (const Case& c : cases) {
        // Timing starts once the box is fully open. The half second allowed above the wait covers
        // the change to the next line and the rounding to whole frames.
        const double opened = SceneBathRoom::nowMilliseconds();
        ASSERT_TRUE(framesUntil([&] { return balloonText() == c.next; }, 1200));
        const double took = (SceneBathRoom::nowMilliseconds() - opened) / 1000.0;
        EXPECT_GE(took, c.wait) << c.next;
        EXPECT_LT(took, c.wait + 0.5) << c.next;
        ASSERT_TRUE(untilBoxOpened());
    }
    // The deadline is a point in milliseconds on the same clock, so the difference is the time
    // left. Up to 200 ms may already have passed since it was set.
    const double deadline = bath->getDeadline() - SceneBathRoom::nowMilliseconds();
    EXPECT_GT(deadline, 2800);  // wait 0 counts as 3 s
    EXPECT_LE(deadline, 3000);

    // The last line's box closes at a touch; the next phase's question box
    // opens, and a touch while it is opening is lost.
    touchAnywhere();
    ASSERT_TRUE(untilPhase(6));
    // Step 3 comes while the question box is still opening; the check below confirms that before
    // the early touch is made.
    framesUntil([&] { return bath->getStep() == 3; }, 10);
    ASSERT_FALSE(bath->isBoxOpened());
    touchAnywhere();
    ASSERT_TRUE(untilBoxOpened());
    // These extra frames give a remembered touch time to act. The same text and step 3 afterwards
    // show that it was dropped and not kept for later.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(balloonText(), "要用哪一個入浴道具呢？");
    EXPECT_EQ(bath->getStep(), 3);
}

TEST_F(BathScene, OfThreeQuestionsTwoAreShownAndASingleOneStaysDuringTheChoice) {
    struct Case {
        const char* questions;
        std::vector<std::string> shown;
    } cases[] = {
        {R"([{"text":"Q1","mivet_id":3},{"text":"Q2","mivet_id":1},{"text":"Q3","mivet_id":2}])", {"Q1", "Q2"}},
        {R"([{"text":"Only","mivet_id":3}])", {"Only"}},
    };
    for (const Case& c : cases) {
        setSection("questions", c.questions);
        // The server repeats the old script for an unfinished bath. Clearing running makes the
        // next start build one from the questions just set.
        withBath([](devserver::World::BathState& b) { b.running = false; });
        ASSERT_NE(enterStage(), nullptr);
        ASSERT_TRUE(touchThrough(6));
        std::vector<std::string> seen;
        ASSERT_TRUE(framesUntil([&] {
            // A text is added only when it differs from the last one seen, so a question that
            // stays for many frames counts once. The step check keeps the earlier talk's text out
            // of the list.
            if (seen.empty() || seen.back() != balloonText())
                if (!balloonText().empty() && bath->getStep() >= 3) seen.push_back(balloonText());
            if (bath->isBoxOpened() && bath->getStep() == 3) tap({160, 300});
            return bath->getStep() == 5;
        }));
        EXPECT_EQ(seen, c.shown) << c.questions;
        // The last one shown stays in its open balloon while the items are offered.
        EXPECT_EQ(balloonText(), c.shown.back());
        EXPECT_TRUE(bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagBalloon)->isVisible());
        EXPECT_NE(bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagChoice), nullptr);
    }
}

TEST_F(BathScene, TheItemsShowTheirCountsAndTheChosenOnePlaysItsEffectsAndIsReported) {
    // Index 1 is the item without a count and plays 98, then 96; index 0 is the counted one and
    // plays 99, then 97.
    struct Case {
        int choose;
        int useEffect, charaEffect;
    } cases[] = {{1, 98, 96}, {0, 99, 97}};
    for (const Case& c : cases) {
        withBath([](devserver::World::BathState& b) { b.running = false; });
        ASSERT_NE(enterStage(), nullptr);
        ASSERT_TRUE(toChoice());
        ASSERT_NE(itemButton(0), nullptr);
        ASSERT_NE(itemButton(1), nullptr);
        EXPECT_EQ(itemButton(2), nullptr);  // the third is not offered
        choose(c.choose);
        ASSERT_TRUE(framesUntil([&] { return effectFile(SceneBathRoom::kTagUseEffect) != 0; }, 300));
        EXPECT_EQ(effectFile(SceneBathRoom::kTagUseEffect), c.useEffect);
        // The use effect shows the chosen item's own picture in place of the placeholder.
        frame();
        const std::string large = c.choose == 1 ? "bath_item_00002_l1.jpg" : "bath_item_00001_l1.jpg";
        bool itemPicture = false, placeholder = false;
        // Names are matched by part of the string, so a folder in front of the file name makes no
        // difference. Both flags gather over the whole frame, because one stray placeholder is
        // enough to fail.
        for (const kite::DrawCommand& cmd : drawn().commands()) {
            itemPicture |= cmd.texture.find(large) != std::string_view::npos;
            placeholder |= cmd.texture.find(SceneBathRoom::kItemPlaceholder) != std::string_view::npos;
        }
        EXPECT_TRUE(itemPicture);
        EXPECT_FALSE(placeholder);
        ASSERT_TRUE(framesUntil([&] { return effectFile(SceneBathRoom::kTagCharaEffect) != 0; }, 300));
        EXPECT_EQ(effectFile(SceneBathRoom::kTagCharaEffect), c.charaEffect);
        ASSERT_TRUE(untilPhase(8, 600));
        // The use effect must be gone from the layer by phase 8 and not just hidden.
        EXPECT_EQ(bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagUseEffect), nullptr);
        const std::vector<picojson::object> sent = finishes();
        ASSERT_FALSE(sent.empty());
        const int64_t itemId = c.choose == 1 ? 2 : 1;
        // The whole body is compared as text, so the key order and the order of the three
        // characters count too. The last body sent is the one that belongs to this case.
        EXPECT_EQ(picojson::value(sent.back()).serialize(),
                  R"({"bath_item_id":)" + std::to_string(itemId) +
                      R"(,"main_user_fairy_id":)" + std::to_string(bath->getInfo().characters[0].id) +
                      R"(,"user_fairy_ids":[)" + std::to_string(bath->getInfo().characters[0].id) + "," +
                      std::to_string(bath->getInfo().characters[1].id) + "," +
                      std::to_string(bath->getInfo().characters[2].id) + "]}");
    }
}

TEST_F(BathScene, AnItemOfNoneLeftCannotBeChosenAndOneWithoutCountSaysSo) {
    // A quantity of 0 means used up and -1 means no count, so only the second item can be chosen.
    setSection("bath_items", R"([{"id":3,"name":"柚子浴鹽","quantity":0},{"id":2,"name":"森林精油","quantity":-1}])");
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(toChoice());
    ASSERT_NE(itemButton(0), nullptr);
    EXPECT_FALSE(itemButton(0)->isEnabled());
    EXPECT_TRUE(itemButton(1)->isEnabled());
    std::vector<std::string> counts;
    // Each count line is a colour label made of several runs; joining the runs gives the text as
    // the player reads it. Null runs are skipped.
    for (kite::Node* child : bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagChoice)->getChildren())
        for (kite::Node* label : child->getChildren())
            if (auto* l = dynamic_cast<ColorLabelTTF*>(label)) {
                std::string text;
                for (kite::LabelTTF* run : l->getRuns())
                    if (run) text += run->getString();
                counts.push_back(text);
            }
    EXPECT_EQ(counts, (std::vector<std::string>{"持有數：0個（已用完）", "不限次數"}));
    // The tap lands on a disabled button, so after half a second the step is still 5 and
    // chosenItem keeps -1, its value while nothing is chosen.
    choose(0);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(bath->getStep(), 5);
    EXPECT_EQ(bath->getInfo().chosenItem, -1);
}

TEST_F(BathScene, TheGaugeFillsTheGainInTwoSecondsAndWithoutGainShowsItsNoteAtOnce) {
    struct Case {
        int gain;
        double fillSeconds;
    } cases[] = {{30, 2.0}, {0, 0.0}};
    for (const Case& c : cases) {
        withBath([&](devserver::World::BathState& b) {
            b.running = false;
            // Without this the second case would go on from the 70 the first one reached instead
            // of starting at 40.
            b.bonds.clear();
            b.config["bond_gain"] = picojson::value(static_cast<int64_t>(c.gain));
        });
        ASSERT_NE(enterStage(), nullptr);
        ASSERT_TRUE(toChoice());
        choose(0);
        ASSERT_TRUE(touchThrough(13));
        // One more frame lets phase 13 build its gauge before it is looked up.
        frame();
        kite::Node* gauge = bath->getChildByTag(SceneBathRoom::kTagGauge);
        ASSERT_NE(gauge, nullptr);
        kite::Node* popup = gauge->getChildByTag(SceneBathRoom::kTagGaugePopup);
        const double start = SceneBathRoom::nowMilliseconds();
        // The popup appears when the filling ends, so the wait for it measures the fill: 2 s for a
        // gain of 30, nothing for a gain of 0.
        ASSERT_TRUE(framesUntil([&] { return popup->isVisible(); }, 400)) << c.gain;
        const double took = (SceneBathRoom::nowMilliseconds() - start) / 1000.0;
        EXPECT_NEAR(took, c.fillSeconds, 0.05) << c.gain;
        EXPECT_FLOAT_EQ(bath->getGaugePercent(), 40.0f + c.gain);
        // The scene's own number and the bar on the screen are checked apart, since one could move
        // without the other. Both end at 70 for a gain of 30 and stay at 40 without one.
        auto* bar = dynamic_cast<kite::ProgressTimer*>(
            gauge->getChildByTag(SceneBathRoom::kTagGaugeHolder)->getChildByTag(SceneBathRoom::kTagGaugeBar));
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercentage(), 40.0f + c.gain);
        // Four seconds after it appeared, the bath goes back to the room.
        ASSERT_TRUE(framesUntil([&] { return on(SceneId::MivvetRoom); }, 300));
    }
}

TEST_F(BathScene, TheBondMessageShowsInAPopupAndAnEmptyOneLeavesItOut) {
    // The world's messages in turn: a text for the first finish, "" for the second.
    for (bool expected : {true, false}) {
        // The server's state is not reset between the turns: the first bath was finished, so this
        // start opens a new one, and its finish brings the empty message.
        ASSERT_NE(enterStage(), nullptr);
        ASSERT_TRUE(toChoice());
        choose(0);
        ASSERT_TRUE(touchThrough(12));
        frame();
        EXPECT_NE(bath->getChildByTag(SceneBathRoom::kTagBondRise), nullptr);
        // Only the popup depends on the message; the rise is shown in both turns.
        EXPECT_EQ(bath->getChildByTag(SceneBathRoom::kTagBondPopup) != nullptr, expected);
        EXPECT_FALSE(bath->getMessageLayer()->isVisible());
    }
}

TEST_F(BathScene, AfterVoicesPlayOneAtATimeAtMostOneASecondDuringTheClosingLine) {
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(toChoice());
    choose(0);
    ASSERT_TRUE(touchThrough(11));
    frame();
    EXPECT_TRUE(bath->isVoicePlaying());  // the first at once
    EXPECT_NE(bath->getChildByTag(SceneBathRoom::kTagClosing), nullptr);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(bath->isVoicePlaying());  // no other while it plays
    // It ends half a second in: the next waits for the second to pass.
    AppSoundPlayer::stopVOICE();
    frame();
    EXPECT_FALSE(bath->isVoicePlaying());
    const double ended = SceneBathRoom::nowMilliseconds();
    ASSERT_TRUE(framesUntil([&] { return bath->isVoicePlaying(); }, 120));
    // The first voice began about 30 frames, or half a second, before it was stopped. Of the one
    // second between starts about 500 ms is left, and the 40 ms allow for a few frames.
    EXPECT_NEAR(SceneBathRoom::nowMilliseconds() - ended, 500, 40);
}

TEST_F(BathScene, EmptyListsSkipTheirPartsAndTheBathStillFinishes) {
    setSection("mivet_messages", "[]");
    setSection("questions", "[]");
    setSection("messages", "[]");
    setSection("after_messages", "[]");
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(touchThrough(6));
    // With no question there is no box to tap, so frames alone must reach step 5.
    ASSERT_TRUE(framesUntil([&] { return bath->getStep() == 5; }, 60));
    choose(0);
    ASSERT_TRUE(touchThrough(10));
    ASSERT_TRUE(untilPhase(11, 120));
    frame();
    kite::Node* closing = bath->getChildByTag(SceneBathRoom::kTagClosing);
    ASSERT_NE(closing, nullptr);
    auto* text = dynamic_cast<kite::LabelTTF*>(closing->getChildByTag(SceneBathRoom::kTagText));
    ASSERT_NE(text, nullptr);
    // With after_messages empty, the closing line falls back to this text instead of staying
    // blank.
    EXPECT_EQ(text->getString(), "大家都很開心呢。");  // message 1162
    EXPECT_EQ(finishes().size(), 1u);
}

TEST_F(BathScene, WithNoItemToChooseATouchLeavesForTheRoomWithoutAFinish) {
    // The only item is used up, so the choice is reached with nothing to choose, and there a touch
    // anywhere leaves the bath.
    setSection("bath_items", R"([{"id":3,"name":"柚子浴鹽","quantity":0}])");
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(toChoice());
    touchAnywhere();
    ASSERT_TRUE(framesUntil([&] { return on(SceneId::MivvetRoom); }, 10));
    EXPECT_TRUE(finishes().empty());
}

TEST_F(BathScene, ACancelledDownloadGoesToMyPageWithoutAFinish) {
    // The backdrop arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/bathbg_00001.jpg.tmp";
    ::mkdir(blocker.c_str(), 0755);
    // The directory stands where the temporary file would be written, and the file inside keeps it
    // from being removed as an empty directory. It must be in place before the bath is entered and
    // its download begins.
    testing_support::writeFile(blocker + "/x", "x");
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(stepUntil([&] {
        // The layer may not exist yet in the first frames, so it is checked before its dialog is
        // looked up.
        ResourcesDownloadLayer* d = bath->getDownloadLayer();
        return d && d->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    bath->getDownloadLayer()->clickCancel(nullptr);  // the dialog's Cancel
    ASSERT_TRUE(framesUntil([&] { return on(SceneId::Mypage); }, 60));
    EXPECT_TRUE(finishes().empty());
}

}  // namespace
