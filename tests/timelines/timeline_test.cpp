// Timeline sets from the generated fixtures, packaged as assets: records
// instantiated into slots, frame commands and callbacks under the owner's
// steps, sound cues, action scripts under the fixed clock, touch areas on
// parts, type-2 removal, jumps, and damaged files refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Animation/SSActionController.h"
#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineData.h"
#include "Animation/SSTimelineManager.h"
#include "Common/PrintMsg.h"
#include "General/r4IniFile.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "android/AssetManager.h"
#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/sound/ZPSoundDevice.h"

using testing_support::frames;
using testing_support::TempDir;

namespace {

const std::string kSsd = std::string(MIVET_FIXTURES_DIR) + "/ssd/";
const std::string kAssets = std::string(MIVET_FIXTURES_DIR) + "/timelines/assets";
constexpr int kBase = 100;

int boxesWith(const std::string& needle) {
    int n = 0;
    for (const auto& r : kite::MessageBoxRecorder::getInstance()->records())
        if (r.text.find(needle) != std::string::npos) ++n;
    return n;
}

// The owner of a timeline: counts its callbacks; "wait" holds the frame
// while holds > 0.
class Owner : public kite::Ref {
public:
    bool open() {
        ++opened;
        if (!jumpTo.empty()) timeline->jumpToFunctionFrame(jumpTo.c_str());
        return true;
    }
    bool also() {
        ++alsoCalls;
        return true;
    }
    bool wait() {
        ++waits;
        frameAtWait.push_back(timeline->getFrame());
        return holds-- <= 0;
    }
    bool finish() {
        ++finished;
        return true;
    }
    bool cue() {
        ++cues;
        return true;
    }
    void tap() { ++taps; }
    // Callbacks that take the timeline apart under its own step.
    bool empty() {
        timeline->release();
        return true;
    }
    bool leave() {
        timeline->removeFromParent();
        return true;
    }

    SSTimelineManager* timeline = nullptr;
    std::string jumpTo;
    int opened = 0, alsoCalls = 0, waits = 0, finished = 0, cues = 0, taps = 0, holds = 0;
    std::vector<int> frameAtWait;
};

class Timelines : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        cache = zephraBase::IO::Directory::getCacheDirectory();
        ResourceManager::setFetchHook([this](int, const char* name) {
            std::string from = kSsd + name;
            if (!testing_support::exists(from)) return false;
            testing_support::writeFile(cache + "/" + name, testing_support::readFile(from));
            return true;
        });
        SSController::release();
        ZP_android_io_set_asset_manager(android_asset::forFolder(kAssets));
        kite::MessageBoxRecorder::getInstance()->clear();
        scene = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        scene->removeAllChildren();
        SSController::release();
        ResourceManager::setFetchHook(nullptr);
        ZP_android_io_set_asset_manager(nullptr);
        PrintMsg::closeLogFile();
        testing_support::resetEngine();
    }
    SSTimelineManager* make(const char* name) {
        SSTimelineManager* m = SSTimelineManager::create(name, kBase);
        if (m) scene->addChild(m);
        owner.timeline = m;
        return m;
    }
    void installCallbacks(SSTimelineManager* m) {
        FuncData funcs[] = {
            {&owner, timeline_selector(Owner::open), "open"},
            {&owner, timeline_selector(Owner::also), "also"},
            {&owner, timeline_selector(Owner::wait), "wait"},
            {&owner, timeline_selector(Owner::finish), "finish"},
            {&owner, timeline_selector(Owner::cue), "tl_cue"},
        };
        m->setFuncTable(funcs, 5);
    }
    // One engine frame, then the owner's step.
    void step(SSTimelineManager* m, int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            m->update();
        }
    }
    void touch(kite::TouchDispatcher::Phase phase, const kite::Vec2& p) {
        kite::Director::getInstance()->getTouchDispatcher()->touch(phase, 1, p);
    }

    TempDir dir;
    std::string cache;
    kite::Scene* scene = nullptr;
    Owner owner;
};

}  // namespace

