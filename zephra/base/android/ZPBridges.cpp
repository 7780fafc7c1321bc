/*
 * Carries the game's requests to static methods of the Java shell and the shell's events back to
 * game callbacks. A request builds a ZPShellCall, gives up quietly if that is not usable, makes
 * the call and then checks for an exception. Events enter through the Bridge functions, which read
 * one process-wide slot per kind of event. A slot must be filled before its event arrives, because
 * an event that finds it empty is dropped.
 */
#include "zephra/base/android/ZPBridges.h"

#include <atomic>
#include <mutex>

#include "zephra/base/android/ZPShellCall.h"

namespace zephraBase {

namespace {
// Atomic because the shell may deliver on another thread than the one registering. Each slot holds
// one callback, so a new registration replaces the last.
std::atomic<ZPNotificationCallback> g_regist{nullptr};
std::atomic<ZPNotificationCallback> g_receive{nullptr};
std::atomic<ZPNotificationCallback> g_receiveError{nullptr};
std::atomic<ZPLocalNotificationCallback> g_local{nullptr};
std::atomic<ZPCheckUpdateCallback> g_update{nullptr};

std::string askString(const char* method) {
    ZPShellCall call("ZPAppPlatformManager", method, "()Ljava/lang/String;");
    if (!call) return {};
    auto s = static_cast<jstring>(call.env->CallStaticObjectMethod(call.cls, call.mid));
    // Checked before the result is used, since a call that threw returns no usable string.
    if (call.check()) return {};
    return ZP_jstring_to_string(call.env, s);
}

void callWithString(const char* cls, const char* method, const char* text) {
    ZPShellCall call(cls, method, "(Ljava/lang/String;)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, call.string(text));
    call.check();
}
}  // namespace

// Asks the shell once, on first use; the language makes this initialisation thread-safe. The
// answers are kept for the whole process, including an empty string from a failed call.
const ZPAppPlatform& ZPAppPlatform::instance() {
    static const ZPAppPlatform platform = [] {
        ZPAppPlatform p;
        p.osVersion = askString("getOsVersion");
        p.modelName = askString("getModelName");
        return p;
    }();
    return platform;
}

void setStringToClipboard(const char* text) { callWithString("ZPClipboardDispatcherNotify", "setStringToClipboard", text); }

// Leaves out untouched when it returns false.
bool getStringFromClipboard(std::string& out) {
    ZPShellCall call("ZPClipboardDispatcherNotify", "getStringFromClipboard", "()Ljava/lang/String;");
    if (!call) return false;
    auto s = static_cast<jstring>(call.env->CallStaticObjectMethod(call.cls, call.mid));
    if (call.check()) return false;
    out = ZP_jstring_to_string(call.env, s);
    return true;
}

void registNotification(ZPNotificationCallback callback) {
    // Stored before the shell is asked, so a token that arrives at once already finds its
    // callback.
    g_regist.store(callback);
    ZPShellCall call("ZPNotificationDispatcherNotify", "registNotification", "()V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid);
    call.check();
}

void setCallbackForReceiveNotification(ZPNotificationCallback cb) { g_receive.store(cb); }
void setCallbackForReceiveNotificationError(ZPNotificationCallback cb) { g_receiveError.store(cb); }
void setCallbackForReceiveLocalNotification(ZPLocalNotificationCallback cb) { g_local.store(cb); }

void registLocalNotification(long long number, const char* text1, const char* text2) {
    ZPShellCall call("ZPNotificationDispatcherNotify", "registLocalNotification", "(JLjava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    // Variadic JNI calls convert nothing, so the argument types must match the signature: J needs
    // a full 64-bit jlong.
    call.env->CallStaticVoidMethod(call.cls, call.mid, static_cast<jlong>(number), call.string(text1), call.string(text2));
    call.check();
}

void cancelLocalNotification(const char* text) {
    callWithString("ZPNotificationDispatcherNotify", "cancelLocalNotification", text);
}

void setUserInteractionEnabled(bool enabled, int viewId) {
    ZPShellCall call("ZPTouchDispatcherNotify", "setUserInteractionEnabled", "(ZI)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, static_cast<jboolean>(enabled), static_cast<jint>(viewId));
    call.check();
}

void setCallbackForCheckUpdate(ZPCheckUpdateCallback cb) { g_update.store(cb); }

void checkUpdate(bool flag, int number, const char* text) {
    ZPShellCall call("ZPUpdateDispatcherNotify", "checkUpdate", "(ZILjava/lang/String;)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, static_cast<jboolean>(flag), static_cast<jint>(number),
                                   call.string(text));
    call.check();
}

// The first URL is ignored; only the second reaches the shell.
void execUpdate(const char*, const char* storeUrl) { callWithString("ZPUpdateDispatcherNotify", "execUpdate", storeUrl); }
void execReview(const char* url) { callWithString("ZPUpdateDispatcherNotify", "execReview", url); }
void execUrlScheme(const char* url) { callWithString("ZPUrlSchemeDispatcherNotify", "execUrlScheme", url); }

namespace Bridge {
void deliverRegistNotification(const char* text) {
    // Loads the slot once, so the pointer tested is the pointer called even if another thread
    // clears the slot in between.
    if (auto cb = g_regist.load()) cb(text);
}
void deliverReceiveNotification(const char* text) {
    if (auto cb = g_receive.load()) cb(text);
}
void deliverReceiveNotificationError(const char* text) {
    if (auto cb = g_receiveError.load()) cb(text);
}
void deliverReceiveLocalNotification(const char* text1, const char* text2) {
    if (auto cb = g_local.load()) cb(text1, text2);
}
void deliverCheckUpdate(int result) {
    if (auto cb = g_update.load()) cb(result);
}
}  // namespace Bridge

}  // namespace zephraBase
