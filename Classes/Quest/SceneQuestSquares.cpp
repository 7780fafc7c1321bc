// The quest map's arrivals: every gimmick ticks, every wandering symbol
// steps, a symbol on the player's square is met, the square does what its
// type says, and the gimmick and joints there decide how the walk goes on
// (the next step, a fork's arrows, a warp, a switch's reveal).
//
// Each of the chain's states waits for the last of its animations: the
// gimmicks' and symbols' ends count down (gimmickEnds_, symbolEnds_), so
// the chain moves on once a step however many there are, and at once when
// there are none.
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestMapRules.h"
#include "Quest/QuestStepRules.h"
#include "Quest/SceneQuest.h"
#include "Widgets/MoveToX.h"
#include "Widgets/MoveToY.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// The picture laid over a met symbol, by its type (1 to 4); null for another.
const char* meetingPicture(int type) {
    switch (type) {
        case Symbol::kKagami: return "point_enemy2.png";
        case Symbol::kGreeting: return "point_friend3.png";
        case Symbol::kMikoShop: return "point_friend2.png";
        case Symbol::kRaidBoss: return "point_enemy3.png";
        default: return nullptr;
    }
}

// The range test relies on the enum values from kKagami to kRaidBoss being consecutive. setSymbol
// uses it both to count the symbols and to move them, and the two passes must agree, or
// symbolEnds_ would never come out at zero on the last end.
bool wanders(const MapObj& s) { return s.type >= Symbol::kKagami && s.type <= Symbol::kRaidBoss; }

// This tells which gimmicks setGimmick ticks and waits for. It is a range test, so the order of
// the enum values matters: a type added outside kPointer to kSwitch is neither ticked nor counted.
bool countsTurn(const MapObj& g) { return g.type >= Gimmick::kPointer && g.type <= Gimmick::kSwitch; }

// The value is the path entry that the gimmick's "count" points at. With a path of {3, 1}, a count
// of 1 gives 1, while a count of 2 or -1 falls outside the path and gives 0 instead of reading
// past its end.
int valueNow(const MapObj& g) {
    const int count = g.counter("count");
    return count >= 0 && static_cast<std::size_t>(count) < g.path.size() ? g.path[count] : 0;
}

}  // namespace

// The gimmick is looked up again at each call from the player's current square, so the result
// changes as soon as chip->current is moved. Null means no map yet or no gimmick on the square.
MapObj* SceneQuest::currentGimmick() const {
    return chip ? chip->gimmick->getObjectDataFromXY(chip->current->x, chip->current->y) : nullptr;
}

MapObj* SceneQuest::currentCell() const { return chip ? chip->map->cellAt(chip->current->x, chip->current->y) : nullptr; }

// The picture becomes a child of the square layer at depth 3, above the trails at depth 1 and
// below the symbol meeting at depth 5. A picture that cannot be made, or a missing layer, gives
// null and leaves the map as it was.
kite::Sprite* SceneQuest::laySquarePicture(int x, int y, const char* name) {
    kite::Node* layer = squareLayer();
    kite::Sprite* s = makeSprite(name);
    if (!s || !layer) return nullptr;
    s->setPosition(tileAt(x, y));
    s->setScale(QuestMapRules::kSquareScale);
    layer->addChild(s, 3);
    return s;
}

// ---------------------------------------------------------------- 1. gimmicks

