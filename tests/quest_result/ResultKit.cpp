/*
 * Puts the quest result screen on stage for a test, presses its buttons and reads back what it
 * shows. The drops, the stage reply and the supporter travel through the gameData singleton, so
 * prepare has to run before open, which starts the scene and sets the result pointer the other
 * helpers look through. From there a test steps frames until the passes end, presses next and
 * reaches the friend window or another screen. Lookups go by tag and give null or an empty value
 * when the node is not there, so waits can poll them on each frame.
 */
#include "ResultKit.h"

#include <cstdlib>
#include <mutex>

#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Widgets/MenuItemImageEx.h"
#include "devserver/routes/Quest.h"
#include "engine/Menu.h"
#include "engine/Texture2D.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/scene/ZPScene.h"

namespace quest_result_test {

namespace {

// The result's animations and the textures they name but the cards' and
// items', which the result downloads.
const char* const kAnimations[] = {
    "result_card_put_item_anim.ssd", "result_card_put_n_anim.ssd",     "result_card_put_r_anim.ssd",
    "result_card_open_n_anim.ssd",   "result_card_open_r_anim.ssd",    "result_card_open_n_new_anim.ssd",
    "result_card_open_r_new_anim.ssd", "result_card_open_autoenhance_anim.ssd",
    "result_card_open_autoenhance_children_anim.ssd", "result_card_open_autoenhance_parent_anim.ssd",
    "quest_result_anim.ssd",         "quest_result_object_tex.png",    "quest_result_title_tex.png",
    "ssd_common_tex.png",            "cmm_nowloading_anim.ssd"};

// Counts only the children that are menu items: with a label, item A and item B, index 1 gives B.
// A null menu or an index past the last item gives null, so callers can pass a failed lookup
// straight in.
kite::MenuItem* itemOf(kite::Node* menu, size_t index) {
    if (!menu) return nullptr;
    size_t seen = 0;
    for (kite::Node* child : menu->getChildren()) {
        auto* item = dynamic_cast<kite::MenuItem*>(child);
        if (!item) continue;
        if (seen++ == index) return item;
    }
    return nullptr;
}

}  // namespace

QuestInfo_::Card card(uint32_t sequence, int fairyId, int rarity, const char* kind) {
    QuestInfo_::Card c;
    // The id field is signed, so a sequence above 2147483647 is kept as its bit pattern:
    // 4000000000 becomes -294967296, and a cast back to uint32_t restores it.
    c.entryId = static_cast<int32_t>(sequence);
    c.entryValue1 = fairyId;
    c.entryKind = kind;
    c.rarity = rarity;
    return c;
}

// Unlike a card, an item gets a quantity, fixed at 1, and its rarity stays as QuestInfo_::Card
// sets it up.
QuestInfo_::Card item(uint32_t sequence, int itemId, const char* kind) {
    QuestInfo_::Card c;
    c.entryId = static_cast<int32_t>(sequence);
    c.entryValue1 = itemId;
    c.entryKind = kind;
    c.entryValue2 = 1;
    return c;
}

// The sequence is written as decimal text from the unsigned value, so 4000000000 does not turn
// negative here as it does in a card's entryId.
picojson::value dropStatus(uint32_t sequence, bool isNew, bool used) {
    picojson::object status{{"new?", picojson::value(isNew)}, {"auto?", picojson::value(used)}};
    picojson::object o{{"sequence", picojson::value(std::to_string(sequence))}, {"status", picojson::value(status)}};
    return picojson::value(o);
}

picojson::object parse(const std::string& json) { return JSON::JSONParse(json.data(), json.size()); }

// Some numbers are text ("id", "fairy_level") and others plain numbers, and the unique skill is
// present with empty texts, so one supporter covers these forms together.
picojson::object supporter() {
    return parse(R"({"id": "3001", "name": "支援者A", "level": 12, "fairy_id": 104, "limit_break_count": 0,
        "fairy_name": "月光精靈", "fairy_subname": "", "fairy_level": "30", "max_level": 50, "hp": 1200,
        "attack": 800, "card_rarity": 3, "trademark_id": 2, "rest_limit_break_count": 1, "max_limit_break_count": 3,
        "leader_skill": {"name": "攻擊之心", "description": "攻擊上升"},
        "unique_skill": {"name": "", "description": ""},
        "free_skill": {"name": "治癒", "description": "回復", "level": 4}})");
}

void ResultTest::SetUp() {
    KitTest::SetUp();
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("resources-assets")))
        if (name[0] != '.') copy(kit_test::fixtures("resources-assets/" + name), name);
    for (const char* a : kAnimations) copy(kit_test::fixtures(std::string("ssd/") + a), a);
    serve();
    // These two are static and outlive the scene, so without clearing them a test would start with
    // the replies of the one before.
    SceneQuestResult::supportjson_obj.clear();
    SceneQuestResult::clearjson_obj.clear();
}

// The result pointer is only borrowed from the held scene, so it is dropped first; the scene is
// released before the base class takes its own set-up down.
void ResultTest::TearDown() {
    result = nullptr;
    if (held_) held_->release();
    held_ = nullptr;
    KitTest::TearDown();
}

