// The renderer's native hooks, called by the shell's KiteRenderer on the GL
// thread. The init hook (nativeInit) belongs to the game, not the engine.
#include <jni.h>

#include <vector>

#include "android/JniNames.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"

using kite::Director;
using kite::GLView;
using kite::TouchDispatcher;

namespace {

// Passes one event with several touches on as a whole. The three arrays run in parallel and the
// ids set the count: a null array, or a coordinate array shorter than the ids, drops the event,
// while surplus coordinates are ignored.
void dispatchArrays(JNIEnv* env, TouchDispatcher::Phase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) return;
    jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) < n || env->GetArrayLength(ys) < n) return;
    std::vector<jint> id(static_cast<size_t>(n));
    std::vector<jfloat> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    // The region calls copy into our own buffers, so nothing has to be released to the VM, and the
    // length checks above keep them within bounds.
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    std::vector<int> outIds;
    std::vector<kite::Vec2> pts;
    GLView* view = GLView::sharedOpenGLView();
    for (jsize i = 0; i < n; ++i) {
        outIds.push_back(id[static_cast<size_t>(i)]);
        pts.push_back(view->frameToDesign(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]));
    }
    // One call carries all the points, and entry i of pts belongs to entry i of outIds.
    Director::getInstance()->getTouchDispatcher()->dispatch(phase, outIds, pts);
}

// Begin and end arrive one finger at a time, unlike move and cancel, and take this path without
// arrays. The position is turned into design coordinates first, as in dispatchArrays.
void dispatchOne(TouchDispatcher::Phase phase, jint id, jfloat x, jfloat y) {
    kite::Vec2 p = GLView::sharedOpenGLView()->frameToDesign(x, y);
    Director::getInstance()->getTouchDispatcher()->touch(phase, id, p);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeRender)(JNIEnv*, jobject) {
    Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeTouchesBegin)(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    dispatchOne(TouchDispatcher::Began, id, x, y);
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeTouchesEnd)(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    dispatchOne(TouchDispatcher::Ended, id, x, y);
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeTouchesMove)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                               jfloatArray ys) {
    dispatchArrays(env, TouchDispatcher::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeTouchesCancel)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                                 jfloatArray ys) {
    dispatchArrays(env, TouchDispatcher::Cancelled, ids, xs, ys);
}

// The back key (Android key code 4) goes to layers with the keypad enabled.
JNIEXPORT jboolean JNICALL ZP_JNI(KiteRenderer, nativeKeyDown)(JNIEnv*, jobject, jint keyCode) {
    // Other keys are answered as not handled. Back counts as handled whether or not a layer acts
    // on it.
    if (keyCode != 4) return JNI_FALSE;
    Director::getInstance()->dispatchKeyBack();
    return JNI_TRUE;
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeOnPause)(JNIEnv*, jobject) {
    // With no application object there is nobody to tell, and the call does nothing.
    if (auto* app = kite::Application::sharedApplication()) app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL ZP_JNI(KiteRenderer, nativeOnResume)(JNIEnv*, jobject) {
    if (auto* app = kite::Application::sharedApplication()) app->applicationWillEnterForeground();
}

}  // extern "C"
