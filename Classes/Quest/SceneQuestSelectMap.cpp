// Quest select's area map above the list window: each row's pieces (an
// area's pictures, a stage's markers and gauge, a boss panel), the list's
// background and path lines, the map's place for the selection and how it
// follows the centred row, and the end of every layout (the map's cover,
// then touch, what is due to play, and the music).
//
// Pieces are kept per row and kind in mapPieces_: their animation slots
// (64 + i ... 384 + i) meet past 64 rows, so a slot never finds a piece.
// Pictures named by the server load through the resource cache, which
// refuses names that are not plain file names; a piece whose picture does
// not load is left out.
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Quest/QuestSelectMapRules.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ScrollView.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"

namespace {

namespace rules = QuestSelectRules;
namespace map = QuestSelectMapRules;

// z orders in the map holder and the overlay holder.
constexpr int kZPicture = 0, kZLine = 2, kZPanel = 3, kZStage = 3, kZMarker = 4, kZCursor = 4, kZGauge = 5, kZOverlay = 6;
// Row y values count down from the map's top edge, so they are subtracted from this height: a row
// with y 60 is placed at 130. Stage gauges use 235 instead, which puts them 45 above their stage.
constexpr float kMapHeight = 190;
constexpr float kOverlayY = 86;
constexpr float kOverlaySeconds = 0.5f;
constexpr float kAreaScrollSeconds = 0.5f, kStageScrollSeconds = 0.2f, kCursorSeconds = 0.2f;
// Timing of the boss panel's entry in followMap: it waits 0.2 s at x -320, one map width to the
// left, then takes 0.3 s to reach x 0.
constexpr float kPanelWait = 0.2f, kPanelBack = 0.3f, kPanelAway = -320;
constexpr float kLineFadeSeconds = 1;
const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kBlack(0, 0, 0);

const char* const kElementIcons[3] = {"btl_Lico_pw.png", "btl_Lico_tk.png", "btl_Lico_sp.png"};
// Indexed by the card's place in the boss deck, while kElementIcons is indexed by element - 1. The
// two indices are independent, so the second card with element 3 gets btl_Lico_sp.png under
// btl_l2_s.png.
const char* const kLineMarks[3] = {"btl_l1_s.png", "btl_l2_s.png", "btl_l3_s.png"};

kite::Sprite* packaged(const char* name, const kite::Vec2& anchor, const kite::Vec2& at) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    return s;
}

// Null and empty names give null before any load is tried, so callers test the result and skip the
// piece. The anchor stays as loadSprite set it, unlike packaged, which sets its own.
kite::Sprite* served(int type, const char* name, const kite::Vec2& at) {
    if (!name || !*name) return nullptr;
    kite::Sprite* s = ResourceManager::loadSprite(type, name);
    if (s) s->setPosition(at);
    return s;
}

kite::LabelTTF* text(const char* t, float size, const kite::Size& box, kite::TextAlignment h, const kite::Vec2& at,
                     const kite::Color3B& colour) {
    kite::LabelTTF* l = kite::LabelTTF::create(t, "Arial", size, box, h, kite::kVerticalTextAlignmentCenter);
    if (!l) return nullptr;
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

// Takes null on either side so that a picture or label that could not be made drops out of its
// panel without a test at each call.
void add(kite::Node* parent, kite::Node* child, int z = 1) {
    if (parent && child) parent->addChild(child, z);
}

// Decided by the list the row opens, not by the list it stands in: a row leading to a stage list
// of either kind is an area. setAreaMapCell tests for a boss first and treats what is neither as a
// stage.
bool isAreaRow(const AreaCell& r) { return r.nextKind == rules::kStageList || r.nextKind == rules::kEventStageList; }

}  // namespace

// ---------------------------------------------------------------- the pieces of a row

void SceneQuestSelect::forgetMapPieces() {
    // Drops the pointers only; no node is taken off its parent here. Afterwards the getters return
    // null, and the next placeCursor makes a new cursor.
    for (MapPiece& p : mapPieces_) p = MapPiece();
    mapCursor_ = nullptr;
    pathLines_.clear();
}

