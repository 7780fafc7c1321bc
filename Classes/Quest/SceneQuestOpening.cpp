// The quest map's opening (the cover, the start animation or the start
// script, the first save), the start of play, the die and the Go button.
#include <cstdio>
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestMapRules.h"
#include "Quest/SceneQuest.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// The player's lower-left based position on a 320 by 480 layout: x is half of 320, y is half of
// 480 plus 60, so 300.
const kite::Vec2 kOpeningAt(160, 240 + 60);  // the screen's centre raised by 60

}  // namespace

// A missing menu, a missing item or a child that is no MenuItem leaves everything as it is, so the
// script code can switch the drop list button without checking for it first.
void SceneQuest::setMenuItemEnabled(kite::Node* scene, int menuTag, int itemTag, bool on) {
    kite::Node* menu = scene->getChildByTag(menuTag);
    if (auto* item = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(itemTag)) : nullptr) item->setEnabled(on);
}

// A null parent is accepted on purpose: callers pass mapSprite() straight in, and that can be
// null.
void SceneQuest::show(kite::Node* parent, int tag, bool visible) {
    if (kite::Node* n = parent ? parent->getChildByTag(tag) : nullptr) n->setVisible(visible);
}

// ---------------------------------------------------------------- the opening

SceneQuest::State SceneQuest::setInitialEffect() {
    kite::Node* cover = getChildByTag(kTagWhiteCover);
    kite::Sprite* map = mapSprite();
    // Naming itself as the next state makes this a wait: it is tried again until both the cover
    // and the map exist. Nothing below has run by then, so the symbols and the fades are set up a
    // single time.
    if (!cover || !map) return State(&SceneQuest::setInitialEffect);
    setSymbols();
    // The flow goes on from the callback at the end of the cover's fade, 1.5 seconds later. The
    // picture and the map fade in over the same 1.5 seconds, so they are fully visible when it
    // runs.
    cover->runAction(kite::Sequence::create(
        kite::FadeOut::create(1.5f), kite::CallFunc::create(this, callfunc_selector(SceneQuest::setInitialEffectAnime)),
        nullptr));
    if (kite::Node* picture = mapContainer ? mapContainer->getChildByTag(kTagAreaPicture) : nullptr) {
        picture->setOpacity(0);
        picture->runAction(kite::FadeIn::create(1.5f));
    }
    map->setOpacity(0);
    map->runAction(kite::FadeIn::create(1.5f));
    // No handler is named here, because the next step comes from the cover's callback and not from
    // a state.
    return State();
}

// Plays the opening once and hands the flow to `then`. That happens through the player's end
// callback, or, when the player can't be loaded, directly and before this call returns.
void SceneQuest::playOpeningAnimation(kite::SEL_CallFunc then) {
    // One node at a time holds this tag. _Start and the tutorial branch remove the opening by it,
    // so a leftover must go before the new player is added.
    removeChildByTag(kTagEncounter);
    SSPlayer* p = SSController::load(kSlotOpening, kAnimOpening, nullptr);
    if (!p) {
        // Without its animation the opening goes on at once.
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        (this->*then)();
        return;
    }
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, then);
    p->setPosition(kOpeningAt);
    addChild(p, 0, kTagEncounter);
}

void SceneQuest::setInitialEffectAnime() {
    // questTexts[3] is the name of the start script. Without one, a fresh quest plays the start
    // animation now. With one, the flow goes straight to setInitialEffectEnd, which runs the
    // script first, and scriptRunWait plays the animation after it. A resumed quest plays neither
    // here.
    if (questInfo->questTexts[3].empty() && !resuming) {
        playOpeningAnimation(callfunc_selector(SceneQuest::setInitialEffectEnd));
        AppSoundPlayer::playJINGLE(getEventID() >= 1 ? kJingleEventStart : kJingleStart);
        vo_quest_start();
        return;
    }
    setInitialEffectEnd();
}

