// The character room's grid on the scene's side: the server's entries
// applied to the two grids, the collection report and its reply, the room
// rank and the rank gauge with its data-up and rank-up effects.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/room/TakeData.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;

constexpr int kSeDataUp = 16;
constexpr int kSeRankUp = 101;
constexpr int kZDataUp = 199;
constexpr int kZRankFlash = 3;
constexpr int kZLevelUp = 299;

}  // namespace

// ---------------------------------------------------------------- server data

void SceneMivvetRoom::setUpSegmentData(const UserRoom& room) {
    // grid_ takes the server's entries first and the field is then given grid_.current. Without a
    // field grid_ is still updated, and createMivetTop hands it over at the next build.
    grid_.setUpSegmentData(room);
    if (TakeData* field = getTakeData()) field->setData(grid_.current);
}

// ---------------------------------------------------------------- the report

void SceneMivvetRoom::takeFromField() {
    TakeData* field = getTakeData();
    if (!field) return;
    // Called before both reads, so that whatever it changes in the field is already in the count
    // and total taken below.
    field->landParticles();
    roomState_[kRoomSegment] = field->getDataCount();
    const int64_t total = field->getExp();
    // getExp is 64 bits wide and the slot 32, so the total is clamped: 3000000000 is stored as
    // 2147483647 instead of wrapping to a negative number.
    roomState_[kRoomTotal] = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, total)));
}

void SceneMivvetRoom::httpDataUpdate() {
    if (!roomLoaded_) return;
    // Must come first: the body below is built from roomState_[kRoomSegment] and would otherwise
    // carry the count of an earlier take.
    takeFromField();
    TakeData* field = getTakeData();
    const std::string body = JSON::serialize(grid_.reportBody(roomState_[kRoomSegment]));
    lastRequest_ = kRequestReport;
    if (!HttpConnection::request(this, WebRequest::kPOST, "user_room.json", body.c_str(), this,
                                 callfuncO_selector(SceneMivvetRoom::httpResponseDataUpadate)))
        return;  // not sent: the collections stay in the grids for the next report
    // Reached only when the request was accepted. reportsOut_ goes up here and down in
    // applyReportReply, so several reports can be out at once.
    grid_.markSent();
    ++reportsOut_;
    if (field) field->setReportPending(true);
}

void SceneMivvetRoom::httpResponseDataUpadate(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    applyReportReply(text ? text->getCString() : nullptr);
}

void SceneMivvetRoom::applyReportReply(const char* text) {
    // Lowered before the text is looked at, so a reply without text counts as answered too; the
    // test keeps it from going below zero. With two reports out, the first reply leaves 1 and the
    // field stays pending, the second leaves 0 and ends that.
    if (reportsOut_ > 0) --reportsOut_;
    const picojson::object reply = JSON::JSONParse(text);
    setResultRoom(resultRoom_, JSON::getObject(reply, "user_room"));
    setUpSegmentData(resultRoom_);
    if (TakeData* field = getTakeData()) field->setReportPending(reportsOut_ > 0);
}

// ---------------------------------------------------------------- rank and gauge

void SceneMivvetRoom::setRoomLvTable(int64_t total) {
    // rank_ and its copies in roomState_ are written together, so a rank change that goes through
    // here keeps them in agreement.
    rank_ = RoomGrid::setRoomLvTable(gameData::getInstance()->roomRanks, total);
    roomState_[kRoomRank] = rank_.rank;
    roomState_[kRoomRankMax] = rank_.maxTotal;
    roomState_[kRoomRankMin] = rank_.minTotal;
}