// Checked against the array's size, not the list's row count. Callers of the getters therefore see
// null both for an index out of range and for a row that has no piece of that kind.
const SceneQuestSelect::MapPiece* SceneQuestSelect::mapPiece(int index) const {
    return index >= 0 && index < AreaList::kMaxRecords ? &mapPieces_[index] : nullptr;
}

kite::Node* SceneQuestSelect::getMapMarker(int index) const { return mapPiece(index) ? mapPiece(index)->marker : nullptr; }
kite::Node* SceneQuestSelect::getMapPicture(int index) const { return mapPiece(index) ? mapPiece(index)->picture : nullptr; }
kite::Node* SceneQuestSelect::getMapGauge(int index) const { return mapPiece(index) ? mapPiece(index)->gauge : nullptr; }
kite::Node* SceneQuestSelect::getMapOverlay(int index) const { return mapPiece(index) ? mapPiece(index)->overlay : nullptr; }

// Builds one row's nodes and files them under its index. What belongs to a selection (boss panel,
// marker, overlay) starts hidden; setMapPosition and followMap show it later through the getters.
void SceneQuestSelect::setAreaMapCell(const AreaCell& record, int index) {
    if (!mapHolder_ || index < 0 || index >= AreaList::kMaxRecords) return;
    MapPiece& piece = mapPieces_[index];
    // Cleared first because each kind of row fills only some members: a boss sets just the marker,
    // an area never sets a gauge. Without this, pointers from the row that had this index before
    // would remain.
    piece = MapPiece();
    const kite::Vec2 p(static_cast<float>(record.x), kMapHeight - static_cast<float>(record.y));

    if (record.isBoss()) {
        kite::Node* panel = kite::Node::create();
        panel->setVisible(false);
        if (kite::Sprite* bg = packaged("qst_bossdata_bg.png", {0, 0}, {0, 80})) {
            const kite::Size size = bg->getContentSize();
            // Lines up the right edge at x 315 whatever the picture's width: a width of 300 gives
            // x 15. The speech bubble below is placed the same way.
            bg->setPositionX(315 - size.width);
            add(bg, text(record.enemySubName, 10, {130, 20}, kite::kTextAlignmentLeft, {70, 17}, kWhite));
            add(bg, text(record.enemyName, 16, {180, 20}, kite::kTextAlignmentLeft, {98, 32}, kWhite));
            if (kite::Sprite* lv = packaged("qst_bosslv_bg.png", {1, 1}, {size.width + 3, size.height + 5})) {
                const std::string level = std::to_string(record.enemyLevel);
                if (kite::LabelAtlas* n = kite::LabelAtlas::create(level.c_str(), "font42.png", 18, 17, '*')) {
                    n->setAnchorPoint({1, 0.5f});
                    n->setPosition({76, 17});
                    lv->addChild(n);
                }
                bg->addChild(lv);
            }
            for (int k = 0; k < 3; ++k) {
                const int element = record.enemyDeck[k];
                // Skips an empty or unknown element, which would index outside kElementIcons. The
                // x position comes from k, so a skipped card leaves a gap and the others keep
                // their places: with 20 wide icons they stand at 15, 41 and 67.
                if (element < 1 || element > 3) continue;
                kite::Sprite* icon = packaged(kElementIcons[element - 1], {0, 0.5f}, {0, 19});
                if (!icon) continue;
                const kite::Size is = icon->getContentSize();
                icon->setPositionX((is.width + 6) * static_cast<float>(k) + 15);
                add(icon, packaged(kLineMarks[k], {0.5f, 0.5f}, {is.width / 2, is.height / 2}));
                bg->addChild(icon);
            }
            panel->addChild(bg, 1);
        }
        // Added after the data panel but with z 0 against its 1, so the boss stays behind both the
        // panel and the bubble.
        if (kite::Sprite* boss = served(RESOURCE_TYPE_BOSS, record.enemyImage, {70, 60})) panel->addChild(boss, 0);
        if (kite::Sprite* bubble = packaged("qst_bossmess.png", {0, 0}, {0, 25})) {
            const kite::Size size = bubble->getContentSize();
            bubble->setPositionX(315 - size.width);
            add(bubble, text(record.enemyPhrase, 12, {210, 40}, kite::kTextAlignmentLeft, {119, size.height - 40}, kBlack));
            panel->addChild(bubble, 1);
        }
        mapHolder_->addChild(panel, kZPanel);
        // The whole panel is kept as the row's marker, so hideMapSelection and hideMapPieces hide
        // it with no case of their own. followMap and setMapPosition do tell bosses apart, as a
        // panel slides in and takes no cursor.
        piece.marker = panel;
        return;
    }

    if (isAreaRow(record)) {
        if (record.selectedMapImage[0]) {
            // An empty node stands in as the area's marker: it gives the row something to show,
            // hide and take a position from, while the visible highlight is the overlay kept in
            // the other holder. It exists even when the highlight picture does not load.
            kite::Node* placeholder = kite::Node::create();
            placeholder->setPosition(p);
            placeholder->setVisible(false);
            mapHolder_->addChild(placeholder, kZMarker);
            piece.marker = placeholder;
            if (kite::Sprite* on = served(RESOURCE_TYPE_EPISODE, record.selectedMapImage, {160, kOverlayY})) {
                on->setVisible(false);
                if (mapOverlay_) mapOverlay_->addChild(on, kZOverlay, index);
                piece.overlay = on;
            }
        }
        // Area pictures use the row's x but a fixed height, so the row's y has no effect on them;
        // it only places the marker.
        if (kite::Sprite* off = served(RESOURCE_TYPE_BG, record.unselectedMapImage, {p.x, kOverlayY})) {
            mapHolder_->addChild(off, kZPicture);
            piece.picture = off;
        }
        return;
    }

    const bool extra = record.extraStage;
    if (SSPlayer* stage = SSController::load(kSlotStageMarker + index, extra ? kAnimExtraMarker : kAnimStageMarker, nullptr)) {
        stage->setLoop(1);
        stage->setPosition(p);
        if (extra) {
            stage->setCallbackForUserdata(this, callfuncND_selector(SceneQuestSelect::userDataCallback));
        } else {
            const map::StageColour colour = map::stageColour(record);
            // The marker animation is drawn with the pink cells, so another colour is made by
            // swapping the pink base and shadow cells for its own. The swap is made on this row's
            // slot, and a pink stage needs none.
            if (colour != map::StageColour::Pink) {
                SSUVController::Set_UVTable(kUVTableStage);
                const int slot = kSlotStageMarker + index;
                SSUVController::Set_UVChange(slot, map::baseCell(map::StageColour::Pink), map::baseCell(colour));
                SSUVController::Set_UVChange(slot, map::shadowCell(map::StageColour::Pink), map::shadowCell(colour));
            }
        }
        mapHolder_->addChild(stage, kZStage);
        piece.picture = stage;
    }
    // Made for extra stages too, and before the gauge test below, so stages without a gauge can
    // still be marked as selected and give placeCursor a position.
    if (SSPlayer* marker = SSController::load(kSlotSelection + index, kAnimSelection, nullptr)) {
        marker->setLoop(0);
        marker->setPosition(p);
        marker->setVisible(false);
        mapHolder_->addChild(marker, kZMarker);
        piece.marker = marker;
    }
    // From here on only the completion gauge is built. It is left out for extra stages, for
    // inactive ones and for stages that do not count squares, whose gauge pointer stays null.
    if (extra || !record.active || !record.useSquareComplete) return;

    const bool complete = record.completion == 100;
    kite::Node* gauge = kite::Node::create();
    // Ring, fill, number and point are children of this node, so one position and one setVisible
    // handle the whole gauge. A row with y 60 has its stage at 130 and its gauge at 175.
    gauge->setPosition({p.x, 235 - static_cast<float>(record.y)});
    if (SSPlayer* ring = SSController::load(kSlotGauge + index, kAnimGauge, nullptr)) {
        ring->setLoop(1);
        gauge->addChild(ring, 0);
    }
    if (kite::Sprite* fill = kite::Sprite::create(complete ? "qst_select_gauge_full_comp.png" : "qst_select_gauge_full.png")) {
        if (kite::ProgressTimer* bar = kite::ProgressTimer::create(fill)) {
            bar->setType(kite::kProgressTimerTypeRadial);
            bar->setPercentage(map::gaugePercent(record.completion));
            // Mirrors the bar, which turns the direction of its radial sweep around; the
            // percentage itself is unchanged.
            bar->setScaleX(-1);
            gauge->addChild(bar, 1);
        }
    }
    // The number is the row's place in the list counted from 1, not the stage's id: index 0 shows
    // 1.
    const std::string number = std::to_string(index + 1);
    if (kite::LabelAtlas* n =
            kite::LabelAtlas::create(number.c_str(), complete ? "stageselect_green.png" : "stageselect_red.png", 25, 26, '0')) {
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition({0, 3});
        gauge->addChild(n, 2);
    }
    // New wins over complete: a row that is new and at 100 gets the new point, though its ring and
    // number already use the complete pictures. A row that is neither has no point.
    const char* point = record.isNew ? "stageselect_point_new.png" : complete ? "stageselect_point_comp.png" : nullptr;
    if (point) add(gauge, packaged(point, {0.5f, 0.5f}, {-15, 15}), 3);
    mapHolder_->addChild(gauge, kZGauge);
    piece.gauge = gauge;
}

