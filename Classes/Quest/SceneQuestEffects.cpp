// What the quest map shows while the walk gains: a coloured square's effect
// flying up from the piece, the die square's roll into the battle effects
// (MasuEffect) and their icon bar, a square's drop shown and flown to its
// counter, the AP recovery item, the purple square's random effect, the
// EXP of each square reached, the level-up display and the great success.
//
// Every presentation goes on from its animation's end callback. One whose
// animation cannot be loaded is logged and goes on at once: the arrival
// chain waits on these ends (levelUpPending, successPending), so a missing
// file must never leave the walk standing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Animation/LevelUpRows.h"
#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Quest/QuestGainRules.h"
#include "Quest/SceneQuest.h"
#include "Widgets/MoveToX.h"
#include "Widgets/MoveToY.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// Animations (data number) and the slots they play in.
constexpr int kAnimExp = 7, kSlotExp = 1;
constexpr int kAnimLevelUpText = 10, kSlotLevelUpText = 3;
constexpr int kAnimMasuEffect = 11;
constexpr int kAnimApItem = 12;
constexpr int kAnimCardLost = 13, kSlotCardLost = 2;
constexpr int kAnimRandom = 21;
constexpr int kAnimLevelUp = 24, kSlotLevelUp = 2;
constexpr int kAnimToList = 29;
constexpr int kAnimToEventCounter = 31;
constexpr int kAnimSuccess = 32, kAnimSuccessTutorial = 46, kSlotSuccess = 1;
constexpr int kAnimRoll = 216, kSlotRoll = 216;
// The coloured square's flight, the drop display, the AP item, the random effect and the fly-ins
// to the counters or the bar share this slot, so they are played one after another, each going on
// from the end of the last.
constexpr int kSlotEffect = 4;
constexpr int kZEffect = 5;
constexpr int kZMapEffect = 3;
constexpr int kUVTableColours = 1;
// Must be the current table before the rolled cell is swapped in; the coloured effects select
// kUVTableColours before their own swaps.
constexpr int kUVTableRoll = 12;
constexpr int kJingleLevelUp = 7;
// Texts.
constexpr int kMessageApItem = 1024;
constexpr int kMessageRollFirst = 1246;  // + the rolled effect
// The tutorial guide's lines.
constexpr int kGuideItem[3] = {11, 12, 13};
constexpr int kGuideCard[3] = {1, 2, 3};
constexpr int kGuideLevelUp[4] = {7, 8, 9, 10};
constexpr int kGuideSuccess[3] = {14, 15, 16};
// The icon bar of the held effects, and where each slot's icon and fly-in stand.
const kite::Vec2 kBarShown(275, 254), kBarHidden(640, 254);
// Slot 0 stands rightmost and each further slot 18 to its left. Both tables step alike, so fly-in
// x minus icon x is 238 for every slot (310 - 72, 256 - 18). The icon positions are relative to
// the bar, the fly-in positions to effectLayer; change them together.
constexpr float kSlotFlyX[4] = {310, 292, 274, 256};
constexpr float kSlotIconX[4] = {72, 54, 36, 18};
constexpr float kSlotY = 254, kIconY = -2;
// The drop list's counters a drop flies to (items, normal cards, rare cards) and the event item's.
const kite::Vec2 kCounterAt[3] = {kite::Vec2(228, 442), kite::Vec2(260, 442), kite::Vec2(292, 442)};
const kite::Vec2 kEventCounterAt(55, 400);
// Names of the pictures inside the animations' image lists; Replace_Name puts the drop's or the
// card's own picture in their place before the load.
const char* const kItemPlaceholder = "item_00000_l1.jpg";
const char* const kCardPlaceholder = "fairy_00000000_c1.png";

kite::Size winSize() { return kite::Director::getInstance()->getWinSize(); }
// On a 320 by 480 window this gives (160, 350).
kite::Vec2 effectCentre() {
    const kite::Size w = winSize();
    return kite::Vec2(w.width / 2, 0.75f * w.height - 10);
}

// The square colour a coloured square's effect takes (types 4 to 11).
const char* squareColour(int type) {
    switch (type) {
        case 4: case 5: return "masu_effect_yellow";
        case 6: case 7: return "masu_effect_blue";
        case 8: case 9: return "masu_effect_green";
        case 10: return "masu_effect_pink";
        // Type 11 lands here, and so does any type outside 4 to 11.
        default: return "masu_effect_purple";
    }
}