SceneQuest::State SceneQuest::setGimmick() {
    // The ends are counted in a pass of their own before anything runs. Some gimmicks end at once
    // inside the second loop, so counting along the way would bring the counter to zero at the
    // first of them and move the chain on too early.
    gimmickEnds_ = 0;
    for (const std::unique_ptr<MapObj>& g : chip->gimmick->objects())
        if (countsTurn(*g)) ++gimmickEnds_;
    // Only gimmicks of other types: nothing to wait for.
    if (gimmickEnds_ == 0) return State(&SceneQuest::setSymbolBeforeInterrupt);
    for (const std::unique_ptr<MapObj>& gp : chip->gimmick->objects()) {
        MapObj& g = *gp;
        if (!countsTurn(g)) continue;
        // The tick comes before valueNow is read below, so the pointer and the turn arrow show the
        // value they hold after this step, not the one before it.
        chip->gimmick->inclementCount(&g);
        if (g.type == Gimmick::kPointer) {
            // The probe follows the way from the gimmick's own square in its new direction. Only a
            // straight way that ends on a square gives the pointer something to aim at.
            const r4QuestChip::Walk w = chip->probe(g.x, g.y, valueNow(g));
            if (g.sprite && w.end && !w.turned && ChMap::isSquare(w.end->type)) {
                const kite::Vec2 from = g.sprite->getPosition(), to = tileAt(w.end->x, w.end->y);
                // The angle is worked out from positions on the layer, not from map coordinates,
                // so it matches what is seen on the screen.
                const float angle = QuestStepRules::pointerAngle(from.x, from.y, to.x, to.y);
                g.sprite->runAction(kite::Sequence::create(
                    kite::RotateTo::create(gimmickTurnDuration, angle),
                    kite::CallFunc::create(this, callfunc_selector(SceneQuest::setMoveEffectForGimmickEnd)), nullptr));
                // The turning pointer reports its end through the callback. Falling through to the
                // call at the bottom of the loop would count the same gimmick twice.
                continue;
            }
            // Its way turns (or ends nowhere): no square to point at.
            if (g.sprite)
                Print_Msg(2, kSourcePath, __LINE__, "pointer at %d,%d leads to no square (direction %d)", g.x, g.y,
                          valueNow(g));
        } else if (g.type == Gimmick::kTurnArrow && g.sprite) {
            if (const char* name = QuestMapRules::turnArrowPicture(valueNow(g), g.visible != 0))
                changePicture(g.sprite, name);
            else
                Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
            // The scale is set again after the picture is changed, and also when no picture was
            // found for the value.
            g.sprite->setScale(QuestMapRules::kSquareScale);
        }
        // Gimmicks without a running animation end here at once: turn arrows, pointers with
        // nowhere to point, and the other counted types. If all of them do, the last call has
        // already set the next state before the method returns.
        setMoveEffectForGimmickEnd();
    }
    // The empty state names no successor; setMoveEffectForGimmickEnd sets it when the last gimmick
    // has ended.
    return State();
}

// Each counted gimmick must call this exactly once per step. With three gimmicks the counter goes
// 3, 2, 1, 0, and only the third call changes the state. One call too few would leave the chain
// waiting.
void SceneQuest::setMoveEffectForGimmickEnd() {
    if (gimmickEnds_ > 0 && --gimmickEnds_ > 0) return;
    state = State(&SceneQuest::setSymbolBeforeInterrupt);
}

SceneQuest::State SceneQuest::setSymbolBeforeInterrupt() {
    // A map without symbols goes straight to the square. Otherwise setSymbol runs even if none of
    // its symbols can move.
    return chip->symbol->count() > 0 ? State(&SceneQuest::setSymbol) : State(&SceneQuest::setEncounter);
}

// ---------------------------------------------------------------- 2. symbols

