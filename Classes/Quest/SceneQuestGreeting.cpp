// The quest map's greetings: the box that slides in with another player
// met on the way (a greeting symbol, or a greeting square's player), its
// hello and friend request calls, and the two balloons the map speaks in.
//
// A call locks every touch of the map until its reply comes (a failure is
// the server client's dialog and retry), so a button works once and no
// step starts while the server is asked; its button stays disabled.
#include <string>

#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Quest/SceneQuest.h"
#include "Quest/Symbol.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "zephra/base/net/WebRequest.h"

namespace mivet {

using zephraBase::Net::WebRequest;

namespace {

constexpr const char* kFont = "Arial";
constexpr int kFirstBalloonMessage = 1016;  // kinds 0 to 7: 1016 to 1023
constexpr int kZLeader = 3;
// No layer carries this tag: the lock leaves every layer without touches.
constexpr int kTagNoLayer = -7001;

kite::LabelTTF* whiteLabel(const std::string& text, float width, const kite::Vec2& at) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, 13, kite::Size(width, 20), kite::kTextAlignmentCenter,
                                               kite::kVerticalTextAlignmentCenter);
    if (!l) return nullptr;
    l->setColor(kite::Color3B::white());
    l->setPosition(at);
    return l;
}

// Fades a balloon in from nothing, 0.3 s after it is asked for.
void popBalloon(kite::Node* balloon, int labelTag, const std::string& text) {
    if (!balloon) return;
    if (auto* l = dynamic_cast<kite::LabelTTF*>(balloon->getChildByTag(labelTag))) {
        l->setString(text);
        l->setVisible(true);
    }
    balloon->stopAllActions();
    balloon->setScale(0);
    balloon->setOpacity(0);
    balloon->setVisible(true);
    balloon->runAction(kite::Sequence::create(
        kite::DelayTime::create(0.3f),
        kite::Spawn::create(kite::FadeIn::create(0.3f), kite::ScaleTo::create(0.3f, 1.0f), nullptr), nullptr));
}

void fadeOutBalloon(kite::Node* balloon, float seconds) {
    if (!balloon || !balloon->isVisible()) return;
    balloon->stopAllActions();
    balloon->runAction(kite::Sequence::create(kite::FadeOut::create(seconds), kite::Hide::create(), nullptr));
}

}  // namespace

// ---------------------------------------------------------------- the box

SymbolInfo SceneQuest::symbolHere() const {
    if (!chip || !chip->symbol || !chip->current) return SymbolInfo();
    const MapObj* s = chip->symbol->getCurrentObjectDataFromXY(chip->current->x, chip->current->y);
    return s ? symbolCheck(s->id) : SymbolInfo();
}

void SceneQuest::setFriendEncount(int kind, int x, int y) {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    greetingKind = kind;
    if (kind == 0) {
        const MapObj* s = chip && chip->symbol ? chip->symbol->getCurrentObjectDataFromXY(x, y) : nullptr;
        greetingUser = s ? symbolCheck(s->id).user : ChipInfo::User();
    } else {
        greetingUser = _Get_Chip(x, y).user;
    }
    kite::Sprite* box = effectLayer ? makeSprite("greeting_box.png") : nullptr;
    if (box) {
        effectLayer->removeChildByTag(kTagGreetingBox);
        box->setAnchorPoint(kite::Vec2(0, 0));
        box->setPosition(win.width + 30, win.height - 170);
        effectLayer->addChild(box, 0, kTagGreetingBox);
        if (kite::LabelTTF* l = whiteLabel(greetingUser.nickname, 160, kite::Vec2(100, 55))) box->addChild(l, 1);
        if (kite::LabelTTF* l = whiteLabel(std::to_string(greetingUser.level), 60, kite::Vec2(50, 32))) box->addChild(l, 1);
        if (kite::LabelTTF* l = whiteLabel(std::to_string(greetingUser.fellowCount), 60, kite::Vec2(150, 32)))
            box->addChild(l, 1);
        if (MenuEx* menu = MenuEx::create()) {
            menu->setPosition(0, 0);
            box->addChild(menu, 2, kTagGreetingMenu);
            if (MenuItemImageEx* hello = MenuItemImageEx::create(
                    "greeting_button1.png", "greeting_button1.png", this,
                    kind == 0 ? menu_selector(SceneQuest::_Click_HelloFriend) : menu_selector(SceneQuest::_Click_Hello))) {
                hello->setPosition(kind == 0 ? 100 : 50, 0);
                menu->addChild(hello, 0, kTagHelloButton);
            }
            if (kind != 0)
                if (MenuItemImageEx* ask = MenuItemImageEx::create("greeting_button2.png", "greeting_button2.png", this,
                                                                   menu_selector(SceneQuest::clickFriend))) {
                    ask->setPosition(150, 0);
                    menu->addChild(ask, 0, kTagFriendButton);
                }
        }
        kite::Action* slide = kite::Sequence::create(
            kite::DelayTime::create(1.75f), kite::MoveTo::create(0.25f, kite::Vec2(win.width - 210, win.height - 170)),
            kite::CallFunc::create(this, kind == 0 ? callfunc_selector(SceneQuest::_Pop_SlideEndA)
                                                   : callfunc_selector(SceneQuest::_Pop_SlideEndC)),
            nullptr);
        slide->setTag(kActionGreetingBox);
        box->runAction(slide);
    }
    // The greeted player's leader card rises at the bottom of the area view.
    const char* picture =
        UtilFunc::getMasterFairyFilename(greetingUser.leaderFairyId, UtilFunc::CARD_SIZE_C1, greetingUser.limitBreakCount);
    kite::Sprite* leader = mapContainer ? makeResourceSprite(RESOURCE_TYPE_CARD, picture ? picture : "") : nullptr;
    if (leader) {
        const kite::Size area = mapContainer->getContentSize();
        const kite::Size own = leader->getContentSize();
        const float scale = 0.7f;
        const float y = own.height * scale / 2 - 10;
        leader->setScale(scale);
        leader->setOpacity(0);
        leader->setPosition((area.width > 0 ? area.width : win.width) / 2, y);
        mapContainer->removeChildByTag(kTagGreetingLeader);
        mapContainer->addChild(leader, kZLeader, kTagGreetingLeader);
        kite::Action* rise = kite::Sequence::create(
            kite::FadeIn::create(1.0f), kite::MoveTo::create(0.3f, kite::Vec2(own.width * scale / 4 + 30, y)), nullptr);
        rise->setTag(kActionGreetingLeader);
        leader->runAction(rise);
    }
    AppSoundPlayer::playSE(kSeGreeting);
    if (!box) {
        // Without its box the greeting cannot be answered: the walk goes on.
        if (kind == 0) _Pop_SlideEndA();
        else _Pop_SlideEndC();
    }
}

