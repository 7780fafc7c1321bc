// Quest select's lists: the request and its reply, the layout of the list
// window and its rows, the centred row that follows the scroll, the snap,
// a tap on a row, the moves between lists and the row of buttons under the
// list.
#include <algorithm>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Quest/AreaListReader.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "Widgets/WidgetSound.h"
#include "Common/UtilFunc.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;
namespace rules = QuestSelectRules;

constexpr int kMessageStamina = 1232;
constexpr int kDownloadMode = 4;
constexpr float kOverlayTapScale = 1.5f, kOverlayTapSeconds = 0.5f;
// The wait equals kOverlayTapSeconds, so the grow and fade of a tapped map overlay has its full
// 0.5 seconds before the transition's callback runs.
constexpr float kTransitionWait = 0.5f, kTransitionFade = 0.2f;
const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kCostColour(255, 148, 230);
const kite::Color3B kCompleteColour(255, 228, 0);

// Gives null when the picture can't be created. Callers either test the result or hand it straight
// to add(), which ignores null, so a missing picture costs one decoration and not the whole row.
kite::Sprite* sprite(const char* name, const kite::Vec2& at) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (s) s->setPosition(at);
    return s;
}

// Plain one-line text with no box. As with sprite(), a failed creation comes back as null and is
// meant to go through add() or a test.
kite::LabelTTF* label(const std::string& text, float size, const kite::Vec2& at, const kite::Color3B& colour) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

// Text laid out inside a fixed box, for places where the alignment within a given width matters,
// such as the right-aligned completion number.
kite::LabelTTF* boxLabel(const std::string& text, float size, const kite::Size& box, kite::TextAlignment h,
                         kite::VerticalTextAlignment v, const kite::Vec2& at, const kite::Color3B& colour) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size, box, h, v);
    if (!l) return nullptr;
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

// Accepts null on either side, so creation and adding can be written as one call. The default z of
// 1 puts a child above the row backgrounds, which are added at 0.
void add(kite::Node* parent, kite::Node* child, int z = 1, int tag = kite::kNodeTagInvalid) {
    if (parent && child) parent->addChild(child, z, tag);
}

}  // namespace

// ---------------------------------------------------------------- request and reply

void SceneQuestSelect::_Get_HttpAreaList() {
    // An empty path means there is nothing to ask for. The return has to come before touches are
    // locked, since no reply would follow to bring the queue that the lock names.
    const std::string path = rules::listPath(listKind_, pathId_, eventId_);
    if (path.empty()) return;
    // Only the coming download queue takes touches until the list is laid out.
    touchLock_->beginInteractionExclusiveControl(true, kTagQueue, this);
    HttpConnection::request(this, WebRequest::kGET, path.c_str(), nullptr, this,
                            callfuncO_selector(SceneQuestSelect::_Callback_HttpAreaList));
}

// A reply that is null or not a string ends up as a null text and still goes through
// applyAreaListReply, so the cover is removed and a queue is started on that path too.
void SceneQuestSelect::_Callback_HttpAreaList(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    applyAreaListReply(text ? text->getCString() : nullptr);
}

// Turns the reply into areaList_, links_ and a list of files, then replaces the download queue
// with one that holds those files. The queue is started even when there are no files, and it
// carries the tag that _Get_HttpAreaList gave the touch lock.
void SceneQuestSelect::applyAreaListReply(const char* text) {
    // The cover put up by mapTransition stays until the reply is here, and goes whatever the reply
    // holds.
    removeChildByTag(kTagCover, true);
    gameData* gd = gameData::getInstance();
    AreaListReader::Reward reward;
    reward.present = gd->pendingRewardFlag;
    reward.id = gd->pendingRewardId;
    reward.kind = gd->pendingRewardKind;
    // Cleared as soon as it has been copied, so one pending reward is handed to a single reading
    // of a reply. The id and the kind stay in gameData, but count for nothing here without the
    // flag.
    gd->pendingRewardFlag = false;
    std::vector<AreaListReader::Download> files;
    const AreaListReader::Result read = AreaListReader::read(text, eventId_, listKind_, reward, areaList_, files, links_);
    // The kind that was asked for goes into the reader, and the kind it reports replaces it. Later
    // requests build their path from this value.
    listKind_ = read.kind;
    selectedId_ = read.selectedId;

    // Must come before the assignment below, which overwrites the only pointer used here to reach
    // the previous queue.
    dropQueue(listQueue_);
    listQueue_ = new ResourcesDownloadLayer();
    listQueue_->create(kDownloadMode);
    for (const AreaListReader::Download& f : files) listQueue_->Add_QueueRequest(f.type, f.name.c_str());
    listQueue_->start();
    addChild(listQueue_, kZQueue, kTagQueue);
}

