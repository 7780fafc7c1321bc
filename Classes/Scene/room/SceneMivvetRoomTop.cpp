// The character room's top screen: its build from "mivetroom.ini" (room
// picture, data field, rank gauge, buttons, boards, badges, the mini
// character, header and footer), its frame (the script's end, the gauge,
// the room change, the mini character, the boards), the destination
// buttons and the header's back button.
#include <cstdio>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/SceneRoutes.h"
#include "Scene/room/TakeData.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;

constexpr int kSeOpen = 8;
constexpr int kZRoomPicture = 178;
constexpr int kZButtonMenu = 183;
constexpr int kZBathReady = 200;
constexpr int kSlotBathReady = 95;
// Background rows hidden on the top screen, and the badges that stay hidden.
const int kHiddenBackgroundRows[] = {19, 20, 5, 7, 3};
const int kHiddenBadges[] = {11, 12, 13};
// The destination buttons, interface rows by tag (16: the jobs' way in).
const int kButtons[] = {SceneMivvetRoom::kButtonExchange, SceneMivvetRoom::kButtonJobs, SceneMivvetRoom::kButtonBath,
                        SceneMivvetRoom::kButtonSettings};

}  // namespace

// ---------------------------------------------------------------- building

void SceneMivvetRoom::createMivetTop() {
    // The flags are reset because the players and nodes they refer to are removed just below. If
    // dataUpPlaying_ stayed true without a player to end it, setRoomLevelGage would start no
    // further data-up effect.
    dataUpPlaying_ = false;
    charaTouched_ = false;
    voicePlaying_ = false;
    removeAllChildrenWithCleanup(true);
    endFade();
    kite::Layer* top = kite::Layer::create();
    if (!top) return;
    addChild(top, 0, kTagTop);

    // 2. The layout, with its two edits before display.
    topTable_.Load_IniFile(kTopLayout);
    topTable_.Data[2].y = topTable_.Data[3].y;
    topTable_.Data[2].h = topTable_.Data[3].h;
    topTable_.Data[kRowBathBoard].x += 80;
    kite::Layer* background = kite::Layer::create();
    kite::Layer* ui = kite::Layer::create();
    if (!background || !ui) return;
    topTable_.Display_ByType(background, 1);
    topTable_.Display_ByType(ui, 2);
    // These rows must be in ui before step 5, which makes its menu items from ui by the same row
    // numbers.
    for (int row : kButtons) topTable_.Display_ByIndex(ui, row);
    top->addChild(background, 0, kTagBackground);
    top->addChild(ui, 5, kTagInterface);
    for (int row : kHiddenBackgroundRows)
        if (kite::Node* n = background->getChildByTag(row)) n->setVisible(false);
    // The fallback place when the layout has no mark. Otherwise the figure goes half the mark's
    // height below the raised mark: with y 200 and h 40 the mark moves to 220 and the figure gets
    // 200.
    kite::Vec2 figureAt(160, 260);
    if (kite::Node* mark = background->getChildByTag(kRowFigureStart)) {
        mark->setPosition(mark->getPosition() + kite::Vec2(0, 20));
        mark->setVisible(false);
        figureAt = mark->getPosition() - kite::Vec2(0, topTable_.Data[kRowFigureStart].h / 2);
    }

    // 3. The room picture in place of row 22.
    background->removeChildByTag(kTagRoomPicture, true);
    if (kite::Sprite* room = ResourceManager::loadSprite(RESOURCE_TYPE_ROOM, getRoomFile(roomState_[kRoomTheme], 0))) {
        room->setPosition(topTable_.Get_Position(kTagRoomPicture));
        background->addChild(room, kZRoomPicture, kTagRoomPicture);
    }

    // 4. The data field and the rank gauge.
    if (TakeData* field = TakeData::create()) {
        field->createUI(this);
        field->setPosition({0, 0});
        // The new field is filled from what the scene keeps across rebuilds: the grid, the count
        // and total from roomState_, and the pending mark if a report sent before the rebuild is
        // still unanswered.
        field->setData(grid_.current);
        field->setCounter(roomState_[kRoomSegment], roomState_[kRoomTotal]);
        field->setReportPending(reportsOut_ > 0);
        top->addChild(field, 3, kTagGrid);
    }
    if (kite::Node* gauge = kite::Node::create()) {
        gauge->setPosition(topTable_.Get_Position(kRowGauge));
        if (kite::Sprite* back = kite::Sprite::create("dh_par_lv2.png")) gauge->addChild(back);
        if (kite::Sprite* fill = kite::Sprite::create("dh_par_lv1.png")) {
            if (kite::ProgressTimer* timer = kite::ProgressTimer::create(fill)) {
                timer->setType(kite::kProgressTimerTypeRadial);
                // Like the label's "0" only a starting value; setRoomLevelGage finds both by their
                // tags and overwrites them.
                timer->setPercentage(50);
                gauge->addChild(timer, 1, kTagGaugeTimer);
            }
        }
        if (kite::LabelTTF* label = kite::LabelTTF::create("0", "Arial", 12)) {
            label->setPosition({0, 2});
            gauge->addChild(label, 2, kTagGaugeLabel);
        }
        top->addChild(gauge, 3, kTagGauge);
    }

    // 5. The destination buttons.
    if (kite::Menu* menu = kite::Menu::create()) {
        for (int row : kButtons) {
            MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(ui, kZButtonMenu, row, row);
            if (!item) continue;
            item->setTarget(this, menu_selector(SceneMivvetRoom::onUnderButton));
            menu->addChild(item);
        }
        menu->setPosition({0, 0});
        ui->addChild(menu, kZButtonMenu, kTagButtonMenu);
    }

    // 6. The job and bath boards, hidden.
    for (int row : {kRowJobBoard, kRowBathBoard}) {
        kite::Node* board = ui->getChildByTag(row);
        if (!board) continue;
        // The tag lets procTime find this label under either board; it also decides when the board
        // is shown.
        if (kite::LabelTTF* label = kite::LabelTTF::create("00:00", "Arial", 12)) {
            const kite::Size s = board->getContentSize();
            label->setPosition({s.width / 2, s.height / 2});
            board->addChild(label, 1, kTagBoardLabel);
        }
        board->setVisible(false);
    }

    // 7. The mini character and its greeting.
    const bool changed = returnMarker_ == 2;
    startChibichara(figureAt, changed || firstEntry_);
    if (changed) {
        returnMarker_ = 0;
        playChibiVoice(1600);
    } else if (firstEntry_) {
        firstEntry_ = false;
        playChibiVoice(1400);
    }

    // 8. The job's timer, then the header and the footer.
    checkTimer();
    r4StatusBar* header = r4StatusBar::create(this);
    GlobalFotter* footer = GlobalFotter::create(this);
    if (header) {
        header->Create_UI(0, false, false);
        header->Set_BackButton(this, menu_selector(SceneMivvetRoom::onBackButton));
        addChild(header, 5, kTagHeader);
    }
    if (footer) {
        addChild(footer, 5, kTagFooter);
        footer->Create_UI();
        if (header) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
    }

    // 9. A theme just changed: the curtain.
    room_change_open = 0;
    if (returnMarker_ == 1) {
        changeRoom(nullptr);
        returnMarker_ = 0;
    }

    // 10.
    setState(kStateTop);
    // Both start at the same total, for example 500 and 500, so the first frame of
    // setRoomLevelGage sees no rise and plays no data-up effect for a mere rebuild.
    gaugeTotals_[0] = gaugeTotals_[1] = roomState_[kRoomTotal];

    // 11. The badges.
    for (int row : kHiddenBadges)
        if (kite::Node* n = ui->getChildByTag(row)) n->setVisible(false);
    if (kite::Node* badge = ui->getChildByTag(kRowNewBadge)) {
        badge->setPosition(badge->getPosition() - kite::Vec2(4, 0));
        // Hidden first because newFlagCheck can only turn the badge on.
        badge->setVisible(false);
    }
    newFlagCheck();

    // 12. The bath-ready effect, hidden until the bath opens.
    if (SSPlayer* ready = SSController::load(kSlotBathReady, kAnimBathReady, nullptr)) {
        ready->setPosition(topTable_.Get_Position(kButtonBath) - kite::Vec2(2, 0));
        ready->setVisible(false);
        ui->addChild(ready, kZBathReady, kTagBathReady);
    }
    AppSoundPlayer::playSE(kSeOpen);
}

