// The navigation unit: the one way from one of the game's screens to
// another, for the screens themselves and for the shared code below them
// (the popups, the game-server client, the animation commands, the kit).
//
//   SceneRoutes::replace(SceneId::Mypage);        // the current screen's termScene runs first
//   SceneRoutes::replaceDirect(SceneId::WebView); // no termScene (the caller tore down what it needed)
//   SceneRoutes::requestRoomChange();             // the animation command " room_change"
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

}  // namespace SceneRoutes