TEST_F(Timelines, SettingInstantiatesAllButTheLastRecord) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    const SSTimelineData& d = m->getData();
    ASSERT_EQ(d.getAnime().size(), 6u);
    EXPECT_EQ(d.getAnime()[0].ssdataNo, 1);
    EXPECT_EQ(d.getAnime()[3].ssdataNo, 0);
    EXPECT_EQ(d.getTimeLines().size(), 6u);
    ASSERT_EQ(d.getActCtrls().size(), 4u);
    EXPECT_EQ(d.getActCtrls()[0].count(), 45);
    EXPECT_DOUBLE_EQ(d.getActCtrls()[0].values[2], 200.0);  // divided by 100
    EXPECT_DOUBLE_EQ(d.getActCtrls()[0].values[27], 2.0);   // an ease number, kept
    EXPECT_EQ(m->getMoveData(1)->name, "rotate_only");
    EXPECT_EQ(m->getMoveData(4), nullptr);
    EXPECT_EQ(m->getMoveData(-1), nullptr);

    // Roots get their own node at the record's place, scaled because the
    // action-script file is of version 1; the child shares its root's node.
    kite::Node* base = m->getParent("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getParent(), m);
    EXPECT_EQ(base->getTag(), 0);
    EXPECT_EQ(base->getZOrder(), 1);
    EXPECT_FLOAT_EQ(base->getPositionX(), 100);
    EXPECT_FLOAT_EQ(base->getPositionY(), 200);
    EXPECT_FLOAT_EQ(base->getScale(), 1.5f);
    EXPECT_EQ(m->getParent(1), base);
    EXPECT_NE(m->getParent(2), base);
    EXPECT_NE(m->getParent(3), nullptr);  // a node, but no animation
    EXPECT_EQ(m->getSSPlayer(3), nullptr);

    SSPlayer* root = m->getSSPlayer(0);
    SSPlayer* child = m->getSSPlayer("child");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(SSController::Get_Player(kBase + 0), root);
    EXPECT_EQ(SSController::Get_Player(kBase + 1), child);
    EXPECT_EQ(child->getParent(), base);
    EXPECT_FLOAT_EQ(root->getPositionX(), 0);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    EXPECT_FLOAT_EQ(child->getPositionY(), -5);
    EXPECT_FLOAT_EQ(child->getScale(), 2.0f);
    EXPECT_FALSE(root->isVisible());
    EXPECT_FLOAT_EQ(root->getStep(), 0);
    EXPECT_EQ(root->getLoop(), 0);   // type 1 loops
    EXPECT_EQ(child->getLoop(), 1);  // type 0 plays once
    EXPECT_EQ(m->getSSPlayer(2)->getLoop(), 1);

    // The last record is never instantiated, yet found by name.
    EXPECT_EQ(m->searchAnimID("tail"), 5);
    EXPECT_EQ(m->getParent(5), nullptr);
    EXPECT_EQ(m->getSSPlayer("tail"), nullptr);
    EXPECT_EQ(SSController::Get_Player(kBase + 5), nullptr);
    EXPECT_EQ(m->searchAnimID("nobody"), -1);
    EXPECT_EQ(m->getParent(1024), nullptr);
    EXPECT_EQ(m->getSSPlayer(-1), nullptr);
    EXPECT_EQ(boxesWith("error"), 0);

    // Another version of the action-script file: the table stays empty and
    // nothing is scaled.
    SSTimelineManager* n = make("tl_noscale");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(boxesWith("nCCActionScript error 1, 2 "), 1);
    EXPECT_TRUE(n->getData().getActCtrls().empty());
    EXPECT_FLOAT_EQ(n->getParent(0)->getScale(), 1.0f);

    // A set that does not exist is still a manager, with nothing in it and
    // each missing file logged; one file alone is one too.
    kite::MessageBoxRecorder::getInstance()->clear();
    SSTimelineManager* none = SSTimelineManager::create("tl_missing", kBase);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->getData().empty());
    EXPECT_EQ(none->getParent(0), nullptr);
    EXPECT_EQ(none->getSSPlayer(0), nullptr);
    EXPECT_EQ(none->searchAnimID("root"), -1);
    none->start();
    none->update();
    EXPECT_EQ(boxesWith("nAnime error 1, 0 "), 1);
    EXPECT_EQ(boxesWith("nTimeLine error 1, 0 "), 1);
    EXPECT_EQ(boxesWith("nCCActionScript error 1, 0 "), 1);
    SSTimelineManager* t = make("tl_onlytimeline");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getData().getTimeLines().size(), 1u);
    EXPECT_EQ(boxesWith("nAnime error 1, 0 "), 2);
}