void SceneMivvetRoom::newFlagCheck() {
    kite::Node* ui = interfaceLayer();
    kite::Node* badge = ui ? ui->getChildByTag(kRowNewBadge) : nullptr;
    if (!badge) return;
    bool unseen = false;
    // One id above the stored newest is enough: with 12 stored, themes 10 and 13 light the badge,
    // while 10 and 12 do not.
    for (const ROOM_DATA& t : themes_) unseen |= t.user_room_theme_id > newestRoomId_;
    for (const CHIBI_DATA& m : minis_) unseen |= m.user_mini_mivet_id > newestMiniId_;
    if (unseen) badge->setVisible(true);
}

// ---------------------------------------------------------------- each frame

void SceneMivvetRoom::procRoom() {
    // Handled ahead of the top layer test, so the end of the script is noticed even when the top
    // screen is not built.
    if (scriptLayer_ && scriptLayer_->Check_End()) {
        deleteStory();
        setSceneTouch(true, kTagStory);
        char path[64];
        std::snprintf(path, sizeof path, "tutorials/read_demo?tutorial_demo_id=%d", kTutorialDemoId);
        HttpConnection::request(this, WebRequest::kGET, path, nullptr, this,
                                callfuncO_selector(SceneMivvetRoom::demoEnd));
    }
    if (!getMivettopLayer()) return;
    setRoomLevelGage();
    if (room_change_open) {
        changeRoomImg();
        // Cleared after the swap, so one request changes the picture once and not on every frame.
        room_change_open = 0;
    }
    procJobRequests();
    procGrid();
    if (kite::Node* dialog = getChildByTag(kTagJobDialog)) {
        kite::Node* content = dialog->getChildByTag(kTagJobDialogContent);
        if (auto* time = content ? dynamic_cast<kite::LabelTTF*>(content->getChildByTag(kTagJobDialogTime)) : nullptr)
            time->setString(ArbeitRules::dialogText(roomState_[kRoomJobEnd], UtilFunc::getCurrentTime(false)).c_str());
    }
    procChibichara();
    // Cleared after the steps above, so a touch point lasts for one frame at most.
    touchPoint_ = kite::Vec2(0, 0);
    procTime();
}

