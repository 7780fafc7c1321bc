/*
 * Brings a device to the point where a lost quest battle shows its continue screen, and drives
 * that screen by taps. The base fixture builds the device, SetUp adds the session and the cached
 * files, and losing a battle then saves a quest record, enters the battle and forces its result
 * step. Waiting steps the game until the screen's layer is shown and its actions have ended, so
 * taps made afterwards land on nodes at rest. The stock helpers work on the state the device's
 * server answers from, under that server's lock.
 */
#include "ContinueKit.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "devserver/routes/Continue.h"
#include "engine/kite.h"

using namespace battlescene;

namespace battlecontinue {

namespace {

// One walk serves both look-ups; a null list leaves that kind out. A node is added before its
// children, and tests that pick a button by index depend on this order. Visibility is not checked,
// so hidden nodes are collected too.
void collect(kite::Node* node, std::vector<std::string>* texts, std::vector<kite::Node*>* items) {
    if (!node) return;
    if (texts)
        if (auto* l = dynamic_cast<kite::LabelTTF*>(node)) texts->push_back(l->getString());
    if (items)
        if (dynamic_cast<kite::MenuItem*>(node)) items->push_back(node);
    for (kite::Node* child : node->getChildren()) collect(child, texts, items);
}

// A null node counts as at rest, so a caller that needs the node to exist has to check that
// itself.
bool stillMoving(kite::Node* node) {
    if (!node) return false;
    if (node->numberOfRunningActions() > 0) return true;
    for (kite::Node* child : node->getChildren())
        if (stillMoving(child)) return true;
    return false;
}

}  // namespace

std::vector<std::string> labelTexts(kite::Node* node) {
    std::vector<std::string> out;
    collect(node, &out, nullptr);
    return out;
}

std::vector<kite::Node*> menuItems(kite::Node* node) {
    std::vector<kite::Node*> out;
    collect(node, nullptr, &out);
    return out;
}

void masterSql(const std::string& cacheFile, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(cacheFile.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs several statements separated by semicolons and stops at the first that
    // fails. The message it allocates has to go back through sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void ContinueTest::SetUp() {
    BattleSceneTest::SetUp();
    // The continue's routes, like the game server's, want the session.
    std::snprintf(gameData::getInstance()->sessionId, sizeof gameData::getInstance()->sessionId, "%s", "sess-continue");
    // The layouts and pictures the start-up downloads with the others.
    const std::string from = fixtures() + "/continue";
    DIR* d = ::opendir(from.c_str());
    ASSERT_NE(d, nullptr) << from;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        // Skips the directory's own dot entries and leaves a file the cache already holds as it
        // is, so a fixture never replaces one.
        if (name[0] == '.' || ::stat(device->cache(name).c_str(), &st) == 0) continue;
        std::ifstream in(from + "/" + name, std::ios::binary);
        std::ofstream out(device->cache(name), std::ios::binary);
        out << in.rdbuf();
    }
    ::closedir(d);
}

// The record is filled after the map is left and saved last, so the saved state holds these six
// drops. Three have a rarity below 3, one has rarity 4 and two are items, which gives the counters
// 03, 01 and 02.
void ContinueTest::leaveMapWithDrops() {
    device->leaveMapForBattle(QUEST_LEAVE_BATTLE);
    gameData* gd = gameData::getInstance();
    QuestInfo_& q = gd->questResume;
    struct Drop {
        const char* kind;
        int id, rarity;
        const char* name;
    } drops[] = {{"Fairy", 101, 1, "月光精靈"}, {"Fairy", 103, 2, "森之精靈"}, {"Oval", 106, 1, "精靈蛋"},
                 {"Fairy", 104, 4, "炎之精靈"}, {"Item", 1, 0, "體力回復藥"},   {"Item", 2, 0, "AP回復藥"}};
    q.cardCount = 0;
    for (const Drop& d : drops) {
        // The increment has already happened when the id is made, so the first drop gets 70002 and
        // the sixth 70007.
        QuestInfo_::Card& c = q.cards[q.cardCount++];
        // As the map stores a drop: its sequence on the stage, then its id.
        c.entryId = 70001 + q.cardCount;
        c.entryKind = d.kind;
        c.entryValue1 = d.id;
        c.rarity = d.rarity;
        c.entryName = d.name;
    }
    q.totalExp = 1234;
    q.totalPoint = 56;
    q.badgesWon = 3;
    gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE);
}

// Returns null when a step fails, so callers assert on the pointer. The HP is set to zero directly
// instead of playing turns.
SceneBattle* ContinueTest::loseQuestBattle() {
    leaveMapWithDrops();
    SceneBattle* b = device->enterBattle();
    EXPECT_NE(b, nullptr);
    if (!b || !stepUntilMode(MODE_SELECT_LINE, 5)) return nullptr;
    for (float& hp : b->Get_Player().lineHp) hp = 0;
    b->Get_Player().hp = 0;
    b->Next_Mode(MODE_RESULT);
    if (!continueScreenAtRest(b)) return nullptr;
    return b;
}

bool ContinueTest::continueScreenAtRest(SceneBattle* b, kite::Node* old) {
    // The old screen is held until the new one is up, so that the new one
    // cannot be made at its address and pass for it. The wait is for the
    // screen's own slide, not the whole scene: the scene's delayed music
    // start runs for 5 s of game time, long under a sanitizer.
    if (old) old->retain();
    // The layer is fetched anew at each check because the scene may replace it during the wait.
    const bool ok = stepUntil([&] {
        kite::Node* layer = b->Get_ContinueLayer();
        return b->Get_Mode() == MODE_RESULT && b->Get_SubStep() == 4 && layer && layer != old &&
               layer->isVisible() && !stillMoving(layer);
    });
    if (old) old->release();
    EXPECT_TRUE(ok) << "mode " << b->Get_Mode() << "." << b->Get_SubStep();
    return ok;
}

bool ContinueTest::settled(kite::Node* node) {
    return stepUntil([node] { return !stillMoving(node); });
}

void ContinueTest::tapNode(kite::Node* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParent(), nullptr);
    // A node's position is in its parent's coordinates, so the parent does the conversion.
    const kite::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    tap(at.x, at.y);
    step();
}

void ContinueTest::tapChild(kite::Node* parent, int tag) {
    ASSERT_NE(parent, nullptr);
    tapNode(parent->getChildByTag(tag));
}

void ContinueTest::setStock(int count) {
    devserver::World& w = device->world();
    std::lock_guard<std::mutex> hold(w.lock());
    // The count is stored as a 64-bit integer because stock() reads that type back. The list must
    // not be empty, or at() throws.
    w.continueState->items.at(0).get<picojson::object>()["count"] = picojson::value(static_cast<int64_t>(count));
}

int ContinueTest::stock() {
    devserver::World& w = device->world();
    std::lock_guard<std::mutex> hold(w.lock());
    return static_cast<int>(w.continueState->items.at(0).get<picojson::object>().at("count").get<int64_t>());
}

// Two indexes tell which request came first, but a missing one gives -1 and would pass as the
// earlier, so check that both exist before comparing.
int ContinueTest::indexOf(const std::string& path) const {
    const std::vector<devserver::Request> log = device->server().requests();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].path == path) return static_cast<int>(i);
    return -1;
}

}  // namespace battlecontinue
