// The animation commands against a real slot and scene layer: labels at
// the text part with work data, clearing, waiting for a touch, switches,
// sound effects, named functions, hidden players, and the UV changes.
#include <gtest/gtest.h>

#include <string>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneMivvetRoom.h"
#include "Widgets/ColorLabelTTF.h"
#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace {

// Sends animation commands as text to SSUserDataManager and checks what they do to a layer, a
// player and the slot's animation data. The fixture builds a fresh engine with an empty cache
// folder and loads one player into a slot; run() then hands over a command directly, without
// playing up to a frame. Labels are found by tag on the layer, jumps by the player's frame number,
// and waiting by the slot's skip frame. Work data, functions, the window tag and the UV table are
// set through static calls, so tests set the values they depend on.
const std::string kFixtures = std::string(MIVET_FIXTURES_DIR) + "/ssd/";
// The player is loaded into this slot, and the skip frame and UV calls must name the same one to
// reach its data.
constexpr int kSlot = 12;

// Holds what the commands act on. The temporary folder is a member, so it is still there while
// TearDown releases the engine objects.
class Commands : public ::testing::Test {
protected:
    // The order matters: the directories are set up before the cache path is asked for, and the
    // fetch hook is in place before the load, because the cache starts empty and the hook is what
    // copies fixtures into it.
    void SetUp() override {
        testing_support::resetEngine();
        kite::FontMetrics::getInstance()->useFixedMetric();
        ZP_android_install_file_lookup();  // the pictures come from the cache, as in the game
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        cache = zephraBase::IO::Directory::getCacheDirectory();
        // Stands in for the download: it copies the named fixture into the cache and returns false
        // when there is none.
        ResourceManager::setFetchHook([this](int, const char* name) {
            std::string from = kFixtures + name;
            if (!testing_support::exists(from)) return false;
            testing_support::writeFile(cache + "/" + name, testing_support::readFile(from));
            return true;
        });
        layer = kite::Layer::create();
        // Holds the layer until the release in TearDown.
        layer->retain();
        player = SSController::load(kSlot, "test_userdata_anim.ssd", nullptr);
        ASSERT_NE(player, nullptr);
        // The expected label positions build on this: 100 + 5 = 105 across and 200 + 10 = 210 up.
        player->setPosition(100, 200);
        layer->addChild(player);
        // The text part sits at (10, 20) points... after the content scale: (5, 10).
        player->setUserData(5);
    }
    // The fetch hook captures this fixture, so it has to be removed before the object is
    // destroyed. The metric is switched back because it belongs to a shared instance.
    void TearDown() override {
        layer->release();
        SSController::release();
        ResourceManager::setFetchHook(nullptr);
        kite::FontMetrics::getInstance()->useFreeType();
        testing_support::resetEngine();
    }
    // Just the text is filled in, and the record lives on the stack for the length of the call.
    void run(const std::string& text) {
        SSUserData ud;
        ud.text = text;
        SSUserDataManager::userDataCtrl(layer, player, &ud);
    }
    testing_support::TempDir dir;
    std::string cache;
    kite::Layer* layer = nullptr;
    SSPlayer* player = nullptr;
};

}  // namespace

TEST_F(Commands, FontMakesACentredColouredLabelAtTheTextPart) {
    // Fills entry 0, which "[d00]" in a later command is replaced with.
    SSUserDataManager::setWorkData(0, 12);
    run("font,2,14,red,HP [d00][br]more");
    // A text label's tag is 1000 plus the number in the command, so label 2 is 1002. Number labels
    // start from 1100 instead.
    auto* l = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(1002));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), "HP 12\nmore");
    // Colour names stand for the game's own shades, so "red" is not 255, 0, 0. They are matched
    // with case, which is why "Red" below counts as unknown.
    EXPECT_EQ(l->getColor(), kite::Color3B(255, 102, 153));
    EXPECT_FLOAT_EQ(l->getFontSize(), 14);
    EXPECT_EQ(l->getDimensions().width, 320);
    EXPECT_EQ(l->getHorizontalAlignment(), kite::kTextAlignmentCenter);
    EXPECT_EQ(l->getVerticalAlignment(), kite::kVerticalTextAlignmentCenter);
    EXPECT_FLOAT_EQ(l->getPositionX(), 105);
    EXPECT_FLOAT_EQ(l->getPositionY(), 210);
    EXPECT_EQ(l->getZOrder(), 100);

    // The same tag again replaces it; an unknown colour stays white.
    run("font,2,10,Red,again");
    l = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(1002));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), "again");
    EXPECT_EQ(l->getColor(), kite::Color3B::white());
    EXPECT_EQ(layer->getChildrenCount(), 2u);  // the player and one label
}