void SceneMivvetRoom::setRoomLevelGage() {
    kite::Node* top = getMivettopLayer();
    kite::Node* gauge = top ? top->getChildByTag(kTagGauge) : nullptr;
    if (!gauge) return;
    TakeData* field = getTakeData();
    const int64_t total = field ? field->getExp() : roomState_[kRoomTotal];
    if (auto* label = dynamic_cast<kite::LabelTTF*>(gauge->getChildByTag(kTagGaugeLabel))) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", rank_.rank);
        label->setString(text);
    }
    if (auto* timer = dynamic_cast<kite::ProgressTimer*>(gauge->getChildByTag(kTagGaugeTimer)))
        timer->setPercentage(RoomGrid::gaugePercent(rank_, total));

    const kite::Vec2 box = topTable_.Get_Position(kRowGauge);
    // The pair holds the totals of the two previous calls and is shifted further down, so a rise
    // shows one call late. With 100, 100 stored and 105 now, this call sees no rise and stores
    // 100, 105; the next one plays the effect. The shift goes on while an effect plays, so rises
    // in that time start no second one.
    if (gaugeTotals_[1] > gaugeTotals_[0] && !dataUpPlaying_) {
        if (SSPlayer* up = SSController::load(kSlotDataUp, kAnimDataUp, nullptr)) {
            dataUpPlaying_ = true;
            up->setPosition(box);
            up->setLoop(1);
            up->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::animEndDataUp));
            removeChildByTag(kTagDataUp, true);
            addChild(up, kZDataUp, kTagDataUp);
        }
        const long now = UtilFunc::getCurrentTime(false);
        // Spaces the reactions out: after one at time 10 the next can come at 12, not at 11.
        if (now - lastDataReaction_ > 1) {
            lastDataReaction_ = now;
            requestChibichara(RoomRules::kKindData);
        }
        AppSoundPlayer::playSE(kSeDataUp);
    }
    gaugeTotals_[0] = gaugeTotals_[1];
    gaugeTotals_[1] = total;

    const std::vector<RoomRankInfo>& ranks = gameData::getInstance()->roomRanks;
    if (RoomGrid::rankTop(ranks, rank_, total)) {
        setRoomLvTable(total);  // past the last rank: the gauge stays full, nothing more rises
        return;
    }
    if (!RoomGrid::rankRises(ranks, rank_, total)) return;
    requestChibichara(RoomRules::kKindRankUp);
    // Moves rank_ on, so that the next call tests against the new rank instead of repeating the
    // effects for the old one. The label and timer were already set above and show the new rank
    // from the next call.
    setRoomLvTable(total);
    AppSoundPlayer::playSE(kSeRankUp);
    removeChildByTag(kTagRankFlash, true);
    removeChildByTag(kTagRankFlash2, true);
    if (kite::Sprite* fade = kite::Sprite::create("dh_par_lv1.png")) {
        fade->setPosition(box);
        fade->runAction(kite::FadeOut::create(1.0f));
        addChild(fade, kZRankFlash, kTagRankFlash);
    }
    if (kite::Sprite* flash = kite::Sprite::create("dh_par_lv1.png")) {
        flash->setPosition(box);
        flash->setOpacity(0);
        flash->runAction(kite::Sequence::create(kite::FadeIn::create(0.3f), kite::ScaleTo::create(0.1f, 1.3f),
                                                kite::FadeOut::create(0.1f), nullptr));
        addChild(flash, kZRankFlash, kTagRankFlash2);
    }
    removeChildByTag(kTagLevelUp, true);
    if (SSPlayer* up = SSController::load(kSlotEffect, kAnimLevelUp, nullptr)) {
        up->setPosition({0, 0});
        up->setLoop(1);
        up->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::removeLvUpAnim));
        addChild(up, kZLevelUp, kTagLevelUp);
    }
}

void SceneMivvetRoom::animEndDataUp() {
    removeChildByTag(kTagDataUp, true);
    dataUpPlaying_ = false;
}

void SceneMivvetRoom::removeLvUpAnim() {
    removeChildByTag(kTagLevelUp, true);
    // rank_ already holds the new rank, since setRoomLevelGage updates it before it starts this
    // animation. A negative position means that there is nothing to unlock.
    const int position = RoomGrid::unlockPosition(gameData::getInstance()->roomRanks, rank_.rank);
    if (position < 0) return;
    if (TakeData* field = getTakeData()) field->unlockDataField(position);
}
