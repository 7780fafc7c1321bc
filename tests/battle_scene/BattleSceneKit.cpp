/*
 * Runs the battle scene inside the test process, one frame at a time, against fixture files and a
 * game server. A Device first prepares the folders, the cache and the engine's shared state;
 * launch() then fills the game state, one of the leave calls records where the battle is entered
 * from, and enterBattle() puts the scene on the director. From there the tests advance by step(),
 * mostly through stepUntil(), which polls a condition between frames. The battle is looked up
 * afresh from the director on each poll, so a scene change shows up as a null battle and not as a
 * stale pointer. The game data and the engine are process-wide, which is why a Device resets them
 * both when it is set up and when it is destroyed.
 */
#include "BattleSceneKit.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Animation/SSController.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Quest/SceneQuest.h"
#include "Quest/SceneQuestSelect.h"
#include "Scene/SceneBattleArena.h"
#include "android/AssetManager.h"
#include "engine/MessageBox.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace battlescene {

const std::string& fixtures() {
    static const std::string dir = MIVET_FIXTURES_DIR;
    return dir;
}

void step() { testing_support::PostQueue::step(); }

// The condition is tested before each frame, so one that already holds costs no frame. It may run
// once more than the frame count: with maxFrames 5 it is tested up to six times around five steps,
// and with 0 it is tested once without stepping.
bool stepUntil(const std::function<bool()>& pred, int maxFrames) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
    for (int i = 0; (maxFrames < 0 || i < maxFrames) && std::chrono::steady_clock::now() < deadline; ++i) {
        if (pred()) return true;
        step();
    }
    // The last step may be the one that fulfils the condition, so it is tested again after the
    // loop ends by count or by time.
    return pred();
}

