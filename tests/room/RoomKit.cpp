/*
 * Drives the character room for the tests as a player's finger would, on top of the base kit's
 * director, clock and local server. SetUp fills the cache, restarts the sound player, loads the
 * master tables and starts serving; a test then enters the room, waits for it to settle and sends
 * touches. The shared room pointer, set by enter() and settle(), is what field(), landAll() and
 * pressButton() work from, so one of those two has to come first.
 */
#include "RoomKit.h"

#include <functional>

#include "Common/AppDatabase.h"
#include "Common/MasterData.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneRoutes.h"
#include "Scene/room/TakeData.h"
#include "android/AudioTesting.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/kite.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace room_test {

namespace {

// Subfolders are walked but their names dropped: a/b/x.png lands as cache/x.png. Files of the same
// name in different folders therefore share one target.
void copyTree(const std::string& dir, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache);
        else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

}  // namespace

void RoomTest::SetUp() {
    KitTest::SetUp();
    // The room's pictures the package ships and its layouts, flat in the
    // cache; the themes', mini characters' and voices come from the server.
    copyTree(kit_test::fixtures("room/files/assets"), cache);
    copyTree(kit_test::fixtures("room/files/resources/ini"), cache);
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("ssd")))
        if (name[0] != '.' && !testing_support::isDirectory(kit_test::fixtures("ssd/" + name)))
            copy(kit_test::fixtures("ssd/" + name), name);
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    android_audio::testing::setDefaultDurationMs(600000);  // voices end when the test says
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    // A failed assertion leaves SetUp at once, so the steps below it, serve() among them, do not
    // run.
    ASSERT_GT(MasterData::Set_MasterTable(), 0);  // the room ranks among them
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    serve();
    // A fixed seed makes the drand48 family give the same sequence in each test.
    srand48(7);
}

void RoomTest::TearDown() {
    room = nullptr;
    AppSoundPlayer::term();
    KitTest::TearDown();
}

// The running scene is a holder and the room is its layer, hence two casts; another screen, or no
// scene, gives null.
SceneMivvetRoom* RoomTest::running() const {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? dynamic_cast<SceneMivvetRoom*>(holder->getLayer()) : nullptr;
}

bool RoomTest::on(SceneId id) const {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return SceneRoutes::isScreen(id, holder ? holder->getLayer() : nullptr);
}

SceneMivvetRoom* RoomTest::enter() {
    kite::Director* director = kite::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(zephraBase::ZPScene<SceneMivvetRoom>::scene());
    else
        director->runWithScene(zephraBase::ZPScene<SceneMivvetRoom>::scene());
    step();
    room = running();
    return room;
}

bool RoomTest::settle(SceneMivvetRoom* r) {
    room = r;
    // A null room fails here without stepping. Otherwise three things must hold in the same frame:
    // the top state, no fade node, and the header's reply received.
    const bool settled = r && stepUntil([&] {
        return r->getState() == SceneMivvetRoom::kStateTop && !r->getChildByTag(SceneMivvetRoom::kTagFade) &&
               r->getHeader() && r->getHeader()->isReplyReceived();
    });
    EXPECT_TRUE(settled) << "the room never settled on its top screen";
    return settled;
}

SceneMivvetRoom* RoomTest::enterTop() {
    SceneMivvetRoom* r = enter();
    return settle(r) ? r : nullptr;
}

TakeData* RoomTest::field() const { return room ? room->getTakeData() : nullptr; }

void RoomTest::tapCell(int position) {
    const RoomGrid::Zone z = RoomGrid::hitZone(position);
    tap({z.x + z.w / 2, z.y + z.h / 2});
}

void RoomTest::swipe(float x0, float x1, float y, int moves) {
    touch(kite::TouchDispatcher::Began, {x0, y});
    // The last move already lies on x1: from 0 to 240 in 24 moves the finger advances 10 at a
    // time. With moves at 0 the loop, and its division, is skipped.
    for (int k = 1; k <= moves; ++k)
        touch(kite::TouchDispatcher::Moved, {x0 + (x1 - x0) * static_cast<float>(k) / static_cast<float>(moves), y});
    touch(kite::TouchDispatcher::Ended, {x1, y});
}

void RoomTest::landAll() {
    // Gives up silently after 120 frames, so callers check the amounts themselves.
    for (int i = 0; i < 120; ++i) {
        bool flying = false;
        if (TakeData* f = field())
            for (int p = 0; p < RoomGrid::kCells; ++p) flying |= f->getChildByTag(TakeData::kTagParticleBase + p) != nullptr;
        // At least six frames pass first, leaving time for a particle that has not appeared yet.
        if (!flying && i > 5) return;
        step();
    }
}

void RoomTest::pressButton(int row) {
    kite::Node* top = room ? room->getMivettopLayer() : nullptr;
    kite::Node* ui = top ? top->getChildByTag(SceneMivvetRoom::kTagInterface) : nullptr;
    kite::Node* menu = ui ? ui->getChildByTag(SceneMivvetRoom::kTagButtonMenu) : nullptr;
    auto* item = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(row)) : nullptr;
    ASSERT_NE(item, nullptr) << "no button " << row;
    // An item's position is relative to its menu, so the parent does the conversion.
    const kite::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
    tap(at);
}

void RoomTest::endVoices() {
    AppSoundPlayer::stopVOICE();  // the voice ends: its finish callback runs
    step();
}

std::vector<picojson::object> RoomTest::reports() const {
    std::vector<picojson::object> out;
    for (const devserver::Request& r : server->requests())
        if (r.method == "POST" && r.path == "/user_room.json") out.push_back(JSON::JSONParse(r.body.c_str()));
    return out;
}

// An empty query matches any query, and the method is not looked at: GETs and POSTs to a path
// count alike.
size_t RoomTest::requestsFor(const std::string& path, const std::string& query) const {
    size_t n = 0;
    for (const devserver::Request& r : server->requests())
        if (r.path == path && (query.empty() || r.query == query)) ++n;
    return n;
}

}  // namespace room_test