// Every child of that tag goes: several fly-ins of one tag may stand at once.
void removeAll(kite::Node* parent, int tag) {
    // A null parent is accepted, so callers can pass effectLayer without testing it.
    if (!parent) return;
    while (parent->getChildByTag(tag)) parent->removeChildByTag(tag, true);
}

std::string message(int id) {
    // A null from the message manager becomes an empty text, because building a std::string from a
    // null pointer is undefined.
    const char* m = r4MessageManager::Get_Message(id);
    return m ? m : "";
}

}  // namespace

// Loads the data into the slot, adds the player to the parent and returns it. A null return means
// the end callback has already run, inside this call, and may have changed state or started the
// next presentation. A caller that gets null must therefore not touch the slot or go on by itself.
// A null end is allowed for a player nobody waits on.
SSPlayer* SceneQuest::playEffect(kite::Node* parent, int slot, int data, const char* const* images, const kite::Vec2& at,
                                 int z, int tag, kite::SEL_CallFunc end) {
    // The parent is tested before the load, so a missing layer takes the same way out as a missing
    // animation.
    SSPlayer* p = parent ? SSController::load(slot, data, images) : nullptr;
    if (!p) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        if (end) (this->*end)();
        return nullptr;
    }
    p->setPosition(at);
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    if (end) p->Set_EndCallback(this, end);
    parent->addChild(p, z, tag);
    return p;
}

// ---------------------------------------------------------------- a coloured square

void SceneQuest::_Set_MasuEffect(int type) {
    // Stored before anything can fail: masuEffectEnd chooses what follows from it, and the failure
    // path below calls that method at once.
    effectSquareType = type;
    SSPlayer* p = effectLayer ? SSController::load(kSlotEffect, kAnimMasuEffect, nullptr) : nullptr;
    // The fully transparent holder carries the flight. Moving and scaling act on it, while the
    // player inside runs its own animation undisturbed.
    kite::LayerColor* holder = p ? kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), 100, 100) : nullptr;
    if (!p || !holder) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        masuEffectEnd();
        return;
    }
    SSUVController::Set_UVTable(kUVTableColours);
    // The animation's cells are the yellow ones. Type 8 swaps in masu_effect_green; for types 4
    // and 5 the name is replaced by itself.
    SSUVController::Set_UVChange(kSlotEffect, "masu_effect_yellow", squareColour(type));
    p->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuest::masuEffectEnd));
    holder->addChild(p);
    // From the piece, where the player sees it on the map, up to the screen's upper middle.
    kite::Vec2 from = effectCentre();
    if (chip && chip->current && chip->current->sprite && chip->current->sprite->getParent()) {
        // The piece's position is relative to its parent, so it is the parent that converts it to
        // world coordinates. Without a piece on the map the flight starts from effectCentre.
        kite::Node* piece = chip->current->sprite;
        from = piece->getParent()->convertToWorldSpace(piece->getPosition());
    }
    holder->setAnchorPoint(kite::Vec2(0, 0));
    holder->setScale(0.3f);
    holder->setPosition(from);
    const kite::Size w = winSize();
    const kite::Vec2 to(w.width / 2, 0.75f * w.height - 20);
    // X and Y move as separate actions so that each can have its own easing; Spawn runs them
    // together with the growth from 0.3 to 1.2. On a 320 by 480 window the flight ends at (160,
    // 340), 10 below effectCentre.
    holder->runAction(kite::Spawn::create(kite::ScaleTo::create(0.65f, 1.2f),
                                          kite::EaseIn::create(MoveToX::create(0.75f, to), 1.0f),
                                          kite::EaseBackOut::create(MoveToY::create(0.75f, to)), nullptr));
    removeAll(effectLayer, kTagEncounter);
    effectLayer->addChild(holder, kZEffect, kTagEncounter);
}

