// The call sites of the quest map's later parts: each records its name in
// laterCalls (so the flow that reaches it can be followed and tested) and
// does nothing else until its part is built, when its body moves to the
// file of that part and its line here goes:
//   encounters: the stage boss's starters;
//   resuming and finishing: _Resume_DataCheck, _Resume_Map,
//     _Get_MapResumeData, setClearEnd, _Set_FinishEffect (and the resuming
//     end of the opening, SceneQuestOpening.cpp);
//   menus, dialogs, balloons and voices: pushMenuButton, pushListButton,
//     setErrorDialog, _Set_DeckChara, removeDeckChara,
//     voiceCardInfosSetting, vo_quest, vo_quest_start.
// Calls with arguments record them too: "_Add_Exp(10,5)".
#include "Quest/SceneQuest.h"

namespace mivet {

namespace {
std::string withArg(const char* name, int a) { return std::string(name) + "(" + std::to_string(a) + ")"; }
}  // namespace

SceneQuest::State SceneQuest::setClearEnd() {
    later("setClearEnd");
    return State();
}

// The stage cleared: empty here, so a cleared map stands.
SceneQuest::State SceneQuest::_Set_FinishEffect() {
    later("_Set_FinishEffect");
    return State();
}

void SceneQuest::removeDeckChara() { later("removeDeckChara"); }
void SceneQuest::_Set_DeckChara(int kind) { later(withArg("_Set_DeckChara", kind)); }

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
void SceneQuest::menuSelRetireOK() { later("menuSelRetireOK"); }
void SceneQuest::_Menu_SelClose() { later("_Menu_SelClose"); }
void SceneQuest::voiceCardInfosSetting() { later("voiceCardInfosSetting"); }
void SceneQuest::vo_quest() { later("vo_quest"); }
void SceneQuest::vo_quest_start() { later("vo_quest_start"); }

}  // namespace mivet