// The box has slid in: the greeting's phrase in the blue balloon; with
// steps left the next tap on the map walks on.
void SceneQuest::greetingArrived(int kind, State next) {
    kite::markMoment("quest-greeting");  // its buttons take touches: a run's touch script waits for it
    _Pop_MessageHalf(kind);
    if (kite::Node* box = effectLayer ? effectLayer->getChildByTag(kTagGreetingBox) : nullptr) box->stopAllActions();
    if (questInfo->diceLeft > 0) {
        mapTouch = true;
        waitTap = true;
    }
    state = next;
}

void SceneQuest::_Pop_SlideEndA() { greetingArrived(0, State(&SceneQuest::setEncounter)); }
void SceneQuest::_Pop_SlideEndC() { greetingArrived(2, State(&SceneQuest::_Get_ClassFunc)); }

// A tap while the leader picture shows: the box and the picture arrive at once.
void SceneQuest::SkipFriendEncount() {
    if (kite::Node* box = effectLayer ? effectLayer->getChildByTag(kTagGreetingBox) : nullptr)
        if (auto* a = dynamic_cast<kite::FiniteTimeAction*>(box->getActionByTag(kActionGreetingBox))) a->setDuration(0.01f);
    if (kite::Node* leader = mapContainer ? mapContainer->getChildByTag(kTagGreetingLeader) : nullptr)
        if (auto* a = dynamic_cast<kite::FiniteTimeAction*>(leader->getActionByTag(kActionGreetingLeader)))
            a->setDuration(0.01f);
}

void SceneQuest::slideOutFriendPop() {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    if (kite::Node* box = effectLayer ? effectLayer->getChildByTag(kTagGreetingBox) : nullptr) {
        box->stopAllActions();
        box->runAction(kite::Sequence::create(
            kite::DelayTime::create(0.2f), kite::MoveTo::create(0.15f, kite::Vec2(win.width + 30, box->getPositionY())),
            kite::CallFunc::create(this, callfunc_selector(SceneQuest::greetingBoxGone)), kite::RemoveSelf::create(),
            nullptr));
    } else if (mapContainer) {
        mapContainer->removeChildByTag(kTagEncounter);
    }
    fadeOutBalloon(getChildByTag(kTagWhiteBalloon), 0.3f);
    fadeOutBalloon(getChildByTag(kTagBlueBalloon), 0.3f);
    if (kite::Node* leader = mapContainer ? mapContainer->getChildByTag(kTagGreetingLeader) : nullptr) {
        leader->stopAllActions();
        leader->setTag(kite::kNodeTagInvalid);  // gone for whoever looks for it
        leader->runAction(kite::Sequence::create(kite::FadeOut::create(0.2f), kite::RemoveSelf::create(), nullptr));
    }
    if (mapContainer && mapContainer->getChildByTag(kTagLevelUp)) deleteFriendPopChara2();
    greetingKind = -1;
}

