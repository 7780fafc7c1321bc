// The start-up in a hostile world: session replies that are no reply (a
// portal's page, values of the wrong kind, a cut text) are asked again and
// never make a returning player new; a master database that is no database
// is fetched once more and then refused; a data folder too small for the
// packaged files still shows the title's buttons and says why files are
// missing.
#include <gtest/gtest.h>

#include <string>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/StorageMessage.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "StartupKit.h"
#include "Widgets/StorageNotice.h"
#include "engine/kite.h"
#include "devserver/Routes.h"
#include "devserver/routes/Domains.h"
#include "devserver/routes/Startup.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using startupkit::StartupTest;

SMALL_DISK_PROGRAM();

namespace {

const std::string kMasterPath = std::string("/resources/db/") + AppDatabase::kMasterDBName;

// The path's next call answered 200 with this body instead of its own.
void answerOnce(devserver::Server& server, const std::string& path, const std::string& body) {
    devserver::Fault f;
    f.status = 200;
    f.body = body;
    f.times = 1;
    server.fault(path, f);
}

bool hasLabel(kite::Node* node, const std::string& text) {
    if (!node) return false;
    if (auto* l = dynamic_cast<kite::LabelTTF*>(node))
        if (l->getString() == text) return true;
    for (kite::Node* child : node->getChildren())
        if (hasLabel(child, text)) return true;
    return false;
}

}  // namespace

// Each reply below answers the session of a device that has a battle to
// resume. None is a reply: the client's dialog asks again, nothing is
// registered and the resume stays; after Retry the real reply resumes.
STARTUP_TEST(ASessionReplyThatIsNoReplyIsAskedAgainAndTheResumeKept) {
    const struct {
        const char* what;
        const char* body;
        const char* type;
    } rows[] = {
        {"a portal's page", "<!DOCTYPE html><html><body>Sign in to the network</body></html>", "text/html"},
        {"[]", "[]", nullptr},
        {"null", "null", nullptr},
        {"empty", "", nullptr},
        {"cut", "{\"session_id\":\"s9\",\"user\":{\"code\":\"7\",\"lev", nullptr},
        {"session_id a number", "{\"session_id\":9,\"user\":{\"code\":\"7\"}}", nullptr},
        {"user a text", "{\"session_id\":\"s9\",\"user\":\"7\"}", nullptr},
        {"user a list", "{\"session_id\":\"s9\",\"user\":[]}", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        gameData::getInstance()->Save_RestoreState(RESTORE_BATTLE_LINE_SELECT);
        if (*row.body) {
            answerOnce(server(), "/users/sessions", row.body);
        } else {
            // A fault cannot answer an empty body: a route that does, until Retry.
            devserver::Routes::fixed(server(), "/users/sessions", 200, "");
        }
        startGame();
        ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
        if (!*row.body) devserver::installStartupRoutes(server(), world());
        EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);  // with Retry
        EXPECT_EQ(count("POST /users/register"), 0u);
        EXPECT_EQ(count("GET /client_requirements/need_update"), 0u);
        EXPECT_EQ(mivet::StartScene::TutorialMode, 0);
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LINE_SELECT);
        HttpConnectionTestPeer::clickRetry(nullptr);
        ASSERT_TRUE(stepUntil([&] { return traced("title skipped"); }));  // going to the battle
        EXPECT_EQ(count("POST /users/sessions"), 2u);
        EXPECT_EQ(count("POST /users/register"), 0u);
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LINE_SELECT);
    }
}

// A reply without a player ("user" absent or null) is a device the server
// does not know: the registration follows, as for a new device.
STARTUP_TEST(ASessionReplyWithoutAPlayerRegistersTheDevice) {
    for (const char* body : {"{\"session_id\":\"s9\"}", "{\"session_id\":\"s9\",\"user\":null}"}) {
        SCOPED_TRACE(body);
        TearDown();
        SetUp();
        answerOnce(server(), "/users/sessions", body);
        startGame();
        ASSERT_TRUE(stepUntil([&] { return count("POST /users/register") == 1; }));
        EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
        EXPECT_EQ(mivet::StartScene::TutorialMode, 1);
    }
}