// Branches on the type stored by _Set_MasuEffect: 9 rolls the die, 10 gives the AP item, 11 plays
// the random effect, and the rest, type 8 included, show the square's drop. Each branch leads in
// the end to a method that sets state again, which is what moves the walk on.
void SceneQuest::masuEffectEnd() {
    removeAll(effectLayer, kTagEncounter);
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    SSUserDataManager::Clear_AllTag(this);
    // A copy of the square under the piece. Without a chip it is an empty ChipInfo, whose drop
    // type is empty, so _Get_CardEffect goes straight to its end.
    const ChipInfo here = chip ? _Get_Chip(chip->current->x, chip->current->y) : ChipInfo();
    switch (effectSquareType) {
        case 9:
            removeDeckChara();
            slideOutFriendPop();
            _Chip_MasuEffectSet();
            break;
        case 10:
            effectChip = here;
            _Set_ApEffect();
            break;
        case 11:
            removeDeckChara();
            slideOutFriendPop();
            _Chip_RandEffectSet();
            break;
        default:
            _Get_CardEffect(here);
            break;
    }
}

// ---------------------------------------------------------------- the die square's battle effects

int SceneQuest::_Get_RandMasu(bool first) {
    // The random source is handed in as a callable, so the choice itself stays in QuestGainRules
    // and draws its numbers only through it.
    return QuestGainRules::randMasu(questInfo->masuEffects, first, [] { return lrand48(); });
}

void SceneQuest::_Chip_MasuEffectSet() {
    int32_t* slots = questInfo->masuEffects;
    // The slot is picked before the roll is written, while the array still shows which slots are
    // taken. A first slot of 0 tells the roll that no effect is held yet.
    effectRollSlot = QuestGainRules::masuSlot(slots);
    effectRoll = _Get_RandMasu(slots[0] == 0);
    // The new effect is held from here on, before its animation has played. A clear-all roll is
    // not written into a slot; the held effects stay until _Clear_MasuEffect empties them when the
    // roll ends.
    if (effectRoll != QuestGainRules::kClearAll) slots[effectRollSlot] = effectRoll;
    // A roll of 3 takes message 1249 (1246 + 3). The text is set before the player is loaded.
    SSUserDataManager::setWorkData(1, message(kMessageRollFirst + effectRoll).c_str());
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter2);
    const kite::Size w = winSize();
    // On failure masuEffectRollEnd has already run inside playEffect, so the return skips the cell
    // swap for a roll that is not on screen.
    if (!playEffect(effectLayer, kSlotRoll, kAnimRoll, nullptr, kite::Vec2(w.width / 2, 0.75f * w.height - 10), kZEffect,
                    kTagEncounter2, callfunc_selector(SceneQuest::masuEffectRollEnd)))
        return;
    char cell[16];
    // A roll of 3 gives the cell name masu3, which takes the place of masu_point_01_1 in the slot
    // just loaded.
    std::snprintf(cell, sizeof cell, "masu%d", effectRoll);
    SSUVController::Set_UVTable(kUVTableRoll);
    SSUVController::Set_UVChangeEx(kSlotRoll, "masu_point_01_1", cell);
}

void SceneQuest::masuEffectRollEnd() {
    // Clear-all was never stored, so it has no icon to add; the bar is emptied instead.
    if (effectRoll == QuestGainRules::kClearAll) {
        _Clear_MasuEffect();
        return;
    }
    // An effect in slot 0 means the bar was empty and stood hidden, so it slides in. With a later
    // slot it is already shown or on its way.
    if (effectRollSlot == 0)
        if (kite::Node* bar = getChildByTag(kTagMasuBar)) {
            // A slide-out left running by _Clear_MasuEffect would move the bar against the new
            // slide.
            bar->stopAllActions();
            bar->runAction(kite::MoveTo::create(1.5f, kBarShown));
        }
    _Chip_MasuEffect();
}

void SceneQuest::_Chip_MasuEffect() {
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter2);
    int index = -1;
    // The scan keeps the highest occupied slot: with 3, 5, 0, 0 it ends at index 1, the slot
    // filled last when they fill from the front.
    for (int i = 0; i < 4; ++i)
        if (questInfo->masuEffects[i] != 0) index = i;
    if (index < 0) {
        // Nothing to show; the walk goes on rather than stand.
        Print_Msg(2, kSourcePath, __LINE__, "Chip_DiceEffect index = %d error", index);
        _Set_ApEffectEnd();
        return;
    }
    if (kite::Node* bar = getChildByTag(kTagMasuBar)) {
        char name[32];
        // Effect 5 gives mapicon05.png. The leading zero is fixed in the format, so the name has
        // two digits only for effects below 10.
        std::snprintf(name, sizeof name, "mapicon0%d.png", questInfo->masuEffects[index]);
        // Icons are tagged slot + 1, and _Clear_MasuEffect removes them by the same sum. An icon
        // already standing in the slot goes first, so two never overlap.
        bar->removeChildByTag(index + 1);
        if (kite::Sprite* icon = makeSprite(name)) {
            icon->setAnchorPoint(kite::Vec2(0, 0));
            icon->setPosition(kSlotIconX[index], kIconY);
            bar->addChild(icon, 0, index + 1);
        }
    }
    // The return value can be ignored: if the load fails, playEffect calls _Set_ApEffectEnd itself
    // and the walk goes on.
    playEffect(effectLayer, kSlotEffect, kAnimToList, nullptr, kite::Vec2(kSlotFlyX[index], kSlotY), kZEffect,
               kTagEncounter, callfunc_selector(SceneQuest::_Set_ApEffectEnd));
}

