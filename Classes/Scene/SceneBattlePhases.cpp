// The modes whose Parts come later: the pre-result and the results. Each
// mode's entry and exit are the real ones; the bodies marked minimal stand
// until those Parts are built on this scene.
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
            else createResultContinue();
            return;
        }
        case 4:
            if (pendingResult_) (this->*pendingResult_)();
            return;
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