// The box has slid away: it goes with the animation the greeting left (a ticket's).
void SceneQuest::greetingBoxGone() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
}

// ---------------------------------------------------------------- the calls

std::string SceneQuest::greetingBody() const {
    const std::string id = greetingUser.idText.empty() ? std::to_string(greetingUser.id) : greetingUser.idText;
    return "{ \"to_user_id\":" + id + " }";
}

// A greeting call: its sound, every touch held, its button spent; a call
// that cannot be sent (every request slot busy) gives all of it back.
bool SceneQuest::sendGreetingCall(kite::Ref* item, const std::string& path, const char* body,
                                  kite::SEL_CallFuncO reply) {
    if (greetingLocked) return false;
    AppSoundPlayer::playSE(kSeGreetingCall);
    auto* button = dynamic_cast<kite::MenuItem*>(item);
    if (button) button->setEnabled(false);
    touchLock->beginInteractionExclusiveControl(true, kTagNoLayer, this);
    greetingLocked = true;
    mapTouch = false;
    if (HttpConnection::request(this, WebRequest::kPOST, path.c_str(), body, this, reply)) return true;
    Print_Msg(3, kSourcePath, __LINE__, "greeting call %s not sent: every request slot is busy", path.c_str());
    greetingLocked = false;
    touchLock->endInteractionExclusiveControl();
    mapTouch = true;
    if (button) button->setEnabled(true);
    return false;
}

void SceneQuest::_Click_HelloFriend(kite::Ref* item) {
    if (!sendGreetingCall(item, "greets/stage_create", greetingBody().c_str(),
                          callfuncO_selector(SceneQuest::httpResponseTicket)))
        return;
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    if (kite::Node* box = effectLayer ? effectLayer->getChildByTag(kTagGreetingBox) : nullptr) {
        box->stopAllActions();
        box->runAction(kite::Sequence::create(
            kite::DelayTime::create(0.2f), kite::MoveTo::create(0.15f, kite::Vec2(win.width + 30, box->getPositionY())),
            nullptr));
    }
    fadeOutBalloon(getChildByTag(kTagBlueBalloon), 0.3f);
}

void SceneQuest::_Click_Hello(kite::Ref* item) {
    sendGreetingCall(item, "greets/stage_create", greetingBody().c_str(),
                     callfuncO_selector(SceneQuest::httpResponseEndHello));
}

void SceneQuest::clickFriend(kite::Ref* item) {
    const std::string id = greetingUser.idText.empty() ? std::to_string(greetingUser.id) : greetingUser.idText;
    sendGreetingCall(item, "fellow_requests/ask_stage_do?ask_id=" + id, nullptr,
                     callfuncO_selector(SceneQuest::httpResponseEndFriend));
}

namespace {
// Every reply gives the touches back; what the server said is not read.
void unlock(SceneQuest* scene) {
    if (!scene->greetingLocked) return;
    scene->greetingLocked = false;
    scene->touchLock->endInteractionExclusiveControl();
    scene->mapTouch = true;
}
}  // namespace

void SceneQuest::httpResponseTicket(kite::Ref*) {
    unlock(this);
    getTicket();
}

void SceneQuest::httpResponseEndHello(kite::Ref*) {
    unlock(this);
    fadeOutBalloon(getChildByTag(kTagBlueBalloon), 0.3f);
    _Pop_Message(6);
}

void SceneQuest::httpResponseEndFriend(kite::Ref*) {
    unlock(this);
    fadeOutBalloon(getChildByTag(kTagBlueBalloon), 0.3f);
    _Pop_Message(7);
}

// ---------------------------------------------------------------- the balloons

std::string SceneQuest::balloonText(int kind) const {
    switch (kind) {
        case 0: return greetingKind == 0 ? greetingUser.phrase : symbolHere().user.phrase;
        case 1: {
            if (const MapObj* kagami = kagamiHere()) return symbolCheck(kagami->id).user.phrase;
            return _Get_RivalInfo().phrase;
        }
        case 2: return greetingUser.phrase;
        default: break;
    }
    if (kind < 0 || kind > 7) return "";
    const char* m = r4MessageManager::Get_Message(kFirstBalloonMessage + kind);
    return m ? m : "";
}

void SceneQuest::_Pop_Message(int kind) {
    removeDeckChara();
    popBalloon(getChildByTag(kTagWhiteBalloon), kTagWhiteBalloonLabel, balloonText(kind));
}

void SceneQuest::_Pop_MessageHalf(int kind) {
    removeDeckChara();
    popBalloon(getChildByTag(kTagBlueBalloon), kTagBlueBalloonLabel, balloonText(kind));
}

}  // namespace mivet
