/*
 * Runs the real start scene against a local server and drives it by hand from the test's thread.
 * SetUp gives each test its own folder, server and world and clears the game's static state, and
 * TearDown takes this down again in an order that matters. startGame launches the scene, and the
 * stepUntil functions then run the loop until a condition holds. What happened is read back
 * afterwards from the server's request log and the start scene's trace.
 */
#include "StartupKit.h"

#include <chrono>
#include <cstdlib>

#include "Animation/BusyIndicator.h"
#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Common/PrintMsg.h"
#include "Common/StartSceneRules.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "android/AssetManager.h"
#include "engine/MessageBox.h"
#include "engine/FileUtils.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/scene/ZPScene.h"

namespace startupkit {

// The static string is built once, so the returned reference stays valid for the whole run.
const std::string& fixtures() {
    static const std::string dir = MIVET_FIXTURES_DIR;
    return dir;
}

// One pass with i as the index of the next value wanted. For all = {18, 19, 21, 22} and sub = {18,
// 21}, i moves to 1 at 18 and to 2 at 21, which is the size of sub. An empty sub is always in
// order.
bool inOrder(const std::vector<int>& all, const std::vector<int>& sub) {
    size_t i = 0;
    for (int v : all)
        if (i < sub.size() && v == sub[i]) ++i;
    return i == sub.size();
}

bool contains(const std::vector<int>& all, int value) {
    for (int v : all)
        if (v == value) return true;
    return false;
}

namespace {

// Null when no scene runs or when the running one is not a layer holder, so callers have to check.
zephraBase::ZPSceneBaseLayer* runningLayer() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

// The prefix is 11 characters long. The two JSON lists share it but count as game requests, so
// gamePaths keeps them and filesDownloaded leaves them out.
bool isResourceFile(const std::string& path) {
    return path.compare(0, 11, "/resources/") == 0 && path != "/resources/timestamp.json" &&
           path != "/resources/download.json";
}

}  // namespace

void StartupTest::SetUpTestSuite() {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    ZP_android_install_file_lookup();
    testing_support::PostQueue::install();
}

void StartupTest::SetUp() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/mivet-startup-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    zephraBase::IO::Directory::IMP::initialize(dir_.c_str());
    // The package's files, for the file layer and for the engine's picture lookup alike.
    static android_asset::Manager* const package = android_asset::forFolder(fixtures() + "/resources-assets");
    ZP_android_io_set_asset_manager(package);
    // The lambda needs no capture because package is static. TearDown does not remove this
    // provider, so the pointer must outlive the single test.
    kite::FileUtils::getInstance()->setAssetManagerProvider([] { return package; });
    server_.reset(new devserver::Server());
    world_.reset(new devserver::World(fixtures()));
    // The world's replies are in place before the server starts to accept requests.
    world_->install(*server_);
    ASSERT_TRUE(server_->start());
    gameData::Set_HostUrl(server_->baseUrl());
    gameData::Set_HostResUrl(server_->baseUrl());
    gameData::Set_ReviewHostUrls(server_->baseUrl(), server_->baseUrl());
    HttpConnectionTestPeer::resetHttp();
    testing_support::PostQueue::drain();
    testing_support::resetEngine();
    SSController::release();
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
    mivet::StartScene::resetStatics();
    kite::MessageBoxRecorder::getInstance()->clear();
}

void StartupTest::TearDown() {
    // The client is reset before its server stops, and the queue is emptied before the engine
    // drops the scenes that posted results may refer to.
    HttpConnectionTestPeer::resetHttp();
    server_->stop();
    testing_support::PostQueue::drain();
    mivet::StartScene::resetStatics();  // while the scene holding its download layers is alive
    testing_support::resetEngine();
    SSController::release();
    ZP_android_io_set_asset_manager(nullptr);
    ZP_android_install_file_lookup();
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
    // The folder goes last, once the log file is closed and the game data is released.
    std::system(("rm -rf '" + dir_ + "'").c_str());
}

// Nothing is reset here, so a test that launches repeatedly clears the start scene's statics
// itself between launches.
void StartupTest::startGame() {
    // The application delegate's steps before its first scene.
    HttpConnection::registerLogSender();
    BusyIndicator::install();
    AppDatabase::DB_SaveData();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::init();
    zephraBase::runFirstScene(zephraBase::ZPScene<mivet::StartScene>::scene());
    step();
}

void StartupTest::step() { testing_support::PostQueue::step(); }

bool StartupTest::stepUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        // The condition is tested before each step, so one that already holds costs no frame. The
        // check after the loop catches what the last step before the deadline brought about.
        if (pred()) return true;
        step();
    }
    return pred();
}

bool StartupTest::stepUntilScene(const std::string& name) {
    return stepUntil([&] { return runningName() == name; });
}

bool StartupTest::stepUntilTitleButtons() {
    // The menu pointer is null until the title has made it, so it is tested first.
    return stepUntil([] { return mivet::StartScene::_menu && mivet::StartScene::_menu->isVisible(); });
}

bool StartupTest::stepUntilState(int state) {
    return stepUntil([&] { return startScene() && startScene()->getState() == state; });
}

// The fatal checks only return from this function. The calling test carries on after a failure
// here and then usually runs into its next wait.
void StartupTest::tapStart() {
    kite::Menu* menu = mivet::StartScene::_menu;
    ASSERT_TRUE(menu && menu->isEnabled());
    ASSERT_FALSE(menu->getChildren().empty());
    auto* item = dynamic_cast<kite::MenuItem*>(menu->getChildren().front());
    ASSERT_TRUE(item);
    item->activate();
}

mivet::StartScene* StartupTest::startScene() const { return dynamic_cast<mivet::StartScene*>(runningLayer()); }

std::string StartupTest::runningName() const {
    zephraBase::ZPSceneBaseLayer* layer = runningLayer();
    return layer ? layer->describe() : "";
}

std::vector<std::string> StartupTest::gamePaths(size_t from) const {
    std::vector<std::string> out;
    for (const devserver::Request& r : server_->requests())
        if (!isResourceFile(r.path)) out.push_back(r.method + " " + r.path);
    // The offset counts the filtered entries, not the raw log: for POST /a, a resource file and
    // POST /b, from = 1 leaves only POST /b. An offset at or past the end gives an empty list.
    if (from >= out.size()) return {};
    return std::vector<std::string>(out.begin() + static_cast<long>(from), out.end());
}

size_t StartupTest::count(const std::string& methodAndPath) const {
    size_t n = 0;
    for (const devserver::Request& r : server_->requests())
        if (r.method + " " + r.path == methodAndPath) ++n;
    return n;
}

// This counts replies, not distinct files: a file sent twice with 200 counts twice, and a 404
// followed by a good retry counts once.
size_t StartupTest::filesDownloaded() const {
    size_t n = 0;
    for (const devserver::Request& r : server_->requests())
        if (isResourceFile(r.path) && r.replyStatus == 200) ++n;
    return n;
}

std::string StartupTest::cache(const std::string& name) const {
    return zephraBase::IO::Directory::getCacheDirectory() + "/" + name;
}

std::string StartupTest::documents(const std::string& name) const {
    return zephraBase::IO::Directory::getDocumentsDirectory() + "/" + name;
}

// The whole line has to be equal, so "state 1" is not found in "state 19".
bool StartupTest::traced(const std::string& event) const {
    for (const std::string& line : mivet::StartScene::trace())
        if (line == event) return true;
    return false;
}

}  // namespace startupkit