void SceneMivvetRoom::procTime() {
    kite::Node* ui = interfaceLayer();
    if (!ui) return;
    // The job board, and the poll once the end has passed.
    const long now = UtilFunc::getCurrentTime(false);
    const int32_t end = roomState_[kRoomJobEnd];
    const std::string jobText = ArbeitRules::boardText(end, now);
    std::snprintf(jobBoardText_, sizeof jobBoardText_, "%s", jobText.c_str());
    if (kite::Node* jobBoard = ui->getChildByTag(kRowJobBoard)) {
        jobBoard->setVisible(!jobText.empty());
        if (auto* label = dynamic_cast<kite::LabelTTF*>(jobBoard->getChildByTag(kTagBoardLabel))) label->setString(jobBoardText_);
    }
    // The poll takes at least two frames: one marks it due, a later one sends it when no other job
    // request is waiting. An end of 1000 is still running at 1000 and has passed at 1001; an end
    // of 0 never starts a poll. Nothing in this method leaves kJobPollAsked, so the request is not
    // repeated each frame.
    if (jobPoll_ == kJobPollIdle && end - now < 0 && end > 0) {
        jobPoll_ = kJobPollDue;
    } else if (jobPoll_ == kJobPollDue && jobWait_ == 0) {
        jobPoll_ = kJobPollAsked;
        jobWait_ = 5;
        setSceneTouch(false, kTagFade);
        httpStart(kRequestJobState);
    }
    kite::Node* board = ui->getChildByTag(kRowBathBoard);
    kite::Node* ready = ui->getChildByTag(kTagBathReady);
    // Milliseconds become whole seconds, cut towards zero: 61500 left gives 61, and 999 gives 0.
    const long left = static_cast<long>((bathEnd_ - nowMilliseconds()) / 1000.0);
    const std::string text = RoomRules::boardText(left);
    std::snprintf(bathBoardText_, sizeof bathBoardText_, "%s", text.c_str());
    // An empty text means the bath is open. The board and the effect exclude each other, so each
    // branch switches both.
    if (text.empty()) {
        if (board) board->setVisible(false);
        if (ready) ready->setVisible(true);
        return;
    }
    if (ready) ready->setVisible(false);
    if (!board) return;
    board->setVisible(true);
    if (auto* label = dynamic_cast<kite::LabelTTF*>(board->getChildByTag(kTagBoardLabel))) label->setString(bathBoardText_);
}

