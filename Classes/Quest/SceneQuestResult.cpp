// The quest result's flow: the entry, the screen, the downloads, the passes
// and the ways out.
#include "Quest/SceneQuestResult.h"

#include "Animation/SSController.h"
#include "Http/HttpConnection.h"
#include "engine/Layer.h"

picojson::object SceneQuestResult::clearjson_obj;
picojson::object SceneQuestResult::supportjson_obj;
int32_t SceneQuestResult::supportID = 0;
bool SceneQuestResult::tutorialFlag = false;
kite::ScrollView* SceneQuestResult::infoScrollView = nullptr;

SceneQuestResult::SceneQuestResult()
    : state_(&SceneQuestResult::setIdle), touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

SceneQuestResult::~SceneQuestResult() { clearEventRewards(); }

StateScene<SceneQuestResult> SceneQuestResult::setIdle() { return StateScene<SceneQuestResult>(&SceneQuestResult::setIdle); }

void SceneQuestResult::initScene() {}

void SceneQuestResult::termScene() {
    HttpConnection::cancel();
    SSController::release();
}

void SceneQuestResult::touchesBegan(const kite::TouchSet&) {}
void SceneQuestResult::touchesMoved(const kite::TouchSet&) {}
void SceneQuestResult::touchesEnded(const kite::TouchSet&) {}

void SceneQuestResult::clearEventRewards() {
    for (EventReward* r : eventRewards_) delete r;
    eventRewards_.clear();
}

void SceneQuestResult::setNextButton() {}

kite::Layer* SceneQuestResult::getPanel() const { return dynamic_cast<kite::Layer*>(getChildByTag(kTagPanel)); }
