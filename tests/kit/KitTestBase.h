// The kit's suites: a clean director at the fixed 1/60 s step with the fixed
// font metric, a fresh application directory whose cache holds the kit's
// layouts and pictures and the fixture master database (the game's texts),
// a manual wall clock for the stopwatches and countdowns, every widget
// sound written into one log, and, for the suites that talk to the game
// server, the local server with the fixture world on loopback and the
// client's results posted to a queue the test thread drains.
//
//   class HeaderTest : public kit_test::KitTest { ... };   // SetUp: serve() when needed
//   serve();                                             // devserver + world, base URLs set
//   runScene();                                          // a KitScene running, entered
//   stepUntil([&] { return header->isReplyReceived(); });
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "support/HttpConnectionTestPeer.h"
#include "Manager/r4MessageManager.h"
#include "Widgets/WidgetSound.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/EngineTestBase.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/scene/ZPScene.h"

namespace kit_test {

// The test's scene layer: counts its teardowns.
class KitScene : public zephraBase::ZPScene<KitScene> {
public:
    void termScene() override { ++terms; }
    int terms = 0;
};

inline std::string fixtures(const std::string& path) { return std::string(MIVET_FIXTURES_DIR) + "/" + path; }

// One row of the recovery-item list reply, as the devserver's world writes it.
inline picojson::value recoveryItem(int id, const char* name, int count, bool saleable, int recover) {
    picojson::object o;
    o["id"] = picojson::value(static_cast<int64_t>(id));
    o["name"] = picojson::value(std::string(name));
    o["count"] = picojson::value(static_cast<int64_t>(count));
    o["saleable"] = picojson::value(saleable);
    o["recover"] = picojson::value(static_cast<int64_t>(recover));
    return picojson::value(o);
}

class KitTest : public engine_test::EngineTestBase {
protected:
    static void SetUpTestSuite() {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        testing_support::PostQueue::install();
    }

    void SetUp() override {
        EngineTestBase::SetUp();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        cache = zephraBase::IO::Directory::getCacheDirectory();
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
        for (const std::string& name : testing_support::listDir(fixtures("kit")))
            if (name[0] != '.' && !fromResourceServer(name)) copy(fixtures("kit/" + name), name);
        copy(fixtures("masterdb/") + devserver::World::kMasterDBName, devserver::World::kMasterDBName);
        r4MessageManager::Load_DB();
        const std::string c = cache;
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([c] { return c; });
        clockMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        UtilFunc::setClock([this] { return clockMicros; });
        UtilFunc::clearMeasureInfo();
        WidgetSound::setPlayer([this](int id) { sounds.push_back(id); });
        HttpConnectionTestPeer::resetHttp();
    }

    void TearDown() override {
        HttpConnectionTestPeer::resetHttp();
        testing_support::resetEngine();
        if (server) server->stop();
        step();  // results left in the queue find no attempt of theirs
        WidgetSound::setPlayer(nullptr);
        UtilFunc::setClock(nullptr);
        UtilFunc::clearMeasureInfo();
        gameData::getInstance()->setSessionId(nullptr);
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
        EngineTestBase::TearDown();
    }

    // The item and card pictures the widgets download.
    static bool fromResourceServer(const std::string& name) {
        const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
        return name.compare(0, 5, "item_") == 0 || (jpeg && name.compare(0, 6, "fairy_") == 0);
    }

    // The local game and resource server with the fixture world.
    void serve() {
        server.reset(new devserver::Server());
        world.reset(new devserver::World(MIVET_FIXTURES_DIR));
        world->install(*server);
        ASSERT_TRUE(server->start());
        gameData::Set_HostUrl(server->baseUrl());
        gameData::Set_HostResUrl(server->baseUrl());
        gameData::getInstance()->setSessionId("sess-kit");
    }

    // A running test scene, entered.
    KitScene* runScene() {
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<KitScene>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        return static_cast<KitScene*>(holder->getLayer());
    }

    // Posted results, then one frame.
    static int step() { return testing_support::PostQueue::step(); }
    static bool stepUntil(const std::function<bool()>& pred) { return testing_support::PostQueue::stepUntil(pred); }
    // Requests the server logged for this exact path.
    size_t requests(const std::string& path) const {
        size_t n = 0;
        for (const devserver::Request& r : server->requests())
            if (r.path == path) ++n;
        return n;
    }
    void advanceClock(double seconds) { clockMicros += static_cast<int64_t>(seconds * 1e6); }
    void copy(const std::string& from, const std::string& name) {
        testing_support::writeFile(cache + "/" + name, testing_support::readFile(from));
    }

    void touch(kite::TouchDispatcher::Phase phase, const kite::Vec2& at, int id = 1) {
        touches()->touch(phase, id, at);
    }
    void tap(const kite::Vec2& at) {
        touch(kite::TouchDispatcher::Began, at);
        touch(kite::TouchDispatcher::Ended, at);
    }

    testing_support::TempDir dir;
    std::string cache;
    int64_t clockMicros = 0;
    std::vector<int> sounds;
    std::unique_ptr<devserver::Server> server;
    std::unique_ptr<devserver::World> world;
};

// A callback target that counts its calls.
class Calls : public kite::Ref {
public:
    void call() { ++count; }
    void item(kite::Ref* sender) {
        ++count;
        last = sender;
    }
    int count = 0;
    kite::Ref* last = nullptr;
};

}  // namespace kit_test
