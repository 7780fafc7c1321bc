/*
 * Holds what requests have in common: the process-wide defaults, and each request's headers,
 * fields, body, listener and state. The create functions produce a ZPWebRequest_Android, which
 * overrides the transfer calls and reads this stored state when it prepares and runs. Set-up must
 * therefore come before beginGetResponse or getResponse. The defaults sit behind one mutex and are
 * copied out, so a request keeps the limits it was built with.
 */
#include "zephra/base/net/WebRequest.h"

#include <cstring>
#include <mutex>

#include "zephra/base/net/ZPWebRequest_Android.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Net {

namespace {
const char* kTag = "HTTP_Tb";

// Guards both g_limits and g_trusted, which any thread may read or replace.
std::mutex g_limitsMutex;
WebRequest::TransferLimits g_limits{30000, 1, 30, 300000};
std::string g_trusted;  // under g_limitsMutex

bool hasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }
}  // namespace

WebRequest::WebRequestListener::~WebRequestListener() = default;

// Does nothing by default, so a listener that does not override it ignores its events.
void WebRequest::WebRequestListener::recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent, WebRequest*,
                                                            WebRequestEvent::HttpEventArg*) {}

WebRequest::TransferLimits WebRequest::defaultTransferLimits() {
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    return g_limits;
}

void WebRequest::setDefaultTransferLimits(const TransferLimits& limits) {
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    g_limits = limits;
}

void WebRequest::setTrustedCertificates(const char* pemFile) {
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    g_trusted = pemFile ? pemFile : "";
}

// Returns a copy made under the lock; a reference could be read while another thread assigns the
// string.
std::string WebRequest::trustedCertificates() {
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    return g_trusted;
}

WebRequest* WebRequest::create(const char* url, tagMETHOD method) {
    WebRequest* r = new Impl::ZPWebRequest_Android();
    // The method goes in before init, which reads it to choose the PUT or DELETE verb and to add
    // the form headers.
    r->setMethod(method);
    r->init(url);
    return r;
}

WebRequest* WebRequest::create(const char* url, WebRequest** request, tagMETHOD method) {
    // A null slot or an empty one gives null; no request is made in its place.
    if (!request || !*request) return nullptr;
    (*request)->rebase();
    (*request)->setMethod(method);
    (*request)->init(url);
    return *request;
}

WebRequest::WebRequest() : limits_(defaultTransferLimits()) {}

WebRequest::~WebRequest() = default;

// The base class has no transfer of its own: init fails, getResponse gives null, and the other
// transfer calls do nothing until a subclass overrides them.
bool WebRequest::init(const char*) { return false; }
void WebRequest::rebase() {}
bool WebRequest::allowAutoRedirect(bool) { return false; }
bool WebRequest::isAllowAutoRedirect() { return false; }
void WebRequest::setMethod(tagMETHOD method) { method_ = method; }
WebRequest::tagMETHOD WebRequest::getMethod() { return method_; }
int WebRequest::getResponseCode() { return responseCode_.load(); }
int64_t WebRequest::getContentLength() { return contentLength_.load(); }
void WebRequest::setContentLength(int64_t length) { contentLength_.store(length); }
const char* WebRequest::getContentType() { return nullptr; }
void WebRequest::setContentType(const char*) {}
// Read when the transfer is prepared, so a change after the start has no effect.
void WebRequest::enableHttpDeflate(bool on) { deflate_ = on; }

bool WebRequest::setRequestHeader(const char* name, const char* value) {
    // A missing or empty name and a null value are refused without a log line; an empty value is
    // allowed.
    if (!name || !*name || !value) return false;
    if (hasLineBreak(name)) {
        ZP_android_log(4, kTag, "request header refused: its name holds a line break");
        return false;
    }
    if (hasLineBreak(value)) {
        // The value itself is not logged: it may be the session id.
        ZP_android_log(4, kTag, "request header %s refused: its value holds a line break", name);
        return false;
    }
    return requestHeaders_.set(name, value);
}

int WebRequest::setTimeout(int milliseconds) {
    int old = timeoutMs_;
    timeoutMs_ = milliseconds;
    return old;
}

int WebRequest::getTimeout() { return timeoutMs_; }

void WebRequest::setNamedRequestBody(const char* name, const char* value) {
    // A null name is ignored and a null value is stored as empty text; a repeated name replaces
    // the earlier value.
    if (!name) return;
    namedFields_.set(name, value ? value : "");
}

void WebRequest::setRequestBody(const char* text) {
    // An empty text must add nothing: a lone NUL would make the buffer non-empty, and bodyToSend
    // would then send an empty body instead of the named fields.
    if (!text || !*text) return;
    body_.append(text, std::strlen(text) + 1);
}

void WebRequest::setBufferSize(unsigned) {}
bool WebRequest::beginGetResponse() { return true; }
IO::BinaryStream* WebRequest::getResponse() { return nullptr; }
void WebRequest::endGetResponse() {}
void WebRequest::abort() {}
void WebRequest::close() {}
WebHeaderCollection* WebRequest::getRequestHeaders() { return &requestHeaders_; }
WebHeaderCollection* WebRequest::getResponseHeaders() { return &responseHeaders_; }
// The listener is not owned: the request never deletes it, so it must outlive the transfer.
void WebRequest::setListener(WebRequestListener* listener) { listener_ = listener; }
WebRequest::WebRequestListener* WebRequest::getListener() { return listener_; }
void WebRequest::setObjectIdentifier(void* id) { objectId_ = id; }
void* WebRequest::getObjectIdentifier() { return objectId_; }
void WebRequest::setAsync(bool async) { async_ = async; }
bool WebRequest::isAsync() { return async_; }
Platform::ZPUri WebRequest::getRequestUri() { return uri_; }
void WebRequest::setRequestUri(const char* uri) { uri_.set(uri); }
bool WebRequest::isDisposable() { return disposable_.load(); }
void WebRequest::setResponseCode(int code) { responseCode_.store(code); }
// The Android request returns its own mutex here.
Threading::Mutex* WebRequest::getRequestMutex() { return nullptr; }

}  // namespace Net
}  // namespace zephraBase