void SceneQuest::setInitialEffectEnd() {
    // A resumed quest leaves before the lines below, which would otherwise record and save it as
    // standing on the first square of a new start.
    if (resuming) {
        resumeOpeningEnd();
        return;
    }
    gameData* gd = gameData::getInstance();
    // The first square of the stage, saved: a restart from here plays on.
    questInfo->leaveReason = QUEST_LEAVE_ON_MAP;
    _Set_MapResumeData();
    const ChipInfo first = _Get_Chip(chip->current->x, chip->current->y);
    // The leave reason, the map data and the first square of the route are all set before the
    // quest is handed to the game data and saved. Moving the save up would store a quest without
    // them.
    _Set_RouteData(first.id, chip->current->x, chip->current->y);
    gd->Set_QuestResumeData(questInfo.get());
    gd->Save_QuestData(RESTORE_MAP_STARTED);
    // Three ways on: no script and no tutorial starts play at once; a tutorial goes through the
    // guide, even if a script is named; otherwise the script runs.
    if (questInfo->questTexts[3].empty() || tutorialRunning) {
        if (!tutorialRunning) {
            _Start();
            return;
        }
        removeChildByTag(kTagEncounter);
        show(this, kTagDarkMapCover, false);
        show(mapSprite(), kTagSquareLayer, true);
        setMoveEffectForMap();
        // With a guide, _Start is handed over as its function request after the message request,
        // so play waits for the guide. Without one nobody would call it, so it is called here.
        if (tutorialGuide) {
            tutorialGuide->setMesRequest(guideCharacterId, 0);
            tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::_Start));
            tutorialGuide->start();
        } else {
            _Start();
        }
        // _Start leaves the music alone while the tutorial runs, so this branch has to start it.
        AppSoundPlayer::playBGM(questInfo->questTexts[2].c_str());
        if (mapScrollView) mapScrollView->setTouchEnabled(true);
        return;
    }
    removeChildByTag(kTagEncounter);
    _Set_ScriptRun();
    // This method is reached from an action or animation callback and not as a state handler, so
    // the next state is assigned instead of returned.
    state = State(&SceneQuest::scriptRunWait);
}

// Frees any earlier script layer first, then keeps the new one in scriptLayer, which scriptRunWait
// polls and frees. An empty name or a failed load skips Load_Script, but the layer is still
// started.
void SceneQuest::_Set_ScriptRun() {
    freeScript(scriptLayer);
    scriptLayer = new ScriptLayer();
    scriptLayer->create();
    scriptLayer->setPosition(0, -9);
    if (mapContainer) mapContainer->addChild(scriptLayer, 3, kTagScript);
    const std::string& name = questInfo->questTexts[3];
    if (!name.empty()) {
        int size = 0;
        if (unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, name.c_str(), size))
            scriptLayer->Load_Script(bytes, size);
    }
    scriptLayer->Start();
    // For the script's time the title is dimmed to 64 of 255, the drop list button is off and the
    // squares are hidden under the dark cover. scriptRunWait undoes the first two, _Start the
    // other two; a new change here needs its counterpart there.
    if (kite::Node* title = getChildByTag(kTagTitle)) title->setOpacity(64);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, false);
    show(this, kTagDarkMapCover, true);
    show(mapSprite(), kTagSquareLayer, false);
}

SceneQuest::State SceneQuest::scriptRunWait() {
    if (!scriptLayer) return State();
    // Polled until the script reports its end. The layer is freed further down, after this last
    // question to it.
    if (!scriptLayer->Check_End()) return State(&SceneQuest::scriptRunWait);
    playOpeningAnimation(callfunc_selector(SceneQuest::_Start));
    AppSoundPlayer::playJINGLE(getEventID() >= 1 ? kJingleEventStart : kJingleStart);
    vo_quest_start();
    freeScript(scriptLayer);
    if (kite::Node* title = getChildByTag(kTagTitle)) title->setOpacity(255);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, true);
    if (mapScrollView) mapScrollView->setTouchEnabled(true);
    return State(&SceneQuest::setIdle);
}