void SceneQuest::_Clear_MasuEffect() {
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter2);
    kite::Node* bar = getChildByTag(kTagMasuBar);
    bool ends = false;  // the first fly-in goes on with the walk
    for (int i = 0; i < 4; ++i) {
        // Empty slots have neither an icon nor a fly-in.
        if (questInfo->masuEffects[i] == 0) continue;
        questInfo->masuEffects[i] = 0;
        if (bar) bar->removeChildByTag(i + 1);
        // Only the first fly-in carries the end callback, or the walk would be moved on once per
        // held effect. The fly-ins share one tag, which is why _Set_ApEffectEnd removes them with
        // removeAll and not with a single removal.
        playEffect(effectLayer, kSlotEffect, kAnimToList, nullptr, kite::Vec2(kSlotFlyX[i], kSlotY), kZEffect,
                   kTagEncounter, ends ? nullptr : callfunc_selector(SceneQuest::_Set_ApEffectEnd));
        // Set even if the load failed, because playEffect has then run the callback already.
        ends = true;
    }
    if (bar) {
        bar->stopAllActions();
        bar->runAction(kite::MoveTo::create(1.5f, kBarHidden));
    }
    // With no effect held, no fly-in was started and nothing else would call the end.
    if (!ends) _Set_ApEffectEnd();
}

// Common end of the AP item, the die's fly-in and the clearing of the bar. It records no drop;
// handing state to _Get_ClassFunc is what continues the walk.
void SceneQuest::_Set_ApEffectEnd() {
    removeAll(effectLayer, kTagEncounter);
    _Display_QuestInfo();
    state = State(&SceneQuest::_Get_ClassFunc);
}

// ---------------------------------------------------------------- a square's drop

void SceneQuest::_Get_CardEffect(const ChipInfo& at) {
    // Kept because cardGetEffectEnd reads the drop from here after the animations, when the
    // argument is gone.
    effectChip = at;
    if (at.drop.type.empty()) {
        cardGetEffectEnd();
        return;
    }
    const int squareType = chip && chip->current ? chip->current->type : 0;
    // The whole presentation is decided in this one result: message, animation, colour, counter,
    // and whether the drop is an item or the event's item. The callbacks that follow read it
    // again, so it must stay unchanged until the drop has landed.
    effectShow = QuestGainRules::dropShow(squareType, at.drop.type, at.drop.rarity, at.drop.id, getEventItemID(),
                                          tutorialRunning);
    std::string text;
    // This message has a place for the drop's name; the other ones are shown as they stand.
    if (effectShow.message == 1044)
        text = MessageFormat::fill(r4MessageManager::Get_Message(1044), "獲得了「%s」！", {MessageFormat::Arg(at.drop.name)});
    else
        text = message(effectShow.message);
    // Work data 1 is shared by the presentations of this map, so the text is set anew before each
    // load that shows one.
    SSUserDataManager::setWorkData(1, text.c_str());
    const char* const* images = nullptr;
    if (effectShow.item) {
        const std::string large = UtilFunc::getItemInfo(at.drop.id).largeImage;
        // The replacement is made in the temporary list. That list is shared, so copy, replace and
        // load must follow one another with no other Copy_List between them.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(effectShow.animation));
        SSimageListTemp::Replace_Name(kItemPlaceholder, large.c_str());
        images = SSimageListTemp::Get_ImageList();
    }
    if (tutorialRunning && tutorialGuide) {
        const int* lines = effectShow.item ? kGuideItem : kGuideCard;
        tutorialGuide->setWindowPos(2);
        tutorialGuide->setBackground(1);
        // The lines are queued in order before start. The drop's animation below is started
        // without waiting for the guide.
        for (int i = 0; i < 3; ++i) tutorialGuide->setMesRequest(guideCharacterId, lines[i]);
        tutorialGuide->start();
    }
    removeAll(effectLayer, kTagEncounter);
    // Without the animation the drop is stored at once.
    if (!playEffect(effectLayer, kSlotEffect, effectShow.animation, images, effectCentre(), kZEffect, kTagEncounter,
                    effectShow.eventItem ? callfunc_selector(SceneQuest::specialGetEffectGoList)
                                         : callfunc_selector(SceneQuest::cardGetEffectGoList)))
        return;
    SSUVController::Set_UVTable(kUVTableColours);
    // The colour is a suffix put behind five part names: with _blue, masu_star_yellow becomes
    // masu_star_blue, and likewise the others. For _yellow the cells are already right.
    if (std::string(effectShow.colour) != "_yellow")
        for (const char* part : {"masu_point", "masu_effect", "masu_effect2", "masu_star", "masu_trail"})
            SSUVController::Set_UVChange(kSlotEffect, (std::string(part) + "_yellow").c_str(),
                                         (std::string(part) + effectShow.colour).c_str());
}

