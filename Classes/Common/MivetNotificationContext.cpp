/*
 * Carries the shell's push answers over to the game thread and uploads the token. Each callback
 * copies its text into a heap record, and the posted half takes the record over and frees it. A
 * delivered token is stored in the single instance and then sent by a request that outlives the
 * sending method. Its reply leads back here only to have the request deleted.
 */
#include "Common/MivetNotificationContext.h"

#include <cstdio>
#include <memory>
#include <new>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnectionNotificationAsync.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::Net::WebRequest;

namespace mivet {

namespace {

// What a shell callback hands to the game thread.
struct Delivered {
    // Keeps null apart from an empty text: an empty token is still uploaded, a null one is not.
    bool present;      // false for a null text
    std::string text;
};

// Gives null when the record cannot be allocated, which postOrDrop accepts and ignores.
Delivered* copyOf(const char* text) { return new (std::nothrow) Delivered{text != nullptr, text ? text : ""}; }

// Takes ownership of d. Once posted it belongs to fn; when posting fails it is deleted here, as fn
// will not run.
void postOrDrop(ZPPostedFunction fn, Delivered* d, const char* what) {
    if (!d) return;
    if (!HttpConnectionAsyncBase::post(fn, d)) {
        Print_Msg(3, __FILE__, __LINE__, "%s could not reach the game thread", what);
        delete d;
    }
}

}  // namespace

NotificationContext* NotificationContext::getInstance() {
    // Held by pointer and not deleted, so no destructor runs at exit while the shell still holds
    // the callbacks.
    static NotificationContext* instance = new NotificationContext();
    return instance;
}

NotificationContext::NotificationContext() {
    zephraBase::setCallbackForReceiveNotification(&callbackForReceiveNotification);
    zephraBase::setCallbackForReceiveNotificationError(&callbackForReceiveNotificationError);
    zephraBase::setCallbackForReceiveLocalNotification(
        &zephraBase::ZPNotificationDelegate<NotificationContext>::callbackForReceiveLocalNotification);
    token_.clear();
}

void NotificationContext::startRegistNotification() {
    ZP_ASSERT_GAME_THREAD();
    // Cleared first, so getToken does not give the previous registration's token while the answer
    // is pending.
    token_.clear();
    zephraBase::registNotification(&callbackForRegistNotification);
}

void NotificationContext::callbackForRegistNotification(const char* token) {
    postOrDrop(&tokenArrived, copyOf(token), "the push token");
}

void NotificationContext::callbackForReceiveNotificationError(const char* text) {
    postOrDrop(&errorArrived, copyOf(text), "the push registration error");
}

void NotificationContext::callbackForReceiveNotification(const char*) {}

void NotificationContext::tokenArrived(void* context) {
    ZP_ASSERT_GAME_THREAD();
    std::unique_ptr<Delivered> d(static_cast<Delivered*>(context));
    NotificationContext* self = getInstance();
    if (!d->present) {
        self->notifyRegistNotificationResult(false);
        return;
    }
    // Must be stored before the notification, because sendPushToken reads the token from the
    // context.
    self->token_ = d->text;
    self->notifyRegistNotificationResult(true);
}

void NotificationContext::errorArrived(void* context) {
    ZP_ASSERT_GAME_THREAD();
    std::unique_ptr<Delivered> d(static_cast<Delivered*>(context));
    Print_Msg(4, __FILE__, __LINE__, "callbackForReceiveNotificationError = %s", d->present ? d->text.c_str() : "(null)");
    getInstance()->notifyRegistNotificationResult(false);
}

void NotificationContext::notifyRegistNotificationResult(bool ok) {
    ZP_ASSERT_GAME_THREAD();
    if (ok) sendPushToken(this);
}

void NotificationContext::sendPushToken(NotificationContext* context) {
    ZP_ASSERT_GAME_THREAD();
    // The extra byte is for the terminator; snprintf cuts a longer address at 255 characters.
    char url[kMaxUrlLength + 1];
    std::snprintf(url, sizeof url, "%susers/update_token", gameData::Get_HostUrl().c_str());
    picojson::object body;
    JSON::setObject(body, "push_notification_token", context->token_);
    std::string text = JSON::serialize(body);
    auto* request = new HttpConnectionNotificationAsync(context);
    // A request that does not start is deleted here; a started one must stay alive until
    // replyResult gets it.
    if (!request->connect(0, WebRequest::kPOST, url, text.c_str())) delete request;
}

void NotificationContext::replyResult(HttpConnectionNotificationAsync* request, int, const char*, bool) {
    ZP_ASSERT_GAME_THREAD();
    // Posting puts the delete off until this call has returned, since the request may be what is
    // calling. If it cannot be posted, it is deleted at once instead of leaking.
    if (!HttpConnectionAsyncBase::post(&disposeConnection, request)) disposeConnection(request);
}

void NotificationContext::disposeConnection(void* request) {
    ZP_ASSERT_GAME_THREAD();
    delete static_cast<HttpConnectionNotificationAsync*>(request);
}

}  // namespace mivet
