// Native web views of the shell, identified by an integer view id, and the
// templates the web page scene builds on.
//
//   zephraBase::ZPWebViewDelegate<MyScene> views;   // MyScene has the three static callbacks
//   views.attach();
//   views.createWebView(kite::Rect(0, 40, 320, 400), url, 1, 0, true, zephraBase::WebViewBounces(0));
//
// Calls are made on the GL thread; the callbacks arrive on the shell's thread.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace zephraBase {

enum WebViewBounces : int {};

typedef bool (*ZPWebViewShouldStartCallback)(const char* url, int reserved, int viewId);
typedef void (*ZPWebViewDidFinishCallback)(int viewId);
typedef void (*ZPWebViewDidFailCallback)(const char* errorJson);

bool addWebView(int x, int y, int w, int h, const char* url, int id, int option, bool scale, WebViewBounces bounces);
bool addWebViewWithHeader(int x, int y, int w, int h, const char* url, int count, const char* const* names,
                          const char* const* values, int id, int option, bool scale, WebViewBounces bounces);
bool addWebViewWithData(int x, int y, int w, int h, const char* url, const char* data, int id, int option, bool scale,
                        WebViewBounces bounces);
void removeWebView(int id);
void enableWebView(bool enable, int id);
void bouncesWebView(bool bounces, int id);
void setRectWebView(int x, int y, int w, int h, int id, bool scale);
void setOrderWebView(int id, int order);
void reloadWebView(int id);
void requestWebView(const char* url, int id);
void requestWebViewWithData(const char* url, const char* data, int id);
void executeJsInWebView(const char* script, int id);

void setCallbackForWebViewShouldStartLoadWithRequest(ZPWebViewShouldStartCallback cb);
void setCallbackForWebViewDidFinishLoad(ZPWebViewDidFinishCallback cb);
void setCallbackForWebViewDidFailLoadWithError(ZPWebViewDidFailCallback cb);
// Kept for the interface; screen captures are not used.
void setCallbackForWebViewDidFinishLoadWithScreenCapture(void*);

// Design points to the letterboxed surface pixels where GL content is drawn.
void ZP_webview_scale_rect(int& x, int& y, int& w, int& h);

namespace WebViewBridge {
// What the JNI entries call. shouldStart returns true when the shell must
// NOT load the URL (the game handled it).
bool deliverShouldStart(const char* url, int id);
void deliverDidFinish(int id);
void deliverDidFail(const char* text);
}  // namespace WebViewBridge

template <class T>
class ZPWebViewDelegate {
public:
    void attach() {
        setCallbackForWebViewShouldStartLoadWithRequest(&T::callbackForWebViewShouldStartLoadWithRequest);
        setCallbackForWebViewDidFinishLoad(&T::callbackForWebViewDidFinishLoad);
        setCallbackForWebViewDidFailLoadWithError(&T::callbackForWebViewDidFailLoadWithError);
    }
    bool createWebView(const kite::Rect& rect, const char* url, int id, int option, bool scale, WebViewBounces bounces) {
        bool ok = addWebView(static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                             static_cast<int>(rect.size.width), static_cast<int>(rect.size.height), url, id, option,
                             scale, bounces);
        if (ok) views_.push_back(id);
        return ok;
    }
    void deleteWebView(int id) {
        removeWebView(id);
        views_.erase(std::remove(views_.begin(), views_.end(), id), views_.end());
    }
    const std::vector<int>& views() const { return views_; }

private:
    std::vector<int> views_;
};

template <class T>
class ZPWebViewNativeCallDelegate {
public:
    typedef bool (T::*NativeCall)(void* argument);

    // A name already present keeps its first member.
    void setNativeCall(const std::string& name, NativeCall member) { calls_.emplace(name, member); }
    bool hasNativeCall(const std::string& name) const { return calls_.count(name) != 0; }

    // The scheme is the text before the first ':' or '/'; the argument the
    // next run of characters other than '/' after it (null when none). An
    // unknown scheme loads normally (true).
    bool executeNativeCall(void* url) {
        if (!url) return true;
        std::string text = static_cast<const char*>(url);
        // As two tokenising passes: the scheme up to ':' or '/', then the
        // argument up to the next '/'.
        size_t s0 = text.find_first_not_of(":/");
        if (s0 == std::string::npos) return true;
        size_t s1 = text.find_first_of(":/", s0);
        std::string scheme = text.substr(s0, s1 == std::string::npos ? std::string::npos : s1 - s0);
        auto it = calls_.find(scheme);
        if (it == calls_.end()) return true;
        bool hasArg = false;
        std::string arg;
        if (s1 != std::string::npos) {
            size_t a0 = text.find_first_not_of('/', s1 + 1);
            if (a0 != std::string::npos) {
                size_t a1 = text.find('/', a0);
                arg = text.substr(a0, a1 == std::string::npos ? std::string::npos : a1 - a0);
                hasArg = true;
            }
        }
        std::vector<char> buf(arg.begin(), arg.end());
        buf.push_back('\0');
        return (static_cast<T*>(this)->*(it->second))(hasArg ? buf.data() : nullptr);
    }

private:
    std::map<std::string, NativeCall> calls_;
};

}  // namespace zephraBase