// Bytes of the master database's length that are no database: the copy is
// dropped and fetched once more; when the second copy is no database
// either the client's dialog is shown and the start waits for Retry.
STARTUP_TEST(AMasterDatabaseThatIsNoDatabaseIsFetchedAgainThenRefused) {
    // The freshness check's request and the first download.
    devserver::Fault garbage;
    garbage.garbage = true;
    garbage.times = 2;
    server().fault(kMasterPath, garbage);
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage")) << ::testing::PrintToString(mivet::StartScene::trace());
    EXPECT_TRUE(traced("master database unreadable: fetched again"));
    EXPECT_FALSE(traced("master database unreadable: refused"));
    EXPECT_EQ(count("GET " + kMasterPath), 3u);
    EXPECT_TRUE(StartSceneRules::masterDatabaseReadable(AppDatabase::Get_MasterDBPath()));

    TearDown();
    SetUp();
    garbage.times = -1;
    server().fault(kMasterPath, garbage);
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    EXPECT_TRUE(traced("master database unreadable: refused"));
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);
    EXPECT_FALSE(AppDatabase::MasterDBExists());  // nothing broken is kept
    // No start on a broken database: the start waits in its state, frames on.
    ASSERT_TRUE(stepUntilState(21)) << (startScene() ? startScene()->getState() : -1);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(startScene() ? startScene()->getState() : -1, 21);
    server().clearFaults();
    HttpConnectionTestPeer::clickRetry(nullptr);
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
    EXPECT_TRUE(StartSceneRules::masterDatabaseReadable(AppDatabase::Get_MasterDBPath()));
}

// A first start on a 64 KiB data folder: the packaged files cannot be
// kept, the title's animation among them. Its buttons show all the same,
// with the storage message; the downloads that cannot be kept say so too,
// not "communication error".
STARTUP_TEST(AFirstStartOnAFullDataFolderShowsTheTitlesButtonsAndTheStorageMessage) {
    testing_support::SmallDisk disk(appDir(), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << testing_support::SmallDisk::why();
    zephraBase::IO::Directory::IMP::initialize(appDir().c_str());  // "Documents" and "Cache" on the small disk
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons()) << ::testing::PrintToString(mivet::StartScene::trace());
    EXPECT_TRUE(traced("title without its animation"));
    EXPECT_TRUE(mivet::StartScene::_menu->isEnabled());
    EXPECT_GT(StorageMessage::failures(), 0);
    StorageNotice* notice = StorageNotice::find(startScene());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(hasLabel(notice, StorageMessage::text()));
    notice->close(nullptr);

    tapStart();
    ASSERT_TRUE(stepUntil([] {
        ResourcesDownloadLayer* l = mivet::StartScene::res_mgr;
        return l && l->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    kite::Node* dialog = mivet::StartScene::res_mgr->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    EXPECT_TRUE(hasLabel(dialog, StorageMessage::title()));
    EXPECT_FALSE(hasLabel(dialog, "發生通訊錯誤"));
    mivet::StartScene::resetStatics();  // the download layer goes before the disk
}

// The same rule for the other replies that decide about the player's data:
// a registration reply or an owned-cards reply that is no reply is asked
// again by the dialog's Retry, and nothing is registered twice or emptied.
STARTUP_TEST(ARegistrationOrOwnedCardsReplyThatIsNoReplyIsAskedAgain) {
    {
        SCOPED_TRACE("registration");
        devserver::startup::setScenario(world(), devserver::startup::kNewPlayer);
        answerOnce(server(), "/users/register", "<html><body>Sign in to the network</body></html>");
        startGame();
        ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
        EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);
        HttpConnectionTestPeer::clickRetry(nullptr);
        ASSERT_TRUE(stepUntilScene("SceneWebView"));
        EXPECT_EQ(count("POST /users/register"), 2u);
        EXPECT_EQ(devserver::startup::registeredCount(world()), 1u);
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("owned cards");
        answerOnce(server(), "/user_cards", "{\"user_fairies\":\"none\",\"decks\":[]}");
        startGame();
        ASSERT_TRUE(stepUntilTitleButtons());
        tapStart();
        ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
        EXPECT_NE(runningName(), "mivet::SceneMypage");
        HttpConnectionTestPeer::clickRetry(nullptr);
        ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
        EXPECT_EQ(count("GET /user_cards"), 2u);
        EXPECT_FALSE(gameData::getInstance()->ownedCards.empty());
    }
}