// ---------------------------------------------------------------- layout

kite::Node* SceneQuestSelect::getRow(int index) const { return listHolder_ ? listHolder_->getChildByTag(index) : nullptr; }

int SceneQuestSelect::_Get_SelectIndex(const AreaList& list, int id) { return rules::selectIndex(list, id); }

// Swaps the shown list for a new one. The order matters: clearing empties the animation slots and
// removes the button menu, so the background and buttons come after it, and the content height
// must be set before the rows, because rows and scrolling take their positions from it. Does
// nothing until the list view exists.
void SceneQuestSelect::setAreaList(AreaList& list, int selectedId) {
    if (!listView_) return;
    // The old rows and buttons stay alive, out of the tree, until the new
    // ones stand: clearing the slots drops every texture nothing holds, and
    // the pictures both lists show would be decoded again.
    std::vector<kite::Node*> old(listHolder_->getChildren().begin(), listHolder_->getChildren().end());
    for (int tag : {kTagTitlePlate, kTagBackMenu, kTagButtonMenu, kTagEventMenu}) old.push_back(getChildByTag(tag));
    // getChildByTag gives null for a plate or menu that the old list did not have, and those
    // entries must go before the retain loop.
    old.erase(std::remove(old.begin(), old.end(), nullptr), old.end());
    // Paired with the release loop at the end. There is no return between the two, and one added
    // there would leak every old node.
    for (kite::Node* n : old) n->retain();
    _Clear_AreaList();
    _Display_Button(list);
    const float height = rules::contentHeight(list.activeCount);
    listView_->setContentSize({rules::kRowWidth, height});

    if (SSPlayer* bg = SSController::load(kSlotListBackground, kAnimListBackground, nullptr)) {
        bg->setLoop(1);
        bg->setPosition({160, 95});
        // In a stage list the background belongs to mapBackground_, otherwise to the scene itself.
        // _Clear_AreaList therefore looks for the tag under both parents.
        if (rules::isStageList(list.kind))
            add(mapBackground_, bg, 1, kTagListBackground);
        else
            add(this, bg, kZMap, kTagListBackground);
    }
    setMapBackground(list);

    // -1 stands for no particular choice, and the list's last active record is taken instead.
    if (selectedId == -1) selectedId = list.lastActiveId;
    list.selectedId = selectedId;
    // Both ids start out equal. _Check_ListCellClick opens a row only while they agree, so the
    // first selected row can be opened without scrolling.
    list.tappedId = selectedId;

    for (int i = 0; i < list.activeCount; ++i) setAreaListCell(list.records[i], i);
    // Rows are made for the first activeCount records only, while the map gets a piece for each of
    // the totalCount records. With 3 active out of 5, records 3 and 4 appear on the map but have
    // no row.
    for (int i = 0; i < list.totalCount; ++i) setAreaMapCell(list.records[i], i);

    // An empty list has no row to select or centre.
    if (list.activeCount > 0) {
        const int index = _Get_SelectIndex(list, selectedId);
        if (kite::Node* row = getRow(index)) selectRow(row, true, rules::kSelectedScale);
        setMapPosition(list, index);
        // Not animated, so the list opens already centred while its rows slide in from the side.
        scrollListTo(index, false);
    } else {
        listView_->setContentOffset(listView_->minContainerOffset());
    }
    // autoSnap compares against this value. Taking it from the new layout keeps its first
    // comparison from using the old list's offset.
    lastOffset_ = listView_->getContentOffset().y;

    if (rules::isStageList(list.kind) && !list.records[0].isBoss()) {
        if (kite::Sprite* plate = sprite("stageselect_title.png", {140, 419})) {
            if (kite::LabelTTF* name = label(list.name, 13, {20, 15}, kWhite)) {
                // Anchored at its left edge, so the name starts at x 20 whatever its length.
                name->setAnchorPoint({0, 0.5f});
                plate->addChild(name);
            }
            add(this, plate, kZFrame, kTagTitlePlate);
        }
    }
    if (rules::isStageList(list.kind) && !list.hideEpisodeBack) {
        MenuItemImageEx* back = MenuItemImageEx::create("stageselect_back.png", "stageselect_back.png", this,
                                                        menu_selector(SceneQuestSelect::_Click_AreaBack));
        MenuEx* menu = MenuEx::create();
        if (back && menu) {
            back->setAnchorPoint({0, 0.5f});
            back->setPosition({0, 15});
            menu->addChild(back);
            menu->setPosition({0, 267});
            add(this, menu, kZFrame, kTagBackMenu);
        }
    }
    // Lets _Click_AreaBack respond again, as it ignores clicks while this is set.
    areaBackLock_ = false;
    setEventButton(list);

    // The argument is true only while mapCovered_ is still false. Setting it afterwards makes
    // later layouts pass false for as long as it stays set.
    coverMap(!mapCovered_);
    mapCovered_ = true;
    setListFrame(false);
    setListFrame(true);
    musicStarted_ = true;
    playListMusic();
    for (kite::Node* n : old) n->release();
}

