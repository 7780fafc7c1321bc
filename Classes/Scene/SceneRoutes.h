// The navigation unit: the one way from one of the game's screens to
// another, for the screens themselves and for the shared code below them
// (the popups, the game-server client, the animation commands, the kit).
//
//   SceneRoutes::replace(SceneId::Mypage);        // the current screen's termScene runs first
//   SceneRoutes::replaceDirect(SceneId::WebView); // no termScene (the caller tore down what it needed)
//   SceneRoutes::requestRoomChange();             // the animation command " room_change"
//   SceneRoutes::setDeckReturnTarget(2);          // the deck organize scene goes back to my page
//   if (SceneRoutes::isScreen(SceneId::WebView, layer)) ...   // the web page scene's layer
//
// Declarations only, so that code below the screens may include it; the
// definitions sit with the screens (SceneRoutes.cpp), the one place that
// includes every scene header. That upward reference at link time is
// deliberate: nothing below the screens names a screen class.
//
// replace is the scene template's replace from whatever screen is current:
// that layer is marked inactive and its termScene runs, then the next
// screen is built and replaces the running one. replaceDirect builds the
// next screen and replaces the running one without touching the layer it
// leaves; since that layer's termScene never runs, the game-server
// client's pending callbacks are cancelled first (as termScene would).
// Both take effect on the screen at the next frame. Game thread only.
#pragma once

namespace kite {
class Node;
}

enum class SceneId {
    Start,         // mivet::StartScene
    Mypage,        // mivet::SceneMypage
    QuestSelect,   // SceneQuestSelect
    Quest,         // mivet::SceneQuest
    QuestResult,   // SceneQuestResult
    Battle,        // SceneBattle
    BattleArena,   // mivet::SceneBattleArena
    DeckOrganize,  // mivet::SceneDeckOrganize
    Reinforce,     // mivet::SceneReinforce
    Exchange,      // mivet::SceneExchange
    DataExchange,  // SceneDataExchange
    MivvetRoom,    // SceneMivvetRoom
    BathRoom,      // mivet::SceneBathRoom
    WebView,       // SceneWebView
    Option,        // SceneOption
    Debug,         // SceneDebug
};

namespace SceneRoutes {

void replace(SceneId next);
void replaceDirect(SceneId next);
// Sets the character room's room-change request (SceneMivvetRoom::room_change_open).
void requestRoomChange();
// Where the deck organize scene goes when it is left
// (mivet::SceneDeckOrganize::_directJump): 2 my page, 3 quest select, any
// other value the arena hub. Set by whoever opens that scene.
void setDeckReturnTarget(int target);
// The node is a scene layer of the screen of that id (null: no).
bool isScreen(SceneId id, const kite::Node* layer);

}  // namespace SceneRoutes
