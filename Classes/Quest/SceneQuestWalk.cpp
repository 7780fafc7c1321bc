// The quest map's walk: one die step from the current square along the
// path pieces to the next, its trail and route entries, the scroll, and
// the arrows a fork shows.
#include <cstdlib>

#include "Animation/SSUserDataManager.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestMapRules.h"
#include "Quest/QuestStepRules.h"
#include "Quest/SceneQuest.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

using QuestStepRules::ArrowPlace;
using QuestStepRules::kArrowTable;
using QuestStepRules::kArrows;

// The scene holds the menu and the menu holds the arrows, each found by tag. A missing menu, a
// missing arrow or a node of another kind gives null, which the callers test for.
kite::MenuItem* arrowItem(kite::Node* scene, int i) {
    kite::Node* menu = scene->getChildByTag(SceneQuest::kTagArrowMenu);
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(SceneQuest::kTagArrowFirst + i)) : nullptr;
}

// The scale multiplies the table's own, so an arrow's proportions are kept: a table scale of 1
// with 0.9 gives 0.9, and 0 shrinks the node to nothing before it grows in.
void place(kite::Node* n, const ArrowPlace& a, float scale) {
    n->setPosition(a.at);
    n->setScaleX(a.scaleX * scale);
    n->setScaleY(a.scaleY * scale);
}

}  // namespace

// ---------------------------------------------------------------- a step

SceneQuest::State SceneQuest::_Set_MovePoint() {
    removeDeckChara();
    _Go_AnimeEnd();
    slideOutFriendPop();
    mapTouch = false;
    // With no steps left the go button comes back, touch is allowed again and the scene idles
    // until the next throw.
    if (questInfo->diceLeft < 1) {
        _Go_AnimeStart();
        mapTouch = true;
        return State(&SceneQuest::setIdle);
    }
    const MapObj* g = currentGimmick();
    int value = 0;
    if (g) {
        const int count = g->counter("count");
        // A count outside the path leaves the value at 0, the same rule that valueNow keeps for
        // the gimmicks' pictures.
        if (count >= 0 && static_cast<std::size_t>(count) < g->path.size()) value = g->path[count];
    }
    _Display_MoveEffect(QuestStepRules::stepDirection(g ? g->type : 0, value, chip->current->joint.jointBits));
    // The step is spent even when the walk finds no square, so a faulty map cannot repeat the same
    // step without end.
    questInfo->diceLeft -= 1;
    return State();
}

// The map's height is part of the calculation, and before a map is loaded 0 stands in for it.
kite::Vec2 SceneQuest::tileAt(int x, int y) const {
    return QuestMapRules::tilePosition(x, y, chip ? chip->map->height() : 0);
}

