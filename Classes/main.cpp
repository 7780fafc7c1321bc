// The library's entry points: the load hook, the renderer's init hook and the
// shell's configuration query.
#include <jni.h>

#include "AppDelegate.h"
#include "android/JniNames.h"
#include "engine/Director.h"
#include "engine/GLState.h"
#include "engine/GLView.h"
#include "engine/JniHelper.h"
#include "engine/NotificationCenter.h"
#include "engine/TextureCache.h"
#include "zephra/base/net/ZPHandlerPost.h"

// Taken on the loading thread: the worker thread cannot look shell classes up.
static void setGlobalReference() {
    JavaVM* vm = kite::JniHelper::getJavaVM();
    JNIEnv* env = nullptr;
    if (!vm) return;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK &&
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return;
    jclass local = env->FindClass(ZP_SHELL_CLASS("ZPHandlerDispatcherNotify"));
    if (!local || env->ExceptionCheck()) {
        env->ExceptionClear();
        return;
    }
    zephraJNI_GlobalReferenceClass_ZPHandler = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    kite::JniHelper::setJavaVM(vm);
    setGlobalReference();
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeInit)(JNIEnv*, jobject, jint width, jint height) {
    kite::Director* director = kite::Director::getInstance();
    if (!director->getOpenGLView()) {
        kite::GLView::sharedOpenGLView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        // Lives for the rest of the process.
        auto* app = new AppDelegate();
        app->run();
        return;
    }
    // The GL context was lost and made again: rebuild GL resources only.
    kite::GLState::initPrimitives();
    kite::GLState::invalidateStateCache();
    kite::GLState::reloadDefaultShaders();
    kite::TextureCache::getInstance()->reloadAllTextures();
    kite::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    director->setGLDefaultValues();
}

JNIEXPORT jstring JNICALL ZP_JNI(AppConfigure, getWebViewErrorTemplate)(JNIEnv* env, jclass) {
    return env->NewStringUTF("");
}

}  // extern "C"
