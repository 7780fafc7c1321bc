// Quest select after a stage is chosen, and the entries that skip the lists:
// the supporter screen, the stamina checks, the final check and the stage
// start, the resume of a stage under way, the tutorial's first stage and
// the too-many-cards popup.
//
// These screens come with the stage start: until then a tapped stage, a
// resume, the tutorial's entry and the too-many-cards entry log one line
// and leave the screen as it is.
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Quest/SceneQuestSelect.h"

namespace {
const char* const kSource = PRINT_MSG_SOURCE("Quest/SceneQuestSelectStart");
}

void SceneQuestSelect::checkStageStart(const AreaCell& stage) {
    Print_Msg(3, kSource, __LINE__, "stage %d chosen: the stage start comes with the supporters", stage.id);
}

void SceneQuestSelect::_Select_Helper() {}
void SceneQuestSelect::_Display_HelperList() {}
void SceneQuestSelect::_Check_HelperCellTouch(HelperList& list, const kite::Vec2& point) {}
void SceneQuestSelect::_Check_HelperCellClick(HelperList& list, const kite::Vec2& point) {}

void SceneQuestSelect::_Resume_Stage(float dt) {
    Print_Msg(3, kSource, __LINE__, "the resume of stage %d comes with the stage start", gameData::getInstance()->stageId);
}

void SceneQuestSelect::Init_Tutorial(kite::Ref* reply) {
    Print_Msg(3, kSource, __LINE__, "the tutorial's first stage comes with the stage start");
}

void SceneQuestSelect::setDeckOverPopup() {
    Print_Msg(3, kSource, __LINE__, "the too-many-cards popup comes with the stage start");
}

void SceneQuestSelect::_Finish_Tutorial() {
    UtilFunc::callWebView((gameData::Get_HostUrl() + "tutorials/finish").c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
}
