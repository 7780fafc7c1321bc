/*
 * Passes a native function and its context to a static Java method as two 64-bit integers and a
 * flag. handlerPost gets the calling thread's JNI environment, finds the method through a locked
 * cache and makes the call; each failure it detects comes back as false.
 */
#include "zephra/base/net/ZPHandlerPost.h"

#include <cstdint>
#include <mutex>

#include "engine/JniHelper.h"
#include "zephra/base/platform/ZPAndroid.h"

jclass zephraJNI_GlobalReferenceClass_ZPHandler = nullptr;

namespace {

// The posting method, looked up once per posting class: every transfer
// posts several times, and the class reference lives as long as the library.
std::mutex g_methodMutex;
jclass g_methodClass = nullptr;
jmethodID g_method = nullptr;

// Only a successful lookup is cached, so a failed one is tried again on the next post. "(JJI)V"
// means two longs and an int, returning void.
jmethodID postingMethod(JNIEnv* env, jclass cls) {
    std::lock_guard<std::mutex> hold(g_methodMutex);
    if (cls == g_methodClass && g_method) return g_method;
    jmethodID mid = env->GetStaticMethodID(cls, "handlerPost", "(JJI)V");
    if (ZP_android_check_exception(env, "ZP_android", "handlerPost") || !mid) return nullptr;
    g_methodClass = cls;
    g_method = mid;
    return mid;
}

}  // namespace

bool handlerPost(ZPPostedFunction fn, void* context, int flag) {
    jclass cls = zephraJNI_GlobalReferenceClass_ZPHandler;
    if (!cls) {
        ZP_android_log(5, "AsyncWorker", "handlerPost: the posting class is not loaded; call dropped");
        return false;
    }
    JNIEnv* env = kite::JniHelper::getEnv();
    jmethodID mid = env ? postingMethod(env, cls) : nullptr;
    if (!mid) {
        ZP_android_log(5, "AsyncWorker", "handlerPost: the shell cannot be reached; call dropped");
        return false;
    }
    // Both pointers travel as full 64-bit values.
    auto f = static_cast<jlong>(reinterpret_cast<intptr_t>(fn));
    auto c = static_cast<jlong>(reinterpret_cast<intptr_t>(context));
    env->CallStaticVoidMethod(cls, mid, f, c, static_cast<jint>(flag));
    // An exception thrown by the Java method also counts as a failed post.
    return !ZP_android_check_exception(env, "ZP_android", "handlerPost");
}

void attachThread() { kite::JniHelper::getEnv(); }

void detachThread() {
    // Once detached, a JNIEnv pointer the thread kept is no longer valid.
    if (JavaVM* vm = kite::JniHelper::getJavaVM()) vm->DetachCurrentThread();
}
