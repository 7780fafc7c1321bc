/*
 * Gives each resource test a device directory, packaged assets, a running local server and an
 * engine with an empty scene, and takes them down again. The directories come first, since the
 * cache path and the log depend on them. The server starts before its URL is handed to the game.
 * Connection, animation and engine state is global, so it is cleared both before and after a test.
 */
#include "ResourceTestKit.h"

#include "Animation/SSController.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "android/AssetManager.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace restest {

const std::string& fixtures() {
    static const std::string dir = MIVET_FIXTURES_DIR;
    return dir;
}

std::string served(const std::string& path) { return testing_support::readFile(fixtures() + "/resources/" + path); }

void ResourceTest::SetUpTestSuite() {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::PostQueue::install();
}

void ResourceTest::SetUp() {
    PrintMsg::closeLogFile();  // the log opens again in this device's documents
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(device.path().c_str()));
    cache = zephraBase::IO::Directory::getCacheDirectory();
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/resources-assets"));
    ZP_android_install_file_lookup();  // the engine finds the cached pictures, as in the game
    // The world is installed before the server starts, so the first request already finds its
    // routes.
    world.install(server);
    ASSERT_TRUE(server.start());
    gameData::Set_HostResUrl(server.baseUrl());
    HttpConnectionTestPeer::resetHttp();
    step();  // results left by an earlier test find no attempt of theirs
    testing_support::resetEngine();
    SSController::release();
    scene = kite::Scene::create();
    kite::Director::getInstance()->runWithScene(scene);
    testing_support::frames(1);
    r4MessageManager::Load_DB();  // empty: this cache has no master database
    kite::MessageBoxRecorder::getInstance()->clear();
}

void ResourceTest::TearDown() {
    HttpConnectionTestPeer::resetHttp();
    server.stop();
    // Runs after the server has stopped, so that results still waiting are handled before the
    // engine is reset.
    step();
    SSController::release();
    testing_support::resetEngine();
    ZP_android_io_set_asset_manager(nullptr);
    r4MessageManager::Load_DB();
}

// A log that was never written gives an empty text, not a failure.
std::string ResourceTest::diagnostics() const {
    std::string path = zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt";
    return testing_support::exists(path) ? testing_support::readFile(path) : std::string();
}

size_t ResourceTest::hits(const std::string& path) const {
    size_t n = 0;
    // The whole path must be equal, leading slash included.
    for (const auto& r : server.requests())
        if (r.path == path) ++n;
    return n;
}

}  // namespace restest