// ---------------------------------------------------------------- background, path, place

void SceneQuestSelect::setMapBackground(AreaList& list) {
    // Swaps the background picture and adds the list's path lines. After this mapPicture_ is never
    // null, since a node of size 1 by 1 takes the place of a missing picture. Lines are appended
    // to pathLines_, which only forgetMapPieces empties.
    if (!mapBackground_) return;
    if (mapPicture_) mapPicture_->removeFromParentAndCleanup(true);
    mapPicture_ = nullptr;
    if (list.image[0]) mapPicture_ = served(RESOURCE_TYPE_BG, list.image, {160, kOverlayY});
    if (!mapPicture_) {
        // A stage list whose picture did not load keeps an empty map too.
        kite::Node* placeholder = kite::Node::create();
        placeholder->setContentSize({1, 1});
        mapPicture_ = placeholder;
    }
    mapBackground_->addChild(mapPicture_, 0);

    for (const map::Line& l : map::pathLines(list)) {
        kite::Sprite* line = kite::Sprite::create("qst_select_object_line.png");
        if (!line) continue;
        line->setAnchorPoint({0, 0});
        line->setPosition({l.x, l.y});
        const float w = line->getContentSize().width;
        // Stretches the line picture to the wanted length: a 30 wide picture for a 90 wide line is
        // scaled by 3. The test keeps a picture of zero width from dividing by zero.
        if (w > 0) line->setScaleX(l.width / w);
        line->setOpacity(0);
        line->runAction(kite::FadeIn::create(kLineFadeSeconds));
        mapHolder_->addChild(line, kZLine);
        pathLines_.push_back(line);
    }
}

