// What the quest map gives after an encounter: a won rival's badge and
// battle drops, the kagami's bond-up with its drop, a greeting's ticket and
// the miko's farewell. Each plays its animation over the map and records
// what it gives in the quest record (its drops list, its badges); the walk
// then goes on.
//
// An animation that cannot be had is logged and its end runs at once, so
// a reward is never lost to a missing file.
#include <cstdlib>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "Quest/SceneQuest.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace mivet {

namespace {

// Runs each reward as a pair of methods: the first prepares texts and pictures and calls play, the
// second, called at the animation's end, records the gain, refreshes the display and sets what
// comes next. The ticket is the exception and records its gain before playing. play may call the
// end method before it returns, so whatever that method reads, such as rivalDropIndex or
// rewardSymbol, must be set beforehand. The animations share the tag kTagEncounter, so a new one
// replaces the old one on the same parent.
constexpr int kAnimBadge = 37, kAnimBadgeLast = 38;
constexpr int kAnimEventItem = 31;
constexpr int kAnimTicket = 36;
constexpr int kAnimKizuna = 39, kAnimKizunaEvent = 41;
constexpr int kAnimMikoBye = 40;
constexpr int kSlotReward = 2, kSlotDrop = 4;
constexpr int kZReward = 3, kZDrop = 5;
constexpr int kGuideBadge1 = 20, kGuideBadge2 = 21;
constexpr int kMessageTicket = 1044;
constexpr int kMessageKizunaFirst = 1114;  // 1114 to 1116: a kagami without its own words
constexpr int kMessageKizuna2 = 1117;
constexpr int kMessageMikoFirst = 1118;    // 1118 to 1120
constexpr int kTicketBalloon = 5;

// Turns a missing message into an empty string, since a std::string must not be built from null.
std::string message(int id) {
    const char* m = r4MessageManager::Get_Message(id);
    return m ? m : "";
}

// Plays animation `number` once in `slot` at `at` of `parent`, calling
// `end` on `target` at its end; without the animation (or the parent) the
// end runs at once. The image list, when given, replaces the animation's.
void play(SceneQuest* target, kite::Node* parent, int slot, int number, const char* const* images, const kite::Vec2& at,
          int z, kite::SEL_CallFunc end) {
    SSPlayer* p = parent ? SSController::load(slot, number, images) : nullptr;
    if (!p) {
        Print_Msg(2, SceneQuest::kSourcePath, __LINE__, "Create sprite error");
        // Called directly, inside the caller's own call, so a caller must have nothing left to do
        // that the end depends on.
        if (end) (target->*end)();
        return;
    }
    p->setLoop(1);
    p->setCallbackForUserdata(target, callfuncND_selector(SceneQuest::userDataCallback));
    // Without an end the player just stays on its parent until something removes it by its tag.
    if (end) p->Set_EndCallback(target, end);
    p->setPosition(at);
    parent->removeChildByTag(SceneQuest::kTagEncounter);
    parent->addChild(p, z, SceneQuest::kTagEncounter);
}

// Each side falls back by itself: a node 300 wide with height 0 gives 150 and 102.5.
kite::Vec2 middleOf(kite::Node* node) {
    const kite::Size size = node ? node->getContentSize() : kite::Size();
    return kite::Vec2(size.width > 0 ? size.width / 2 : 160, size.height > 0 ? size.height / 2 : 102.5f);
}

}  // namespace

// ---------------------------------------------------------------- the badge

void SceneQuest::setGetBadge() {
    kite::Vec2 at(160, 400);
    if (kite::Node* title = getChildByTag(kTagTitle))
        if (kite::Node* badge = title->getChildByTag(kTagBadgeFirst + questInfo->badgesWon))
            at = kite::Vec2(badge->getPositionX(), badge->getPositionY() + title->getPositionY());
    // The third badge, won while two are held, has an animation of its own.
    play(this, this, kSlotReward, questInfo->badgesWon == 2 ? kAnimBadgeLast : kAnimBadge, nullptr, at, kZReward,
         callfunc_selector(SceneQuest::setGetBadgeEnd));
}

// Outside the tutorial one badge is given and the drops follow. In the tutorial the three come in
// a row: from 0 the count goes to 1, the guide speaks and starts the next badge, 2 starts another,
// and 3 moves on to the drops.
void SceneQuest::setGetBadgeEnd() {
    removeChildByTag(kTagEncounter);
    // Stops at three badges; past that nothing is added, and the count stays.
    if (questInfo->badgesWon <= 2) {
        addBadge(_Get_RivalInfo().badge);
        questInfo->badgesWon += 1;
    }
    _Display_QuestInfo();
    if (!tutorialRunning) {
        setGetBattleDrop();
        return;
    }
    switch (questInfo->badgesWon) {
        case 1:
            if (tutorialGuide) {
                tutorialGuide->setWindowPos(2);
                tutorialGuide->setBackground(1);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideBadge1);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideBadge2);
                // The guide's last request starts the next badge, so the chain waits until its
                // messages are done.
                tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::setGetBadge));
                tutorialGuide->start();
            } else {
                setGetBadge();
            }
            break;
        case 2: setGetBadge(); break;
        case 3: setGetBattleDrop(); break;
        default: break;
    }
}