void SceneQuest::_Display_MoveEffect(int direction) {
    if (!chip) return;
    // 1. The walk, collecting its stops.
    chip->pieces.clear();
    // Both lists must be empty before the walk fills them, or the trail and the piece's movement
    // would include the previous step.
    chip->stops.clear();
    chip->Get_ObjectFromAngle(chip->current.get(), direction, true);
    if (chip->stops.empty()) {
        // Only a map the check let through by mistake walks nowhere: the
        // step goes on from where the piece stands.
        Print_Msg(2, kSourcePath, __LINE__, "walk from %d,%d direction %d found no square", chip->current->x,
                  chip->current->y, direction);
        // Without a stop there is nothing to move and no arrival to wait for, so the square's
        // onward rules are asked again directly.
        state = State(&SceneQuest::_Get_ClassFunc);
        return;
    }
    // 2. The trail and the route of every piece passed.
    for (MapObj* piece : chip->pieces) {
        setMovedLine(piece->type, piece->sprite);
        _Set_RouteData(_Get_Chip(piece->x, piece->y).id, piece->x, piece->y);
    }
    const int n = static_cast<int>(chip->pieces.size());
    // 3.
    questInfo->moveCounter += 1;
    // 4. What the destination gives.
    const MapObj* dest = chip->stops.back();
    const ChipInfo at = _Get_Chip(dest->x, dest->y);
    SSUserDataManager::setWorkData(1, at.exp);
    SSUserDataManager::setWorkData(2, at.point);
    if (at.eventKind == ChipInfo::EVENT_GREAT_SUCCESS) {
        setDaiseikoEffect();
        // The flag has to be settled before the piece arrives, because setEncounter and
        // setMoveEffectForSymbolEnd read it to hold back what follows.
        successPending() = true;
    } else {
        successPending() = false;
        _Exp_EffectStart(at.exp, at.point);
    }
    // 5.
    setMoveEffectForView();
    setMoveEffectForMap();
    // 6. The piece along the stops.
    const float leg = QuestStepRules::legTime(legDuration, n);
    lastLegs.clear();
    std::vector<kite::FiniteTimeAction*> steps;
    for (const MapObj* stop : chip->stops) {
        steps.push_back(kite::EaseOut::create(kite::MoveTo::create(leg, tileAt(stop->x, stop->y)), 1.0f));
        lastLegs.push_back(leg);
    }
    steps.push_back(kite::DelayTime::create(0.1f));
    // The arrival is the last action of the sequence, so the state changes only after every leg
    // and the short pause of 0.1 seconds.
    steps.push_back(kite::CallFunc::create(this, callfunc_selector(SceneQuest::setMoveEffectEnd)));
    if (kite::Node* piece = chip->current->sprite) {
        piece->stopAllActions();
        piece->runAction(kite::Sequence::create(steps));
    } else {
        // With no sprite to move, the arrival is carried out at once and the step's chain still
        // goes on.
        setMoveEffectEnd();
    }
    AppSoundPlayer::playSE(kSeWalk);
}

void SceneQuest::setMoveEffectEnd() {
    // An empty list means that this arrival has already been handled, so a repeated call does
    // nothing.
    if (!chip || chip->stops.empty()) return;
    // The destination is copied before the list is cleared, since it is read from the list's last
    // entry.
    chip->Copy_ToCurrentPointData(chip->stops.back());
    chip->stops.clear();
    const int x = chip->current->x, y = chip->current->y;
    if (chip->current->sprite) chip->current->sprite->setPosition(tileAt(x, y));
    _Set_RouteData(_Get_Chip(x, y).id, x, y);
    // Gimmicks come first, then symbols, then the square. Only the entry point is chosen here:
    // setGimmick passes on to the symbols itself when there are any.
    if (chip->gimmick->count() > 0) state = State(&SceneQuest::setGimmick);
    else if (chip->symbol->count() > 0) state = State(&SceneQuest::setSymbol);
    else state = State(&SceneQuest::setEncounter);
}

// Trails lie at depth 1, below the pictures that laySquarePicture puts on the squares, and stay on
// the layer after the step.
void SceneQuest::setMovedLine(int type, kite::Node* piece) {
    kite::Node* layer = squareLayer();
    if (!layer || !piece) return;
    kite::Sprite* trail = makeSprite(QuestMapRules::pieceTrail(type));
    if (!trail) return;
    trail->setPosition(piece->getPosition());
    trail->setScale(QuestMapRules::kPieceScale);
    layer->addChild(trail, 1);
}

void SceneQuest::setMoveEffectForView() {
    kite::Node* picture = mapContainer ? mapContainer->getChildByTag(kTagAreaPicture) : nullptr;
    if (!picture) return;
    kite::Sprite* copy = makeResourceSprite(2, questInfo->questTexts[1]);
    if (!copy) return;
    copy->setPosition(picture->getPosition());
    copy->setScaleX(picture->getScaleX());
    copy->setScaleY(picture->getScaleY());
    mapContainer->addChild(copy, 0, kTagAreaCopy);
    // The copy fades out in 0.5 seconds but grows for 0.6, and the removal waits for the longer of
    // the two, so it is already invisible when it goes.
    copy->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(0.6f, 1.8f), kite::FadeOut::create(0.5f), nullptr),
        kite::RemoveSelf::create(), nullptr));
}