TEST_F(Timelines, CallbacksHoldTheFrameUntilTrueAndEndStops) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    installCallbacks(m);
    owner.holds = 3;
    EXPECT_EQ(m->Get_FunctionFrame("wait"), 30);
    EXPECT_EQ(m->Get_FunctionFrame("tl_cue"), 3);  // timeline 1 is searched too
    EXPECT_EQ(m->Get_FunctionFrame("play"), -1);   // later timelines are not
    EXPECT_EQ(m->Get_FunctionFrame("nothing"), -1);

    m->update();  // not started: nothing
    EXPECT_EQ(m->getFrame(), 0);
    EXPECT_EQ(owner.opened, 0);

    m->start();
    step(m);
    EXPECT_EQ(owner.opened, 1);
    EXPECT_EQ(owner.alsoCalls, 1);  // every command of the frame, in order
    EXPECT_EQ(m->getFrame(), 1);
    step(m, 29);
    EXPECT_EQ(m->getFrame(), 30);
    EXPECT_EQ(owner.waits, 0);
    // A sound-timeline command never reaches the callback table.
    EXPECT_EQ(owner.cues, 0);

    step(m, 3);  // false, false, false: held on 30
    EXPECT_EQ(owner.waits, 3);
    EXPECT_EQ(m->getFrame(), 30);
    step(m);  // true at last
    EXPECT_EQ(owner.waits, 4);
    EXPECT_EQ(owner.frameAtWait, std::vector<int>({30, 30, 30, 30}));
    EXPECT_EQ(m->getFrame(), 31);

    step(m, 9);
    EXPECT_EQ(owner.finished, 0);
    step(m);
    EXPECT_EQ(owner.finished, 1);
    EXPECT_TRUE(m->isEnded());
    EXPECT_EQ(m->getFrame(), 41);
    step(m, 5);  // ended: later steps do nothing
    EXPECT_EQ(m->getFrame(), 41);
    EXPECT_EQ(owner.opened, 1);

    // start clears the end; reset rewinds the counter; stop stops it.
    m->reset();
    m->start();
    EXPECT_FALSE(m->isEnded());
    step(m);
    EXPECT_EQ(owner.opened, 2);
    m->stop();
    step(m, 3);
    EXPECT_EQ(m->getFrame(), 1);
}

TEST_F(Timelines, JumpToAFunctionFrameThenEnd) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    installCallbacks(m);
    EXPECT_FALSE(m->jumpToFunctionFrame("nothing"));
    EXPECT_EQ(m->getFrame(), 0);

    // From a callback: the rest of the frame is dropped and the next step
    // runs the frame jumped to.
    owner.jumpTo = "finish";
    m->start();
    step(m);
    EXPECT_EQ(owner.opened, 1);
    EXPECT_EQ(owner.alsoCalls, 0);
    EXPECT_EQ(m->getFrame(), 40);
    EXPECT_FALSE(m->isEnded());
    step(m);
    EXPECT_EQ(owner.finished, 1);
    EXPECT_TRUE(m->isEnded());

    // From the owner, between steps, out of a held frame.
    owner.jumpTo.clear();
    owner.holds = 100;
    m->reset();
    m->start();
    ASSERT_TRUE(m->jumpToFunctionFrame("wait"));
    step(m, 2);
    EXPECT_EQ(m->getFrame(), 30);
    EXPECT_EQ(owner.waits, 2);
    ASSERT_TRUE(m->jumpToFunctionFrame("finish"));
    EXPECT_EQ(m->getFrame(), 40);
    step(m);
    EXPECT_TRUE(m->isEnded());
}