SceneQuest::State SceneQuest::setSymbol() {
    // As with the gimmicks, all ends are counted before the first symbol moves, because a symbol
    // without a sprite reports its end inside the loop below. Hidden symbols are counted too,
    // since visibility is not looked at here.
    symbolEnds_ = 0;
    for (const std::unique_ptr<MapObj>& s : chip->symbol->objects())
        if (wanders(*s)) ++symbolEnds_;
    // Symbols of other types never move: nothing to wait for.
    if (symbolEnds_ == 0) {
        // One end is made up and reported at once, so that this case takes the same way out as the
        // others, including the wait for a level-up or great success and the check for a symbol on
        // the player's square.
        symbolEnds_ = 1;
        setMoveEffectForSymbolEnd();
        return State();
    }
    // The walk has already copied its destination into chip->current, so this is the square just
    // reached, not the one the player left.
    const int px = chip->current->x, py = chip->current->y;
    for (const std::unique_ptr<MapObj>& sp : chip->symbol->objects()) {
        MapObj& s = *sp;
        if (!wanders(s)) continue;
        int x = 0, y = 0;
        const bool placed = Symbol::currentPosition(s, x, y);
        kite::FiniteTimeAction* motion;
        // A symbol with more than one place to be that already stands on the player's square skips
        // its tick. Were it ticked, it would step away just before setSymbolAfterInterrupt looks
        // for a symbol to meet.
        if (placed && x == px && y == py && s.counter("max") > 1) {
            // It waits where the player stands, to be met.
            motion = kite::DelayTime::create(0.1f);
        } else {
            // The position is read again after the tick, because x and y still hold the place the
            // symbol is leaving.
            chip->symbol->inclementCount(&s);
            Symbol::currentPosition(s, x, y);
            motion = kite::MoveTo::create(symbolMoveDuration, tileAt(x, y));
        }
        if (s.sprite) {
            s.sprite->runAction(kite::Sequence::create(
                motion, kite::CallFunc::create(this, callfunc_selector(SceneQuest::setMoveEffectForSymbolEnd)), nullptr));
        } else {
            // Without a sprite there is nothing to run the callback, so the end is reported
            // directly to keep the count right.
            setMoveEffectForSymbolEnd();
        }
    }
    return State();
}

// The last symbol's end decides between going on to the meeting and leaving it for later. In the
// second case only symbolDeferred is set and the state is left alone, so the meeting does not
// start under an effect that is still on screen.
void SceneQuest::setMoveEffectForSymbolEnd() {
    if (symbolEnds_ > 0 && --symbolEnds_ > 0) return;
    if (!levelUpPending() && !successPending()) {
        symbolDeferred() = false;
        state = State(&SceneQuest::setSymbolAfterInterrupt);
    } else {
        // The level-up or great success on screen goes on to the meeting.
        symbolDeferred() = true;
    }
}

// A symbol that is absent or already met leads on to the square itself. For a visible one, a copy
// of its picture grows and fades for half a second, and the encounter starts from that animation's
// end.
SceneQuest::State SceneQuest::setSymbolAfterInterrupt() {
    MapObj* s = chip->symbol->getCurrentObjectDataFromXY(chip->current->x, chip->current->y);
    if (!s || !s->visible) return State(&SceneQuest::setEncounter);
    kite::Node* layer = squareLayer();
    kite::Sprite* meeting = meetingPicture(s->type) ? makeSprite(meetingPicture(s->type)) : nullptr;
    // The animation is only decoration: if the picture, the layer or the symbol's sprite is
    // missing, the meeting still takes place, just without it.
    if (!meeting || !layer || !s->sprite) {
        setMoveEffectForSymbolAfterInterruptEnd();
        return State();
    }
    meeting->setPosition(s->sprite->getPosition());
    meeting->setScale(s->sprite->getScale());
    // The tag lets the end method find and remove the picture, since no pointer to it is kept.
    layer->addChild(meeting, 5, kTagMeeting);
    meeting->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(0.5f, 1.5f), kite::FadeOut::create(0.5f), nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneQuest::setMoveEffectForSymbolAfterInterruptEnd)), nullptr));
    return State();
}

void SceneQuest::setMoveEffectForSymbolAfterInterruptEnd() {
    if (kite::Node* layer = squareLayer()) layer->removeChildByTag(kTagMeeting);
    const int x = chip->current->x, y = chip->current->y;
    // The symbol is looked up anew because this runs from a callback after the animation, with
    // nothing handed over from setSymbolAfterInterrupt.
    MapObj* s = chip->symbol->getCurrentObjectDataFromXY(x, y);
    if (!s || !s->visible) {
        state = State(&SceneQuest::setEncounter);
        return;
    }
    // The symbol is marked as met before its encounter starts. While this flag is clear, both
    // checks for a visible symbol pass it over, so coming back to this square does not start the
    // same encounter again.
    s->visible = 0;
    if (s->sprite) s->sprite->setVisible(false);
    // For the four known types no next state is set here; going on is left to the encounter
    // methods. Another type has no encounter, so the chain goes on to the square.
    switch (s->type) {
        case Symbol::kKagami: setKagamiBattleEncount(x, y); break;
        case Symbol::kGreeting: setFriendEncount(0, x, y); break;
        case Symbol::kMikoShop: setMikoShopEncount(x, y); break;
        case Symbol::kRaidBoss: setRaidBossEncount(x, y); break;
        default: state = State(&SceneQuest::setEncounter); break;
    }
}