void SceneQuest::cardGetEffectGoList() {
    // The display must be gone before the fly-in starts, since both use the same slot and tag.
    removeAll(effectLayer, kTagEncounter);
    // The counter chosen by dropShow indexes kCounterAt, so that table's order must match the
    // counter numbers of QuestGainRules: 0 to 2 for items, normal cards and rare cards.
    playEffect(effectLayer, kSlotEffect, kAnimToList, nullptr, kCounterAt[effectShow.counter], kZEffect, kTagEncounter,
               callfunc_selector(SceneQuest::cardGetEffectEnd));
}

void SceneQuest::specialGetEffectGoList() {
    removeAll(effectLayer, kTagEncounter);
    // Differs from cardGetEffectGoList in the animation and the target; both meet again in
    // cardGetEffectEnd, where the drop is recorded.
    playEffect(effectLayer, kSlotEffect, kAnimToEventCounter, nullptr, kEventCounterAt, kZEffect, kTagEncounter,
               callfunc_selector(SceneQuest::cardGetEffectEnd));
}

void SceneQuest::cardGetEffectEnd() {
    // A chip without a drop adds nothing: an empty entry would reach the
    // finish call as a drop.
    const ChipInfo::Drop& d = effectChip.drop;
    // The drop is recorded here, at the end of the flight, and before _Display_QuestInfo, so the
    // refresh already includes it.
    if (!d.type.empty()) _Add_Card(d.sequence, d.type, d.name, d.rarity, d.id, d.exp, d.quantity, d.hash);
    removeAll(effectLayer, kTagEncounter);
    _Display_QuestInfo();
    state = State(&SceneQuest::_Get_ClassFunc);
}

// ---------------------------------------------------------------- the AP recovery item

void SceneQuest::_Set_ApEffect() {
    SSUserDataManager::setWorkData(1, message(kMessageApItem).c_str());
    // Read from effectChip, which callers must set before calling this method.
    const ChipInfo::Drop& d = effectChip.drop;
    // Recorded as a drop at once; the AP itself is the server's to give.
    _Add_Card(d.sequence, d.type, d.name, d.rarity, d.id, d.exp, d.quantity, d.hash);
    const std::string large = UtilFunc::getItemInfo(d.id).largeImage;
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimApItem));
    SSimageListTemp::Replace_Name(kItemPlaceholder, large.c_str());
    removeAll(effectLayer, kTagEncounter);
    // If the animation is missing, _Set_ApEffectGo runs at once and the fly-in to the item counter
    // is still tried.
    playEffect(effectLayer, kSlotEffect, kAnimApItem, SSimageListTemp::Get_ImageList(), effectCentre(), kZEffect,
               kTagEncounter, callfunc_selector(SceneQuest::_Set_ApEffectGo));
}

void SceneQuest::_Set_ApEffectGo() {
    removeAll(effectLayer, kTagEncounter);
    playEffect(effectLayer, kSlotEffect, kAnimToList, nullptr, kCounterAt[QuestGainRules::COUNTER_ITEM], kZEffect,
               kTagEncounter, callfunc_selector(SceneQuest::_Set_ApEffectEnd));
}