// ---------------------------------------------------------------- buttons

void SceneMivvetRoom::onUnderButton(kite::Ref* sender) {
    // The exchange and bath cases change the state, so a second tap during their transition ends
    // here.
    if (state_ != kStateTop) return;
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!item) return;
    const bool inMenu = item->getParent() && item->getParent()->isMenu();
    switch (item->getTag()) {
        case kButtonExchange:
            if (inMenu) setTouchEnabled(false);
            setState(kStateExchange);
            startFade(callfunc_selector(SceneMivvetRoom::toDataExchange));
            break;
        case kButtonJobs: {
            // A job request is already under way; the tap is dropped before it can send another
            // report.
            if (jobWait_ != 0) break;
            httpDataUpdate();
            // A job still running needs no answer from the server. The end itself counts as
            // running, which matches the test in procTime: an end of 1000 opens the dialog at 1000
            // and asks the server at 1001.
            if (roomState_[kRoomJobEnd] >= UtilFunc::getCurrentTime(false)) {
                openArbeitDialog();
                break;
            }
            // The server judges the grid's lock from the report: it goes first.
            setSceneTouch(false, kTagFade);
            // With a report unanswered, including one sent earlier, the wait starts at 6 and the
            // job request is not sent from here. With none out, it starts at 1 and the request
            // goes at once.
            jobWait_ = reportsOut_ > 0 ? 6 : 1;
            if (jobWait_ == 1) httpStart(kRequestJobState);
            break;
        }
        case kButtonBath:
            setState(kStateBath);
            bathStep_ = 0;
            break;
        case kButtonSettings:
            if (inMenu) setTouchEnabled(false);
            httpDataUpdate();
            // While the guard is present no fade starts, though the report has already been sent.
            if (!getChildByTag(kTagRoomChangeGuard)) startFade(callfunc_selector(SceneMivvetRoom::createRoomConfig));
            break;
        default:
            break;
    }
}

void SceneMivvetRoom::toDataExchange() {
    // The order matters: the field's count and total must be in roomState_ before the save, and
    // the field goes away with the scene once it is replaced.
    takeFromField();
    saveGameData();
    SceneRoutes::replace(SceneId::DataExchange);
}

void SceneMivvetRoom::onBackButton(kite::Ref* sender) {
    (void)sender;
    // The job list returns by rebuilding the top screen, the settings by going through
    // initSceneHttp; in other states the button does nothing.
    if (state_ == kStateJobList) startFade(callfunc_selector(SceneMivvetRoom::createMivetTop));
    else if (state_ == kStateSettings) startFade(callfunc_selector(SceneMivvetRoom::initSceneHttp));
}