// The common end of the opening's ways: called directly, by the tutorial guide or at the end of
// the start animation. It allows map touches, clears the opening's player and cover, and picks the
// first state of play.
void SceneQuest::_Start() {
    mapTouch = true;
    removeChildByTag(kTagEncounter);
    setMoveEffectForMap();
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
    if (!tutorialRunning) AppSoundPlayer::playBGM(questInfo->questTexts[2].c_str());
    if (mapScrollView) mapScrollView->setTouchEnabled(true);
    // No steps left means the player has to roll, so the Go button is shown and the scene idles.
    // With diceLeft at 3, say, the die is already cast and the walk goes on without a new roll.
    if (questInfo->diceLeft < 1) {
        _Go_AnimeStart();
        state = State(&SceneQuest::setIdle);
    } else {
        state = State(&SceneQuest::_Set_MovePoint);
    }
}

// Scrolls the map to the last entry of the chip's stops within one second.
void SceneQuest::setMoveEffectForMap() {
    if (!mapScrollView) return;
    const float content = mapScrollView->getContentSize().height;
    const float view = mapScrollView->getViewSize().height;
    kite::Sprite* map = mapSprite();
    float y;
    // The list, its sprite and the map are all checked before use; if one is missing, the offset
    // is worked out from position 0 and scale 0 instead.
    if (chip && !chip->stops.empty() && chip->stops.back()->sprite && map)
        y = QuestMapRules::scrollOffsetFor(chip->stops.back()->sprite->getPositionY(), map->getScaleY(), content, view);
    else
        y = QuestMapRules::scrollOffsetFor(0, 0, content, view);
    // Starting from the present offset keeps x as it is, so the scroll is purely vertical.
    kite::Vec2 offset = mapScrollView->getContentOffset();
    offset.y = y;
    mapScrollView->setContentOffsetInDuration(offset, 1.0f);
}

// A node that is no SSPlayer becomes a null pointer in the cast and is passed on as such.
void SceneQuest::userDataCallback(kite::Node* node, void* data) {
    SSUserDataManager::userDataCtrl(this, dynamic_cast<SSPlayer*>(node), static_cast<const SSUserData*>(data));
}

// ---------------------------------------------------------------- the die

void SceneQuest::_Dice_AnimeStart() {
    // The remainder is 0 to 5, so adding 1 gives 1 to 6: a remainder of 5 rolls a 6. The result is
    // stored before the animation, which merely shows it.
    questInfo->diceLeft = static_cast<int32_t>(lrand48() % 6 + 1);
    auto* die = dynamic_cast<SSPlayer*>(getChildByTag(kTagDie));
    if (die) {
        char face[8];
        // Builds the cell name from the roll, such as "dice4". That is five characters and the
        // terminator, which fits the eight bytes for each of the six faces.
        std::snprintf(face, sizeof face, "dice%d", questInfo->diceLeft);
        SSUVController::Set_UVTable(kUVTableDie);
        SSUVController::Set_UVChangeEx(kSlotDie, kDiePart, face);
        die->setVisible(true);
        // The same player serves every roll. Its loop count, frame and step are set back here,
        // since it stands at the end of the last roll's animation.
        die->clearLoopCount();
        die->setLoop(1);
        die->setFrameNo(0);
        die->setStep(1);
        die->Set_EndCallback(this, callfunc_selector(SceneQuest::_Dice_AnimeEnd));
    }
    // A voice line comes in about one roll of three, and not over one that is still playing.
    if (lrand48() % 3 == 0 && !AppSoundPlayer::isVoicePlaying()) vo_quest();
    // Without its animation the die's steps are walked at once.
    if (!die) _Dice_AnimeEnd();
}

// Reached from the die's end callback, or directly from _Dice_AnimeStart when there is no die
// node; hence the check before hiding it.
void SceneQuest::_Dice_AnimeEnd() {
    if (kite::Node* die = getChildByTag(kTagDie)) die->setVisible(false);
    state = State(&SceneQuest::_Set_MovePoint);
}