// A negative count is treated as an empty list. When the list is full, the badge is logged and
// left out, and the entries already there are kept.
void SceneQuest::addBadge(const std::string& json) {
    if (questInfo->badgeCount < 0) questInfo->badgeCount = 0;
    if (questInfo->badgeCount >= QuestInfo_::kMaxBadges) {
        Print_Msg(2, kSourcePath, __LINE__, "badge list full: %d kept", questInfo->badgeCount);
        return;
    }
    questInfo->badges[questInfo->badgeCount++] = json;
}

// ---------------------------------------------------------------- the battle's drops

void SceneQuest::setGetBattleDrop() {
    const RivalInfo rival = _Get_RivalInfo();
    if (rival.drops.empty()) {
        // With no drops the end still comes a moment later through an action and not inside this
        // call.
        runAction(kite::Sequence::create(
            kite::DelayTime::create(0.1f),
            kite::CallFunc::create(this, callfunc_selector(SceneQuest::setGetBattleDropEnd)), nullptr));
        return;
    }
    // Set before the first effect, because a drop without an animation reaches btCardGetEffectEnd
    // at once, and that method reads the index.
    rivalDropIndex = 0;
    setBtCardGetEffect(rival.drops[0]);
}

// Only the current event's item, matched by both id and type, gets an animation; other drops go
// straight to being recorded.
void SceneQuest::setBtCardGetEffect(const std::string& json) {
    picojson::object d;
    if (JSON::JSONParse(json.c_str(), d)) {
        const int eventItem = getEventItemID();
        if (eventItem >= 1 && JSON::getInteger(d, "id") == eventItem && JSON::getString(d, "type") == "Item") {
            specialBtGetEffectGoList();
            return;
        }
    }
    btCardGetEffectEnd();
}

// The event item flies to its counter by the area view.
void SceneQuest::specialBtGetEffectGoList() {
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter);
    play(this, effectLayer, kSlotDrop, kAnimEventItem, nullptr, kite::Vec2(55, 400), kZDrop,
         callfunc_selector(SceneQuest::btCardGetEffectEnd));
}

// Records the drop at rivalDropIndex, then starts the next one. With three drops the index goes 0,
// 1, 2, and at 3 the run ends.
void SceneQuest::btCardGetEffectEnd() {
    const RivalInfo rival = _Get_RivalInfo();
    const int count = static_cast<int>(rival.drops.size());
    picojson::object d;
    if (rivalDropIndex < 0 || rivalDropIndex >= count || !JSON::JSONParse(rival.drops[rivalDropIndex].c_str(), d)) {
        setGetBattleDropEnd();
        return;
    }
    // The sequence arrives as text and is read as a decimal number; text without leading digits
    // gives 0.
    _Add_Card(static_cast<uint32_t>(std::strtoul(JSON::getString(d, "sequence").c_str(), nullptr, 10)),
              JSON::getString(d, "type"), JSON::getString(d, "name"), JSON::getInteger(d, "rarity"),
              JSON::getInteger(d, "id"), JSON::getInteger(d, "exp"), JSON::getInteger(d, "quantity"),
              JSON::getString(d, "hash"));
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter);
    _Display_QuestInfo();
    // Moved on before the next effect starts, since that effect may come back into this method
    // before it returns; otherwise the same drop would be added again.
    rivalDropIndex += 1;
    if (rivalDropIndex < count) setBtCardGetEffect(rival.drops[rivalDropIndex]);
    else setGetBattleDropEnd();
}

// Closes the battle whether or not anything dropped: the map takes touches again, the battle is
// counted and the move count starts afresh. The next step is chosen as in resumeOpeningEnd.
void SceneQuest::setGetBattleDropEnd() {
    mapTouch = true;
    questInfo->battleCounter += 1;
    questInfo->moveCounter = 0;
    if (chip && chip->current && chip->current->joint.jointCount >= 2) {
        _Arrow_AnimeStart();
        state = State();
    } else if (questInfo->diceLeft < 1) {
        _Go_AnimeStart();
        state = State(&SceneQuest::setIdle);
    } else {
        state = State(&SceneQuest::_Set_MovePoint);
    }
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
}

