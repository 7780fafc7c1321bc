// The call sites of the quest map's later parts: each records its name in
// laterCalls (so the flow that reaches it can be followed and tested) and
// does nothing else until its part is built, when its body moves to the
// file of that part and its line here goes:
//   encounters: the stage boss's starters;
//   resuming and finishing: _Resume_DataCheck, _Resume_Map,
//     _Get_MapResumeData, setClearEnd, _Set_FinishEffect (and the resuming
//     end of the opening, SceneQuestOpening.cpp);
#include "Quest/SceneQuest.h"

namespace mivet {

SceneQuest::State SceneQuest::setClearEnd() {
    later("setClearEnd");
    return State();
}

// The stage cleared: empty here, so a cleared map stands.
SceneQuest::State SceneQuest::_Set_FinishEffect() {
    later("_Set_FinishEffect");
    return State();
}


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
void SceneQuest::menuSelRetireOK() { later("menuSelRetireOK"); }

}  // namespace mivet