TEST_F(Commands, OtherLabelsClearAndHiddenPlayers) {
    run("alignleft,1,12,blue,100,41,left text");
    auto* a = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(1001));
    ASSERT_NE(a, nullptr);
    // The offsets in the command are halved to points and added to the text part's position: 100 /
    // 2 = 50 to the right. The 41 becomes 20, the half dropped, and is taken away because it
    // counts downwards.
    EXPECT_FLOAT_EQ(a->getPositionX(), 105 + 50);
    EXPECT_FLOAT_EQ(a->getPositionY(), 210 - 20);
    EXPECT_EQ(a->getHorizontalAlignment(), kite::kTextAlignmentLeft);

    SSUserDataManager::setWorkData(3, "x");
    run("colormes,3,12,a<col=4>b[d03]");
    auto* c = dynamic_cast<ColorLabelTTF*>(layer->getChildByTag(1003));
    ASSERT_NE(c, nullptr);
    // The colour mark splits the text into one run per colour: "a" before it, and "b" with the
    // work data "x" after it.
    ASSERT_EQ(c->getRuns().size(), 2u);
    EXPECT_EQ(c->getRuns()[1]->getString(), "bx");

    // Puts the digit picture into the cache before the command that names it.
    testing_support::writeFile(cache + "/font30.png", testing_support::readFile(kFixtures + "font30.png"));
    run("number,4,font30.png,28,28,yellow,[d03]");  // "x" is no digit, still a label
    auto* n = dynamic_cast<kite::LabelAtlas*>(layer->getChildByTag(1104));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getColor(), kite::Color3B(255, 228, 0));
    run("number,5,../font30.png,28,28,yellow,1");
    // A picture name that leads out of the folder makes no label at all.
    EXPECT_EQ(layer->getChildByTag(1105), nullptr);

    run("clear,4");
    EXPECT_EQ(layer->getChildByTag(1104), nullptr);
    EXPECT_NE(layer->getChildByTag(1003), nullptr);
    run("allclear");
    EXPECT_EQ(layer->getChildByTag(1001), nullptr);
    EXPECT_EQ(layer->getChildByTag(1003), nullptr);

    player->setVisible(false);
    run("font,0,12,white,hidden");
    EXPECT_EQ(layer->getChildByTag(1000), nullptr);
    run("font,25,12,white,out of range");
    // The one child left is the player itself, so neither command above added a label.
    EXPECT_EQ(layer->getChildrenCount(), 1u);

    // A null record clears every label tag.
    player->setVisible(true);
    run("font,0,12,white,a");
    SSUserDataManager::userDataCtrl(layer, player, nullptr);
    EXPECT_EQ(layer->getChildByTag(1000), nullptr);
}

TEST_F(Commands, KeyWaitsForTheTouchAndJumpsAndSwitchesMove) {
    // Without a third item the frame to go to on a touch is the one after the current: 11 + 1 =
    // 12. The player itself goes to frame 3 at once and leaves it when the touch ends.
    player->setFrameNo(11);
    run("key,3");
    EXPECT_EQ(player->getFrameNo(), 3);
    EXPECT_EQ(SSController::getSkipFrame(kSlot), 12);
    SSController::touchEnded();
    EXPECT_EQ(player->getFrameNo(), 12);

    // A third item replaces that default, so the touch would lead to 17 whatever the current frame
    // is.
    run("key,4,17");
    EXPECT_EQ(SSController::getSkipFrame(kSlot), 17);
    run("skip,9");
    EXPECT_EQ(SSController::getSkipFrame(kSlot), 9);
    run("loop,6");
    EXPECT_EQ(player->getFrameNo(), 6);

    SSUserDataManager::setWorkData(3, 1);
    // The value picks from the list counting from zero: work data 1 takes the second item, 15.
    run("switch,[d03],10,15,18");
    EXPECT_EQ(player->getFrameNo(), 15);
    run("switch,5,10,15,18");  // no such item: stays
    EXPECT_EQ(player->getFrameNo(), 15);
}

TEST_F(Commands, CommandsFiredByPlayDriveThePlayer) {
    // The fixture's frame 5 carries "five"; make a real command reach it.
    SSData* d = SSController::getPlayerSSdata(kSlot);
    ASSERT_NE(d, nullptr);
    // Edits the slot's data in place after the load; the player reads the new text when it gets to
    // frame 5.
    d->frames[5].states[0].userData->text = "loop,15";
    // The player's callback passes just the node and the record, while the manager also needs the
    // layer, so this target carries the layer along.
    struct Forward : kite::Ref {
        kite::Node* layer = nullptr;
        void cb(kite::Node* p, void* ud) {
            SSUserDataManager::userDataCtrl(layer, static_cast<SSPlayer*>(p), static_cast<SSUserData*>(ud));
        }
    };
    auto* f = new Forward();
    f->layer = layer;
    player->setFrameNo(0);
    player->setCallbackForUserdata(f, callfuncND_selector(Forward::cb));
    // At 30 frames per second, ten steps of 1/60 s make 10 / 60 * 30 = 5 frames.
    for (int i = 0; i < 10; ++i) player->update(1.0f / 60);  // clock 5.0: frame 5 fires
    EXPECT_EQ(player->getFrameNo(), 15);
    // The callback is removed before its target is released.
    player->setCallbackForUserdata(nullptr, nullptr);
    f->release();
}

