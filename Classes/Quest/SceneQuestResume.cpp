// The quest map coming back where it stood: the stored record is checked
// against the map just built, replayed onto it (trails, lit squares, icons
// taken, gimmicks fired, the piece's square, the moving state), and the
// opening's end goes on with whatever the departure left to do (the boss
// battle, the cleared stage, a finish script, the rewards, the walk).
#include <algorithm>
#include <cmath>

#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestMapRules.h"
#include "Quest/QuestStepRules.h"
#include "Quest/SceneQuest.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ScrollView.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// Brings a stored quest record back onto a freshly built map and picks up the step that was due
// when the player left. _Resume_DataCheck has to pass first, because the replay uses the record's
// numbers as cells and list positions. _Resume_Map then walks the route and ends in
// _Get_MapResumeData, which relies on the gimmicks the walk has marked as used. resumeOpeningEnd
// chooses the next step from leaveReason. They share questInfo, the record, and chip, the live
// map; valueAt reads a gimmick's current path value, or 0 when its count lies outside the path.
int valueAt(const MapObj& g) {
    const int count = g.counter("count");
    return count >= 0 && static_cast<std::size_t>(count) < g.path.size() ? g.path[count] : 0;
}

}  // namespace

// Keeps the first fault found in why, and a filled why stops the later checks; that also keeps a
// bad route count from being used as an index. A false return means the record has been dropped
// and must not be replayed.
bool SceneQuest::_Resume_DataCheck() {
    const QuestInfo_& q = *questInfo;
    std::string why;
    if (q.routeCount < 0 || q.routeCount > QuestInfo_::kMaxRoutes) why = "route count " + std::to_string(q.routeCount);
    // Every entry the replay walks must name a cell of this grid, and the
    // last one a square to stand on.
    for (int i = 0; why.empty() && i < q.routeCount; ++i) {
        const ChipInfo c = _Get_ChipByID(static_cast<uint32_t>(q.routeA[i]));
        if (!c.found || !chip->map->onGrid(c.x, c.y)) why = "route chip " + std::to_string(q.routeA[i]) + " off the grid";
    }
    if (why.empty() && q.routeCount > 0) {
        const ChipInfo last = _Get_ChipByID(static_cast<uint32_t>(q.routeA[q.routeCount - 1]));
        const MapObj* cell = chip->map->cellAt(last.x, last.y);
        if (!cell || !ChMap::isSquare(cell->type)) why = "last route chip is no square";
    }
    // The moving state indexes the gimmicks' and symbols' value lists.
    for (std::size_t i = 0; why.empty() && i < chip->gimmick->count() && i < QuestInfo_::kObjects; ++i) {
        // A count must lie below max, so max 3 allows 0 to 2; the second table holds the reverse
        // flag, 0 or 1. Objects past kObjects have no entry in the tables and are not checked.
        const int max = chip->gimmick->at(i)->counter("max");
        // A gimmick without values (max 0) keeps its count 0.
        if (q.objectTableA[i] < 0 || q.objectTableA[i] >= std::max(max, 1) ||
            (q.objectTableB[i] != 0 && q.objectTableB[i] != 1))
            why = "gimmick " + std::to_string(i) + " state outside its range";
    }
    for (std::size_t j = 0; why.empty() && j < chip->symbol->count() && j < QuestInfo_::kObjects; ++j) {
        const int max = chip->symbol->at(j)->counter("max");
        if (q.objectTableC[j] < 0 || q.objectTableC[j] >= std::max(max, 1)) why = "symbol " + std::to_string(j) + " count outside its range";
    }
    if (why.empty()) return true;
    Print_Msg(2, kSourcePath, __LINE__, "quest resume data refused: %s", why.c_str());
    gameData* gd = gameData::getInstance();
    // The stored resume is cleared and saved before the dialog opens, so the refused record is not
    // offered again.
    gd->resumeStored = false;
    gd->Save_QuestData(RESTORE_NONE);
    resuming = false;
    state = State();
    setErrorDialog();
    return false;
}