void SceneQuestSelect::showOverlay(int index, bool atOnce) {
    kite::Node* overlay = getMapOverlay(index);
    if (!overlay) return;
    // A pop-in still running would go on changing scale and opacity after they are set below, so
    // it is stopped first. The animated path then starts again from zero, even if the overlay was
    // already half shown.
    overlay->stopAllActions();
    overlay->setVisible(true);
    if (atOnce) {
        overlay->setScale(1);
        overlay->setOpacity(255);
        return;
    }
    overlay->setScale(0);
    overlay->setOpacity(0);
    overlay->runAction(kite::Spawn::create(kite::ScaleTo::create(kOverlaySeconds, 1), kite::FadeIn::create(kOverlaySeconds), nullptr));
}

// All rows share one cursor, made on first use in the slot of the row that asked first. The
// enabled flag matters only when the cursor is put down directly: a hidden cursor moved to a
// disabled row stays hidden, while a visible one slides there and stays visible.
void SceneQuestSelect::placeCursor(int index, bool animated, bool enabled) {
    kite::Node* marker = getMapMarker(index);
    if (!marker || !mapHolder_) return;
    if (!mapCursor_) {
        SSPlayer* cursor = SSController::load(kSlotCursor + index, kAnimCursor, nullptr);
        if (!cursor) return;
        cursor->setLoop(0);
        cursor->setVisible(false);
        mapHolder_->addChild(cursor, kZCursor);
        mapCursor_ = cursor;
    }
    mapCursor_->stopAllActions();
    // Slides only from a place the player can see. A hidden cursor would otherwise come in from
    // wherever it was last left.
    if (animated && mapCursor_->isVisible()) {
        mapCursor_->runAction(kite::MoveTo::create(kCursorSeconds, marker->getPosition()));
        return;
    }
    mapCursor_->setPosition(marker->getPosition());
    if (enabled) mapCursor_->setVisible(true);
}

