// The modes whose Parts come later: the line choice, the pre-result and the
// results. Each mode's entry and exit are the real ones; the bodies marked
// minimal stand until those Parts are built on this scene.
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleSkill.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneBattle.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"

// ---- later Parts: the minimal bodies

void SceneBattle::_Select_Line() {
    switch (subStep_) {
        case 0:
            _Save_BattleFile(13);
            if (Is_Tutorial() && tutorial_.step < 5) ++tutorial_.step;
            _Create_TimeLineSelectline();
            _Update_TimeLineSelectline();
            subStep_ = 1;
            break;
        case 1:
            if (SSTimelineManager* tl = timelines_[TIMELINE_OPENING]) tl->setVisible(false);
            if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) tl->setVisible(true);
            subStep_ = 2;
            break;
        case 2:
            if (SSTimelineManager* tl = timelines_[TIMELINE_RETURN_SELECT]) tl->setVisible(false);
            subStep_ = 3;
            break;
        case 3: subStep_ = 4; break;
        case 4: subStep_ = 5; break;
        case 5: _Select_LineWait_Minimal(); return;
        case 8: _Play_UniqueSkill(); return;
        default: break;
    }
    if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) tl->update();
}

void SceneBattle::_Select_LineWait_Minimal() {
    // Waits for the swipe: the line choice (drag, tap, flight) is not built
    // yet, so nothing is chosen here; the give-up menu acts in this step.
    if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) tl->update();
}

void SceneBattle::_Pre_Result() {
    // _Pre_Result_Minimal: no bar animation is waited for yet.
    Next_Mode(endKind_ != END_NONE ? MODE_DEAD_EFFECT : MODE_RESULT);
}

void SceneBattle::_Result() {
    // _Result_Minimal: the finish call and the saves of the result; the
    // result screens are not built yet, so the battle leaves by its exit
    // once the finish reply is in.
    gameData* gd = gameData::getInstance();
    switch (subStep_) {
        case 0:
            AppSoundPlayer::stopBGM();
            if (resultRestored_) {
                resultRestored_ = false;
                subStep_ = 3;
            } else {
                _Send_Finish();
                subStep_ = 1;
            }
            AppSoundPlayer::playJINGLE(_Is_Win() ? 1 : 2);
            return;
        case 1:
            if (!result_.received) return;
            subStep_ = 3;
            return;
        case 3: {
            log_->Print_BattleLog();
            const bool won = _Is_Win();
            _Save_BattleFile(won ? 15 : 16);
            subStep_ = 4;
            if (!isQuest()) {
                Next_Mode(MODE_RESULT_ITEM);
                return;
            }
            if (won && (gd->questResume.leaveReason == 6 || Is_Tutorial())) _To_SceneQuest();
            else if (won) Next_Mode(MODE_RESULT_ITEM);
            else _To_QuestSelect();
            return;
        }
        default: return;
    }
}

void SceneBattle::_Result_Item() {
    // _Result_Item_Minimal: no reward screen yet; a quest battle goes back
    // to its map, an arena battle to the hub.
    if (subStep_ != 0) return;
    subStep_ = 2;
    for (int i = 0; i < TIMELINE_COUNT; ++i) _Remove_TimeLine(i);
    if (isQuest()) _To_SceneQuest();
    else _To_ArenaTop();
}

void SceneBattle::_Startup_EffVisible(bool visible) {
    for (SB_CARD_INFO& card : player_.cards)
        if (card.players[0] && card.players[0]->getParent()) card.players[0]->getParent()->setVisible(visible);
}
