/*
 * Drives the quest map scene from tests. SetUp fills the cache and picks a server, prepare or
 * storeRecord writes the game state, and open starts the scene from what that state holds, so
 * changes to a reply belong between the two. walk, drag and the until helpers then move the
 * running map on. The fixture shares its state through the gameData singleton and through world's
 * questState, which is touched here only under world's lock. map only borrows the layer; held_
 * keeps its scene alive.
 */
#include "QuestKit.h"

#include <cstdlib>
#include <functional>
#include <mutex>

#include "Common/FixedText.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "android/AudioTesting.h"
#include "support/SoundsStarted.h"
#include "devserver/routes/Domains.h"
#include "devserver/routes/Quest.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace quest_test {

namespace {

// The quest's animations: the animation fixtures' own.
const char* const kAnimations[] = {"qst_start_anim.ssd", "chibichara_mot_idl_f_anim.ssd",
                                   "chibichara_mot_wavehand_f_anim.ssd", "vx_dice_anime_1.ssd"};

}  // namespace

// Static, so it holds for every test of the process, and it has to be set before SetUp reads it.
// Empty means each test serves its own world.
std::string QuestTest::externalServer;

void QuestTest::SetUp() {
    KitTest::SetUp();
    // What the app carries, and what the stage start fetched, flat in the cache.
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("resources-assets")))
        if (name[0] != '.') copy(kit_test::fixtures("resources-assets/" + name), name);
    // A std::function because the lambda calls itself. Directories are dropped from the cache
    // name: a/b.png is stored as b.png, so file names have to be unique across the whole tree.
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        for (const std::string& name : testing_support::listDir(dir)) {
            const std::string path = dir + "/" + name;
            if (testing_support::isDirectory(path)) walk(path);
            else copy(path, name);
        }
    };
    walk(kit_test::fixtures("quest/resources"));
    for (const char* a : kAnimations) copy(kit_test::fixtures(std::string("ssd/") + a), a);
    copy(kit_test::fixtures("resources/ssp/image/chibi_h_00000000_l.png"), "chibi_h_00000000_l.png");
    if (externalServer.empty()) {
        serve();
    } else {
        gameData::Set_HostUrl(externalServer);
        gameData::Set_HostResUrl(externalServer);
        gameData::getInstance()->setSessionId("sess-kit");
    }
    srand48(20260101);
}

void QuestTest::TearDown() {
    // Cleared before the scene that owns the layer is released, so it never points at a freed map.
    map = nullptr;
    dropHeld();
    if (hearing_) {
        AppSoundPlayer::term();
        AppSoundPlayer::setClock(nullptr);
        zephraBase::Sound::Device::terminate();  // the next test plays into the silent device again
        hearing_ = false;
    }
    KitTest::TearDown();
}

// Balances the retain in open(). Nulling held_ makes a second call do nothing.
void QuestTest::dropHeld() {
    if (held_) held_->release();
    held_ = nullptr;
}

picojson::object QuestTest::stageReply(int id) {
    const std::string text = testing_support::readFile(kit_test::fixtures("quest/stages/" + std::to_string(id) + ".json"));
    return JSON::JSONParse(text.data(), text.size());
}

quest_text::Stage QuestTest::stageText(int id) {
    return quest_text::parse(
        testing_support::readFile(std::string(MIVET_QUEST_STAGES) + "/" + std::to_string(id) + ".stage"));
}

// Slot 1 is emptied so that nothing of an earlier stage stays in it. The stage name is read from
// slot 0, so the reply goes in first; a test that replaces the reply afterwards keeps the name
// copied here.
void QuestTest::prepare(int id) {
    gameData* gd = gameData::getInstance();
    gd->Set_QuestJson(0, stageReply(id));
    gd->Set_QuestJson(1, picojson::object());
    gd->stageId = id;
    gd->questDeckIndex = 0;
    gd->supporterUserId = 0;
    gd->questStartLevel = 12;
    FixedText::copy(gd->stageName, JSON::getString(gd->questJson[0], "name"));
    preparePlayer();
}

void QuestTest::preparePlayer() {
    gameData* gd = gameData::getInstance();
    FairyCardInfo leader;
    // The deck slot below names the same owned card, 5001, so the two ids have to change together.
    leader.userFairyId = 5001;
    leader.fairyId = 101;
    leader.mivetId = 1;
    gd->ownedCards = {leader};
    gd->userDeck = UserDeck();
    gd->userDeck.decks[0][0][1].fairyId = 101;
    gd->userDeck.decks[0][0][1].userFairyId = 5001;
    UserProfile& me = gd->userProfile;
    FixedText::copy(me.name, "測試玩家");
    me.level = 12;
    me.exp = 300;
    // The level spans 1800 - 1200 = 600 EXP with 300 held, so a gain of 500 reaches level 13 with
    // 200 left. Tests count on these numbers.
    me.minExp = 1200;
    me.maxExp = 1800;
    me.money = 12345;
    me.dpoint = 678;
    me.stamina = 12;
    me.skbGauge = 60;
}

mivet::SceneQuest* QuestTest::open() {
    dropHeld();
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<mivet::SceneQuest>::scene();
    // A reference of the fixture's own, so the scene outlives its replacement by another screen.
    holder->retain();
    held_ = holder;
    kite::Director::getInstance()->runWithScene(holder);
    testing_support::frames(1);
    // Taken before the set-up runs, while the new scene is still the one on screen. Null if the
    // layer is not a quest map.
    map = dynamic_cast<mivet::SceneQuest*>(holder->getLayer());
    // Its set-up runs 0.1 s after it starts.
    testing_support::frames(8);
    return map;
}