// Puts the map in its state for a fresh layout: the offset and the cursor jump to the row, where
// followMap moves them over time. A boss panel is shown where it was built, without its slide.
void SceneQuestSelect::setMapPosition(AreaList& list, int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= list.totalCount) return;
    float x = 0;
    if (mapView_ && map::layoutOffset(list, selectedIndex, x)) mapView_->setContentOffset({x, 0});
    const AreaCell& row = list.records[selectedIndex];
    // Sets visibility both ways, so a disabled row's marker is hidden here; followMap only ever
    // shows markers.
    if (kite::Node* marker = getMapMarker(selectedIndex)) marker->setVisible(row.enable);
    showOverlay(selectedIndex, list.kind == rules::kEventAreaList);
    if (rules::isStageList(list.kind) && !row.isBoss()) placeCursor(selectedIndex, false, true);
}

// Answers a change of the centred row. Area lists scroll over 0.5 s and stage lists over 0.2 s; a
// list of another kind keeps its offset even when followOffset finds one. Hiding the previous
// row's marker and overlay is left to hideMapSelection.
void SceneQuestSelect::followMap(AreaList& list, int index) {
    if (index < 0 || index >= list.totalCount) return;
    const AreaCell& row = list.records[index];
    float x = 0;
    const bool scrolls = mapView_ && map::followOffset(list, index, x);
    if (scrolls && list.kind == rules::kAreaList) mapView_->setContentOffsetInDuration({x, 0}, kAreaScrollSeconds);
    if (kite::Node* marker = getMapMarker(index)) {
        if (row.isBoss()) {
            marker->stopAllActions();
            // Sent back to the start each time, since a slide stopped halfway would leave the
            // panel somewhere in between. Unlike other markers, the panel is shown without asking
            // whether the row is enabled.
            marker->setPosition({kPanelAway, 0});
            marker->setVisible(true);
            marker->runAction(kite::Sequence::create(kite::DelayTime::create(kPanelWait),
                                                     kite::MoveTo::create(kPanelBack, {0, 0}), nullptr));
        } else if (row.enable) {
            marker->setVisible(true);
        }
    }
    if (list.kind == rules::kEventAreaList) {
        // Only made visible, with no pop-in, which matches setMapPosition showing this kind of
        // list at once.
        if (kite::Node* overlay = getMapOverlay(index)) overlay->setVisible(true);
    } else {
        showOverlay(index, false);
    }
    if (!rules::isStageList(list.kind)) return;
    if (!row.isBoss()) placeCursor(index, true, row.enable);
    if (scrolls) mapView_->setContentOffsetInDuration({x, 0}, kStageScrollSeconds);
}

// Hides the markers and overlays of all rows but one; pictures and gauges stay. A keep of -1
// matches no row, so everything selected is hidden.
void SceneQuestSelect::hideMapSelection(AreaList& list, int keep) {
    for (int i = 0; i < list.totalCount && i < AreaList::kMaxRecords; ++i) {
        if (i == keep) continue;
        if (mapPieces_[i].marker) mapPieces_[i].marker->setVisible(false);
        if (mapPieces_[i].overlay) mapPieces_[i].overlay->setVisible(false);
    }
}

