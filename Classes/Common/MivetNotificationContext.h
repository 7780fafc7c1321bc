// Push registration: at every start-up that finds a player the device asks
// the shell for a push token, and the token it gets is uploaded to the game
// server ("users/update_token").
//
//   mivet::NotificationContext::getInstance()->startRegistNotification();   // game thread
//   ... the shell answers on a thread of its own:
//   callbackForRegistNotification("tok")   -> posted to the game thread -> token stored, one POST
//   callbackForRegistNotification(nullptr) -> nothing is sent
//   callbackForReceiveNotificationError(t) -> posted: one "[LOG] callbackForReceiveNotificationError = t" line
//
// The shell's callbacks only copy what they got and post it to the game
// thread (through the client's poster, handlerPost on a device): the token,
// the upload and the log line are all handled there, so nothing reads the
// session, the base URL or the User-Agent from the shell's thread. The
// upload's outcome is not looked at: the request is disposed of on the game
// thread in a later pass of the posted calls, and a failed upload (any
// status but 200, 201 included) is neither retried nor shown.
//
// The game-thread operations check their thread in debug builds. One
// instance, made on first use, lives until the process ends.
#pragma once
#include <string>

#include "Http/HttpConnectionNotificationAsyncIF.h"
#include "zephra/base/android/ZPBridges.h"

namespace mivet {

class NotificationContext : public zephraBase::ZPNotificationDelegate<NotificationContext>,
                            public HttpConnectionNotificationAsyncIF {
public:
    static constexpr unsigned kMaxUrlLength = 255;

    // Game thread: the first call registers the three receive callbacks with
    // the shell.
    static NotificationContext* getInstance();

    // Game thread: forgets the token and asks the shell to register.
    void startRegistNotification();

    // The shell's thread.
    static void callbackForRegistNotification(const char* token);
    static void callbackForReceiveNotificationError(const char* text);
    // A push message reaching the running game changes nothing in it.
    static void callbackForReceiveNotification(const char* payload);

    // ---- game thread
    // true: sendPushToken; false: nothing (the server keeps its token).
    void notifyRegistNotificationResult(bool ok);
    // POST "<game server>users/update_token" {"push_notification_token": token}.
    static void sendPushToken(NotificationContext* context);
    // Posts disposeConnection for the request; the outcome is ignored.
    void replyResult(HttpConnectionNotificationAsync* request, int id, const char* text, bool ok) override;
    // Deletes the request (null: nothing).
    static void disposeConnection(void* request);

    // The last token the shell delivered; "" before, and from each start of
    // a registration.
    const std::string& getToken() const { return token_; }

private:
    NotificationContext();
    ~NotificationContext() = default;
    // The posted halves of the shell's callbacks.
    static void tokenArrived(void* context);
    static void errorArrived(void* context);

    std::string token_;
};

}  // namespace mivet