// The backgrounds swap at once while the scale eases over kScaleSeconds. A null row is ignored, so
// the result of getRow can be passed in untested.
void SceneQuestSelect::selectRow(kite::Node* row, bool selected, float scale) {
    if (!row) return;
    row->runAction(kite::ScaleTo::create(rules::kScaleSeconds, scale));
    setListSelect(row, selected);
}

// Works out the offset that centres a row from the current content height, so the content size
// must already fit the list. Callers that animate set snapping_ first, because the move is
// reported step by step to autoSnap.
void SceneQuestSelect::scrollListTo(int index, bool animated) {
    const kite::Vec2 to(0, rules::centringOffset(listView_->getContentSize().height, index));
    if (animated)
        listView_->setContentOffsetInDuration(to, rules::kSnapSeconds);
    else
        listView_->setContentOffset(to, false);
}

// Builds one row and tags it with its index, which is how getRow finds it later. The index must
// therefore match the record's place in the list, as the touch and scroll checks use one number
// for both.
void SceneQuestSelect::setAreaListCell(const AreaCell& record, int index) {
    const kite::Size content = listView_->getContentSize();
    const float y = rules::rowY(content.height, index);
    kite::Layer* row = kite::Layer::create();
    if (!row) return;
    row->setContentSize({rules::kRowWidth, rules::kRowHeight});
    row->setPosition({rules::rowStartX(content.width, index), y});
    listHolder_->addChild(row, 0, index);
    // The row starts at rowStartX and slides to x 0 at an unchanged height, for a time that
    // depends on its index. listSlideEnd is called with the row when it arrives.
    row->runAction(kite::Sequence::create(
        kite::MoveTo::create(rules::rowSlideSeconds(index), {0, y}),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuestSelect::listSlideEnd), row), nullptr));

    const bool game = record.useBadge;  // the event's rows have their own backgrounds
    // Both backgrounds are made now, with the selected one hidden, so that setListSelect only has
    // to switch visibility during scrolling.
    if (kite::Sprite* s = sprite(game ? "qst_select_areabtnbg_l.png" : "qst_eventselect_areabtnbg_l.png", {160, 20})) {
        s->setVisible(false);
        add(row, s, 0, kTagRowSelected);
    }
    add(row, sprite(game ? "qst_select_areabtnbg_s.png" : "qst_eventselect_areabtnbg_s.png", {160, 20}), 0, kTagRowPlain);

    // Cleared wins over new: a record with both flags shows only the clear mark. The two share a
    // tag, so a row has at most one mark.
    if (record.cleared) {
        add(row, sprite("qst_select_clico.png", {42, 36}), 2, kTagRowMark);
    } else if (record.isNew) {
        // Each row takes its own slot, kSlotNew plus its index, so several new rows can animate at
        // once. The slots are emptied by _Clear_AreaList.
        if (SSPlayer* mark = SSController::load(kSlotNew + index, kAnimNew, nullptr)) {
            mark->setLoop(0);
            mark->setPosition({42, 36});
            add(row, mark, 2, kTagRowMark);
        }
    }

    // An inactive record keeps its row, but its name is masked.
    const std::string name = record.active ? record.name : "????";
    if (record.isStage()) {
        add(row, boxLabel(name, 12, {200, 20}, kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter, {145, 15}, kWhite),
            1, kTagRowName);
        add(row, label(rules::stageNumberText(record, index), 10, {110, 30}, kWhite));
        const char* stamina = r4MessageManager::Get_Message(kMessageStamina);
        add(row, boxLabel(stamina ? stamina : "", 12, {50, 20}, kite::kTextAlignmentCenter,
                          kite::kVerticalTextAlignmentCenter, {199, 25}, kCostColour));
        add(row, boxLabel(rules::costText(record.cost), 12, {50, 20}, kite::kTextAlignmentCenter,
                          kite::kVerticalTextAlignmentCenter, {195, 34.0f / 3}, kCostColour));
        if (record.useBadge) {
            for (int k = 0; k < 3; ++k) {
                kite::Sprite* slot = sprite("qst_badge_00.png", {0, 20});
                if (!slot) continue;
                // The step depends on the picture's width, so the slot is created first and placed
                // after. With a picture 20 wide the three would stand at x 225, 250 and 275. A
                // badge value of 2 fills the first two and leaves the third empty.
                const float x = 225 + static_cast<float>(k) * (slot->getContentSize().width + 5);
                slot->setPosition({x, 20});
                add(row, slot, 1);
                if (k < record.badge) add(row, sprite("qst_badge_01.png", {x, 20}), 2);
            }
        }
    } else {
        add(row, boxLabel(name, 12, {130, 20}, kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter, {110, 20}, kWhite),
            1, kTagRowName);
        // Rows without badges stop at the name. The number, percent sign and gauge below belong
        // only to area rows that use them.
        if (record.useBadge) {
            // Values above 100 count as complete too, though the number is still printed as it is.
            const bool complete = record.completion >= 100;
            const kite::Color3B colour = complete ? kCompleteColour : kWhite;
            add(row, sprite("qst_comp.png", {235, 26}), 1);
            add(row, sprite(complete ? "qst_badge_01_s.png" : "qst_badge_00_s.png", {192, 26}), 1);
            add(row, boxLabel(std::to_string(record.completion), 17, {50, 20}, kite::kTextAlignmentRight,
                              kite::kVerticalTextAlignmentCenter, {247, 13}, colour), 2);
            add(row, label("%", 11, {277, 12}, colour), 2);
            add(row, sprite("qst_gauge_non.png", {208, 12}), 1);
            if (complete) {
                add(row, sprite("qst_gauge_active2.png", {208, 12}), 2, kTagRowGauge);
                add(row, sprite("qst_select_comp.png", {208, 12}), 3);
            } else if (kite::Sprite* gauge = sprite("qst_gauge_active.png", {rules::gaugeX(record.completion), 12})) {
                // An unfinished gauge is the full picture cut to a width taken from the
                // completion. Its x comes from the same value, so the two must be changed
                // together.
                gauge->setTextureRect({0, 0, static_cast<float>(rules::gaugeWidth(record.completion)), 10});
                add(row, gauge, 2, kTagRowGauge);
            }
        }
    }
}