TEST_F(Commands, FunctionsNeedTheExactName) {
    SceneMivvetRoom::room_change_open = 0;
    // The text after the comma is compared as it stands, so the leading space belongs to the name:
    // without it the command does nothing.
    run("func,room_change");
    EXPECT_EQ(SceneMivvetRoom::room_change_open, 0);
    run("func, room_change");
    EXPECT_EQ(SceneMivvetRoom::room_change_open, 1);

    int calls = 0;
    SSUserDataManager::setFunction(7, [&calls] { ++calls; });
    run("func,showbtn");
    run("func,vo_btlWin");
    // Just one of the two commands runs the function in entry 7.
    EXPECT_EQ(calls, 1);
    // The function refers to a local counter and the table outlives this test, so the entry must
    // be emptied before the counter goes.
    SSUserDataManager::setFunction(7, nullptr);

    auto* win = kite::Node::create();
    layer->addChild(win, 0, 77);
    // The command closes whichever child of the layer carries the tag set here.
    SSUserDataManager::Set_WindowTag(77);
    run("closewin");
    EXPECT_EQ(layer->getChildByTag(77), nullptr);
}

TEST_F(Commands, SePlaysEveryFileItem) {
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    testing_support::writeFile(cache + "/QVSE01_A.m4a", "coded");
    testing_support::writeFile(cache + "/QVSE02_B.m4a", "coded");
    // Items are given without their extension, and ".m4a" is added to find the file. The long
    // third item has no file and must not keep the first two from getting their slots. The files
    // hold no real sound; only the slots are checked.
    run("se,QVSE01_A,QVSE02_B," + std::string(60, 'x'));
    EXPECT_NE(AppSoundPlayer::seSlotOf("QVSE01_A.m4a"), -1);
    EXPECT_NE(AppSoundPlayer::seSlotOf("QVSE02_B.m4a"), -1);
    AppSoundPlayer::term();
}

TEST_F(Commands, UVChangesEditTheSlotsAnimation) {
    SSData* d = SSController::getPlayerSSdata(kSlot);
    ASSERT_NE(d, nullptr);
    SSUVController::Set_UVTable(0);
    SSUVController::Set_UVChangeEx(kSlot, "body", "dice4");
    EXPECT_EQ(d->frames[0].states[0].srcW, 32);  // no table: nothing

    SSUVController::Set_UVTable(11);
    SSUVController::Set_UVChangeEx(kSlot, "body", "dice4");
    // The change must reach the part in every frame, so the first frame, the last and two between
    // are checked.
    for (int f : {0, 5, 10, 19}) {
        const SSState& s = d->frames[static_cast<size_t>(f)].states[0];
        EXPECT_EQ(s.srcX, 367);
        EXPECT_EQ(s.srcY, 130);
        EXPECT_EQ(s.srcW, 122);
    }
    EXPECT_EQ(d->frames[0].states[1].srcW, 16);  // the other part untouched
    // A name the table does not have leaves the earlier change as it was.
    SSUVController::Set_UVChangeEx(kSlot, "body", "dice9");
    EXPECT_EQ(d->frames[0].states[0].srcX, 367);

    SSUVController::Set_UVTable(12);
    // Lookups go to the table chosen last, so a name is found only after its own table has been
    // set.
    const SSUVController::UVRow* masu = SSUVController::findRow("masu1");
    ASSERT_NE(masu, nullptr);
    EXPECT_EQ(masu->x, 126);
    EXPECT_EQ(masu->w, 126);
    SSUVController::Set_UVTable(9);
    ASSERT_NE(SSUVController::findRow("num_3"), nullptr);
    EXPECT_EQ(SSUVController::findRow("num_3")->x, 128);
    EXPECT_EQ(SSUVController::findRow("num_3")->y, 192);

    // By texture: the text part draws from "test_tex_a.png".
    SSUVController::Set_UVChange(kSlot, "test_tex_a.png", kite::Rect(1, 2, 3, 4), 2);
    // With 2 as the last argument, y and height come from the rectangle, but x ends at 0 and not
    // at its 1.
    EXPECT_EQ(d->frames[0].states[1].srcX, 0);
    EXPECT_EQ(d->frames[0].states[1].srcY, 2);
    EXPECT_EQ(d->frames[0].states[1].srcH, 4);
    // The "body" part draws from another texture and keeps the row set by name earlier.
    EXPECT_EQ(d->frames[0].states[0].srcY, 130);
    // No part draws from this texture, so nothing changes.
    SSUVController::Set_UVChange(kSlot, "not_here.png", kite::Rect(1, 2, 3, 4), 3);
    EXPECT_EQ(d->frames[0].states[1].srcX, 0);
}