// ---------------------------------------------------------------- the random effect

void SceneQuest::_Chip_RandEffectSet() {
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter2);
    // Plays the animation before the outcome. The outcome is not drawn here: _Chip_RandEffect
    // reads it from the square's data when this ends.
    playEffect(effectLayer, kSlotEffect, kAnimRandom, nullptr, effectCentre(), kZEffect, kTagEncounter2,
               callfunc_selector(SceneQuest::_Chip_RandEffect));
}

// Reached from the end of the random animation and, for a random event square, directly from
// _Get_ChipEvent without that animation.
void SceneQuest::_Chip_RandEffect() {
    if (effectLayer) effectLayer->removeChildByTag(kTagEncounter2);
    const ChipInfo here = chip ? _Get_Chip(chip->current->x, chip->current->y) : ChipInfo();
    switch (here.dropKind) {
        case ChipInfo::DROP_CARD:
        case ChipInfo::DROP_OVAL:
        case ChipInfo::DROP_ITEM:
            _Get_CardEffect(here);
            break;
        case ChipInfo::DROP_AP_ITEM:
            // _Set_ApEffect takes no argument, so the square is passed through this field;
            // _Get_CardEffect stores its own.
            effectChip = here;
            _Set_ApEffect();
            break;
        default:
            _Set_DeckChara(8);
            // No presentation follows a square without a drop kind, so the next step is set here
            // and not by an end callback.
            state = State(&SceneQuest::_Get_ClassFunc);
            break;
    }
}

// ---------------------------------------------------------------- a card lost (nothing selects it yet)

void SceneQuest::setCardLostEffect() {
    if (kite::Node* map = mapLayer) {
        std::vector<kite::FiniteTimeAction*> shakes;
        // Three swings of 10 to the right and back, 0.2 seconds each way: 1.2 seconds in all. The
        // moves are relative and cancel out, so the map ends where it stood.
        for (int i = 0; i < 3; ++i) {
            shakes.push_back(kite::MoveBy::create(0.2f, kite::Vec2(10, 0)));
            shakes.push_back(kite::MoveBy::create(0.2f, kite::Vec2(-10, 0)));
        }
        map->runAction(kite::Sequence::create(shakes));
    }
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
    // Without a container the size is zero and unused: playEffect gets a null parent and calls
    // cardLostEffectEnd at once.
    const kite::Size size = mapContainer ? mapContainer->getContentSize() : kite::Size();
    playEffect(mapContainer, kSlotCardLost, kAnimCardLost, nullptr, kite::Vec2(size.width / 2, size.height / 2),
               kZMapEffect, kTagEncounter, callfunc_selector(SceneQuest::cardLostEffectEnd));
}

void SceneQuest::cardLostEffectEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
    // A negative count is treated as an empty list, which leaves the drops untouched.
    const int n = questInfo->cardCount < 0 ? 0 : questInfo->cardCount;
    if (n > 0) {
        // One of the last six drops goes; the ones after it close up.
        const int window = n < 6 ? n : 6;
        // With 10 drops the window is 6 and the index falls between 4 and 9; with 3 drops it falls
        // between 0 and 2.
        const int lost = n - 1 - static_cast<int>(lrand48() % window);
        for (int i = lost; i + 1 < n; ++i) questInfo->cards[i] = questInfo->cards[i + 1];
        // After the shift the last entry stands twice; the freed one is reset before the count
        // drops.
        questInfo->cards[n - 1] = QuestInfo_::Card();
        questInfo->cardCount = n - 1;
    }
    _Display_QuestInfo();
    state = State(&SceneQuest::_Get_ClassFunc);
}

// ---------------------------------------------------------------- EXP and the level-up display

void SceneQuest::_Exp_EffectStart(int exp, int point) {
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    SSUserDataManager::Clear_AllTag(this);
    removeAll(this, kTagEncounter);
    // The EXP is added before its animation starts, and levelUpPending is tested after it, so a
    // level-up caused by this gain is already seen.
    _Add_Exp(exp, point);
    _Display_QuestInfo();
    // A level-up while the greeting box is open is shown by nobody.
    if (levelUpPending() && effectLayer && effectLayer->getChildByTag(kTagGreetingBox)) levelUpPending() = false;
    // With no EXP and no points the player is only hidden, not skipped: it still runs, so
    // _Exp_EffectEnd is reached in the same way.
    if (SSPlayer* p = playEffect(mapContainer, kSlotExp, kAnimExp, nullptr, kite::Vec2(winSize().width / 2, 52),
                                 kZMapEffect, kTagExpAnimation, callfunc_selector(SceneQuest::_Exp_EffectEnd)))
        p->setVisible(exp != 0 || point != 0);
}

