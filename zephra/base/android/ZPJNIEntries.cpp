// The JNI entries the shell calls. Texts are valid only during the call.
#include <jni.h>

#include <cstdint>
#include <string>

#include "android/JniNames.h"
#include "engine/JniHelper.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/android/ZPWebViewBridge.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace {

// A Java string as UTF-8 for the length of one call.
class Utf {
public:
    // Stores the environment and reference as given and creates no reference of its own, so an
    // object may only live on the calling thread, within the JNI call that supplied them.
    Utf(JNIEnv* env, jstring s) : env_(env), s_(s) {
        // GetStringUTFChars must not be given a null string, so a null text is skipped and get()
        // then returns null.
        if (s_) chars_ = env_->GetStringUTFChars(s_, nullptr);
    }
    ~Utf() {
        // The characters go back with the same string they came from; without this the VM would
        // keep the copy or the pinned string.
        if (chars_) env_->ReleaseStringUTFChars(s_, chars_);
    }
    // The encoding is Java's modified UTF-8: a character above U+FFFF arrives as two three-byte
    // sequences, not as one of four bytes.
    const char* get() const { return chars_; }

private:
    JNIEnv* env_;
    jstring s_;
    const char* chars_ = nullptr;
};

}  // namespace

extern "C" {

JNIEXPORT void JNICALL ZP_JNI(ZPJNIHelper, initNativeContext)(JNIEnv*, jclass, jobject activity) {
    JavaVM* vm = kite::JniHelper::getJavaVM();
    // The activity is a local reference that ends when this entry returns, so anything that keeps
    // it longer needs a global reference.
    ZP_android_init(vm, activity);
    zephraBaseInitializeGlobals(vm);
}

JNIEXPORT void JNICALL ZP_JNI(ZPJNIHelper, abort)(JNIEnv*, jclass) {
    ZP_internal_abort(__FILE__, __LINE__, "abort requested by the shell");
}

// Runs a native function whose address and argument travelled through Java as 64-bit numbers. It
// runs synchronously on whichever thread the shell makes this call from, and the last integer is
// ignored.
JNIEXPORT void JNICALL ZP_JNI(ZPHandler, nativeCallbackFuncForHandlerPost)(JNIEnv*, jclass, jlong fn, jlong context,
                                                                          jint) {
    // The step through intptr_t brings the 64-bit Java value to pointer width, which matters where
    // pointers have 32 bits.
    auto f = reinterpret_cast<ZPPostedFunction>(static_cast<intptr_t>(fn));
    if (f) f(reinterpret_cast<void*>(static_cast<intptr_t>(context)));
}

JNIEXPORT void JNICALL ZP_JNI(ZPNotificationDispatcherNotify, nativeCallbackFuncForRegistNotification)(JNIEnv* env,
                                                                                                      jclass,
                                                                                                      jstring text) {
    // The guard lives until the entry returns, so the text outlasts the delivery below; a null
    // Java string is passed on as null.
    Utf t(env, text);
    zephraBase::Bridge::deliverRegistNotification(t.get());
}

JNIEXPORT void JNICALL ZP_JNI(ZPNotificationDispatcherNotify, nativeCallbackFuncForReceiveNotification)(JNIEnv* env,
                                                                                                       jclass,
                                                                                                       jstring text) {
    Utf t(env, text);
    zephraBase::Bridge::deliverReceiveNotification(t.get());
}

JNIEXPORT void JNICALL ZP_JNI(ZPNotificationDispatcherNotify,
                              nativeCallbackFuncForReceiveNotificationError)(JNIEnv* env, jclass, jstring text) {
    Utf t(env, text);
    zephraBase::Bridge::deliverReceiveNotificationError(t.get());
}

JNIEXPORT void JNICALL ZP_JNI(ZPNotificationDispatcherNotify,
                              nativeCallbackFuncForReceiveLocalNotification)(JNIEnv* env, jclass, jstring a, jstring b) {
    // Each text has its own guard, so one may be null while the other is still delivered.
    Utf t1(env, a), t2(env, b);
    zephraBase::Bridge::deliverReceiveLocalNotification(t1.get(), t2.get());
}

JNIEXPORT void JNICALL ZP_JNI(ZPUpdate, nativeCallbackFuncForCheckUpdate)(JNIEnv*, jclass, jint result) {
    zephraBase::Bridge::deliverCheckUpdate(result);
}

JNIEXPORT jboolean JNICALL ZP_JNI(ZPWebView, nativeCallbackFuncForWebViewShouldStartLoadWithRequest)(JNIEnv* env,
                                                                                                    jclass, jstring url,
                                                                                                    jint id) {
    Utf u(env, url);
    // The answer has already been turned round by deliverShouldStart: a game callback that returns
    // true gives JNI_FALSE here, and the shell loads the URL.
    return zephraBase::WebViewBridge::deliverShouldStart(u.get(), id) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL ZP_JNI(ZPWebView, nativeCallbackFuncForWebViewDidFinishLoad)(JNIEnv*, jclass, jint id) {
    zephraBase::WebViewBridge::deliverDidFinish(id);
}

JNIEXPORT void JNICALL ZP_JNI(ZPWebView, nativeCallbackFuncForWebViewDidFailLoadWithError)(JNIEnv* env, jclass,
                                                                                          jstring text) {
    Utf t(env, text);
    zephraBase::WebViewBridge::deliverDidFail(t.get());
}

}  // extern "C"