TEST_F(Timelines, TheSoundTimelinePlaysItsCueOnItsFrame) {
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    testing_support::writeFile(cache + "/tl_cue.m4a", "coded");
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    m->start();
    step(m, 3);  // frames 0, 1, 2
    EXPECT_EQ(AppSoundPlayer::seSlotOf("tl_cue.m4a"), -1);
    step(m);  // frame 3
    EXPECT_NE(AppSoundPlayer::seSlotOf("tl_cue.m4a"), -1);
    AppSoundPlayer::term();
}

TEST_F(Timelines, RecordCommandsPlayClearAndTypeTwoRemoval) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    m->setNotPlayFunc("child", true);
    m->setNotPlayFunc("nobody", true);  // unknown names change nothing
    m->setNotPlayFunc(1024, true);
    EXPECT_EQ(boxesWith("Set NotPlay index = 1024"), 1);
    SSPlayer* root = m->getSSPlayer(0);
    SSPlayer* child = m->getSSPlayer(1);
    SSPlayer* once = m->getSSPlayer(2);
    m->start();

    step(m, 2);  // frame 1: "play" on records 0 and 2
    EXPECT_TRUE(root->isVisible());
    EXPECT_FLOAT_EQ(root->getStep(), 1.0f);
    EXPECT_TRUE(once->isVisible());
    EXPECT_EQ(once->getLoopCount(), 0);

    // The type-2 record goes on the step after its single play wrapped.
    // Meanwhile frame 2 plays the child and frame 5 clears record 0.
    bool removed = false;
    for (int i = 0; i < 200 && !removed; ++i) {
        frames(1);
        const bool wrapped = once->getLoopCount() == 1;
        m->update();
        removed = m->getSSPlayer(2) == nullptr;
        EXPECT_EQ(removed, wrapped) << i;
    }
    ASSERT_TRUE(removed);
    EXPECT_EQ(SSController::Get_Player(kBase + 2), nullptr);
    EXPECT_NE(m->getParent(2), nullptr);  // its node stays

    EXPECT_FALSE(root->isVisible());
    // The child's no-play flag kept it hidden and still; its script still
    // ran: rotation only, after its 0.1 s delay.
    step(m, 5);
    EXPECT_FALSE(child->isVisible());
    EXPECT_FLOAT_EQ(child->getStep(), 0);
    EXPECT_NEAR(child->getRotation(), 90, 1e-3);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    EXPECT_FLOAT_EQ(child->getScaleX(), 2.0f);
}