// ---------------------------------------------------------------- the fork arrows

void SceneQuest::_Arrow_AnimeStart() {
    if (!getChildByTag(kTagArrowMenu) || !chip) return;
    mapTouch = false;
    waitTap = false;
    bool first = true;
    for (int i = 0; i < kArrows; ++i) {
        // Only directions the current square is joined to get an arrow; the others are left as
        // they are.
        if (!chip->current->joint.dir[i]) continue;
        const ArrowPlace& a = kArrowTable[i];
        if (kite::Node* glow = getChildByTag(kTagArrowGlowFirst + i)) {
            glow->stopAllActions();
            glow->setVisible(true);
            glow->setOpacity(0);
            place(glow, a, 0);
            glow->runAction(kite::Sequence::create(
                kite::Spawn::create(kite::ScaleTo::create(0.25f, 1.1f * a.scaleX, 1.1f * a.scaleY), kite::FadeIn::create(0.15f),
                                    nullptr),
                kite::Spawn::create(kite::ScaleTo::create(0.1f, a.scaleX, a.scaleY), kite::FadeOut::create(0.1f), nullptr),
                nullptr));
        }
        if (kite::MenuItem* arrow = arrowItem(this, i)) {
            arrow->stopAllActions();
            arrow->setVisible(true);
            arrow->setEnabled(true);
            place(arrow, a, 0);
            // The arrow takes 0.05 + 0.2 + 0.1 = 0.35 seconds, as long as the glow's 0.25 + 0.1,
            // so the loop begins when both are done. For later arrows the null ends the list
            // early, and only the first one starts the loop for all.
            arrow->runAction(kite::Sequence::create(
                kite::FadeTo::create(0.05f, 0), kite::ScaleTo::create(0.2f, 1.1f * a.scaleX, 1.1f * a.scaleY),
                kite::Spawn::create(kite::FadeIn::create(0.1f), kite::ScaleTo::create(0.1f, a.scaleX, a.scaleY), nullptr),
                first ? kite::CallFunc::create(this, callfunc_selector(SceneQuest::_Arrow_AnimeLoop)) : nullptr, nullptr));
            first = false;
        }
    }
    if (lrand48() % 3 == 0 && !AppSoundPlayer::isVoicePlaying()) vo_quest();
    AppSoundPlayer::playSE(kSeArrow);
}

// This takes over from the opening animation for all arrows at once: the glows are hidden and each
// open arrow gets its endless movement.
void SceneQuest::_Arrow_AnimeLoop() {
    for (int i = 0; i < kArrows; ++i)
        if (kite::Node* glow = getChildByTag(kTagArrowGlowFirst + i)) {
            glow->stopAllActions();
            glow->setVisible(false);
        }
    if (!chip) return;
    bool sound = true;  // one sound a round, however many arrows
    for (int i = 0; i < kArrows; ++i) {
        if (!chip->current->joint.dir[i]) continue;
        kite::MenuItem* arrow = arrowItem(this, i);
        if (!arrow) continue;
        const ArrowPlace& a = kArrowTable[i];
        arrow->stopAllActions();
        arrow->setVisible(true);
        place(arrow, a, 0.9f);
        // A round lasts 1.2 seconds: one second of drifting outward while fading in and out, then
        // 0.2 seconds back to the start while invisible. Only the first round grows from 0.9, as
        // nothing sets the scale back.
        arrow->runAction(kite::RepeatForever::create(kite::Sequence::create(
            kite::Spawn::create(kite::MoveTo::create(1.0f, QuestStepRules::arrowLoopTarget(a)),
                                kite::ScaleTo::create(1.0f, a.scaleX, a.scaleY),
                                kite::Sequence::create(kite::FadeTo::create(0.5f, 255), kite::FadeTo::create(0.5f, 0), nullptr),
                                nullptr),
            kite::MoveTo::create(0.2f, a.at),
            sound ? kite::CallFunc::create(this, callfunc_selector(SceneQuest::_Arrow_Sound)) : nullptr, nullptr)));
        sound = false;
    }
}

