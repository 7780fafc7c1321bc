#include "StoryTestKit.h"

#include <cstring>

#include "Animation/SSController.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "android/AssetManager.h"
#include "android/AudioTesting.h"
#include "support/PostQueue.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace storytest {

void step() {
    testing_support::PostQueue::drain();
    kite::Director::getInstance()->mainLoop();
}

bool stepUntil(const std::function<bool()>& pred) {
    return testing_support::waitFor(
        [&] {
            step();
            return pred();
        },
        std::chrono::seconds(20));
}

const std::string& fixtures() {
    static const std::string dir = MIVET_FIXTURES_DIR;
    return dir;
}

std::string servedScript(const std::string& name) {
    return testing_support::readFile(fixtures() + "/resources/script/" + name);
}

void StoryTest::SetUpTestSuite() {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::PostQueue::install();
}

void StoryTest::SetUp() {
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(device.path().c_str()));
    cache = zephraBase::IO::Directory::getCacheDirectory();
    // The player's pictures are packaged files, for the file layer and the engine alike.
    android_asset::Manager* assets = android_asset::forFolder(fixtures() + "/resources-assets");
    ZP_android_io_set_asset_manager(assets);
    kite::FileUtils::getInstance()->setAssetManagerProvider([assets] { return assets; });
    world.install(server);
    ASSERT_TRUE(server.start());
    gameData::deleteInstance();
    gameData::Set_HostResUrl(server.baseUrl());
    std::strcpy(gameData::getInstance()->userProfile.name, "阿明哥");
    HttpConnection::resetHttp();
    step();
    testing_support::resetEngine();
    SSController::release();
    kite::TextureCache::getInstance()->removeAllTextures();
    scene = kite::Scene::create();
    kite::Director::getInstance()->runWithScene(scene);
    testing_support::frames(1);
    r4MessageManager::Load_DB();
    kite::MessageBoxRecorder::getInstance()->clear();
    PrintMsg::closeLogFile();
    PrintMsg::setSender([this](const char*, const std::string& body) { posts.push_back(body); });

    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    android_audio::testing::setDefaultDurationMs(600000);  // nothing ends by itself
    AppSoundPlayer::term();
    AppSoundPlayer::setDownloader([this](int type, const char* name) {
        soundFetches.emplace_back(type, name);
        testing_support::writeFile(cache + "/" + name, "sound");
        return true;
    });
    AppSoundPlayer::init();
}

void StoryTest::TearDown() {
    drop();
    AppSoundPlayer::term();
    AppSoundPlayer::setDownloader(nullptr);
    PrintMsg::setSender(nullptr);
    PrintMsg::closeLogFile();
    HttpConnection::resetHttp();
    server.stop();
    step();
    SSController::release();
    testing_support::resetEngine();
    ZP_android_io_set_asset_manager(nullptr);
    kite::FileUtils::getInstance()->setAssetManagerProvider(nullptr);
    r4MessageManager::Load_DB();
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

size_t StoryTest::hits(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server.requests())
        if (r.path == path) ++n;
    return n;
}

}  // namespace storytest
