// The call sites of the quest map's later parts: each records its name in
// laterCalls (so the flow that reaches it can be followed and tested) and
// does nothing else until its part is built, when its body moves to the
// file of that part and its line here goes:
//   the walk and the fork arrows: _Set_MovePoint, _Click_SelectArraw;
//   encounters, effects and gains: SkipFriendEncount, _Check_LevelUp;
//   resuming and finishing: _Resume_DataCheck, _Resume_Map,
//     _Get_MapResumeData, setClearEnd (and the resuming end of the opening,
//     SceneQuestOpening.cpp);
//   menus, dialogs and voices: pushMenuButton, pushListButton,
//     setErrorDialog, voiceCardInfosSetting, vo_quest, vo_quest_start.
#include "Quest/SceneQuest.h"

namespace mivet {

// A step: with steps left the walk, else the Go button and setIdle. Empty
// here, so a map stands after its die until the walk is built.
SceneQuest::State SceneQuest::_Set_MovePoint() {
    later("_Set_MovePoint");
    return State();
}

SceneQuest::State SceneQuest::setClearEnd() {
    later("setClearEnd");
    return State();
}

void SceneQuest::_Click_SelectArraw(kite::Ref*) { later("_Click_SelectArraw"); }
void SceneQuest::SkipFriendEncount() { later("SkipFriendEncount"); }
void SceneQuest::_Check_LevelUp() { later("_Check_LevelUp"); }

// The record fits the map: valid here, so a resumed map is built as a new one.
bool SceneQuest::_Resume_DataCheck() {
    later("_Resume_DataCheck");
    return true;
}

void SceneQuest::_Resume_Map() {
    later("_Resume_Map");
    _Get_MapResumeData();
}

void SceneQuest::_Get_MapResumeData() { later("_Get_MapResumeData"); }
void SceneQuest::pushMenuButton(kite::Ref*) { later("pushMenuButton"); }
void SceneQuest::pushListButton(kite::Ref*) { later("pushListButton"); }
void SceneQuest::setErrorDialog() { later("setErrorDialog"); }
void SceneQuest::voiceCardInfosSetting() { later("voiceCardInfosSetting"); }
void SceneQuest::vo_quest() { later("vo_quest"); }
void SceneQuest::vo_quest_start() { later("vo_quest_start"); }

}  // namespace mivet
