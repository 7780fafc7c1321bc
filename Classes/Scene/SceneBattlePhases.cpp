// The end of a decided battle: the wait for the HP bars, the result step
// (the finish call, the saves, the win or lose timeline or the continue
// screen) and the step that puts up the reward or record screen.
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleSkill.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneBattle.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/TutorialLayer.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"

namespace {

bool barMoving(kite::Node* scene, int tag) {
    kite::Node* node = scene->getChildByTag(tag);
    return !node || node->getActionByTag(tag) != nullptr;
}

int shown(const r4Counter* c) { return c ? c->currentValue : 0; }

}  // namespace

void SceneBattle::_Pre_Result() {
    if (barMoving(this, r4BattleHPBar::kTagPlayerTrail[0]) || barMoving(this, r4BattleHPBar::kTagEnemyTrail)) return;
    const bool playerDown = shown(player_.counters[1]) == 0 && shown(player_.counters[4]) == 0 &&
                            shown(player_.counters[7]) == 0;
    const bool enemyDown = shown(enemy_.counters[1]) == 0;
    // A battle decided at the phase limit leaves both sides standing: the
    // counters never reach 0 there, and waiting for them would hold the
    // battle forever.
    if (!playerDown && !enemyDown && phase_ <= 9) return;
    Next_Mode(endKind_ != END_NONE ? MODE_DEAD_EFFECT : MODE_RESULT);
}

void SceneBattle::_Result() {
    gameData* gd = gameData::getInstance();
    SSTimelineManager* tl = timelines_[TIMELINE_RESULT];
    switch (subStep_) {
        case 0:
            AppSoundPlayer::stopBGM();
            if (fromShop()) {
                // Back from the shop page: the battle is rebuilt as it was
                // left and the continue screen asked for again, with a fresh
                // capture of the screen under it.
                _Check_HttpContItem();
                _Restore_BattleInfo();
                gd->battleFromShop = false;
                _Release_LoseCapture();
                _Play_BGMResult();
                subStep_ = 2;
                return;
            }
            if (resultRestored_ && ReplayCall::pending(ReplayCall::kBattleFinish)) {
                // The finish went out before a restart and its reply was
                // never taken in: the kept finish goes again.
                resultRestored_ = false;
                _Resend_Finish();
                subStep_ = 1;
            } else if (resultRestored_ && resultText_.empty() && !Is_Tutorial()) {
                // A verdict saved without its finish reply and without a
                // kept finish (it could not be kept): the finish is made
                // from the saved battle, and the server answers a finish it
                // has already taken with its first reply.
                resultRestored_ = false;
                _Send_Finish();
                subStep_ = 1;
            } else if (resultRestored_) {
                if (isQuest()) {
                    _Check_HttpContItem();
                    subStep_ = 2;
                } else {
                    subStep_ = 3;
                }
                resultRestored_ = false;
            } else {
                _Send_Finish();
                subStep_ = 1;
            }
            AppSoundPlayer::playJINGLE(_Is_Win() ? 1 : 2);
            runAction(kite::Sequence::create(kite::DelayTime::create(5.0f),
                                             kite::CallFunc::create([this] { _Play_BGMResult(); }), nullptr));
            return;
        case 1:
            if (!result_.received) return;
            if (isQuest() && !_Is_Win()) {
                _Check_HttpContItem();
                subStep_ = 2;
            } else {
                subStep_ = 3;
            }
            return;
        case 2:
            if (isContinueReplyReceived()) subStep_ = 3;
            return;
        case 3: {
            const bool won = _Is_Win();
            if (!resultSaved_) {
                // Once per result: a timeline that is refused is tried again
                // on the next frames without saving or logging again.
                resultSaved_ = true;
                resultTimelineFailures_ = 0;
                pendingResult_ = nullptr;
                log_->Print_BattleLog();
                // The finish reply is kept in the save now: the finish is
                // done with once that save holds.
                if (_Save_BattleFile(won ? 15 : 16)) ReplayCall::forget(ReplayCall::kBattleFinish);
            }
            if (!won && isQuest()) {
                takeLoseCapture();
                createResultContinue();
                resultSaved_ = false;
                subStep_ = 4;
                return;
            }
            buildResultTimeline(won);
            tl = timelines_[TIMELINE_RESULT];
            if (!tl) {
                if (++resultTimelineFailures_ < kResultTimelineTries) return;
                buildResultFallback();
                resultSaved_ = false;
                subStep_ = 4;
                return;
            }
            resultSaved_ = false;
            if (Is_Tutorial() && tutorialLayer_) {
                tutorialLayer_->setWindowPos(2);
                tutorialLayer_->setMesRequest(0, 43);
                tutorialLayer_->setMesRequest(0, 44);
                tutorialLayer_->start();
                if (kite::Node* menu = getChildByTag(kTagMenuButton)) menu->setVisible(false);
                subStep_ = 5;
            } else {
                tl->setTouchEnabled(true);
                subStep_ = 4;
            }
            return;
        }
        case 5:
            if (Is_Tutorial() && tutorialLayer_) {
                if (tl) tl->update();
                if (tutorialLayer_->checkEnd() != TUTORIAL_STATE_FINISHED) return;
            }
            if (tl) tl->setTouchEnabled(true);
            subStep_ = 4;
            return;
        case 4:
            if (tl && !tl->isEnded()) {
                tl->update();
                return;
            }
            if (pendingResult_) (this->*pendingResult_)();
            return;
        default: return;
    }
}

void SceneBattle::_Result_Item() {
    if (subStep_ != 0) return;
    auto* fade = dynamic_cast<FadeLayer*>(getChildByTag(kTagFadeOut));
    // Without the white fade the screen is put up at once rather than
    // never.
    if (fade && !fade->isStop()) return;
    gameData* gd = gameData::getInstance();
    for (int i = 0; i < TIMELINE_COUNT; ++i) _Remove_TimeLine(i);
    removeChildByTag(kTagResultFallback, true);
    if (gd->battleFromShop) {
        gd->battleFromShop = false;
        _Restore_BattleInfo();
    }
    ensureResultBars();
    if (kite::Node* bars = getChildByTag(kTagHeaderFooter)) {
        bars->setVisible(true);
        // The refresh must not hold the frame loop on a slow server.
        if (auto* header = dynamic_cast<r4StatusBar*>(bars->getChildByTag(kTagHeader))) header->Get_HttpUserInfo(true);
    }
    resultBarsTouch(!isQuest() && result_.next_url.empty());
    _Create_Result();
    if (fade) fade->start();
    if (kite::Node* layer = getChildByTag(kTagResultLayer)) layer->setVisible(true);
    subStep_ = 1;
}

void SceneBattle::_Startup_EffVisible(bool visible) {
    for (SB_CARD_INFO& card : player_.cards)
        if (card.players[0] && card.players[0]->getParent()) card.players[0]->getParent()->setVisible(visible);
}