// Takes down what setAreaList built, except the list frame, which setListFrame replaces itself.
// The null checks allow a call while some holders don't exist. The animation slots are released
// last, after the nodes have left the tree; anything loaded into a slot for the next list must
// come after this call.
void SceneQuestSelect::_Clear_AreaList() {
    if (listHolder_) listHolder_->removeAllChildrenWithCleanup(true);
    if (mapHolder_) mapHolder_->removeAllChildrenWithCleanup(true);
    if (mapOverlay_) mapOverlay_->removeAllChildrenWithCleanup(true);
    if (mapBackground_) mapBackground_->removeChildByTag(kTagListBackground, true);
    removeChildByTag(kTagListBackground, true);
    removeChildByTag(kTagTitlePlate, true);
    removeChildByTag(kTagBackMenu, true);
    removeChildByTag(kTagEventMenu, true);
    removeChildByTag(kTagButtonMenu, true);
    if (mapView_) mapView_->setContentOffset({0, 0});
    forgetMapPieces();
    SSController::release();
}

// Both pieces are removed whichever way it is called, so turning the frame on twice replaces it
// and does not stack a second one.
void SceneQuestSelect::setListFrame(bool on) {
    removeChildByTag(kTagListRoof, true);
    removeChildByTag(kTagListFloor, true);
    if (!on) return;
    if (kite::Sprite* roof = kite::Sprite::create("qst_selectareabar_roof.png")) {
        // Subtracting half the height keeps the top edge of a centred picture at 271: one 20 high
        // sits at 261. The floor does the reverse and keeps its bottom edge at 95.
        roof->setPosition({160, 271 - roof->getContentSize().height / 2});
        addChild(roof, kZFrame, kTagListRoof);
    }
    if (kite::Sprite* floor = kite::Sprite::create("qst_selectareabar_floor.png")) {
        floor->setPosition({160, 95 + floor->getContentSize().height / 2});
        addChild(floor, kZFrame, kTagListFloor);
    }
}