namespace {

// Null both when no scene runs and when the running scene is not a ZPSceneBaseScene, since
// dynamic_cast yields null for either.
zephraBase::ZPSceneBaseLayer* runningLayer() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

picojson::object battlesSection() {
    std::ifstream in(fixtures() + "/world/world.json");
    std::stringstream text;
    text << in.rdbuf();
    return JSON::getObject(JSON::JSONParse(text.str().c_str()), "battles");
}

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

SceneBattle* runningBattle() { return dynamic_cast<SceneBattle*>(runningLayer()); }

// Both outcomes log the same attack by the player on the enemy; only the HP values tell them
// apart. For a loss the total is zeroed along with the lines, so the two agree when the result
// step reads them.
void decideAtLineChoice(SceneBattle* b, bool won) {
    PLAYER_INFO& p = b->Get_Player();
    PLAYER_INFO& e = b->Get_Enemy();
    b->Get_BattleLog()->Log_Attack(&p, &e, 700);
    if (won) {
        e.hp = 0.0f;
    } else {
        for (float& hp : p.lineHp) hp = 0.0f;
        p.hp = 0.0f;
    }
    b->Next_Mode(MODE_RESULT);
}

// The item mode counts from its first sub-step, but the result mode only from sub-step 4, the one
// at which pressResultButtons() starts pressing.
bool resultShown(SceneBattle* b) {
    if (b->Get_Mode() == MODE_RESULT_ITEM) return true;
    return b->Get_Mode() == MODE_RESULT && b->Get_SubStep() >= 4;
}

std::string runningSceneName() {
    zephraBase::ZPSceneBaseLayer* layer = runningLayer();
    if (!layer) return "";
    if (dynamic_cast<SceneBattle*>(layer)) return SceneBattle::kSceneName;
    if (dynamic_cast<SceneQuestSelect*>(layer)) return SceneQuestSelect::kSceneName;
    if (dynamic_cast<mivet::SceneQuest*>(layer)) return mivet::SceneQuest::kSceneName;
    if (dynamic_cast<mivet::SceneBattleArena*>(layer)) return mivet::SceneBattleArena::kSceneName;
    return "other";
}

// ---- the device

void Device::initProcess() {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    ZP_android_install_file_lookup();  // the engine finds the cached pictures, as in the game
    testing_support::PostQueue::install();
}

// The world is installed before the server starts, so no request can come in ahead of its
// handlers.
Device::Device(const std::string& dir) : dir_(dir) {
    world_.reset(new devserver::World(fixtures()));
    world_->install(server_);
    server_.start();
    setUp(server_.baseUrl());
}

// Here server_ is never started and world_ stays null, so world() must not be called.
Device::Device(const std::string& dir, const std::string& serverUrl) : dir_(dir) { setUp(serverUrl); }

void Device::setUp(const std::string& serverUrl) {
    const std::string& dir = dir_;
    ::mkdir(dir.c_str(), 0755);
    // cache() and documents() build their paths from this directory setup, so it has to come
    // before the first file is copied.
    zephraBase::IO::Directory::IMP::initialize(dir.c_str());
    // The start-up has downloaded the master database, every animation with
    // its textures and the common popups' pictures before any battle.
    const std::string master = cache(AppDatabase::kMasterDBName);
    // Files already in the cache are kept, here and in the loops below, so a second Device on the
    // same folder finds what the first one left there.
    if (!exists(master)) copyFile(fixtures() + "/masterdb/" + AppDatabase::kMasterDBName, master);
    for (const char* folder : {"/ssd", "/widgets", "/prebattle/files"}) {
        DIR* d = ::opendir((fixtures() + folder).c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The dot test also drops the "." and ".." entries that readdir returns.
            if (name[0] == '.' || exists(cache(name))) continue;
            copyFile(fixtures() + folder + "/" + name, cache(name));
        }
        ::closedir(d);
    }
    // The skill window's layout and pictures (downloaded with the layouts).
    DIR* kit = ::opendir((fixtures() + "/kit").c_str());
    while (kit) {
        dirent* e = ::readdir(kit);
        if (!e) break;
        const std::string name = e->d_name;
        // From the kit folder only the one layout and names beginning with "btl_" are taken;
        // compare returns 0 when the first four characters match.
        if ((name == "battle_card_info.ini" || name.compare(0, 4, "btl_") == 0) && !exists(cache(name)))
            copyFile(fixtures() + "/kit/" + name, cache(name));
    }
    if (kit) ::closedir(kit);
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/timelines/assets"));
    gameData::Set_HostUrl(serverUrl);
    gameData::Set_HostResUrl(serverUrl);
    HttpConnectionTestPeer::resetHttp();
    // Drains results already posted by earlier requests while the old state still exists, before
    // the engine and the game data are reset below.
    step();
    testing_support::resetEngine();
    SSController::release();
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
    kite::MessageBoxRecorder::getInstance()->clear();
    r4MessageManager::Load_DB();
}

Device::~Device() {
    HttpConnectionTestPeer::resetHttp();
    // Stopped here and not left to the member destructors: world_ is declared after server_, so it
    // is destroyed first, and the server must not be serving by then.
    server_.stop();
    step();
    SSController::release();
    testing_support::resetEngine();
    ZP_android_io_set_asset_manager(nullptr);
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
}

std::string Device::documents(const std::string& name) const {
    return zephraBase::IO::Directory::getDocumentsDirectory() + "/" + name;
}

std::string Device::cache(const std::string& name) const {
    return zephraBase::IO::Directory::getCacheDirectory() + "/" + name;
}

// The order matters: the master tables are set before cards are looked up in them, and the cards
// are owned before the decks refer to them by user_fairy_id.
void Device::launch() {
    gameData* gd = gameData::getInstance();
    gd->Load_RestoreState();
    AppDatabase::Set_MasterTable();
    const picojson::object battles = battlesSection();
    gd->ownedCards.clear();
    for (const picojson::value& v : JSON::getArray(battles, "player_cards")) {
        const picojson::object& c = v.get<picojson::object>();
        // A copy of the master record, so the owner's id and limit break count set next do not
        // change the master data.
        FairyCardInfo card = *UtilFunc::Get_MasterFairy(JSON::getInteger(c, "fairy_id"));
        card.userFairyId = JSON::getInteger(c, "user_fairy_id");
        card.limitBreakCount = JSON::getInteger(c, "limit_break_count");
        gd->ownedCards.push_back(card);
    }
    UserDeck decks;
    const picojson::array list = JSON::getArray(battles, "player_decks");
    // Decks and slots beyond what UserDeck can hold are ignored.
    for (size_t d = 0; d < list.size() && d < UserDeck::kDecks; ++d) {
        const picojson::array& slots = list[d].get<picojson::array>();
        for (size_t s = 0; s < slots.size() && s < UserDeck::kSlots; ++s) {
            // A slot that is not a number, such as a JSON null, becomes 0 and is skipped like an
            // explicit 0, which leaves that deck position as UserDeck created it.
            const int uid = slots[s].is<double>() ? static_cast<int>(slots[s].get<double>()) : 0;
            if (uid <= 0) continue;
            UserDeckSub& sub = decks.slot(static_cast<int>(d), static_cast<int>(s));
            const FairyCardInfo* card = UtilFunc::getFairyParam(uid);
            sub.userFairyId = uid;
            sub.fairyId = card->fairyId;
            sub.element = card->element;
            sub.level = 10;
        }
    }
    gd->updateUserDeck(decks);
    gd->userProfile.level = 12;
}

void Device::leaveMapForBattle(int leaveReason, int deck, int supporterUserId) {
    gameData* gd = gameData::getInstance();
    gd->battleFromQuest = true;
    QuestInfo_ q;
    q.leaveReason = leaveReason;
    q.deckIndex = deck;
    q.supporterUserId = supporterUserId;
    q.bossId = 30017;
    q.encounterLevel = 18;
    q.questTexts[1] = "bg_forest.jpg";
    gd->stageId = 100101;
    gd->Set_QuestJson(0, JSON::JSONParse("{\"event_id\":\"42\",\"boss\":{\"image\":\"boss_dragon.jpg\"}}"));
    gd->Set_QuestResumeData(&q);
    // Comes last because it saves the quest state put together above; a field set after it would
    // not be part of that save.
    gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE);
}