// ---------------------------------------------------------------- 3. the square

SceneQuest::State SceneQuest::setEncounter() {
    // No successor is named while a great success or level-up is pending, which keeps the square's
    // own event from starting on top of it.
    if (successPending() || levelUpPending()) return State();
    return State(&SceneQuest::setMoveEffectForEncounter);
}

// The facts about the square are gathered into one plain struct, QuestStepRules::arrival picks the
// case, and the switch carries it out. Cases that start an effect or encounter return an empty
// state and rely on its end to go on, while the rest name the next state directly.
SceneQuest::State SceneQuest::setMoveEffectForEncounter() {
    const int x = chip->current->x, y = chip->current->y;
    const int type = chip->current->type;
    const ChipInfo here = _Get_Chip(x, y);
    QuestStepRules::ArrivalIn in;
    in.type = type;
    in.check = here.check;
    in.stepsLeft = questInfo->diceLeft;
    in.chipEventDone = chipEventDone();
    in.bossActive = isBossActive();
    in.tutorial = tutorialRunning;
    const bool greetingOpen = effectLayer && effectLayer->getChildByTag(kTagGreetingBox);
    auto noEvent = [this]() {
        // When nothing happens, about one arrival in three plays a quest voice, unless another
        // voice is still running.
        if (lrand48() % 3 == 0 && !AppSoundPlayer::isVoicePlaying()) vo_quest();
        return State(&SceneQuest::_Get_ClassFunc);
    };
    switch (QuestStepRules::arrival(in)) {
        case QuestStepRules::ARRIVE_ONWARD:
            return State(&SceneQuest::_Get_ClassFunc);
        case QuestStepRules::ARRIVE_EVENT_AFTER: {
            laySquarePicture(x, y, "grid_on.png");
            // The flag is cleared only after arrival has read it through the struct, so it affects
            // this arrival and not the next square's.
            chipEventDone() = false;
            if (_Get_RivalEncount()) {
                setNpcBattleEncount(x, y);
                return State();
            }
            return noEvent();
        }
        case QuestStepRules::ARRIVE_EVENT: {
            laySquarePicture(x, y, "grid_on.png");
            // With the greeting box open the event is not even drawn, because the left side
            // already settles the condition. Otherwise a result of 1 means that no event came up
            // and the walk can go on.
            const bool none = greetingOpen || _Get_ChipEvent() == 1;
            chipEventDone() = false;
            return none ? noEvent() : State();
        }
        case QuestStepRules::ARRIVE_SQUARE_EFFECT:
            // The deck character and the friend pop-up are taken away before the square's effect
            // starts.
            removeDeckChara();
            slideOutFriendPop();
            _Set_MasuEffect(type);
            _Set_GetEffect();
            return State();
        case QuestStepRules::ARRIVE_HIDDEN_SWITCH: {
            MapObj* g = currentGimmick();
            kite::Node* layer = squareLayer();
            // The effect needs the gimmick, its sprite and the layer together, as it copies its
            // position and scale from that sprite. If one is missing or the load fails, the walk
            // goes on at once instead of waiting.
            SSPlayer* p = g && g->sprite && layer ? SSController::load(kSlotHidden, kAnimHidden, nullptr) : nullptr;
            if (!p) {
                if (g) Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
                return State(&SceneQuest::_Get_ClassFunc);
            }
            p->setLoop(1);
            p->Set_EndCallback(this, callfunc_selector(SceneQuest::hiddenEffectEnd));
            p->setPosition(g->sprite->getPosition());
            p->setScale(g->sprite->getScale());
            p->setOpacity(0);
            // An effect left from an earlier arrival is removed first, so that the tag names a
            // single node and hiddenEffectEnd takes away the right one.
            layer->removeChildByTag(kTagHiddenEffect);
            layer->addChild(p, 6, kTagHiddenEffect);
            p->runAction(kite::FadeIn::create(0.5f));
            // Timed by the scene: the animation may end (and go) first.
            runAction(kite::Sequence::create(
                kite::DelayTime::create(1.5f),
                kite::CallFunc::create(this, callfunc_selector(SceneQuest::setMoveEffectForEncounterEnd)), nullptr));
            return State();
        }
        case QuestStepRules::ARRIVE_ONE_WAY:
            laySquarePicture(x, y, QuestMapRules::visitedTile(type));
            return State(&SceneQuest::_Get_ClassFunc);
        case QuestStepRules::ARRIVE_BOSS_GUIDED:
            if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
            if (tutorialGuide) {
                tutorialGuide->setMesRequest(guideCharacterId, kGuideBoss1);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideBoss2);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideBoss3);
                // The boss is requested as the last entry after the three messages, so the call is
                // queued behind them. Without a guide the same method is called directly, and the
                // fight does not depend on the tutorial layer.
                tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::callStageBoss));
                tutorialGuide->start();
            } else {
                callStageBoss();
            }
            return State();
        case QuestStepRules::ARRIVE_BOSS:
            if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
            setStageBossEncount(x, y);
            return State();
        case QuestStepRules::ARRIVE_FINISH:
            if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
            return State(&SceneQuest::_Set_FinishEffect);
    }
    return State(&SceneQuest::_Get_ClassFunc);
}