// Exactly one of the two backgrounds is visible after this when both exist. A picture that failed
// to load is skipped.
void SceneQuestSelect::setListSelect(kite::Node* row, bool on) {
    if (!row) return;
    if (kite::Node* selected = row->getChildByTag(kTagRowSelected)) selected->setVisible(on);
    if (kite::Node* plain = row->getChildByTag(kTagRowPlain)) plain->setVisible(!on);
}

// ---------------------------------------------------------------- choosing

kite::Rect SceneQuestSelect::rowBox(const kite::Node* row) const {
    // The row's box is relative to the scrolled content, while touches are compared in the
    // coordinates of the list view's parent. Adding the view's position and the scroll offset
    // bridges the two: a box at y 200 with the view at 95 and an offset of -150 lands at 145.
    kite::Rect box = row->boundingBox();
    const kite::Vec2 offset = listView_->getContentOffset();
    box.origin.x += listView_->getPosition().x + offset.x;
    box.origin.y += listView_->getPosition().y + offset.y;
    return box;
}

// Gives the pressed look only. The selection is left alone here and changes in checkListCellMoved.
void SceneQuestSelect::checkListCellTouch(AreaList& list, const kite::Vec2& point) {
    // Rows scrolled out of the window still have boxes, so a touch outside it has to be turned
    // away before the rows are tried.
    if (!rules::inListWindow(point.x, point.y)) return;
    for (int i = 0; i < list.activeCount; ++i) {
        kite::Node* row = getRow(i);
        if (!row || !rowBox(row).containsPoint(point)) continue;
        if (list.records[i].active) selectRow(row, true, rules::kPressedScale);
        // The first row under the touch ends the search, even if it is inactive and shows no
        // reaction.
        return;
    }
}