void ResultTest::prepare(const std::vector<QuestInfo_::Card>& drops, const picojson::object& reply,
                         const picojson::object& supporter, int supporterId, bool tutorial) {
    gameData* gd = gameData::getInstance();
    // A fresh record replaces the whole resume, so nothing from an earlier prepare in the same
    // test stays behind.
    gd->questResume = QuestInfo_();
    gd->questResume.questTexts[0] = "森林的入口";
    gd->questResume.cardCount = static_cast<int32_t>(drops.size());
    for (size_t i = 0; i < drops.size() && i < QuestInfo_::kMaxCards; ++i) gd->questResume.cards[i] = drops[i];
    gd->Set_QuestJson(2, reply);
    gd->Set_QuestJson(1, supporter);
    gd->supporterUserId = supporterId;
    gd->tutorialInProgress = tutorial;
    gd->resumeStored = true;
    gd->Save_RestoreState(RESTORE_STAGE_FINISHED);
    // With 5 fellows of 20 the game's own profile has room for more; fillFriendList changes the
    // count on the server and leaves this one alone.
    gd->userProfile.fellowCount = 5;
    gd->userProfile.maxFellow = 20;
    // The stage's supporter as the server knows it after a start elsewhere.
    int length = 0, status = 0;
    char* answer = HttpConnection::connect_s(
        zephraBase::Net::WebRequest::kGET,
        (server->baseUrl() + "_devserver/quest_supporter?user_id=" + std::to_string(supporterId)).c_str(), nullptr,
        &length, &status, false, false);
    // Only the status matters; the answer's buffer belongs to the caller and has to be freed.
    std::free(answer);
    EXPECT_EQ(status, 200);
}

SceneQuestResult* ResultTest::open() {
    if (held_) held_->release();  // the result opened before in this test
    held_ = nullptr;
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneQuestResult>::scene();
    // The test's own reference keeps the scene alive after the game has moved to another screen,
    // so result can still be asked for its children then.
    holder->retain();
    held_ = holder;
    kite::Director::getInstance()->runWithScene(holder);
    testing_support::frames(1);
    result = dynamic_cast<SceneQuestResult*>(holder->getLayer());
    testing_support::frames(8);
    return result;
}

// Either the info window or the next button marks the end of the passes, since the button is not
// there while the window is open. pressNext handles both cases.
bool ResultTest::untilPassesEnd() {
    return stepUntil([&] {
        return result && (result->getChildByTag(SceneQuestResult::kTagInfoWindow) ||
                          result->getChildByTag(SceneQuestResult::kTagNextMenu));
    });
}

std::string ResultTest::runningScreen() {
    kite::Scene* s = kite::Director::getInstance()->getRunningScene();
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(s);
    return holder && holder->getLayer() ? holder->getLayer()->describe() : std::string();
}

// Matches any part of the layer's description, so the name has to be one that no other screen's
// description contains.
bool ResultTest::untilScreen(const char* name) {
    return stepUntil([&] { return runningScreen().find(name) != std::string::npos; });
}

kite::Node* ResultTest::panelChild(int tag) const {
    kite::Layer* panel = result ? result->getPanel() : nullptr;
    return panel ? panel->getChildByTag(tag) : nullptr;
}

// A slot without a player reads as 0.
int ResultTest::animationIn(int slot) { return SSController::Get_Player(slot) ? SSController::getPlayeNo(slot) : 0; }

// Gives one file name per image in list order, without its folder: "a/b/x.png" becomes "x.png". An
// image without a texture adds an empty string, so the positions still match the list.
std::vector<std::string> ResultTest::picturesIn(int slot) {
    std::vector<std::string> names;
    SSImageList* list = SSController::Get_Player(slot) ? SSController::getImageList(slot) : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        kite::Texture2D* t = list->getTexture(i);
        std::string key = t ? std::string(t->getKey()) : std::string();
        const size_t slash = key.rfind('/');
        names.push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    }
    return names;
}

void ResultTest::pressNext() {
    // The info window's OK first: the next button comes once it has slid out.
    if (result && result->getChildByTag(SceneQuestResult::kTagInfoWindow)) {
        result->infoSelClose();
        stepUntil([&] { return result->getChildByTag(SceneQuestResult::kTagNextMenu) != nullptr; });
    }
    // The menu is looked up again after the wait, because it did not exist while the window was
    // open. If it never came, nothing is pressed.
    if (kite::MenuItem* next = itemOf(result ? result->getChildByTag(SceneQuestResult::kTagNextMenu) : nullptr, 0))
        next->activate();
}

void ResultTest::pressFriendButton(size_t index) {
    kite::Node* window = result ? result->getChildByTag(SceneQuestResult::kTagFriendWindow) : nullptr;
    // The window's menu has the same tag as the screen's next menu, so it must be searched for
    // under the window.
    if (kite::MenuItem* b = itemOf(window ? window->getChildByTag(SceneQuestResult::kTagNextMenu) : nullptr, index))
        b->activate();
}

kite::Node* ResultTest::toFriendWindow() {
    open();
    if (!untilPassesEnd()) return nullptr;
    pressNext();
    if (!stepUntil([&] { return result->getChildByTag(SceneQuestResult::kTagFriendWindow) != nullptr; })) return nullptr;
    // At 60 frames a second the 0.65 s take 39 frames; 45 leave a few to spare before a button is
    // pressed.
    testing_support::frames(45);  // 0.5 s wait, 0.15 s slide
    return result->getChildByTag(SceneQuestResult::kTagFriendWindow);
}

bool ResultTest::fillFriendList() {
    int length = 0, status = 0;
    char* reply = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET,
                                            (server->baseUrl() + "_devserver/player?fellow_count=max").c_str(), nullptr,
                                            &length, &status, false, false);
    std::free(reply);
    return status == 200;
}

std::vector<std::string> ResultTest::fellowAsks() {
    // The server's state is shared, so the list is copied while the lock is held; the caller gets
    // its own copy.
    std::lock_guard<std::mutex> hold(world->lock());
    return world->questState->fellowAsks;
}

}  // namespace quest_result_test