// Replays the route in its stored order, then sets the piece on the last cell reached, scrolls to
// it and restores the objects. It expects a record that passed _Resume_DataCheck.
void SceneQuest::_Resume_Map() {
    const QuestInfo_& q = *questInfo;
    // After these two departures the encounter on the last square is still to be finished, so its
    // icon has to stay.
    const bool keepLastIcon =
        q.leaveReason == QUEST_LEAVE_KAGAMI_BATTLE || q.leaveReason == QUEST_LEAVE_MIKO_SHOP;
    MapObj* last = nullptr;
    for (int i = 0; i < q.routeCount; ++i) {
        const ChipInfo c = _Get_ChipByID(static_cast<uint32_t>(q.routeA[i]));
        MapObj* cell = chip->map->cellAt(c.x, c.y);
        if (!cell || !cell->sprite) {
            Print_Msg(2, kSourcePath, __LINE__, "Map sprite null i=%d x=%d y=%d", i, c.x, c.y);
            break;
        }
        const int type = cell->type;
        // Types above kGoal are the lines between squares and get their walked look; the rest are
        // treated as squares.
        if (type > ChMap::kGoal) {
            setMovedLine(type, cell->sprite);
        } else {
            // Types 4 to 10 keep their picture; the others are laid again as visited when
            // visitedTile has a picture for them.
            if (type < 4 || type > 10)
                if (const char* lit = QuestMapRules::visitedTile(type)) laySquarePicture(c.x, c.y, lit);
            const bool lastSquare = i == q.routeCount - 1;
            if (type != 9 && cell->iconSprite && !(keepLastIcon && lastSquare)) {
                cell->iconSprite->setVisible(false);
                cell->iconSprite->removeFromParent();
                // Cleared because the sprite is gone: a switch replayed later tests this pointer
                // before it shows a target's icon.
                cell->iconSprite = nullptr;
            }
            // Visible 0 marks a gimmick as used. _Get_MapResumeData depends on it to reopen the
            // squares of a switch, so the walk must come first.
            if (MapObj* g = chip->gimmick->getObjectDataFromXY(c.x, c.y)) g->visible = 0;
        }
        last = cell;
    }
    if (last && ChMap::isSquare(last->type)) {
        // The piece's sprite is kept aside and put back, so that current does not end up with the
        // cell's sprite when the cell's data is copied in.
        kite::Node* piece = chip->current->sprite;
        chip->Copy_ToCurrentPointData(last);
        chip->current->sprite = piece;
        if (piece) piece->setPosition(tileAt(last->x, last->y));
    }
    chip->stops.clear();
    if (mapScrollView) {
        kite::Sprite* map = mapSprite();
        const float content = mapScrollView->getContentSize().height;
        const float view = mapScrollView->getViewSize().height;
        const MapObj* here = chip->map->cellAt(chip->current->x, chip->current->y);
        kite::Vec2 offset = mapScrollView->getContentOffset();
        // Only the height is changed. Without a cell sprite or map sprite to aim at, the offset is
        // worked out for position 0.
        offset.y = here && here->sprite && map
                       ? QuestMapRules::scrollOffsetFor(here->sprite->getPositionY(), map->getScaleY(), content, view)
                       : QuestMapRules::scrollOffsetFor(0, 0, content, view);
        mapScrollView->setContentOffset(offset);
    }
    _Get_MapResumeData();
}

// The tables pair with the objects by position in their lists, so an entry fits just as long as
// the map is built in the same order as when it was saved.
void SceneQuest::_Get_MapResumeData() {
    const QuestInfo_& q = *questInfo;
    for (std::size_t i = 0; i < chip->gimmick->count() && i < QuestInfo_::kObjects; ++i) {
        MapObj& g = *chip->gimmick->at(i);
        g.counters["reverse"] = q.objectTableB[i];
        // Set before the branches below, because valueAt picks the path entry through this count.
        g.counters["count"] = q.objectTableA[i];
        const MapObj* under = chip->map->cellAt(g.x, g.y);
        if (g.type == Gimmick::kPointer && g.sprite) {
            // Follows the pointer's current direction and turns its sprite towards the square
            // found; if the walk turned or found no square, the rotation stays.
            const r4QuestChip::Walk w = chip->probe(g.x, g.y, valueAt(g));
            if (w.end && !w.turned && ChMap::isSquare(w.end->type)) {
                const kite::Vec2 from = g.sprite->getPosition(), to = tileAt(w.end->x, w.end->y);
                g.sprite->setRotation(QuestStepRules::pointerAngle(from.x, from.y, to.x, to.y));
            }
        } else if (g.type == Gimmick::kTurnArrow && g.sprite) {
            if (const char* name = QuestMapRules::turnArrowPicture(valueAt(g), g.visible != 0))
                changePicture(g.sprite, name);
            else
                Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        } else if (g.type == Gimmick::kWarp && g.sprite) {
            changePicture(g.sprite, QuestMapRules::gimmickPicture(Gimmick::kWarp, g.visible != 0));
            g.sprite->setScale(QuestMapRules::kSquareScale);
            // A warp on a square that is still hidden stays hidden. If a switch later in the list
            // reveals the square, its loop shows the warp too, so the order of the two does not
            // matter.
            g.sprite->setVisible(under && under->sprite && under->sprite->isVisible());
        } else if (g.type == Gimmick::kSwitch && g.visible == 0) {
            // The path holds x, y pairs: 3, 5, 4, 5 reveals the squares (3, 5) and (4, 5). A
            // single number left at the end is ignored.
            for (std::size_t p = 0; p + 1 < g.path.size(); p += 2) {
                MapObj* target = chip->map->cellAt(g.path[p], g.path[p + 1]);
                if (!target) continue;
                target->visible = 1;
                if (target->sprite) target->sprite->setVisible(true);
                const ChipInfo c = _Get_Chip(target->x, target->y);
                if (target->iconSprite && c.check == 0) target->iconSprite->setVisible(true);
                for (const std::unique_ptr<MapObj>& other : chip->gimmick->objects())
                    if (other->x == target->x && other->y == target->y && other->sprite) other->sprite->setVisible(true);
            }
        }
    }
    for (std::size_t j = 0; j < chip->symbol->count() && j < QuestInfo_::kObjects; ++j) {
        MapObj& s = *chip->symbol->at(j);
        // Count and visibility are restored even for a symbol without a sprite.
        s.counters["count"] = q.objectTableC[j];
        s.visible = q.objectStates[j];
        if (!s.sprite) continue;
        s.sprite->setVisible(s.visible != 0);
        int x = 0, y = 0;
        // Symbols in this type range can stand away from their starting square; when
        // currentPosition gives no position, the sprite stays where it was built.
        if (s.type >= Symbol::kKagami && s.type <= Symbol::kRaidBoss && Symbol::currentPosition(s, x, y))
            s.sprite->setPosition(tileAt(x, y));
    }
}

