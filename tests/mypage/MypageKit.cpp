/*
 * Brings my page up on a director stepped frame by frame and feeds it touches. SetUp puts the
 * pictures and layouts in the cache before it starts the server and loads the tables. enter keeps
 * the scene in mp, which untilMode reads without a check, so a test enters first. The touch
 * helpers step a frame between events, so the scene meets them one at a time.
 */
#include "MypageKit.h"

#include "Common/AppDatabase.h"
#include "devserver/routes/Mypage.h"
#include "engine/kite.h"

namespace mypage_test {

void MypageTest::SetUp() {
    KitTest::SetUp();
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("mypage/assets")))
        copy(kit_test::fixtures("mypage/assets/" + name), name);
    // The layouts, as the start-up leaves them in the cache.
    for (const char* layout : {mivet::SceneMypage::kLayout, mivet::SceneMypage::kNewsLayout})
        copy(kit_test::fixtures(std::string("mypage/resources/ini/") + layout), layout);
    serve();
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    ASSERT_EQ(AppDatabase::Set_MasterTable(), 1);
    gameData::getInstance()->userProfile.id = 1001;
}

void MypageTest::TearDown() {
    // mp only points at a scene the director runs, so it is dropped before the base tears down.
    mp = nullptr;
    KitTest::TearDown();
}

// Null when no scene runs or the running one is not a ZPSceneBaseScene.
zephraBase::ZPSceneBaseLayer* MypageTest::running() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

mivet::SceneMypage* MypageTest::enter() {
    kite::Director* director = kite::Director::getInstance();
    // The screen before leaves as the game leaves it (its termScene cancels
    // its requests), so no reply reaches it once it is gone.
    if (director->getRunningScene())
        zephraBase::replaceCurrentScene(&zephraBase::ZPScene<mivet::SceneMypage>::scene);
    else
        director->runWithScene(zephraBase::ZPScene<mivet::SceneMypage>::scene());
    step();
    mp = dynamic_cast<mivet::SceneMypage*>(running());
    EXPECT_NE(mp, nullptr);
    return mp;
}

mivet::SceneMypage* MypageTest::enterIdle() {
    if (!enter()) return nullptr;
    EXPECT_TRUE(untilMode(mivet::SceneMypage::kModeIdle)) << "mode " << mp->getMode();
    return mp;
}

bool MypageTest::untilMode(int mode) {
    mivet::SceneMypage* scene = mp;
    return stepUntil([scene, mode] { return scene->getMode() == mode; });
}

bool MypageTest::onNext(SceneId id) {
    step();
    step();
    return SceneRoutes::isScreen(id, running());
}

void MypageTest::setMessage(const char* key, picojson::value value) {
    std::lock_guard<std::mutex> hold(world->lock());
    world->mypageState->message[key] = value;
}

void MypageTest::tapAt(float x, float y) {
    press(x, y);
    step();
    release(x, y);
    step();
}

void MypageTest::drag(const kite::Vec2& from, float dx, int moves) {
    press(from.x, from.y);
    step();
    // Each place is reckoned from the start, so rounding does not add up: dx -120 in 20 moves goes
    // by -6 and ends at from.x - 120.
    for (int k = 1; k <= moves; ++k) {
        moveTo(from.x + dx * static_cast<float>(k) / static_cast<float>(moves), from.y);
        step();
    }
    release(from.x + dx, from.y);
    step();
}

void MypageTest::frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

size_t MypageTest::requestsStartingWith(const std::string& prefix) const {
    size_t n = 0;
    // Counts requests whatever their reply status; a target shorter than the prefix does not
    // match.
    for (const devserver::Request& r : server->requests())
        if (r.target.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

}  // namespace mypage_test
