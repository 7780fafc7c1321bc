#include "Common/DBEventRecheiver.h"

#include <string>

#include "Common/AppDatabase.h"
#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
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
}

void DBEventRecheiver::callBack(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    std::string body = text ? std::string(text->getCString(), text->length()) : std::string();
    MasterData::Set_UserCardsData(body);
    kite::Node* owner = owner_;
    kite::SEL_CallFunc callback = callback_;
    owner_ = nullptr;
    callback_ = nullptr;
    if (owner && callback) (owner->*callback)();
    if (owner) owner->release();
}

bool AppDatabase::Get_HttpCardData(kite::Node* owner, kite::SEL_CallFunc callback) {
    DBEventRecheiver* receiver = DBEventRecheiver::getInstance();
    receiver->setOwner(owner, callback);
    std::string base = gameData::Get_HostUrl();
    return HttpConnection::connect(owner, zephraBase::Net::WebRequest::kGET, base.c_str(), "user_cards", nullptr,
                                   receiver, callfuncO_selector(DBEventRecheiver::callBack), HttpResultKind_Text,
                                   true, false, false, -1);
}