// A stage boss is settled first and returns before music and map touch are restored, since the map
// is not walked again. For the other reasons the map becomes usable and the reward or the next
// step follows.
void SceneQuest::resumeOpeningEnd() {
    gameData* gd = gameData::getInstance();
    removeChildByTag(kTagEncounter);
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
    const int reason = questInfo->leaveReason;
    if (reason == QUEST_LEAVE_STAGE_BOSS) {
        if (gd->Get_RestoreState() == RESTORE_LEAVE_MAP_FOR_BATTLE) {
            // The boss battle was never reached: it starts now.
            SceneRoutes::replace(SceneId::Battle);
            state = State();
            return;
        }
        saveResumePoint(RESTORE_MAP_AFTER_BOSS);
        state = State(&SceneQuest::_Set_FinishEffect);
        return;
    }
    AppSoundPlayer::playBGM(questInfo->questTexts[2].c_str());
    if (mapScrollView) mapScrollView->setTouchEnabled(true);
    mapTouch = true;
    chipEventDone() = true;
    const std::string script = reason == QUEST_LEAVE_KAGAMI_BATTLE && kagamiHere() ? symbolHere().finishScript
                                                                                   : _Get_RivalInfo().finishScript;
    // Must come before the switch: a reward whose animation is missing runs its end at once, and
    // that end may set the next state, which a later reset would wipe out.
    state = State();
    switch (reason) {
        // One thing at a time: a finish script goes first, then a badge, then the drops.
        case QUEST_LEAVE_BATTLE:
            saveResumePoint(RESTORE_MAP_AFTER_BATTLE);
            if (!script.empty()) setScriptRun2(2);
            else if (questInfo->badgeChance) setGetBadge();
            else setGetBattleDrop();
            return;
        case QUEST_LEAVE_KAGAMI_BATTLE:
            saveResumePoint(RESTORE_MAP_AFTER_KAGAMI);
            if (!script.empty()) setScriptRun2(3);
            else setKizunaUp();
            return;
        case QUEST_LEAVE_MIKO_SHOP:
            saveResumePoint(RESTORE_MAP_AFTER_SHOP);
            setMikoByeBye();
            return;
        default: break;
    }
    // As after a step.
    if (chip->current->joint.jointCount >= 2) {
        _Arrow_AnimeStart();
    } else if (questInfo->diceLeft < 1) {
        _Go_AnimeStart();
        state = State(&SceneQuest::setIdle);
    } else {
        state = State(&SceneQuest::_Set_MovePoint);
    }
}

// The order matters: the map's state goes into questInfo, questInfo goes to gameData, and then
// gameData saves under the given restore state.
void SceneQuest::saveResumePoint(int resumeState) {
    gameData* gd = gameData::getInstance();
    _Set_MapResumeData();
    gd->Set_QuestResumeData(questInfo.get());
    gd->Save_QuestData(resumeState);
}

}  // namespace mivet