void SceneQuest::_Exp_EffectEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    _Display_QuestInfo();
    // A level-up waits for the EXP animation to finish, then takes over; its own end resumes the
    // arrival chain.
    if (levelUpPending()) _LevelUp_EffectStart();
}

void SceneQuest::_LevelUp_EffectStart() {
    // levelUpData holds the four values before the level-up in words 0 to 3 and the same four, in
    // the same order, in words 4 to 7.
    enum { kStaminaBefore = 0, kLineCostBefore, kFellowBefore, kLevelBefore, kStaminaAfter, kLineCostAfter,
           kFellowAfter, kLevelAfter };
    const int32_t* words = questInfo->levelUpData;
    const std::string picture = [&] {
        // The picture is that of the card in slot 1 of the quest's deck. A null name becomes an
        // empty string before it reaches Replace_Name.
        const char* name = UtilFunc::getFairyFilename(userDeck.slot(questInfo->deckIndex, 1).userFairyId,
                                                      UtilFunc::CARD_SIZE_C1);
        return std::string(name ? name : "");
    }();
    SSPlayer* p = nullptr;
    if (mapContainer) {
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimLevelUp));
        SSimageListTemp::Replace_Name(kCardPlaceholder, picture.c_str());
        p = SSController::load(kSlotLevelUp, kAnimLevelUp, SSimageListTemp::Get_ImageList());
    }
    if (!p) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        // Nothing will call the end callback, so the flags are cleared and the arrival chain
        // resumed from here; otherwise it would wait on levelUpPending.
        deleteFriendPopChara2();
        return;
    }
    // Fills the rows of the slot loaded just above, so it has to come after the load.
    LevelUpRows::show(kSlotLevelUp,
                      {words[kStaminaBefore], words[kLineCostBefore], words[kFellowBefore], words[kLevelBefore]},
                      {words[kStaminaAfter], words[kLineCostAfter], words[kFellowAfter], words[kLevelAfter]});
    const kite::Size size = mapContainer->getContentSize();
    p->setPosition(size.width / 2, size.height / 2);
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuest::_LevelUp_EffectEnd));
    mapContainer->removeChildByTag(kTagLevelUp);
    mapContainer->addChild(p, kZMapEffect, kTagLevelUp);
    // The text is an extra: if it cannot be loaded, the display runs without it. It has no end
    // callback and is taken away by _LevelUp_EffectEnd.
    if (SSPlayer* text = SSController::load(kSlotLevelUpText, kAnimLevelUpText, nullptr)) {
        text->setPosition(winSize().width / 2, 8);
        text->setLoop(1);
        mapContainer->removeChildByTag(kTagLevelUpText);
        mapContainer->addChild(text, kZMapEffect, kTagLevelUpText);
    }
    if (tutorialRunning && tutorialGuide) {
        tutorialGuide->setWindowPos(2);
        tutorialGuide->setBackground(1);
        for (int line : kGuideLevelUp) tutorialGuide->setMesRequest(guideCharacterId, line);
        tutorialGuide->start();
    }
    // _LevelUp_EffectEnd starts the music again, except in the tutorial.
    AppSoundPlayer::stopBGM();
    AppSoundPlayer::playJINGLE(kJingleLevelUp);
}

void SceneQuest::_LevelUp_EffectEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagLevelUpText);
    _Display_QuestInfo();
    // The greeting's slide-out ends a running display; with no box to
    // slide (or a slide that leaves it), it ends here.
    slideOutFriendPop();
    // The tag shows whether the display is still standing. If slideOutFriendPop has already ended
    // it, calling again would resume the arrival chain twice.
    if (mapContainer && mapContainer->getChildByTag(kTagLevelUp)) deleteFriendPopChara2();
    if (!tutorialRunning) AppSoundPlayer::playBGM(questInfo->questTexts[2].c_str());
}

