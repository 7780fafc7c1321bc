/*
 * Gives each deck test a filled cache folder and a player with cards, then builds deck panels and
 * plays touches on them. SetUp works in a fixed order: files into the cache, master tables, then
 * the player's cards. The card reply comes from a temporary world whose server is never started.
 * buildPanel creates the shared scene when there is none, and TearDown drops that pointer before
 * the base cleans up.
 */
#include "DecksKit.h"

#include "Common/MasterData.h"
#include "Widgets/UserDeckView.h"
#include "devserver/routes/CardBox.h"
#include "engine/BMFontConfiguration.h"
#include "engine/kite.h"

namespace decks_test {

namespace {

void copyFolder(const std::string& from, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(from)) {
        const std::string path = from + "/" + name;
        if (name[0] == '.' || testing_support::isDirectory(path)) continue;
        testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

}  // namespace

void DecksTest::SetUp() {
    KitTest::SetUp();
    // Bitmap fonts are kept by name with their page's path: each test's
    // cache folder is a new one.
    kite::BMFontConfiguration::purgeCache();
    copyFolder(kit_test::fixtures("decks/resources/ini"), cache);
    copyFolder(kit_test::fixtures("decks/resources/ssp/image"), cache);
    copyFolder(kit_test::fixtures("resources/card"), cache);
    ASSERT_GT(MasterData::Set_MasterTable(), 0);
    applyCards(worldCards());
    gameData::getInstance()->userProfile.maxLineCost = 40;
}

void DecksTest::TearDown() {
    scene = nullptr;
    KitTest::TearDown();
}

std::string DecksTest::worldCards() {
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    return world.ownedCardsReply();
}

void DecksTest::applyCards(const std::string& reply) { ASSERT_TRUE(MasterData::Set_UserCardsData(reply)); }

UserDeckView* DecksTest::buildPanel(int mode, float y) {
    if (!scene) scene = runScene();
    auto* panel = new UserDeckView();
    panel->setPosition(kite::Vec2(0, y));
    scene->addChild(panel, 400, 0);
    // Building takes repeated calls until createUI2 returns true, ten at most. An unfinished panel
    // fails the check below but is still returned.
    for (int i = 0; i < 10 && !panel->createUI2(mode); ++i) {
    }
    EXPECT_TRUE(panel->isBuilt());
    panel->setLockRoot(scene);
    if (mode == 0) panel->setTouchEnabled(true);
    testing_support::frames(1);
    return panel;
}

void DecksTest::drag(const kite::Vec2& from, const kite::Vec2& to, int moves) {
    touch(kite::TouchDispatcher::Began, from);
    for (int k = 1; k <= moves; ++k) {
        // With 8 moves, t runs from 1/8 to 8/8: the last move already lands on the end point, so
        // Ended adds no distance.
        const float t = static_cast<float>(k) / static_cast<float>(moves);
        touch(kite::TouchDispatcher::Moved, from + (to - from) * t);
    }
    touch(kite::TouchDispatcher::Ended, to);
}

void DecksTest::settle(UserDeckView* panel) {
    for (int i = 0; i < 30 && panel->getSlideState() != UserDeckView::SLIDE_IDLE; ++i) testing_support::frames(1);
}

std::vector<int> DecksTest::takeSounds() {
    std::vector<int> heard;
    heard.swap(sounds);
    return heard;
}

}  // namespace decks_test