void Device::leaveHubForBattle(int offensiveDeck) {
    gameData* gd = gameData::getInstance();
    // The counterpart of the flag set in leaveMapForBattle(); it is written explicitly because the
    // game data may still hold true from an earlier quest battle.
    gd->battleFromQuest = false;
    gd->getUserDeck()->offensiveDeckIndex = offensiveDeck;
}

SceneBattle* Device::enterBattle() {
    kite::Director* director = kite::Director::getInstance();
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneBattle>::scene();
    // replaceScene needs a scene to replace, so the first battle on a fresh engine is started with
    // runWithScene. The step after it gives the director a frame to make the switch before the
    // running battle is read.
    if (director->getRunningScene()) director->replaceScene(holder);
    else director->runWithScene(holder);
    step();
    return runningBattle();
}

std::vector<devserver::Request> Device::requests(const std::string& path) const {
    std::vector<devserver::Request> out;
    for (const devserver::Request& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

// Paths are compared whole, so a longer path that merely begins with "/battles" is not counted.
size_t Device::startCalls() const {
    size_t n = 0;
    for (const char* p : {"/boss_battles", "/symbol_npc_battles", "/npc_battles", "/battles"}) n += requests(p).size();
    return n;
}

// ---- the fixture

void BattleSceneTest::SetUp() {
    // The new Device is built before reset() destroys the old one, whose destructor would then
    // wipe the shared state just prepared. A test that wants a second device therefore calls
    // TearDown() before SetUp(). The folder belongs to the fixture, so its files carry over.
    device.reset(new Device(dir.path()));
    device->launch();
}

void BattleSceneTest::TearDown() { device.reset(); }

SceneBattle* BattleSceneTest::enterQuestBattle(int leaveReason, int deck, int supporterUserId) {
    device->leaveMapForBattle(leaveReason, deck, supporterUserId);
    return device->enterBattle();
}

SceneBattle* BattleSceneTest::enterArenaBattle(int deck) {
    device->leaveHubForBattle(deck);
    return device->enterBattle();
}

// The mode must match exactly, while the sub-step may be later: asking for 5 also accepts 6. A
// miss records a non-fatal failure naming where the battle stood, so callers stop by asserting the
// returned value.
bool BattleSceneTest::stepUntilMode(int mode, int subStep) {
    const bool reached = stepUntil([&] {
        SceneBattle* b = runningBattle();
        return b && b->Get_Mode() == mode && b->Get_SubStep() >= subStep;
    });
    if (!reached) {
        SceneBattle* b = runningBattle();
        ADD_FAILURE() << "mode " << mode << "." << subStep << " not reached: running " << runningSceneName()
                      << (b ? " in mode " + std::to_string(b->Get_Mode()) + "." + std::to_string(b->Get_SubStep()) : "");
    }
    return reached;
}

void BattleSceneTest::pressStart() {
    SceneBattle* b = runningBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Get_PvPMenu(), nullptr);
    b->Get_PvPMenu()->startBattle();
}

void BattleSceneTest::pressChange() {
    SceneBattle* b = runningBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Get_PvPMenu(), nullptr);
    kite::Node* button = b->Get_PvPMenu()->getChildByTag(r4BattlePvPMenu::kTagChange);
    ASSERT_NE(button, nullptr);
    // A node's position is relative to its parent, so the parent does the conversion to the world
    // point that is tapped.
    const kite::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    tap(at.x, at.y);
}

void BattleSceneTest::press(float x, float y) {
    // Press and release use the same touch id, 1, so the dispatcher sees them as one finger.
    kite::Director::getInstance()->getTouchDispatcher()->touch(kite::TouchDispatcher::Began, 1, kite::Vec2(x, y));
}

void BattleSceneTest::release(float x, float y) {
    kite::Director::getInstance()->getTouchDispatcher()->touch(kite::TouchDispatcher::Ended, 1, kite::Vec2(x, y));
}

void BattleSceneTest::tap(float x, float y) {
    press(x, y);
    // A frame passes between press and release, as with a real finger. None follows the release,
    // so the caller steps to see what the tap led to.
    step();
    release(x, y);
}

// The condition acts as well as tests: while a battle runs it presses whatever is waiting and
// reports false, so the next frame can carry the press out.
bool BattleSceneTest::stepUntilLeft() {
    return stepUntil([] {
        SceneBattle* b = runningBattle();
        if (!b) return true;
        pressResultButtons(b);
        return false;
    });
}

void pressResultButtons(SceneBattle* b) {
    // As a player taps on: the result timeline's button, then the reward or
    // record screen's.
    if (b->Get_Mode() == MODE_RESULT && b->Get_SubStep() == 4 && !b->Get_PendingResultAction()) {
        // A lost quest battle waits on its continue screen: give up there.
        kite::Node* screen = b->Get_ContinueLayer();
        if (screen && screen->isVisible()) b->resultGiveup();
        else b->resultWinBtn();
    }
    if (b->Get_Mode() == MODE_RESULT_ITEM && b->Get_SubStep() == 1) {
        if (b->isQuest()) b->_To_SceneQuest();
        else b->_To_ArenaTopResult();
    }
}

}  // namespace battlescene
