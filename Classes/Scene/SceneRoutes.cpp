/*
 * Maps each SceneId to its concrete scene class, so callers can switch screens or identify a layer
 * by id without naming the class. Both switching functions get a builder from one table and hand
 * it to zephraBase, doing nothing when the id has no builder. A second table, in isScreen, answers
 * the reverse question for an existing layer. The two tables must stay in step: a new id needs a
 * case in both.
 */
#include "Scene/SceneRoutes.h"

#include "Common/StartScene.h"
#include "Http/HttpConnection.h"
#include "Quest/SceneQuest.h"
#include "Quest/SceneQuestResult.h"
#include "Quest/SceneQuestSelect.h"
#include "Scene/SceneBathRoom.h"
#include "Scene/SceneBattle.h"
#include "Scene/SceneBattleArena.h"
#include "Scene/SceneDataExchange.h"
#if MIVET_BATTLE_DEBUG
#include "Scene/SceneDebug.h"
#endif
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneExchange.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/SceneMypage.h"
#include "Scene/SceneOption.h"
#include "Scene/SceneReinforce.h"
#include "Scene/SceneWebView.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

using zephraBase::ZPScene;
using zephraBase::ZPSceneBuilder;

// Returns the address of a static template function, so looking up a builder constructs no scene.
// Null means there is nothing to switch to, and callers must test for it before passing the result
// on.
ZPSceneBuilder builderOf(SceneId id) {
    switch (id) {
        case SceneId::Start: return &ZPScene<mivet::StartScene>::scene;
        case SceneId::Mypage: return &ZPScene<mivet::SceneMypage>::scene;
        case SceneId::QuestSelect: return &ZPScene<SceneQuestSelect>::scene;
        case SceneId::Quest: return &ZPScene<mivet::SceneQuest>::scene;
        case SceneId::QuestResult: return &ZPScene<SceneQuestResult>::scene;
        case SceneId::Battle: return &ZPScene<SceneBattle>::scene;
        case SceneId::BattleArena: return &ZPScene<mivet::SceneBattleArena>::scene;
        case SceneId::DeckOrganize: return &ZPScene<mivet::SceneDeckOrganize>::scene;
        case SceneId::Reinforce: return &ZPScene<mivet::SceneReinforce>::scene;
        case SceneId::Exchange: return &ZPScene<mivet::SceneExchange>::scene;
        case SceneId::DataExchange: return &ZPScene<SceneDataExchange>::scene;
        case SceneId::MivvetRoom: return &ZPScene<SceneMivvetRoom>::scene;
        case SceneId::BathRoom: return &ZPScene<mivet::SceneBathRoom>::scene;
        case SceneId::WebView: return &ZPScene<SceneWebView>::scene;
        case SceneId::Option: return &ZPScene<SceneOption>::scene;
        case SceneId::Debug:
#if MIVET_BATTLE_DEBUG
            // Guarded by the same macro as the SceneDebug.h include, because the class is declared
            // only when that header is in.
            return &ZPScene<SceneDebug>::scene;
#else
            return nullptr;  // a release build has no developer screen
#endif
    }
    // Reached when the id matches no case, for example an integer cast to SceneId outside the
    // listed values.
    return nullptr;
}

}  // namespace

namespace SceneRoutes {

// A screen this build does not have leaves the running one as it is.
void replace(SceneId next) {
    // Unlike replaceDirect, this path does not call HttpConnection::cancel itself.
    if (ZPSceneBuilder build = builderOf(next)) zephraBase::replaceCurrentScene(build);
}

// The builder is checked before anything is cancelled. With MIVET_BATTLE_DEBUG at 0,
// SceneId::Debug yields null and returns here, leaving HttpConnection untouched. Otherwise the
// cancel comes before the scene change is requested.
void replaceDirect(SceneId next) {
    ZPSceneBuilder build = builderOf(next);
    if (!build) return;
    HttpConnection::cancel();
    zephraBase::replaceSceneDirect(build);
}

// A static call, so the caller needs no SceneMivvetRoom instance.
void requestRoomChange() { SceneMivvetRoom::userDataRoomChange(); }

// The target is a static member shared by all SceneDeckOrganize instances, so it outlives any one
// of them and a later call overwrites it.
void setDeckReturnTarget(int target) { mivet::SceneDeckOrganize::_directJump = target; }

// The match is by runtime type, so a layer of a class derived from the listed one also counts. A
// null layer matches no screen.
bool isScreen(SceneId id, const kite::Node* layer) {
    if (!layer) return false;
    switch (id) {
        case SceneId::Start: return dynamic_cast<const mivet::StartScene*>(layer) != nullptr;
        case SceneId::Mypage: return dynamic_cast<const mivet::SceneMypage*>(layer) != nullptr;
        case SceneId::QuestSelect: return dynamic_cast<const SceneQuestSelect*>(layer) != nullptr;
        case SceneId::Quest: return dynamic_cast<const mivet::SceneQuest*>(layer) != nullptr;
        case SceneId::QuestResult: return dynamic_cast<const SceneQuestResult*>(layer) != nullptr;
        case SceneId::Battle: return dynamic_cast<const SceneBattle*>(layer) != nullptr;
        case SceneId::BattleArena: return dynamic_cast<const mivet::SceneBattleArena*>(layer) != nullptr;
        case SceneId::DeckOrganize: return dynamic_cast<const mivet::SceneDeckOrganize*>(layer) != nullptr;
        case SceneId::Reinforce: return dynamic_cast<const mivet::SceneReinforce*>(layer) != nullptr;
        case SceneId::Exchange: return dynamic_cast<const mivet::SceneExchange*>(layer) != nullptr;
        case SceneId::DataExchange: return dynamic_cast<const SceneDataExchange*>(layer) != nullptr;
        case SceneId::MivvetRoom: return dynamic_cast<const SceneMivvetRoom*>(layer) != nullptr;
        case SceneId::BathRoom: return dynamic_cast<const mivet::SceneBathRoom*>(layer) != nullptr;
        case SceneId::WebView: return dynamic_cast<const SceneWebView*>(layer) != nullptr;
        case SceneId::Option: return dynamic_cast<const SceneOption*>(layer) != nullptr;
        case SceneId::Debug:
#if MIVET_BATTLE_DEBUG
            return dynamic_cast<const SceneDebug*>(layer) != nullptr;
#else
            // Agrees with builderOf, which has no builder for this id in the same configuration.
            return false;
#endif
    }
    return false;
}

}  // namespace SceneRoutes
