/*
 * Drives the options scene as a player would, frame by frame: a test enters the scene, waits for
 * loading to end, taps or types, then reads the result from the node tree or the server's request
 * log. Network work is awaited by condition, popup animation by a fixed run of frames. Popups and
 * tabs are looked up by tag at each use. An ASSERT in a void helper ends only that helper, so the
 * calling test goes on.
 */
#include "OptionsKit.h"

#include "Common/MasterData.h"
#include "Manager/AppSoundPlayer.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "android/AudioTesting.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace options_test {

void OptionsTest::SetUp() {
    KitTest::SetUp();
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("options/pictures")))
        copy(kit_test::fixtures("options/pictures/" + name), name);
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    // 600000 ms is ten minutes of default length, set before the player starts.
    android_audio::testing::setDefaultDurationMs(600000);
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    ASSERT_GT(MasterData::Set_MasterTable(), 0);  // the system voices
    serve();
    SceneOption::resetStatics();
    gameData::getInstance()->userProfile.id = 1001;
}

void OptionsTest::TearDown() {
    AppSoundPlayer::term();
    KitTest::TearDown();
}

SceneOption* OptionsTest::enterOptions(bool accountOnly) {
    gameData::getInstance()->optionsAccountOnly = accountOnly;
    kite::Director* director = kite::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(zephraBase::ZPScene<SceneOption>::scene());
    else
        director->runWithScene(zephraBase::ZPScene<SceneOption>::scene());
    // The director swaps scenes during a frame, so the running scene is read only after this step.
    step();
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(director->getRunningScene());
    return holder ? dynamic_cast<SceneOption*>(holder->getLayer()) : nullptr;
}

namespace {
bool clientIdle() {
    for (int i = 0; i < HttpConnection::kSlotCount; ++i)
        if (HttpConnectionTestPeer::slot(i).busy) return false;
    // A free slot is not enough: a posted callback still waiting could start the next request.
    return testing_support::PostQueue::pending() == 0;
}
}  // namespace

bool OptionsTest::settled(SceneOption* scene, int tab) {
    // A null scene fails at once without stepping. The tab is looked up anew each frame, as its
    // node may not exist yet.
    return scene && stepUntil([&] {
               kite::Node* active = scene->getChildByTag(SceneOption::kTagActiveTab + tab);
               return active && active->isVisible() && clientIdle();
           });
}

bool OptionsTest::idle() { return stepUntil(clientIdle); }

void OptionsTest::tapAt(const kite::Vec2& at) {
    tap(at);
    for (int i = 0; i < 3; ++i) step();
}

void OptionsTest::typeInto(kite::EditBox* box, const std::string& text, bool pressReturn) {
    ASSERT_NE(box, nullptr);
    tapAt(centreOf(box));
    // The text goes to whichever box has focus, so this stops it from landing in another one.
    ASSERT_EQ(kite::EditBox::focused(), box);
    kite::EditBox::focused()->insertText(text);
    if (pressReturn) kite::EditBox::focused()->pressReturn();
}

kite::Vec2 OptionsTest::centreOf(const kite::Node* node) {
    const kite::Size s = node->getContentSize();
    // Half the size is a point in the node's own space, whatever its anchor: a 100 by 40 node
    // gives (50, 20) before conversion.
    return node->convertToWorldSpace(kite::Vec2(s.width / 2, s.height / 2));
}

void OptionsTest::settle() {
    for (int i = 0; i < 40; ++i) step();
}

std::string OptionsTest::errorPopupText(SceneOption* scene) const {
    kite::Node* popup = scene->getChildByTag(SceneOption::kTagErrorPopup);
    // An empty result also comes from a popup without a direct label child.
    if (!popup) return "";
    // The body is the popup's own label; the title's sits on its plate.
    for (kite::Node* child : popup->getChildren())
        if (auto* label = dynamic_cast<kite::LabelTTF*>(child)) return label->getString();
    return "";
}

void OptionsTest::closeErrorPopup(SceneOption* scene) {
    kite::Node* popup = scene->getChildByTag(SceneOption::kTagErrorPopup);
    ASSERT_NE(popup, nullptr);
    settle();
    kite::Menu* menu = nullptr;
    for (kite::Node* child : popup->getChildren())
        if ((menu = dynamic_cast<kite::Menu*>(child))) break;
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->getChildren().empty());
    tapAt(centreOf(menu->getChildren().back()));
    settle();
    EXPECT_EQ(scene->getChildByTag(SceneOption::kTagErrorPopup), nullptr);
}

void OptionsTest::chooseRow(SceneOption* scene, int row) {
    // A missing popup and one of another type both give null here.
    auto* window = dynamic_cast<SortWindow*>(scene->getChildByTag(SceneOption::kTagChoice));
    ASSERT_NE(window, nullptr);
    settle();  // slid in
    ScrollViewMenu* list = window->getScrollViewMenu();
    ASSERT_NE(list, nullptr);
    kite::MenuItem* item = list->getItem(row);
    ASSERT_NE(item, nullptr) << row;
    // Only tapAt's three frames follow, so a caller that needs the popup gone must settle first.
    tapAt(centreOf(item));
}

std::vector<std::string> OptionsTest::optionPaths() const {
    std::vector<std::string> out;
    // Both prefixes are nine characters long. "/accounts.json" would match, "/options.json" would
    // not, and a shorter path simply compares unequal.
    for (const devserver::Request& r : server->requests())
        if (r.path.compare(0, 9, "/options/") == 0 || r.path.compare(0, 9, "/accounts") == 0)
            out.push_back(r.method + " " + r.path);
    return out;
}

}  // namespace options_test