void SceneQuest::setMoveEffectForEncounterEnd() { state = State(&SceneQuest::_Get_ClassFunc); }

// This only tidies up the picture. The state is moved on by the scene's own timer through
// setMoveEffectForEncounterEnd, so the two may come in either order.
void SceneQuest::hiddenEffectEnd() {
    if (kite::Node* layer = squareLayer()) layer->removeChildByTag(kTagHiddenEffect);
}

// The square's icon is swapped for a copy that shrinks and fades in 0.2 seconds and then removes
// itself. The cell's own icon can therefore go at once, without waiting for the animation.
void SceneQuest::_Set_GetEffect() {
    MapObj* cell = currentCell();
    kite::Node* layer = squareLayer();
    if (!cell || !cell->iconSprite || !layer) return;
    kite::Node* holder = cell->iconSprite;
    if (const char* icon = QuestMapRules::squareIcon(cell->type, isBossActive()))
        if (kite::Sprite* copy = makeSprite(icon)) {
            copy->setPosition(holder->getPosition());
            copy->setScale(holder->getScale());
            layer->addChild(copy, 4);
            copy->runAction(kite::Sequence::create(
                kite::Spawn::create(kite::ScaleTo::create(0.2f, 0), kite::FadeOut::create(0.2f), nullptr),
                kite::RemoveSelf::create(), nullptr));
        }
    // The cell's pointer is cleared along with the removal. Other methods test iconSprite before
    // using it, and it would otherwise point at a node the layer has let go.
    cell->iconSprite = nullptr;
    layer->removeChild(holder, true);
}

// ---------------------------------------------------------------- 4. how the walk goes on