TEST_F(Timelines, ActionScriptsUnderTheFixedClock) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    auto* node = kite::Node::create();
    scene->addChild(node);

    // 45 values: two steps, the trailing five ignored.
    SSActionController::setCCAction(node, m->getMoveData(0));
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 200, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    frames(15);  // step 2, ease out rate 2, half way
    EXPECT_NEAR(node->getPositionY(), 100 * kite::ease::out(0.5f, 2.0f), 1e-2);
    frames(15);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-3);
    frames(90);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 200, 1e-3);

    // Ease 19: the x move is a pure wait of its delay, so the next step
    // starts after 0.25 s and x never moves.
    auto* waiter = kite::Node::create();
    scene->addChild(waiter);
    SSActionController::setCCAction(waiter, m->getMoveData(2));
    frames(15);
    EXPECT_NEAR(waiter->getPositionY(), 0, 1e-3);
    frames(15);
    EXPECT_NEAR(waiter->getPositionY(), 50, 1e-3);
    EXPECT_NEAR(waiter->getPositionX(), 0, 1e-3);

    // Nothing for no script, or one without a whole step.
    SSActCtrl partial;
    partial.values.assign(19, 1.0);
    SSActionController::setCCAction(node, &partial);
    SSActionController::setCCAction(node, nullptr);
    SSActionController::setCCAction(nullptr, m->getMoveData(0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Timelines, EaseNumbersPickTheirEases) {
    // The ease of every number as the timeline files use them; 0 is the
    // action itself, anything past 18 no action.
    using A = kite::ActionInterval*;
    auto rate2 = [](auto* e) { return e && e->getRate() == 2.0f; };
    auto period03 = [](auto* e) { return e && e->getPeriod() == 0.3f; };
    const std::function<bool(A)> eases[] = {
        nullptr,
        [&](A a) { return rate2(dynamic_cast<kite::EaseIn*>(a)); },
        [&](A a) { return rate2(dynamic_cast<kite::EaseOut*>(a)); },
        [&](A a) { return rate2(dynamic_cast<kite::EaseInOut*>(a)); },
        [](A a) { return dynamic_cast<kite::EaseExponentialIn*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseExponentialOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseExponentialInOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseSineIn*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseSineOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseSineInOut*>(a) != nullptr; },
        [&](A a) { return period03(dynamic_cast<kite::EaseElasticIn*>(a)); },
        [&](A a) { return period03(dynamic_cast<kite::EaseElasticOut*>(a)); },
        [&](A a) { return period03(dynamic_cast<kite::EaseElasticInOut*>(a)); },
        [](A a) { return dynamic_cast<kite::EaseBounceIn*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseBounceOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseBounceInOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseBackIn*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseBackOut*>(a) != nullptr; },
        [](A a) { return dynamic_cast<kite::EaseBackInOut*>(a) != nullptr; },
    };
    for (int n = 1; n <= 18; ++n)
        EXPECT_TRUE(eases[n](SSActionController::setCCEase(kite::MoveTo::create(1, {}), n))) << n;
    for (int n : {19, 100, -1}) EXPECT_EQ(SSActionController::setCCEase(kite::MoveTo::create(1, {}), n), nullptr) << n;
    kite::MoveTo* move = kite::MoveTo::create(1, {});
    EXPECT_EQ(SSActionController::setCCEase(move, 0), move);
    EXPECT_EQ(SSActionController::setCCEase(nullptr, 1), nullptr);
}

TEST_F(Timelines, TouchAreasTintAndFireOnlyForATouchThatBeganOnThePart) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    TouchCollisionInfo areas[] = {{4, "root", &owner, callfunc_selector(Owner::tap)}};
    m->setTouchCollisionInfo(areas, 1);
    m->start();
    step(m);  // frame 0 shows the button
    SSPlayer* btn = m->getSSPlayer("btn");
    ASSERT_NE(btn, nullptr);
    ASSERT_TRUE(btn->isVisible());
    ASSERT_GT(btn->getChildrenCount(), 0u);
    auto colour = [btn] { return btn->getChildAt(0)->getColor(); };

    // The part's rectangle, centred on node + player + part position.
    SSPlayer::PartState part;
    ASSERT_TRUE(btn->getPartState(part, "root"));
    ASSERT_GT(part.rect.size.width, 0);
    const kite::Vec2 centre(160 + part.x, 240 + part.y);
    const kite::Vec2 outside(centre.x + part.rect.size.width, centre.y);
    EXPECT_TRUE(m->partCollision(4, "root", centre, {0.5f, 0.5f}));
    EXPECT_TRUE(m->partCollision("btn", "root", {centre.x - part.rect.size.width / 2, centre.y}, {0.5f, 0.5f}));
    EXPECT_FALSE(m->partCollision(4, "root", outside, {0.5f, 0.5f}));
    EXPECT_FALSE(m->partCollision(2, "root", centre, {0.5f, 0.5f}));  // hidden player

    // Began inside: grey; leaving: white and no selection; ending then: nothing.
    touch(kite::TouchDispatcher::Began, centre);
    EXPECT_EQ(colour(), kite::Color3B(185, 185, 185));
    EXPECT_EQ(m->getSelectedArea(), 0);
    touch(kite::TouchDispatcher::Moved, outside);
    EXPECT_EQ(colour(), kite::Color3B::white());
    EXPECT_EQ(m->getSelectedArea(), -1);
    touch(kite::TouchDispatcher::Ended, centre);
    EXPECT_EQ(owner.taps, 0);

    // Began and ended inside: one call, white again, the selection gone.
    touch(kite::TouchDispatcher::Began, centre);
    touch(kite::TouchDispatcher::Moved, centre);
    touch(kite::TouchDispatcher::Ended, centre);
    EXPECT_EQ(owner.taps, 1);
    EXPECT_EQ(colour(), kite::Color3B::white());
    EXPECT_EQ(m->getSelectedArea(), -1);

    // A later touch that began elsewhere and ends on the part fires nothing.
    touch(kite::TouchDispatcher::Began, outside);
    touch(kite::TouchDispatcher::Ended, centre);
    EXPECT_EQ(owner.taps, 1);

    // A cancelled touch lets go without a call.
    touch(kite::TouchDispatcher::Began, centre);
    touch(kite::TouchDispatcher::Cancelled, centre);
    EXPECT_EQ(colour(), kite::Color3B::white());
    EXPECT_EQ(m->getSelectedArea(), -1);
    touch(kite::TouchDispatcher::Began, outside);
    touch(kite::TouchDispatcher::Ended, centre);
    EXPECT_EQ(owner.taps, 1);

    // A hidden manager takes no touch on its parts.
    m->setVisible(false);
    EXPECT_FALSE(m->partCollision(4, "root", centre, {0.5f, 0.5f}));
}

