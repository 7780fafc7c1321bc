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
#include "Scene/SceneDebug.h"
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
        case SceneId::Debug: return &ZPScene<SceneDebug>::scene;
    }
    return nullptr;
}

}  // namespace

namespace SceneRoutes {

void replace(SceneId next) { zephraBase::replaceCurrentScene(builderOf(next)); }

void replaceDirect(SceneId next) {
    HttpConnection::cancel();
    zephraBase::replaceSceneDirect(builderOf(next));
}

void requestRoomChange() { SceneMivvetRoom::userDataRoomChange(); }

}  // namespace SceneRoutes
