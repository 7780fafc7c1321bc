// The call sites of the quest map's later parts: each records its name in
// laterCalls (so the flow that reaches it can be followed and tested) and
// does nothing else until its part is built, when its body moves to the
// file of that part and its line here goes:
//   encounters: the stage boss's starters;
//   menus, dialogs, balloons and voices: pushMenuButton, pushListButton,
//     setErrorDialog, _Set_DeckChara, removeDeckChara,
//     voiceCardInfosSetting, vo_quest, vo_quest_start, vo_quest_end.
// Calls with arguments record them too: "_Add_Exp(10,5)".
#include "Quest/SceneQuest.h"

namespace mivet {

namespace {
std::string withArg(const char* name, int a) { return std::string(name) + "(" + std::to_string(a) + ")"; }
}  // namespace

void SceneQuest::removeDeckChara() { later("removeDeckChara"); }
void SceneQuest::_Set_DeckChara(int kind) { later(withArg("_Set_DeckChara", kind)); }

void SceneQuest::pushMenuButton(kite::Ref*) { later("pushMenuButton"); }
void SceneQuest::pushListButton(kite::Ref*) { later("pushListButton"); }
void SceneQuest::setErrorDialog() { later("setErrorDialog"); }
void SceneQuest::_Menu_SelClose() { later("_Menu_SelClose"); }
void SceneQuest::voiceCardInfosSetting() { later("voiceCardInfosSetting"); }
void SceneQuest::vo_quest() { later("vo_quest"); }
void SceneQuest::vo_quest_start() { later("vo_quest_start"); }
void SceneQuest::vo_quest_end() { later("vo_quest_end"); }

}  // namespace mivet
