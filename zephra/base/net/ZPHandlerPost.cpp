#include "zephra/base/net/ZPHandlerPost.h"

#include <cstdint>

#include "engine/JniHelper.h"
#include "zephra/base/android/ZPShellCall.h"
#include "zephra/base/platform/ZPAndroid.h"

bool handlerPost(ZPPostedFunction fn, void* context, int flag) {
    jclass cls = zephraJNI_GlobalReferenceClass_ZPHandler;
    if (!cls) {
        ZP_android_log(5, "AsyncWorker", "handlerPost: the posting class is not loaded; call dropped");
        return false;
    }
    ZPShellCall call(cls, "handlerPost", "(JJI)V");
    if (!call) {
        ZP_android_log(5, "AsyncWorker", "handlerPost: the shell cannot be reached; call dropped");
        return false;
    }
    // Both pointers travel as full 64-bit values.
    auto f = static_cast<jlong>(reinterpret_cast<intptr_t>(fn));
    auto c = static_cast<jlong>(reinterpret_cast<intptr_t>(context));
    call.env->CallStaticVoidMethod(call.cls, call.mid, f, c, static_cast<jint>(flag));
    return !call.check();
}

void attachThread() { kite::JniHelper::getEnv(); }

void detachThread() {
    if (JavaVM* vm = kite::JniHelper::getJavaVM()) vm->DetachCurrentThread();
}