// Makes the row nearest the centre the selected one while the list scrolls. The old selection is
// found by id, and previous stays -1 when no record carries that id. A negative centre means there
// is no row to choose, and the selection is kept.
void SceneQuestSelect::checkListCellMoved(AreaList& list) {
    const int n = list.activeCount;
    const int c = rules::centredRow(n, listView_->getContentOffset().y);
    if (c < 0) return;
    int previous = -1;
    for (int i = 0; i < n; ++i)
        if (list.records[i].id == list.selectedId) previous = i;
    const AreaCell& centre = list.records[c];
    for (int i = 0; i < n; ++i) {
        // The row selected so far is left out of the reset. While it stays centred, nothing below
        // would highlight it again, so resetting it would drop its highlight on the next scroll
        // step.
        if (i == previous) continue;
        kite::Node* row = getRow(i);
        if (!row) continue;
        if (row->getScale() != 1) row->setScale(1);
        setListSelect(row, false);
    }
    if (centre.active) hideMapSelection(list, previous);
    // Runs only when the centre passes to another row, so the sound and the map's move happen once
    // per row and not at each scroll step.
    if (c != previous) {
        kite::Node* row = getRow(c);
        if (centre.active) {
            selectRow(row, true, rules::kSelectedScale);
            WidgetSound::playSE(kSeSelect);
            followMap(list, c);
        } else {
            // An inactive row in the centre gets no highlight and no map cursor, yet it still
            // becomes the selection below. The active test in _Check_ListCellClick keeps it from
            // being opened.
            if (row) row->setScale(1);
            setListSelect(row, false);
            hideMapCursor();
        }
    }
    list.selectedId = centre.id;
    list.tappedId = centre.id;
}

// Compares the offset with the one from the call before. Once the list has settled, with no finger
// down and no snap under way, it moves the nearest row to the centre. The last offset is stored on
// every call, so the comparison is between consecutive calls.
void SceneQuestSelect::autoSnap() {
    const float y = listView_->getContentOffset().y;
    if (!touchDown_ && !snapping_ && rules::hasSettled(y, lastOffset_)) {
        const int c = rules::centredRow(areaList_.activeCount, y);
        if (c >= 0) {
            // Marked first: the move reports its own steps back here.
            snapping_ = true;
            // Ends the view's own glide, which would otherwise pull against the animated move.
            listView_->stopDeceleration();
            scrollListTo(c, true);
        }
    }
    lastOffset_ = y;
}

// Handles the end of a touch. The selected row gets its normal look back wherever the touch ended,
// and opens only on a clean tap. Another active row is merely scrolled to the centre, so opening
// it takes a second tap.
void SceneQuestSelect::_Check_ListCellClick(AreaList& list, const kite::Vec2& point) {
    const bool inWindow = rules::inListWindow(point.x, point.y);
    for (int i = 0; i < list.activeCount; ++i) {
        kite::Node* row = getRow(i);
        if (!row) continue;
        const AreaCell& record = list.records[i];
        const bool inside = inWindow && rowBox(row).containsPoint(point);
        if (record.id == list.selectedId) {
            if (record.active) {
                row->setScale(rules::kSelectedScale);
                setListSelect(row, true);
                if (list.kind == rules::kAreaList) scrollMapToRow(list, i);
            } else {
                row->setScale(1);
                setListSelect(row, false);
            }
            // A drag, an inactive or disabled record, or a tapped id that differs from the
            // selected one stops the opening. The loop goes on instead of returning, because the
            // tap may belong to a later row.
            if (!inside || moved_ || !record.active || !record.enable || list.selectedId != list.tappedId) continue;
            WidgetSound::playSE(kSeTap);
            switch (list.kind) {
                case rules::kAreaList:
                    if (kite::Node* overlay = getMapOverlay(i))
                        overlay->runAction(kite::Spawn::create(kite::ScaleTo::create(kOverlayTapSeconds, kOverlayTapScale),
                                                               kite::FadeOut::create(kOverlayTapSeconds), nullptr));
                    [[fallthrough]];  // then as in an event's area list
                case rules::kEventAreaList:
                    // mapTransition uses list.tappedId for the next path. The test above has made
                    // it equal to this record's id.
                    mapTransition(record.nextKind, list, -1, callfunc_selector(SceneQuestSelect::_Get_HttpAreaList));
                    break;
                case rules::kStageList:
                case rules::kEventStageList:
                    checkStageStart(record);
                    break;
                default:
                    break;
            }
            return;
        }
        if (inside && !moved_ && record.active) {
            // Set before the move starts, so autoSnap does not begin a snap of its own on the way.
            snapping_ = true;
            scrollListTo(i, true);
        }
    }
}