SceneQuest::State SceneQuest::_Get_ClassFunc() {
    MapObj* g = currentGimmick();
    QuestStepRules::OnwardIn in;
    if (g) {
        in.gimmickType = g->type;
        // The armed flag has to be read before the next line clears it, or the rules would see
        // each gimmick as already spent.
        in.gimmickArmed = g->visible != 0;
        g->visible = 0;  // a gimmick fires once
    }
    in.joints = chip->current->joint.jointCount;
    // An open greeting, dialog or drop list counts as holding the walk. They are found by tag, so
    // each must keep its tag for as long as it is open.
    in.held = (mapContainer && mapContainer->getChildByTag(kTagGreetingLeader)) || getChildByTag(kTagDialog) ||
              getChildByTag(kTagDropList);
    in.stepsLeft = questInfo->diceLeft;
    const QuestStepRules::Onward o = QuestStepRules::onward(in);
    const int x = chip->current->x, y = chip->current->y;
    if (o.turnShown) {
        // The rules may set turnShown only for a square with a gimmick, because g is dereferenced
        // here without a further test.
        if (const char* name = QuestMapRules::turnArrowPicture(valueNow(*g), false))
            laySquarePicture(x, y, name);
        else
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
    }
    if (o.saves) {
        gameData* gd = gameData::getInstance();
        // The reason and the map data are filled in before the quest is handed to gameData, and
        // saving comes last. The coming step has not been taken off diceLeft yet; that happens in
        // _Set_MovePoint or when an arrow is chosen.
        questInfo->leaveReason = QUEST_LEAVE_ON_MAP;
        _Set_MapResumeData();
        gd->Set_QuestResumeData(questInfo.get());
        gd->Save_QuestData(RESTORE_MAP_STEP);
    }
    switch (o.action) {
        case QuestStepRules::ONWARD_WARP:
            return State(&SceneQuest::setWarpEffect);
        case QuestStepRules::ONWARD_SWITCH:
            setVisibleSwichEffect();
            return State();
        case QuestStepRules::ONWARD_FORK:
            _Arrow_AnimeStart();
            if (tutorialRunning && tutorialGuide) {
                // _Arrow_AnimeStart has just enabled the arrows. They are disabled again until the
                // guide has shown its messages and calls _Arrow_BtnEnable, so the player cannot
                // choose a way during the explanation.
                if (kite::Node* menu = getChildByTag(kTagArrowMenu))
                    for (int i = 0; i < QuestStepRules::kArrows; ++i)
                        if (auto* arrow = dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagArrowFirst + i)))
                            if (arrow->isVisible()) arrow->setEnabled(false);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideFork1);
                tutorialGuide->setMesRequest(guideCharacterId, kGuideFork2);
                tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::_Arrow_BtnEnable));
                tutorialGuide->start();
            } else if (!(effectLayer && effectLayer->getChildByTag(kTagGreetingBox))) {
                _Set_DeckChara(0);
            }
            // This must follow _Arrow_AnimeStart, which sets mapTouch to false.
            mapTouch = true;
            return State();
        case QuestStepRules::ONWARD_WAIT_TAP:
            waitTap = true;
            mapTouch = true;
            return State(&SceneQuest::setIdle);
        case QuestStepRules::ONWARD_GO:
            _Go_AnimeStart();
            mapTouch = true;
            return State(&SceneQuest::setIdle);
        case QuestStepRules::ONWARD_NEXT_STEP:
            break;
    }
    mapTouch = true;
    return State(&SceneQuest::_Set_MovePoint);
}

// ---------------------------------------------------------------- the warp

SceneQuest::State SceneQuest::setWarpEffect() {
    MapObj* g = currentGimmick();
    // The first two path entries are the target's x and y, so a shorter path has no target and
    // takes the plain step below.
    MapObj* target = g && g->path.size() >= 2 ? chip->map->cellAt(g->path[0], g->path[1]) : nullptr;
    kite::Node* layer = squareLayer();
    if (!target || !ChMap::isSquare(target->type) || !layer) {
        // The map's check keeps warps to squares: one that is not goes on as a plain step.
        Print_Msg(2, kSourcePath, __LINE__, "warp at %d,%d has no target square", chip->current->x, chip->current->y);
        mapTouch = true;
        return State(&SceneQuest::_Set_MovePoint);
    }
    const kite::Vec2 from = tileAt(chip->current->x, chip->current->y), to = tileAt(target->x, target->y);
    // The real piece is hidden while the flight stands in for it, and setWarpEffectEnd2 shows it
    // again at the target.
    if (kite::Node* piece = chip->current->sprite) piece->setVisible(false);
    // The piece's flight to the target.
    if (kite::LayerColor* flight = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), 100, 100)) {
        flight->setAnchorPoint(kite::Vec2(0, 0));
        flight->setPosition(chip->current->sprite ? chip->current->sprite->getPosition() : from);
        if (SSPlayer* f = SSController::load(kSlotWarpFlight, kAnimWarpFlight, nullptr)) {
            f->setAnchorPoint(kite::Vec2(0.5f, 0));
            f->setLoop(0);
            flight->addChild(f);
        } else {
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        }
        layer->addChild(flight, 6, kTagWarpFlight);
        // The two axes move as separate actions so that each can have its own easing. The flight
        // aims 10 units below the target's position: a target at height 200 gives 190.
        flight->runAction(kite::Spawn::create(kite::EaseIn::create(MoveToX::create(0.5f, to), 1.0f),
                                              kite::EaseBackIn::create(MoveToY::create(0.5f, kite::Vec2(to.x, to.y - 10))),
                                              nullptr));
    }
    laySquarePicture(chip->current->x, chip->current->y, "grid_warp2_on.png");
    SSPlayer* in = SSController::load(kSlotWarp, kAnimWarpIn, nullptr);
    if (!in) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        // Without the animation no end callback would come, so the second stage is called directly
        // and the warp still completes.
        setWarpEffectEnd();
        return State();
    }
    in->setLoop(1);
    in->setScale(0.8f);
    in->setPosition(g->sprite ? g->sprite->getPosition() : from);
    in->Set_EndCallback(this, callfunc_selector(SceneQuest::setWarpEffectEnd));
    layer->addChild(in, 5, kTagWarp);
    return State();
}