TEST_F(Timelines, DamagedFilesAreRefusedWithOneLine) {
    struct Case {
        const char* set;
        const char* file;
        bool anime, timelines, scripts;  // which tables stay loaded
    };
    const Case cases[] = {
        {"tl_truncated", "tl_truncated.ssa", false, true, true},
        {"tl_badtext", "tl_badtext.ssa", false, true, true},
        {"tl_bigcount", "tl_bigcount.sst", true, false, true},
        {"tl_bigentries", "tl_bigentries.sst", true, false, true},
        {"tl_negcount", "tl_negcount.ssm", true, true, false},
        {"tl_shortvalues", "tl_shortvalues.ssm", true, true, false},
    };
    for (const Case& c : cases) {
        kite::MessageBoxRecorder::getInstance()->clear();
        SSTimelineData d;
        EXPECT_FALSE(d.loadData(c.set)) << c.set;
        EXPECT_EQ(!d.getAnime().empty(), c.anime) << c.set;
        EXPECT_EQ(!d.getTimeLines().empty(), c.timelines) << c.set;
        EXPECT_EQ(!d.getActCtrls().empty(), c.scripts) << c.set;
        EXPECT_EQ(boxesWith("damaged"), 1) << c.set;
        EXPECT_EQ(boxesWith(std::string(c.file) + " is damaged"), 1) << c.set;
    }

    kite::MessageBoxRecorder::getInstance()->clear();
    SSTimelineData d;
    EXPECT_FALSE(d.loadData("tl_badversion"));
    EXPECT_TRUE(d.getAnime().empty());
    EXPECT_EQ(d.getAnimeVersion(), 2);
    EXPECT_EQ(boxesWith("nAnime error 1, 2 "), 1);
    ASSERT_TRUE(d.loadData("tl_scene"));

    // A text of odd length keeps ceil(L / 2) characters.
    TempDir tmp;
    std::string ssa("\x01\x00\x01\x00", 4);
    const std::string odd("\x05\x00\xff\xfe"
                          "a\0b\0c\0",
                          10);
    ssa += odd;
    ssa += std::string("\x00\x00\x00\x00\x00", 5) + std::string("\x00\x00\x00\x00\x00", 5);
    ssa += std::string(12, '\0');
    testing_support::writeFile(tmp.file("odd.ssa"), ssa);
    d.loadData(tmp.file("odd").c_str());
    ASSERT_EQ(d.getAnime().size(), 1u);
    EXPECT_EQ(d.getAnime()[0].animeID, "abc");
    EXPECT_EQ(d.getAnime()[0].ParentObj, "");
}

