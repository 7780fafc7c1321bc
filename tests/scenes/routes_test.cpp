// The navigation unit: every screen id reaches its screen, the template's
// replace runs the current screen's termScene, the direct replace does not
// and detaches the game-server client's callbacks instead.
#include <gtest/gtest.h>

#include <string>

#include "Http/HttpConnection.h"
#include "Scene/SceneRoutes.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/scene/ZPScene.h"

using testing_support::frames;

namespace {

// Null when no scene is running or when the running one is not a ZPSceneBaseScene. The layer
// belongs to its scene, so the pointer must not be kept beyond the next change of scene.
zephraBase::ZPSceneBaseLayer* runningLayer() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

// An empty name stands for no layer, so a comparison fails cleanly instead of following a null
// pointer.
std::string runningName() {
    zephraBase::ZPSceneBaseLayer* layer = runningLayer();
    return layer ? layer->describe() : "";
}

// Every test starts on the start screen with a fresh engine and no request under way.
class Routes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        testing_support::PostQueue::install();
    }
    void SetUp() override {
        testing_support::resetEngine();
        HttpConnectionTestPeer::resetHttp();
        // The replace takes effect with the next frame, so one is run before the test looks at the
        // running scene.
        SceneRoutes::replaceDirect(SceneId::Start);
        frames(1);
    }
    void TearDown() override {
        HttpConnectionTestPeer::resetHttp();
        // Results still queued are drained before the engine is reset, so none is left over for
        // the next test.
        testing_support::PostQueue::drain();
        testing_support::resetEngine();
    }
};

// Serves as a callback target whose address can be compared; its callback does nothing.
class Receiver : public kite::Ref {
public:
    void onText(kite::Ref*) {}
};

}  // namespace

TEST_F(Routes, EveryScreenIdBuildsItsScreen) {
    // The order matters at the end: without the developer screen Debug stays where it is, so
    // Option has to come right before it. The names are compared in full, with or without their
    // namespace.
    const std::pair<SceneId, const char*> screens[] = {
        {SceneId::Start, "mivet::StartScene"},
        {SceneId::Mypage, "mivet::SceneMypage"},
        {SceneId::QuestSelect, "SceneQuestSelect"},
        {SceneId::Quest, "mivet::SceneQuest"},
        {SceneId::QuestResult, "SceneQuestResult"},
        {SceneId::Battle, "SceneBattle"},
        {SceneId::BattleArena, "mivet::SceneBattleArena"},
        {SceneId::DeckOrganize, "mivet::SceneDeckOrganize"},
        {SceneId::Reinforce, "mivet::SceneReinforce"},
        {SceneId::Exchange, "mivet::SceneExchange"},
        {SceneId::DataExchange, "SceneDataExchange"},
        {SceneId::MivvetRoom, "SceneMivvetRoom"},
        {SceneId::BathRoom, "mivet::SceneBathRoom"},
        {SceneId::WebView, "SceneWebView"},
        {SceneId::Option, "SceneOption"},
#if MIVET_BATTLE_DEBUG
        {SceneId::Debug, "SceneDebug"},
#else
        {SceneId::Debug, "SceneOption"},  // a build without the developer screen stays where it is
#endif
    };
    for (const auto& s : screens) {
        SceneRoutes::replace(s.first);
        frames(1);
        EXPECT_EQ(runningName(), s.second);
        EXPECT_TRUE(runningLayer() && runningLayer()->isActive()) << s.second;
    }
}

TEST_F(Routes, ReplaceLeavesTheCurrentScreenAndDirectLeavesItAlone) {
    testing_support::LogCapture log;
    SceneRoutes::replace(SceneId::Mypage);
    // Checked before a frame has run: the old screen is left within the call, not when the new one
    // appears.
    EXPECT_TRUE(log.contains("termScene mivet::StartScene"));
    frames(1);
    zephraBase::ZPSceneBaseLayer* mypage = runningLayer();
    ASSERT_EQ(runningName(), "mivet::SceneMypage");

    // Drops the start screen's line, which would otherwise be found by the next check.
    log.clear();
    SceneRoutes::replaceDirect(SceneId::Option);
    EXPECT_FALSE(log.contains("termScene"));
    // Looked at before the frame, while the old screen is still the running one and the pointer
    // valid.
    EXPECT_TRUE(mypage->isActive());
    frames(1);
    EXPECT_EQ(runningName(), "SceneOption");
}

TEST_F(Routes, DirectReplaceDetachesPendingServerCallbacks) {
    // The test keeps its own reference until the release at the end, so the receiver stays alive
    // throughout the checks.
    Receiver* receiver = new Receiver();
    // The closed loopback port: the request is under way until its error is drained.
    ASSERT_TRUE(HttpConnection::connect(runningLayer(), zephraBase::Net::WebRequest::kGET, "http://127.0.0.1:9/",
                                        "x", nullptr, receiver, callfuncO_selector(Receiver::onText),
                                        HttpResultKind_Text, true, false, false, -1));
    ASSERT_TRUE(HttpConnectionTestPeer::slot(0).busy);
    ASSERT_EQ(HttpConnectionTestPeer::slot(0).target, receiver);

    SceneRoutes::replace(SceneId::Mypage);  // the placeholder's termScene cancels nothing
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).target, receiver);
    frames(1);

    SceneRoutes::replaceDirect(SceneId::WebView);
    // Target, callback and owner are cleared within the call, without waiting for a frame, so a
    // late result has nobody left to call.
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).target, nullptr);
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).callback, nullptr);
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);
    receiver->release();
}