void SceneQuest::setWarpEffectEnd() {
    MapObj* g = currentGimmick();
    // The target must be read before chip->current is overwritten below. Afterwards currentGimmick
    // would look at the square the player has landed on.
    MapObj* target = g && g->path.size() >= 2 ? chip->map->cellAt(g->path[0], g->path[1]) : nullptr;
    kite::Node* layer = squareLayer();
    if (layer) {
        layer->removeChildByTag(kTagWarp);
        // The flight is removed here, at the end of the entry animation, and not by its own
        // movement, which takes half a second.
        layer->removeChildByTag(kTagWarpFlight);
    }
    if (!target) return;
    chip->Copy_ToCurrentPointData(target);
    const kite::Vec2 to = tileAt(target->x, target->y);
    if (kite::Node* piece = chip->current->sprite) piece->setPosition(to);
    chip->stops.push_back(target);
    setMoveEffectForMap();
    SSPlayer* out = layer ? SSController::load(kSlotWarp, kAnimWarpOut, nullptr) : nullptr;
    if (!out) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        setWarpEffectEnd2();
        return;
    }
    out->setLoop(1);
    out->setScale(0.8f);
    out->setPosition(to);
    out->Set_EndCallback(this, callfunc_selector(SceneQuest::setWarpEffectEnd2));
    // The exit animation reuses the tag of the entry one, which was removed above, so
    // setWarpEffectEnd2 can find it by the same tag.
    layer->addChild(out, 5, kTagWarp);
}

void SceneQuest::setWarpEffectEnd2() {
    if (kite::Node* piece = chip->current->sprite) piece->setVisible(true);
    if (kite::Node* layer = squareLayer()) layer->removeChildByTag(kTagWarp);
    const int x = chip->current->x, y = chip->current->y;
    const ChipInfo at = _Get_Chip(x, y);
    _Add_Exp(at.exp, at.point);
    _Set_RouteData(at.id, x, y);
    // The chain is rejoined at the square's own event. Gimmicks and symbols have already moved for
    // this step, and going back to setGimmick would tick them a second time. The warp itself takes
    // nothing off diceLeft.
    state = State(&SceneQuest::setMoveEffectForEncounter);
}

// ---------------------------------------------------------------- the switch

