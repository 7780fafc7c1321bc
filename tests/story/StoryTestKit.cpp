#include "StoryTestKit.h"

#include <cstring>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "android/AudioTesting.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace storytest {

std::string servedScript(const std::string& name) { return restest::served("script/" + name); }

void StoryTest::SetUp() {
    restest::ResourceTest::SetUp();
    // The player's pictures are packaged files: the engine finds them among
    // the assets the file layer was given.
    kite::FileUtils::getInstance()->setAssetManagerProvider([] { return ZP_android_io_asset_manager(); });
    std::strcpy(gameData::getInstance()->userProfile.name, "阿明哥");
    PrintMsg::setSender([this](const char*, const std::string& body) { posts.push_back(body); });
    // A missing file is copied from the served tree (a sound the tree
    // lacks is made up), as the blocking download would fetch it.
    ResourceManager::setFetchHook([this](int type, const char* name) {
        fetches.emplace_back(type, name);
        const std::string from = restest::fixtures() + "/resources/" + ResourceManager::getResouceDirectory(type) + "/" + name;
        testing_support::writeFile(cached(name), testing_support::exists(from) ? testing_support::readFile(from) : "sound");
        return true;
    });
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    android_audio::testing::setDefaultDurationMs(600000);  // nothing ends by itself
    AppSoundPlayer::term();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::init();
}

void StoryTest::TearDown() {
    drop();
    AppSoundPlayer::term();
    AppSoundPlayer::setFetch(nullptr);
    ResourceManager::setFetchHook(nullptr);
    PrintMsg::setSender(nullptr);
    PrintMsg::closeLogFile();
    restest::ResourceTest::TearDown();
    ZP_android_install_file_lookup();
    gameData::deleteInstance();
}

ScriptLayer* StoryTest::makeLayer() {
    drop();
    layer = new ScriptLayer();
    EXPECT_TRUE(layer->create());
    layer->setPosition(0, 128);
    scene->addChild(layer, 5, 5);
    return layer;
}

ScriptLayer* StoryTest::play(const char* name) {
    makeLayer();
    int size = 0;
    unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, name, size);
    EXPECT_NE(bytes, nullptr) << name;
    layer->Load_Script(bytes, size);
    layer->Start();
    EXPECT_TRUE(stepUntil([this] { return layer->getState() != SCRIPT_STATE_CREATED; })) << name;
    return layer;
}

ScriptLayer* StoryTest::playBytes(const std::string& bytes) {
    makeLayer();
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    layer->Load_Script(copy, static_cast<int>(bytes.size()));
    layer->Start();
    EXPECT_TRUE(stepUntil([this] { return layer->getState() != SCRIPT_STATE_CREATED; }));
    return layer;
}

void StoryTest::drop() {
    if (!layer) return;
    layer->removeFromParentAndCleanup(true);
    layer->release();
    delete layer;
    layer = nullptr;
}

int StoryTest::framesUntil(const std::function<bool()>& pred, int max) {
    for (int n = 0; n <= max; ++n) {
        if (pred()) return n;
        testing_support::frames(1);
    }
    return -1;
}

int StoryTest::framesUntilNextCommand(int max) {
    const size_t at = layer->cursor();
    return framesUntil([this, at] { return layer->cursor() != at || layer->Check_End(); }, max);
}

void StoryTest::tap() {
    auto* t = kite::Director::getInstance()->getTouchDispatcher();
    t->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(20, 460));
    t->touch(kite::TouchDispatcher::Ended, 1, kite::Vec2(20, 460));
}

void StoryTest::tapSkip() {
    kite::Node* button = balloonChild(ScriptLayer::kTagSkip);
    ASSERT_NE(button, nullptr);
    kite::Vec2 at = button->convertToWorldSpace(kite::Vec2(0, 0));
    auto* t = kite::Director::getInstance()->getTouchDispatcher();
    t->touch(kite::TouchDispatcher::Began, 2, at);
    t->touch(kite::TouchDispatcher::Ended, 2, at);
}

kite::Node* StoryTest::balloonChild(int tag) const {
    kite::Node* b = child(ScriptLayer::kTagBalloon);
    return b ? b->getChildByTag(tag) : nullptr;
}

kite::Sprite* StoryTest::portrait(int slot) const {
    kite::Node* h = child(ScriptLayer::kTagHolder + slot);
    return h ? dynamic_cast<kite::Sprite*>(h->getChildByTag(ScriptLayer::kTagChara + slot)) : nullptr;
}

kite::Node* StoryTest::background() const {
    kite::Node* h = child(ScriptLayer::kTagBgHolder);
    return h ? h->getChildByTag(ScriptLayer::kTagBg) : nullptr;
}

kite::LabelTTF* StoryTest::line(int tag) const { return dynamic_cast<kite::LabelTTF*>(balloonChild(tag)); }

std::string StoryTest::log() const {
    PrintMsg::closeLogFile();
    std::string path = zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt";
    return testing_support::exists(path) ? testing_support::readFile(path) : std::string();
}

int StoryTest::errorLines() const {
    const std::string text = log();
    int n = 0;
    for (size_t at = text.find("[ERROR]"); at != std::string::npos; at = text.find("[ERROR]", at + 1)) ++n;
    return n;
}

}  // namespace storytest
