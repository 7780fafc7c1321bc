#include "Common/DBEventRecheiver.h"

#include <string>

#include "Common/AppDatabase.h"
#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/String.h"

DBEventRecheiver* DBEventRecheiver::getInstance() {
    static DBEventRecheiver* receiver = new DBEventRecheiver();  // kept for the process
    return receiver;
}

void DBEventRecheiver::setOwner(kite::Node* owner, kite::SEL_CallFunc callback) {
    // A scene that leaves before the reply must not be called once freed.
    if (owner) owner->retain();
    if (owner_) owner_->release();
    owner_ = owner;
    callback_ = callback;
    kite::Scheduler* scheduler = kite::Director::getInstance()->getScheduler();
    const kite::SEL_SCHEDULE tick = schedule_selector(DBEventRecheiver::watch);
    if (owner_ && !scheduler->isScheduled(tick, this)) scheduler->schedule(tick, this, 0, kite::kRepeatForever, 0, false);
}

void DBEventRecheiver::dropOwner() {
    kite::Director::getInstance()->getScheduler()->unschedule(schedule_selector(DBEventRecheiver::watch), this);
    kite::Node* owner = owner_;
    owner_ = nullptr;
    callback_ = nullptr;
    if (owner) owner->release();
}

void DBEventRecheiver::watch(float) {
    // An error dialog may still send the request again (a refused request
    // waits in it outside every slot): the owner stays until it is answered.
    if (HttpConnection::mayStillCall(this, callfuncO_selector(DBEventRecheiver::callBack))) return;
    dropOwner();
}

void DBEventRecheiver::callBack(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    std::string body = text ? std::string(text->getCString(), text->length()) : std::string();
    if (!MasterData::Set_UserCardsData(body)) {
        // No reply at all: the cards are asked again (the client's dialog),
        // and the owner waits for them.
        const std::string url = gameData::Get_HostUrl() + "user_cards";
        HttpConnection::refuseReply(owner_, zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, this,
                                    callfuncO_selector(DBEventRecheiver::callBack));
        return;
    }
    kite::Node* owner = owner_;
    kite::SEL_CallFunc callback = callback_;
    if (owner) owner->retain();  // held through the call
    dropOwner();
    if (owner && callback) (owner->*callback)();
    if (owner) owner->release();
}

bool AppDatabase::Get_HttpCardData(kite::Node* owner, kite::SEL_CallFunc callback) {
    DBEventRecheiver* receiver = DBEventRecheiver::getInstance();
    receiver->setOwner(owner, callback);
    std::string base = gameData::Get_HostUrl();
    // Nothing sent: the next frame's watch finds no request and lets the
    // owner go.
    return HttpConnection::connect(owner, zephraBase::Net::WebRequest::kGET, base.c_str(), "user_cards", nullptr,
                                   receiver, callfuncO_selector(DBEventRecheiver::callBack), HttpResultKind_Text,
                                   true, false, false, -1);
}