void SceneQuest::setVisibleSwichEffect() {
    MapObj* g = currentGimmick();
    kite::Node* layer = squareLayer();
    const int x = chip->current->x, y = chip->current->y;
    laySquarePicture(x, y, "grid_on.png");
    // The flag tells whether an appearing animation will call hiddenUppearEffectEnd. It is reset
    // before the early exits, because setVisibleSwichEffectEnd reads it to decide whether it must
    // make that call itself.
    appearCalls_ = false;
    if (!g || !layer) {
        setVisibleSwichEffectEnd();
        return;
    }
    // "max" counts single numbers, so a value of 4 means two cells, read from path[0] and path[1],
    // then path[2] and path[3]. The loop also stops where the path is shorter than that.
    const int pairs = g->counter("max") / 2;
    for (int i = 0; i < pairs && static_cast<std::size_t>(2 * i + 1) < g->path.size(); ++i) {
        MapObj* target = chip->map->cellAt(g->path[2 * i], g->path[2 * i + 1]);
        if (!target) continue;
        const kite::Vec2 at = tileAt(target->x, target->y);
        if (target->type > 16) {
            if (kite::Sprite* mark = makeSprite(QuestMapRules::pieceTrail(target->type))) {
                mark->setPosition(at);
                // The mark starts at scale zero and jumps to full size after 0.8 seconds, the time
                // the switch's copy takes to fade, so pieces show up together with the reveal.
                mark->setScale(0);
                layer->addChild(mark, 1, kTagSwitchMarkFirst + i);
                mark->runAction(kite::Sequence::create(kite::DelayTime::create(0.8f),
                                                       kite::ScaleTo::create(0.01f, QuestMapRules::kPieceScale), nullptr));
            }
            continue;
        }
        SSPlayer* p = SSController::load(kSlotAppearFirst + i, kAnimHiddenAppear, nullptr);
        if (!p) {
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
            continue;
        }
        p->setLoop(1);
        p->setScale(0.5f);
        p->setPosition(at.x, at.y - 5);
        // Only the first animation that loads carries the callback. With one on each, the arrows
        // would be started once for every revealed square.
        if (!appearCalls_) {
            p->Set_EndCallback(this, callfunc_selector(SceneQuest::hiddenUppearEffectEnd));
            appearCalls_ = true;
        }
        layer->addChild(p, 6, kTagSwitchMarkFirst + i);
    }
    kite::Sprite* copy = makeSprite(QuestMapRules::gimmickPicture(Gimmick::kSwitch, true));
    if (!copy) {
        // If animations were started above, appearCalls_ is set and the fork still waits for them;
        // this call then only reveals the cells.
        setVisibleSwichEffectEnd();
        return;
    }
    copy->setPosition(g->sprite ? g->sprite->getPosition() : tileAt(x, y));
    copy->setScale(g->sprite ? g->sprite->getScale() : QuestMapRules::kSquareScale);
    layer->addChild(copy, 5, kTagAreaCopy);
    copy->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(0.8f, 0.8f), kite::FadeOut::create(0.8f), nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneQuest::setVisibleSwichEffectEnd)), kite::RemoveSelf::create(),
        nullptr));
}

void SceneQuest::setVisibleSwichEffectEnd() {
    MapObj* g = currentGimmick();
    if (g) {
        // The path is read in steps of two, and a single number left over at the end is ignored:
        // five entries give the pairs at 0 and 2. Gimmicks standing on a revealed cell are shown
        // along with it.
        for (std::size_t p = 0; p + 1 < g->path.size(); p += 2) {
            MapObj* target = chip->map->cellAt(g->path[p], g->path[p + 1]);
            if (!target) continue;
            target->visible = 1;
            if (target->sprite) target->sprite->setVisible(true);
            if (target->iconSprite) target->iconSprite->setVisible(true);
            for (const std::unique_ptr<MapObj>& other : chip->gimmick->objects())
                if (other->x == target->x && other->y == target->y && other->sprite) other->sprite->setVisible(true);
        }
        if (g->sprite) g->sprite->setVisible(false);
    }
    // Only squares play the reveal that goes on to the arrows; pieces alone go on here.
    if (!appearCalls_) hiddenUppearEffectEnd();
}

// Both ways through the switch end here. The marks are removed by the same tags and the same pair
// count that created them, and then the arrows ask for the next direction.
void SceneQuest::hiddenUppearEffectEnd() {
    _Set_DeckChara(7);
    MapObj* g = currentGimmick();
    if (kite::Node* layer = squareLayer()) {
        const int pairs = g ? g->counter("max") / 2 : 0;
        for (int i = 0; i < pairs; ++i) layer->removeChildByTag(kTagSwitchMarkFirst + i);
    }
    _Arrow_AnimeStart();
}

}  // namespace mivet