void SceneQuest::_Arrow_Sound() { AppSoundPlayer::playSE(kSeArrow); }

void SceneQuest::_Arrow_AnimeEnd() {
    for (int i = 0; i < kArrows; ++i)
        if (kite::MenuItem* arrow = arrowItem(this, i)) {
            arrow->stopAllActions();
            arrow->setVisible(false);
        }
    if (!chip) return;
    for (int i = 0; i < kArrows; ++i) {
        if (!chip->current->joint.dir[i]) continue;
        kite::Node* glow = getChildByTag(kTagArrowGlowFirst + i);
        if (!glow) continue;
        const ArrowPlace& a = kArrowTable[i];
        // This is the way the arrow drifts in its loop. The glow covers 15/25 of it, so a drift of
        // 25 becomes a movement of 15.
        const kite::Vec2 out = QuestStepRules::arrowLoopTarget(a) - a.at;
        glow->stopAllActions();
        glow->setVisible(true);
        glow->setOpacity(255);
        place(glow, a, 1);
        glow->runAction(kite::Sequence::create(
            kite::ScaleTo::create(0.2f, 1.2f * a.scaleX, a.scaleY),
            kite::Spawn::create(kite::ScaleTo::create(0.2f, 0, 2 * a.scaleY),
                                kite::MoveTo::create(0.2f, a.at + out * (15.0f / 25.0f)), nullptr),
            kite::FadeOut::create(0.1f), nullptr));
    }
}

void SceneQuest::_Click_SelectArraw(kite::Ref* item) {
    auto* node = dynamic_cast<kite::Node*>(item);
    // An item that is not a node gives the tag -1, which is handed to arrowDirection like any
    // other tag.
    const int direction = QuestStepRules::arrowDirection(node ? node->getTag() : -1);
    questInfo->diceLeft -= 1;
    if (tutorialRunning && tutorialGuide) {
        tutorialGuide->clearMaskRequest();
        if (direction != QuestStepRules::kTutorialDirection) {
            // A refused choice locks the arrows while the guide explains, and _Arrow_BtnEnable
            // unlocks them afterwards.
            for (int i = 0; i < kArrows; ++i)
                if (kite::MenuItem* arrow = arrowItem(this, i))
                    if (arrow->isVisible()) arrow->setEnabled(false);
            AppSoundPlayer::playSE(kSeArrowRefused);
            tutorialGuide->setMesRequest(guideCharacterId, kGuideOnlyRight);
            tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::_Arrow_BtnEnable));
            tutorialGuide->start();
            return;
        }
    }
    AppSoundPlayer::playSE(kSeArrowTaken);
    // The arrows must be cleared before the walk starts. _Arrow_AnimeEnd reads the joints of the
    // current square, and a piece without a sprite arrives inside _Display_MoveEffect and changes
    // them.
    clearSelectWay();
    _Display_MoveEffect(direction);
}

void SceneQuest::_Arrow_BtnEnable() {
    // Visibility marks the directions open at this fork, so hidden arrows stay disabled.
    for (int i = 0; i < kArrows; ++i)
        if (kite::MenuItem* arrow = arrowItem(this, i))
            if (arrow->isVisible()) arrow->setEnabled(true);
    if (tutorialRunning && tutorialGuide) {
        // The mask is requested on each call, because _Click_SelectArraw clears it at every choice
        // made with the guide.
        tutorialGuide->setMaskRequest(kite::Rect(215, 15, 70, 70));
        tutorialGuide->start();
    }
}

void SceneQuest::clearSelectWay() {
    _Arrow_AnimeEnd();
    removeDeckChara();
    slideOutFriendPop();
}

}  // namespace mivet