uint32_t QuestTest::chipId(int stage, int x, int y) { return quest_text::chipId(stageText(stage), x, y); }

std::vector<std::pair<int, int>> QuestTest::wayToNpc() {
    return {{9, 10}, {9, 9}, {9, 8}, {9, 7}, {9, 6}, {8, 6}, {7, 6}, {6, 6}, {5, 6},
            {5, 5},  {5, 4}, {6, 4}, {7, 4}, {7, 3}, {7, 2}};
}

// prepare comes first, and routeCount restarts at 0 because it is also the write index. For a way
// starting at {9, 10}, entry 0 gets that cell's chip id in routeA, 9 in routeB and 10 in routeC.
void QuestTest::storeRecord(int stage, int reason, int restore, const std::vector<std::pair<int, int>>& way) {
    prepare(stage);
    gameData* gd = gameData::getInstance();
    QuestInfo_& q = gd->questResume;
    q.stageId = stage;
    q.leaveReason = reason;
    q.routeCount = 0;
    for (const auto& c : way) {
        q.routeA[q.routeCount] = static_cast<int32_t>(chipId(stage, c.first, c.second));
        q.routeB[q.routeCount] = c.first;
        q.routeC[q.routeCount] = c.second;
        ++q.routeCount;
    }
    gd->resumeStored = true;
    gd->restoreState = restore;
    runStage(stage);
}

// Replaces the map's current process, so call it once untilIdle() has passed or the pending one is
// lost. Nothing moves until frames run.
void QuestTest::walk(int steps) {
    map->questInfo->diceLeft = steps;
    map->state = mivet::SceneQuest::State(&mivet::SceneQuest::_Set_MovePoint);
}

void QuestTest::runStage(int stage) {
    if (!world) return;
    std::lock_guard<std::mutex> hold(world->lock());
    world->questState->running = stage;
}

// Returns a copy, which stays valid after the lock is gone.
std::vector<std::string> QuestTest::suspends() {
    std::lock_guard<std::mutex> hold(world->lock());
    return world->questState->suspends;
}

void QuestTest::hearEffects() {
    for (int id = 1; id <= AppSoundPlayer::kSeCount; ++id) {
        const std::string name = AppSoundPlayer::getSeName(id);
        const std::string served = kit_test::fixtures("resources/snd/" + name);
        if (!name.empty() && testing_support::exists(served)) copy(served, name);
    }
    // A failure returns from here with hearing_ still false, so TearDown leaves the sound player
    // alone.
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    // The player gets the game's time multiplied by 1000, so 1.5 becomes 1500. It follows the
    // frames a test runs, not real time.
    AppSoundPlayer::setClock([] { return kite::Director::getInstance()->getTotalTime() * 1000.0; });
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    hearing_ = true;
}

// Counted by file name, so ids that share a file share a count.
int QuestTest::effectsPlayed(int id) { return testing_support::soundsStarted(AppSoundPlayer::getSeName(id)); }

bool QuestTest::untilIdle() {
    return stepUntil([&] { return map && map->mapTouch && map->state.compareProcess(&mivet::SceneQuest::setIdle); });
}

// Call after prepare(), which replaces the owned cards. The master list becomes a copy of them,
// made after the flag is set.
void QuestTest::voicedLeader() {
    gameData* gd = gameData::getInstance();
    for (FairyCardInfo& card : gd->ownedCards) card.voiceable = true;
    gd->masterCards = gd->ownedCards;
}

std::string QuestTest::runningScreen() {
    kite::Scene* s = kite::Director::getInstance()->getRunningScene();
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(s);
    return holder && holder->getLayer() ? holder->getLayer()->describe() : std::string();
}

// Looks at the screen, unlike map, which can still point at a map that has left it.
mivet::SceneQuest* QuestTest::runningMap() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? dynamic_cast<mivet::SceneQuest*>(holder->getLayer()) : nullptr;
}

// Matches any part of the description; while no scene layer runs the text is empty and the wait
// goes on.
bool QuestTest::untilScreen(const char* name) {
    return stepUntil([&] { return runningScreen().find(name) != std::string::npos; });
}

// Equal points send no Moved, which makes the touch a plain tap.
void QuestTest::drag(const kite::Vec2& from, const kite::Vec2& to) {
    touch(kite::TouchDispatcher::Began, from);
    if (!(from == to)) touch(kite::TouchDispatcher::Moved, to);
    touch(kite::TouchDispatcher::Ended, to);
}

kite::Node* QuestTest::cellSprite(int x, int y) const {
    mivet::MapObj* c = map && map->chip ? map->chip->map->cellAt(x, y) : nullptr;
    return c ? c->sprite : nullptr;
}

kite::Node* QuestTest::iconHolder(int x, int y) const {
    mivet::MapObj* c = map && map->chip ? map->chip->map->cellAt(x, y) : nullptr;
    return c ? c->iconSprite : nullptr;
}

// A null node, a node that is not a sprite and a sprite without a texture all give the empty
// string.
std::string QuestTest::pictureOf(const kite::Node* node) {
    auto* s = dynamic_cast<const kite::Sprite*>(node);
    return s && s->getTexture() ? std::string(s->getTexture()->getKey()) : std::string();
}

}  // namespace quest_test
