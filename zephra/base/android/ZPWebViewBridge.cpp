/*
 * Forwards the game's web view requests to static methods of one shell class and hands the shell's
 * events back to registered callbacks. A request resolves its method through ZPShellCall, returns
 * without effect if that fails, and checks for a Java exception after the call. Creating or moving
 * a view can first convert design points to surface pixels. Events take the opposite path, through
 * the WebViewBridge functions to the stored callbacks.
 */
#include "zephra/base/android/ZPWebViewBridge.h"

#include <atomic>
#include <cmath>

#include "engine/GLView.h"
#include "zephra/base/android/ZPShellCall.h"

namespace zephraBase {

namespace {
const char* kShell = "ZPWebViewDispatcherNotify";
// Set by the game and read on the shell's thread. Each delivery loads its pointer once into a
// local, so the null test and the call use the same value even if the callback is replaced in
// between.
std::atomic<ZPWebViewShouldStartCallback> g_shouldStart{nullptr};
std::atomic<ZPWebViewDidFinishCallback> g_didFinish{nullptr};
std::atomic<ZPWebViewDidFailCallback> g_didFail{nullptr};

void scaleIf(bool scale, int& x, int& y, int& w, int& h) {
    if (scale) ZP_webview_scale_rect(x, y, w, h);
}

// Builds a Java String array in which a null list or entry becomes an empty string. The count must
// not be negative, and the caller frees the returned local reference.
jobjectArray stringArray(ZPShellCall& call, int count, const char* const* texts) {
    jclass strClass = call.env->FindClass("java/lang/String");
    jobjectArray arr = call.env->NewObjectArray(count, strClass, nullptr);
    call.env->DeleteLocalRef(strClass);
    for (int i = 0; arr && i < count; ++i) {
        jstring s = call.env->NewStringUTF(texts && texts[i] ? texts[i] : "");
        call.env->SetObjectArrayElement(arr, i, s);
        // Freed on each round, because the array holds the string by now and a long list would
        // otherwise fill the local reference table.
        call.env->DeleteLocalRef(s);
    }
    call.check();
    return arr;
}
}  // namespace

// The shared view must exist by now, as it is used without a test. A design size with a zero side
// leaves the rectangle unchanged.
void ZP_webview_scale_rect(int& x, int& y, int& w, int& h) {
    kite::GLView* view = kite::GLView::sharedOpenGLView();
    float F = view->getFrameSize().width, G = view->getFrameSize().height;
    float D = view->getDesignResolutionSize().width, H = view->getDesignResolutionSize().height;
    if (D <= 0 || H <= 0) return;
    float fx = F / D, fy = G / H;
    // The smaller ratio keeps the whole design area visible. With a 1080 by 1920 frame and a 320
    // by 480 design, the ratios are 3.375 and 4, so the rectangle 10, 20, 100, 50 (x, y, w, h)
    // becomes 33, 67, 337, 168 before the bars are added.
    float s = fx > fy ? fy : fx;
    w = static_cast<int>(w * s);
    h = static_cast<int>(h * s);
    y = static_cast<int>(y * s);
    x = static_cast<int>(x * s);
    // Only the axis with the larger ratio has bars, and half of the spare length is added to its
    // origin. In the example above the spare height is 1920 - 1620 = 300, so y becomes 67 + 150 =
    // 217.
    if (fx > fy) x = static_cast<int>(x + (F - D * s) * 0.5f);
    if (fx < fy) y = static_cast<int>(y + (G - H * s) * 0.5f);
}

bool addWebView(int x, int y, int w, int h, const char* url, int id, int option, bool scale, WebViewBounces bounces) {
    scaleIf(scale, x, y, w, h);
    // The signature picks one of three addWebView overloads. The arguments go through a variadic
    // call that the compiler cannot check against it, so their order and types must be changed
    // together with it.
    ZPShellCall call(kShell, "addWebView", "(IIIILjava/lang/String;III)Z");
    if (!call) return false;
    jboolean ok = call.env->CallStaticBooleanMethod(call.cls, call.mid, x, y, w, h, call.string(url), id, option,
                                                    static_cast<jint>(bounces));
    // check() comes first so that a pending exception is cleared whatever ok holds; after an
    // exception the returned value means nothing.
    return !call.check() && ok;
}

bool addWebViewWithHeader(int x, int y, int w, int h, const char* url, int count, const char* const* names,
                          const char* const* values, int id, int option, bool scale, WebViewBounces bounces) {
    scaleIf(scale, x, y, w, h);
    ZPShellCall call(kShell, "addWebView", "(IIIILjava/lang/String;[Ljava/lang/String;[Ljava/lang/String;III)Z");
    if (!call) return false;
    if (count < 0) count = 0;
    jobjectArray n = stringArray(call, count, names);
    jobjectArray v = stringArray(call, count, values);
    jboolean ok = call.env->CallStaticBooleanMethod(call.cls, call.mid, x, y, w, h, call.string(url), n, v, id, option,
                                                    static_cast<jint>(bounces));
    // The outcome is kept so that both arrays can be freed either way; the destructor of call
    // releases only strings made through string(), not these.
    bool raised = call.check();
    if (n) call.env->DeleteLocalRef(n);
    if (v) call.env->DeleteLocalRef(v);
    return !raised && ok;
}

bool addWebViewWithData(int x, int y, int w, int h, const char* url, const char* data, int id, int option, bool scale,
                        WebViewBounces bounces) {
    scaleIf(scale, x, y, w, h);
    ZPShellCall call(kShell, "addWebView", "(IIIILjava/lang/String;Ljava/lang/String;III)Z");
    if (!call) return false;
    jboolean ok = call.env->CallStaticBooleanMethod(call.cls, call.mid, x, y, w, h, call.string(url), call.string(data),
                                                    id, option, static_cast<jint>(bounces));
    return !call.check() && ok;
}

void removeWebView(int id) {
    ZPShellCall call(kShell, "removeWebView", "(I)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, id);
    call.check();
}

void enableWebView(bool enable, int id) {
    ZPShellCall call(kShell, "enableWebView", "(ZI)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, static_cast<jboolean>(enable), id);
    call.check();
}

void bouncesWebView(bool bounces, int id) {
    ZPShellCall call(kShell, "bouncesWebView", "(ZI)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, static_cast<jboolean>(bounces), id);
    call.check();
}

void setRectWebView(int x, int y, int w, int h, int id, bool scale) {
    // Nothing here remembers how the view was created, so the caller must state again whether the
    // rectangle is in design points.
    scaleIf(scale, x, y, w, h);
    ZPShellCall call(kShell, "setRectWebView", "(IIIII)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, x, y, w, h, id);
    call.check();
}

void setOrderWebView(int id, int order) {
    ZPShellCall call(kShell, "setOrderWebView", "(II)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, id, order);
    call.check();
}

void reloadWebView(int id) {
    ZPShellCall call(kShell, "reloadWebView", "(I)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, id);
    call.check();
}

void requestWebView(const char* url, int id) {
    ZPShellCall call(kShell, "requestWebView", "(Ljava/lang/String;I)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, call.string(url), id);
    call.check();
}

void requestWebViewWithData(const char* url, const char* data, int id) {
    // Same Java name as in requestWebView above; the second string in the signature selects the
    // overload that takes data.
    ZPShellCall call(kShell, "requestWebView", "(Ljava/lang/String;Ljava/lang/String;I)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, call.string(url), call.string(data), id);
    call.check();
}

void executeJsInWebView(const char* script, int id) {
    ZPShellCall call(kShell, "executeJsInWebView", "(Ljava/lang/String;I)V");
    if (!call) return;
    call.env->CallStaticVoidMethod(call.cls, call.mid, call.string(script), id);
    call.check();
}

// A null pointer unregisters, since every delivery tests for null first.
void setCallbackForWebViewShouldStartLoadWithRequest(ZPWebViewShouldStartCallback cb) { g_shouldStart.store(cb); }
void setCallbackForWebViewDidFinishLoad(ZPWebViewDidFinishCallback cb) { g_didFinish.store(cb); }
void setCallbackForWebViewDidFailLoadWithError(ZPWebViewDidFailCallback cb) { g_didFail.store(cb); }
void setCallbackForWebViewDidFinishLoadWithScreenCapture(void*) {}

namespace WebViewBridge {
// The callback answers whether to load, the shell asks whether to block, hence the negation. With
// no callback the result is false and the page loads.
bool deliverShouldStart(const char* url, int id) {
    auto cb = g_shouldStart.load();
    if (!cb) return false;
    return !cb(url, 0, id);
}
void deliverDidFinish(int id) {
    if (auto cb = g_didFinish.load()) cb(id);
}
void deliverDidFail(const char* text) {
    if (auto cb = g_didFail.load()) cb(text);
}
}  // namespace WebViewBridge

}  // namespace zephraBase