void SceneQuestSelect::hideMapCursor() {
    if (mapCursor_) mapCursor_->setVisible(false);
}

void SceneQuestSelect::scrollMapToRow(AreaList& list, int index) {
    float x = 0;
    if (mapView_ && list.kind == rules::kAreaList && map::followOffset(list, index, x))
        mapView_->setContentOffsetInDuration({x, 0}, kAreaScrollSeconds);
}

// The nodes are hidden, not removed, and the pointers stay valid for later calls. An area list
// loses only its cursor and lines; a stage list also loses markers, gauges and overlays, while its
// stage pictures stay.
void SceneQuestSelect::hideMapPieces(AreaList& list, bool stageList) {
    hideMapCursor();
    for (kite::Node* line : pathLines_) line->setVisible(false);
    if (!stageList) return;
    for (int i = 0; i < list.totalCount && i < AreaList::kMaxRecords; ++i) {
        MapPiece& p = mapPieces_[i];
        for (kite::Node* n : {p.marker, p.gauge, p.overlay})
            if (n) n->setVisible(false);
    }
}

// ---------------------------------------------------------------- the end of a layout

void SceneQuestSelect::coverMap(bool firstList) {
    // Any cover from an earlier layout goes first, so that the tag stands for one cover. Each path
    // through this function leads to mapTouchEnable: at once without a cover or for later lists,
    // after kFirstListCover for the first one.
    removeChildByTag(kTagMapCover, true);
    kite::LayerColor* cover = kite::LayerColor::create({0, 0, 0, 255}, 320, 190);
    if (!cover) {
        mapTouchEnable();
        return;
    }
    cover->setPosition({0, 267});
    addChild(cover, kZFrame, kTagMapCover);
    if (!firstList) {
        // The map had a background already: nothing to hide while it loads.
        removeChild(cover, true);
        mapTouchEnable();
        return;
    }
    // The cover goes last: removing it ends the sequence.
    cover->runAction(kite::Sequence::create(
        kite::DelayTime::create(kFirstListCover), kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::mapTouchEnable)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuestSelect::_Map_FadeEnd), this), nullptr));
}

void SceneQuestSelect::mapTouchEnable() {
    touchEnabled_ = true;
    if (listView_) listView_->setTouchEnabled(true);
    // When a prologue or epilogue takes over, the music is not started and musicStarted_ stays
    // false, so a later call of this function can still start it.
    if (playPendingStory()) return;
    // An area reward or a completion story still holds the list.
    if (!storyLayer_ && !getChildByTag(kTagRewardAnim)) kite::markMoment(kListMoment);
    // This runs after each layout; the flag keeps the music from starting over when the player
    // moves between lists.
    if (!musicStarted_) {
        musicStarted_ = true;
        playListMusic();
    }
}

// Starts at most one waiting scene per layout. True means a prologue or epilogue has taken the
// screen and the caller must stop; the reward and completion cases return false, so the list music
// still starts with them.
bool SceneQuestSelect::playPendingStory() {
    gameData* gd = gameData::getInstance();
    switch (map::afterLayout(areaList_.rewardPending, gd->storyCompletePending, areaList_.prologue, areaList_.epilogue)) {
        case map::AfterLayout::AreaReward:
            // Cleared as it is used, or the next layout would choose the same reward again. The
            // story flags in the cases below follow the same rule, apart from the epilogue's.
            areaList_.rewardPending = false;
            setBadgeCompAnime();
            return false;
        case map::AfterLayout::StoryComplete:
            gd->storyCompletePending = false;
            clickStoryComp();
            return false;
        case map::AfterLayout::Prologue:
            clickStorySt();
            areaList_.prologue = false;
            areaList_.prologueRecollection = true;
            return true;
        case map::AfterLayout::Epilogue:
            // Cleared when the epilogue ends: that reloads the lists.
            clickStoryEd();
            areaList_.epilogueRecollection = true;
            return true;
        case map::AfterLayout::Nothing:
            break;
    }
    return false;
}
