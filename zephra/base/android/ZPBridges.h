// Small bridges to the shell: platform facts, clipboard, push and local
// notifications, the touch switch for native views, update and review pages,
// and opening a URL outside the application. GL thread unless said.
#pragma once
#include <string>

namespace zephraBase {

// The OS version and device model, asked once (thread-safe).
struct ZPAppPlatform {
    std::string osVersion;
    std::string modelName;
    static const ZPAppPlatform& instance();
};

void setStringToClipboard(const char* text);
// Fills out with the clipboard text (empty when there is none); false when
// the shell cannot be reached.
bool getStringFromClipboard(std::string& out);

typedef void (*ZPNotificationCallback)(const char* text);
typedef void (*ZPLocalNotificationCallback)(const char* text1, const char* text2);
typedef void (*ZPCheckUpdateCallback)(int result);

// Keeps the callback (called on the shell's thread with the push token) and
// asks the shell to register for push messages.
void registNotification(ZPNotificationCallback callback);
void setCallbackForReceiveNotification(ZPNotificationCallback callback);
void setCallbackForReceiveNotificationError(ZPNotificationCallback callback);
void setCallbackForReceiveLocalNotification(ZPLocalNotificationCallback callback);
void registLocalNotification(long long number, const char* text1, const char* text2);
void cancelLocalNotification(const char* text);

template <class T>
struct ZPNotificationDelegate {
    // Local notifications are not used by the game.
    static void callbackForReceiveLocalNotification(const char*, const char*) {}
};

void setUserInteractionEnabled(bool enabled, int viewId);

void setCallbackForCheckUpdate(ZPCheckUpdateCallback callback);
void checkUpdate(bool flag, int number, const char* text);
// The app's page in the other platform's store and in this platform's: the
// shell is told only the second (its method carries one address).
void execUpdate(const char* otherStoreUrl, const char* storeUrl);
void execReview(const char* url);
void execUrlScheme(const char* url);

// The callbacks the JNI entries call (any thread); each does nothing when
// none is registered.
namespace Bridge {
void deliverRegistNotification(const char* text);
void deliverReceiveNotification(const char* text);
void deliverReceiveNotificationError(const char* text);
void deliverReceiveLocalNotification(const char* text1, const char* text2);
void deliverCheckUpdate(int result);
}  // namespace Bridge

}  // namespace zephraBase