// ---------------------------------------------------------------- the kagami's bond-up

void SceneQuest::setKizunaUp() {
    // Kept in a member because setKizunaUpEnd runs later and needs the drop of this same symbol.
    rewardSymbol = symbolHere();
    if (!rewardSymbol.found)
        Print_Msg(3, kSourcePath, __LINE__, "bond-up with no symbol on the square: default words, no drop");
    const bool ownWords = !rewardSymbol.winMessage.empty();
    // The remainder is 0 to 2, so one of the messages 1114 to 1116 is picked at random.
    const std::string words = ownWords ? rewardSymbol.winMessage : message(kMessageKizunaFirst + lrand48() % 3);
    SSUserDataManager::setWorkData(1, words.c_str());
    SSUserDataManager::setWorkData(2, message(kMessageKizuna2).c_str());
    const int number = getEventID() >= 1 ? kAnimKizunaEvent : kAnimKizuna;
    const char* const* images = nullptr;
    // The picture's name comes with the symbol's data, so it is used only as a plain file name,
    // and only together with the symbol's own words.
    if (ownWords && zephraBase::IO::PlainFileName::isPlain(rewardSymbol.winImage.c_str())) {
        // The name is swapped in a copy of the animation's image list, so the copy has to be made
        // before the replacement.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(number));
        SSimageListTemp::Replace_Name("navi_kagami_tex.png", rewardSymbol.winImage.c_str());
        images = SSimageListTemp::Get_ImageList();
    }
    play(this, mapContainer, kSlotReward, number, images, middleOf(mapContainer), kZReward,
         callfunc_selector(SceneQuest::setKizunaUpEnd));
}

void SceneQuest::setKizunaUpEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
    const ChipInfo::Drop& d = rewardSymbol.drop;
    // An id of 0 stands for no drop.
    if (d.id != 0) _Add_Card(d.sequence, d.type, d.name, d.rarity, d.id, d.exp, d.quantity, d.hash);
    _Display_QuestInfo();
    state = State(&SceneQuest::setEncounter);
}

// ---------------------------------------------------------------- a greeting's ticket

void SceneQuest::getTicket() {
    // Unlike the other rewards this one has no end method, so the ticket is recorded and displayed
    // before the animation starts.
    const SymbolInfo s = symbolHere();
    if (!s.found) Print_Msg(3, kSourcePath, __LINE__, "ticket with no symbol on the square: default words, no drop");
    const ChipInfo::Drop& d = s.drop;
    const std::string words =
        MessageFormat::fill(r4MessageManager::Get_Message(kMessageTicket), "獲得了「%s」！", {MessageFormat::Arg(d.name)});
    SSUserDataManager::setWorkData(1, words.c_str());
    // A ticket is one, whatever the drop says.
    if (s.found && d.id != 0) _Add_Card(d.sequence, d.type, d.name, d.rarity, d.id, d.exp, 1, d.hash);
    _Display_QuestInfo();
    const ItemInfo item = UtilFunc::getItemInfo(d.id);
    const char* const* images = nullptr;
    // The ticket shows the item's large picture when the item has one; otherwise the animation
    // keeps its own image list.
    if (d.id != 0 && !item.largeImage.empty()) {
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimTicket));
        SSimageListTemp::Replace_Name("item_00000_l1.jpg", item.largeImage.c_str());
        images = SSimageListTemp::Get_ImageList();
    }
    const kite::Size size = mapContainer ? mapContainer->getContentSize() : kite::Size();
    // Three quarters across and halfway up: a container 320 wide puts it at 240, the same as the
    // fallback.
    const kite::Vec2 at(size.width > 0 ? size.width * 0.75f : 240, size.height > 0 ? size.height / 2 : 102.5f);
    // It stays until the next step slides the greeting away.
    play(this, mapContainer, kSlotReward, kAnimTicket, images, at, kZReward, nullptr);
    _Pop_Message(kTicketBalloon);
}

// ---------------------------------------------------------------- the miko's farewell

void SceneQuest::setMikoByeBye() {
    // Picks one of the messages 1118 to 1120; the text must be in place before the player is
    // loaded.
    SSUserDataManager::setWorkData(1, message(kMessageMikoFirst + lrand48() % 3).c_str());
    play(this, mapContainer, kSlotReward, kAnimMikoBye, nullptr, middleOf(mapContainer), kZReward,
         callfunc_selector(SceneQuest::setMikoByeByeEnd));
}

// Nothing is given here: the animation is removed and the encounter goes on, the same way out as
// after the bond-up.
void SceneQuest::setMikoByeByeEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
    _Display_QuestInfo();
    state = State(&SceneQuest::setEncounter);
}

}  // namespace mivet