// Leaves the current list and calls then after a wait. The kind, path id and selection are stored
// first, since _Get_HttpAreaList builds its request from the stored values. The delay runs as an
// action on the cover, so the cover is the timer as well as a layer on the screen.
void SceneQuestSelect::mapTransition(int kind, AreaList& list, int selectedId, kite::SEL_CallFunc then) {
    listKind_ = kind;
    pathId_ = list.tappedId;
    selectedId_ = selectedId;
    // Looked up by slot, which works whichever parent setAreaList gave the background.
    if (SSPlayer* bg = SSController::Get_Player(kSlotListBackground)) {
        bg->clearLoopCount();
        bg->setStep(-1);
    }
    // Leaves at most one cover under the tag, so removing it by tag when the reply arrives is
    // enough.
    removeChildByTag(kTagCover, true);
    // This kind gets a cover of the default size that waits 0.5 seconds and fades in for 0.2, so
    // the callback comes after 0.7 seconds. The others get a transparent 320 by 190 cover at y 267
    // that never fades in and calls back after 0.5.
    if (kind == rules::kSupporters) {
        if (kite::LayerColor* cover = kite::LayerColor::create({0, 0, 0, 0})) {
            addChild(cover, kZCover, kTagCover);
            cover->runAction(kite::Sequence::create(kite::DelayTime::create(kTransitionWait),
                                                    kite::FadeIn::create(kTransitionFade),
                                                    kite::CallFunc::create(this, then), nullptr));
        }
    } else if (kite::LayerColor* cover = kite::LayerColor::create({0, 0, 0, 0}, 320, 190)) {
        cover->setPosition({0, 267});
        addChild(cover, kZFrame, kTagCover);
        cover->runAction(kite::Sequence::create(kite::DelayTime::create(kTransitionWait),
                                                kite::CallFunc::create(this, then), nullptr));
    }
    hideMapPieces(list, rules::isStageList(list.kind));
    removeChildByTag(kTagButtonMenu, true);
    // Hidden and not removed, so setAreaList can still find them by tag and keep their pictures
    // alive until the new list stands.
    for (int tag : {kTagBackMenu, kTagTitlePlate, kTagEventMenu})
        if (kite::Node* n = getChildByTag(tag)) n->setVisible(false);
    // Switched off together with the list view's touches, so that the list being left does not
    // react during the wait.
    touchEnabled_ = false;
    if (listView_) listView_->setTouchEnabled(false);
    setListFrame(false);
    setListFrame(true);
}

void SceneQuestSelect::_Click_AreaBack(kite::Ref* sender) {
    if (areaBackLock_) return;
    // Goes back to the area list that belongs to the current kind, with -1 so that no particular
    // row is asked for.
    mapTransition(rules::areaListOf(areaList_.kind), areaList_, -1,
                  callfunc_selector(SceneQuestSelect::_Get_HttpAreaList));
}

// Removes its own old menu first, so it can be called again without stacking buttons. Within
// setAreaList it must follow _Clear_AreaList, which removes this tag.
void SceneQuestSelect::_Display_Button(AreaList& list) {
    removeChildByTag(kTagButtonMenu, true);
    MenuEx* menu = MenuEx::create();
    if (!menu) return;
    const float width = kite::Director::getInstance()->getWinSize().width;
    struct Button {
        const char* file;
        float x;
        bool shown;
        kite::SEL_MenuHandler selector;
    };
    const Button buttons[] = {
        {"qst_select_storybtn1.png", 56, list.prologueRecollection, menu_selector(SceneQuestSelect::clickStorySt)},
        {"qst_select_storybtn2.png", 161, list.epilogueRecollection, menu_selector(SceneQuestSelect::clickStoryEd)},
        {"qst_select_deckselectbtn.png", width - 55, true, menu_selector(SceneQuestSelect::_Click_Deck)},
    };
    for (const Button& b : buttons) {
        MenuItemImageEx* item = MenuItemImageEx::create(b.file, b.file, this, b.selector);
        if (!item) continue;
        UtilFunc::setButtonSetting(item);
        item->setPosition({b.x, 73});
        // The two story buttons are added even when the list has no such scene to replay, and are
        // only made invisible.
        item->setVisible(b.shown);
        menu->addChild(item);
    }
    menu->setPosition({0, 0});
    addChild(menu, kZFrame, kTagButtonMenu);
}
