// The continue after a lost quest battle: the continue-item list and its
// reply. The continue screen itself is minimal until it is built here: it
// leaves the battle by the give-up exit.
#include <string>

#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Scene/SceneBattle.h"
#include "engine/String.h"

namespace {

using zephraBase::Net::WebRequest;
constexpr const char* kContinueItemsPath = "items/recover_item_list/continue";

}  // namespace

bool SceneBattle::fromShop() const { return gameData::getInstance()->battleFromShop; }

void SceneBattle::_Check_HttpContItem() {
    continueReceived_ = false;
    HttpConnection::request(this, WebRequest::kGET, kContinueItemsPath, nullptr, this,
                            callfuncO_selector(SceneBattle::_Callback_CheckHttpContItem));
}

void SceneBattle::_Callback_CheckHttpContItem(kite::Ref* reply) {
    auto* s = dynamic_cast<kite::String*>(reply);
    continueText_ = s ? s->getCString() : "";
    _Set_ContItem(s ? s->getCString() : nullptr);
}

void SceneBattle::_Set_ContItem(const char* text) {
    continueReceived_ = true;
    if (!text) return;
    continueText_ = text;
    const picojson::array items = JSON::getArray(JSON::JSONParse(text), "items");
    if (items.empty() || !items.front().is<picojson::object>()) return;
    const picojson::object& first = items.front().get<picojson::object>();
    continueItem_ = JSON::getInteger(first, "id");
    continueCount_ = JSON::getInteger(first, "count");
}

void SceneBattle::createResultContinue() {
    // createResultContinue_Minimal: no continue screen yet.
    if (!pendingResult_) pendingResult_ = &SceneBattle::_GiveUp;
}