void SceneQuest::deleteFriendPopChara2() {
    if (mapContainer) {
        mapContainer->removeChildByTag(kTagLevelUp);
        mapContainer->removeChildByTag(kTagEncounter2);
    }
    // The event of the square the level-up came on is skipped; only an
    // event square takes the mark, which its own arrival clears: kept on
    // another square it would skip the next event square's event.
    const MapObj* square = !chip ? nullptr : chip->stops.empty() ? chip->current.get() : chip->stops.back();
    // While the piece still walks, the square is the last stop, where the arrival will happen;
    // otherwise it is the current one. This test must come before the flag is cleared below.
    if (levelUpPending() && square && square->type == QuestGainRules::kSquareEvent) chipEventDone() = true;
    levelUpPending() = false;
    // A level-up can follow the great success, and deleteDaiseikoChara2 then leaves this flag to
    // be cleared here.
    successPending() = false;
    resumeArrival();
}

void SceneQuest::resumeArrival() {
    // Still walking: the chain is not waiting yet, and the flags just
    // cleared let it pass when it gets there.
    if (!chip || !chip->stops.empty()) return;
    // A symbol put off by the interruption comes first. The mark is taken back as it is used, so
    // the next arrival does not repeat it.
    if (symbolDeferred()) {
        symbolDeferred() = false;
        state = State(&SceneQuest::setSymbolAfterInterrupt);
    } else {
        state = State(&SceneQuest::setMoveEffectForEncounter);
    }
}

// ---------------------------------------------------------------- the great success

void SceneQuest::setDaiseikoEffect() {
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    // Its EXP is the destination's, whether or not the piece is there yet.
    successChip = chip && !chip->stops.empty() ? _Get_Chip(chip->stops.back()->x, chip->stops.back()->y)
                  : chip ? _Get_Chip(chip->current->x, chip->current->y) : ChipInfo();
    const std::string picture = [&] {
        const char* name = UtilFunc::getFairyFilename(userDeck.slot(questInfo->deckIndex, 1).userFairyId,
                                                      UtilFunc::CARD_SIZE_C1);
        return std::string(name ? name : "");
    }();
    const int animation = tutorialRunning ? kAnimSuccessTutorial : kAnimSuccess;
    // The tutorial has its own animation, so the list is copied from whichever of the two will be
    // loaded.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(animation));
    SSimageListTemp::Replace_Name(kCardPlaceholder, picture.c_str());
    if (tutorialRunning && tutorialGuide) {
        for (int line : kGuideSuccess) tutorialGuide->setMesRequest(guideCharacterId, line);
        tutorialGuide->start();
    }
    if (mapContainer) mapContainer->removeChildByTag(kTagGreatSuccess);
    // On failure daiseikoEffectEnd has already been called inside playEffect, so the anchor is set
    // only on a player that exists.
    if (SSPlayer* p = playEffect(mapContainer, kSlotSuccess, animation, SSimageListTemp::Get_ImageList(),
                                 kite::Vec2(winSize().width / 2, 102), kZMapEffect, kTagGreatSuccess,
                                 callfunc_selector(SceneQuest::daiseikoEffectEnd)))
        p->setAnchorPoint(kite::Vec2(0, 0));
}

void SceneQuest::daiseikoEffectEnd() {
    _Display_QuestInfo();
    slideOutFriendPop();
    // Goes on to the EXP in two steps: deleteDaiseikoChara removes the display, and
    // deleteDaiseikoChara2 books the gain after a short pause.
    deleteDaiseikoChara();
}

void SceneQuest::deleteDaiseikoChara() {
    if (mapContainer) mapContainer->removeChildByTag(kTagGreatSuccess);
    // The pause is an action of the scene itself, so it does not depend on the player that was
    // just removed.
    runAction(kite::Sequence::create(kite::DelayTime::create(0.2f),
                                     kite::CallFunc::create(this, callfunc_selector(SceneQuest::deleteDaiseikoChara2)),
                                     nullptr));
}

void SceneQuest::deleteDaiseikoChara2() {
    // Uses the square stored when the effect began, so the gain stays the destination's wherever
    // the piece is by now.
    _Add_Exp(successChip.exp, successChip.point);
    _Display_QuestInfo();
    if (levelUpPending()) {
        _LevelUp_EffectStart();
        // successPending stays set on this path: the level-up display ends in
        // deleteFriendPopChara2, which clears both flags and resumes the arrival. Resuming here
        // too would move on under the display.
        return;
    }
    successPending() = false;
    resumeArrival();
}

}  // namespace mivet