TEST_F(Timelines, FuncTableOfFiftyInstallsNone) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    installCallbacks(m);
    ASSERT_EQ(m->getFuncCount(), 5);
    std::vector<FuncData> many(50, FuncData{&owner, timeline_selector(Owner::finish), "open"});
    m->setFuncTable(many.data(), 50);
    EXPECT_EQ(m->getFuncCount(), 5);
    m->setFuncTable(many.data(), 49);
    EXPECT_EQ(m->getFuncCount(), 49);
    m->start();
    step(m);
    EXPECT_EQ(owner.opened, 0);
    EXPECT_EQ(owner.finished, 1);  // the first matching entry only
}

TEST_F(Timelines, ACallbackMayEmptyOrRemoveItsTimeline) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    FuncData drop[] = {{&owner, timeline_selector(Owner::empty), "open"}};
    m->setFuncTable(drop, 1);
    m->start();
    step(m);
    EXPECT_TRUE(m->getData().empty());
    EXPECT_EQ(m->getChildrenCount(), 0u);

    // Removed from the scene (its only owner) by its own callback: it goes
    // once the step is over.
    SSTimelineManager* n = make("tl_scene");
    ASSERT_NE(n, nullptr);
    FuncData away[] = {{&owner, timeline_selector(Owner::leave), "open"}};
    n->setFuncTable(away, 1);
    n->start();
    frames(1);
    n->update();
    EXPECT_EQ(SSController::Get_Player(kBase), nullptr);
}

TEST_F(Timelines, UserDataLabelsGoUnderTheRecordsNode) {
    kite::FontMetrics::getInstance()->useFixedMetric();
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    SSPlayer* child = m->getSSPlayer(1);
    child->setVisible(true);  // labels go only over a shown player
    SSUserData ud;
    ud.text = "font,2,14,red,HP";
    m->userDataCallback(child, &ud);
    EXPECT_NE(dynamic_cast<kite::LabelTTF*>(m->getParent(1)->getChildByTag(1002)), nullptr);
    EXPECT_EQ(m->getChildByTag(1002), nullptr);
    EXPECT_EQ(m->getSSPlayer(1), child);  // the label does not pass for the player
    kite::FontMetrics::getInstance()->useFreeType();
}

TEST_F(Timelines, ResetReleaseAndTheIniDump) {
    SSTimelineManager* m = make("tl_scene");
    ASSERT_NE(m, nullptr);
    SSPlayer* child = m->getSSPlayer(1);
    SSActionController::setCCAction(child, m->getMoveData(0));
    m->start();
    step(m, 40);
    ASSERT_GT(child->getPositionX(), 10);
    m->reset();
    EXPECT_EQ(m->getFrame(), 0);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    EXPECT_FLOAT_EQ(child->getPositionY(), -5);
    step(m, 30);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);  // the script was stopped

    TempDir tmp;
    ASSERT_EQ(m->getData().Save_IniFile(tmp.file("dump.ini").c_str()), 1);
    r4IniFile ini;
    ASSERT_EQ(ini.Load_FromFile(tmp.file("dump.ini").c_str()), 1);
    EXPECT_EQ(ini.Read_Integer("SSA", "NumSSA", 0), 6);
    EXPECT_STREQ(ini.Read_String("SSA1", "ParentObj", ""), "base");
    EXPECT_EQ(ini.Read_Integer("SSA1", "scale", 0), 200);
    EXPECT_EQ(ini.Read_Integer("SST", "NumSST", 0), 6);
    EXPECT_EQ(ini.Read_Integer("SST0_F2", "frame_no", 0), 40);
    EXPECT_EQ(ini.Read_Integer("SST0_F2", "cmd_num", 0), 2);
    EXPECT_STREQ(ini.Read_String("SST0_F2", "cmdData", ""), "finish,end");

    m->release();
    EXPECT_EQ(m->getChildrenCount(), 0u);
    EXPECT_TRUE(m->getData().empty());
    EXPECT_EQ(m->getParent(0), nullptr);
    EXPECT_EQ(m->getSSPlayer(0), nullptr);
    EXPECT_EQ(SSController::Get_Player(kBase), nullptr);
    step(m, 2);  // nothing left to run
}