// ---------------------------------------------------------------- the Go button

void SceneQuest::_Go_AnimeStart() {
    kite::Node* go = getChildByTag(kTagGo);
    kite::Node* glow = getChildByTag(kTagGoGlow);
    if (!go || !glow) return;
    for (kite::Node* n : {go, glow}) {
        // An earlier endless loop from _Go_AnimeLoop may still be running; without this it would
        // go on changing the scale and opacity against the new sequence.
        n->stopAllActions();
        n->setVisible(true);
        n->setOpacity(0);
    }
    go->setScale(1.1f);
    glow->setScale(0.3f);
    // The flash behind the button takes 0.15 + 0.05 + 0.1 = 0.3 seconds; in a Spawn the longest
    // action counts.
    glow->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(0.15f, 1.1f), kite::FadeIn::create(0.1f), nullptr),
        kite::ScaleTo::create(0.05f, 1.2f), kite::FadeOut::create(0.1f), nullptr));
    // The entrance lasts 0.2 + 0.2 + 0.1 + 0.5 + 0.4 + 0.4 = 1.8 seconds and then starts the loop.
    // The glow has long faded by then, so _Go_AnimeLoop can hide it.
    go->runAction(kite::Sequence::create(
        kite::FadeOut::create(0.2f),
        kite::Spawn::create(kite::FadeIn::create(0.2f), kite::ScaleTo::create(0.1f, 1.0f), nullptr),
        kite::ScaleTo::create(0.1f, 1.0f), kite::ScaleTo::create(0.5f, 1.2f),
        kite::Spawn::create(kite::FadeOut::create(0.4f), kite::ScaleTo::create(0.4f, 1.4f), nullptr),
        kite::ScaleTo::create(0.4f, 0.6f), kite::CallFunc::create(this, callfunc_selector(SceneQuest::_Go_AnimeLoop)),
        nullptr));
    if (lrand48() % 3 == 0 && !AppSoundPlayer::isVoicePlaying()) vo_quest();
}

void SceneQuest::_Go_AnimeLoop() {
    kite::Node* go = getChildByTag(kTagGo);
    if (kite::Node* glow = getChildByTag(kTagGoGlow)) glow->setVisible(false);
    if (!go) return;
    // The entrance ends at scale 0.6, and so does each turn of the loop, so neither the handover
    // nor the repeat jumps. One turn takes 1.7 seconds.
    go->setScale(0.6f);
    go->runAction(kite::RepeatForever::create(kite::Sequence::create(
        kite::Spawn::create(kite::FadeIn::create(0.4f), kite::ScaleTo::create(0.4f, 1.0f), nullptr),
        kite::ScaleTo::create(0.5f, 1.2f),
        kite::Spawn::create(kite::FadeOut::create(0.4f), kite::ScaleTo::create(0.4f, 1.4f), nullptr),
        kite::ScaleTo::create(0.4f, 0.6f), nullptr)));
}

void SceneQuest::_Go_AnimeEnd() {
    kite::Node* go = getChildByTag(kTagGo);
    kite::Node* glow = getChildByTag(kTagGoGlow);
    // A hidden button has already been ended, so a second call doesn't play the burst again.
    if (!go || !go->isVisible()) return;
    // The pulse is a RepeatForever and doesn't stop by itself.
    go->stopAllActions();
    go->setVisible(false);
    if (!glow) return;
    // The glow is brought back for a burst of 0.2 seconds: it shrinks to 0.5, then grows to 1.5
    // while it fades out.
    glow->stopAllActions();
    glow->setVisible(true);
    glow->setOpacity(255);
    glow->setScale(0.8f);
    glow->runAction(kite::Sequence::create(
        kite::ScaleTo::create(0.1f, 0.5f),
        kite::Spawn::create(kite::ScaleTo::create(0.1f, 1.5f), kite::FadeOut::create(0.1f), nullptr), nullptr));
}

}  // namespace mivet
