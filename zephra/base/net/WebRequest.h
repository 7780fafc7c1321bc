// The framework's only HTTP client. A request is made for one URL and one
// method, given headers and a body, then run either synchronously on the
// caller's thread (getResponse gives the body as a memory stream) or
// asynchronously on the worker thread (AsyncWebRequestDelegate::bindToWorker),
// reporting its progress as events to one listener.
//
//   WebRequest* r = WebRequest::create("http://127.0.0.1:8080/users/sessions", WebRequest::kPOST);
//   r->setRequestHeader("Content-Type", "application/json");
//   r->setRequestBody("{\"uuid\":\"...\"}");
//   r->beginGetResponse();
//   IO::BinaryStream* body = r->getResponse();   // owned by the caller; null on failure
//   int status = r->getResponseCode();
//   delete body;
//   delete r;                                     // only while isDisposable()
//
// Threads: the owner sets a request up on one thread; an asynchronous
// transfer then runs on the worker and calls the listener there, under the
// request's mutex. The disposable flag, the response code and the content
// length are atomic; everything else belongs to whichever side holds the
// request at the time. A request runs once.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/net/VariableBuffer.h"
#include "zephra/base/net/WebHeaderCollection.h"
#include "zephra/base/net/WebRequestEvent.h"
#include "zephra/base/net/ZPUri.h"

namespace zephraBase {
namespace Threading {
class Mutex;
}

namespace Net {

class WebRequest {
public:
    enum tagMETHOD : unsigned {
        kGET = 0x80000000,
        kPOST = 0x40000000,
        kPUT = 0x40000002,
        kDELETE = 0x80000004,
        kMethodWithBody = 0x40000000,  // every test for a body is a test of this bit
    };

    class WebRequestListener {
    public:
        virtual ~WebRequestListener();
        virtual void recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent event, WebRequest* request,
                                            WebRequestEvent::HttpEventArg* arg);
    };

    // How long a transfer may go without progress, and how long it may take
    // at all, before it is given up (it then ends with the error and
    // finished events like any other failure). Every asynchronous transfer
    // runs on the one worker, so a transfer that trickles holds up the ones
    // queued behind it for as long as these let it live.
    struct TransferLimits {
        long connectTimeoutMs;        // connecting, name lookup included
        long lowSpeedBytesPerSecond;  // below this average ...
        long lowSpeedSeconds;         // ... for this long, the transfer ends
        long totalTimeoutMs;          // the whole transfer, connecting included; 0: no bound
    };
    // The limits new requests take: 30 s to connect, under 1 byte/s for 30 s,
    // 300 s in all. The largest resource (the master database, a few MB)
    // needs about a minute on a poor mobile link of 50 KB/s; 300 s leaves it
    // room five times over while a reply that trickles a byte a second
    // still ends.
    static TransferLimits defaultTransferLimits();
    // Any thread; requests made afterwards take the new limits.
    static void setDefaultTransferLimits(const TransferLimits& limits);

    // The certificates (a PEM file) that requests made afterwards trust for
    // https instead of the system's store; null or "" goes back to the
    // system's store, the default. Any thread.
    static void setTrustedCertificates(const char* pemFile);
    static std::string trustedCertificates();

    // A new request: setMethod(method), init(url). Returned even when init
    // failed (its transfer then fails when run).
    static WebRequest* create(const char* url, tagMETHOD method);
    // The same on an existing request (rebase, setMethod, init).
    static WebRequest* create(const char* url, WebRequest** request, tagMETHOD method);

    WebRequest();
    virtual ~WebRequest();

    // ---- set-up (the owner's thread, before the transfer)
    virtual bool init(const char* url);
    virtual void rebase();
    virtual bool allowAutoRedirect(bool allow);
    virtual bool isAllowAutoRedirect();
    virtual void setMethod(tagMETHOD method);
    virtual tagMETHOD getMethod();
    virtual int getResponseCode();
    virtual int64_t getContentLength();
    virtual void setContentLength(int64_t length);
    virtual const char* getContentType();
    virtual void setContentType(const char* type);
    virtual void enableHttpDeflate(bool on);
    // Sets (or replaces) a request header. A name or value holding CR or LF
    // is refused (false, one log line): it would start a header of its own.
    virtual bool setRequestHeader(const char* name, const char* value);
    // Stored only; the transfer's own bounds are the TransferLimits.
    virtual int setTimeout(int milliseconds);
    virtual int getTimeout();
    virtual void setNamedRequestBody(const char* name, const char* value);
    // Appends the text with its NUL; an empty text adds nothing. The body
    // sent is the buffer up to its first NUL.
    virtual void setRequestBody(const char* text);
    virtual void setBufferSize(unsigned bytes);

    // ---- transfer
    virtual bool beginGetResponse();
    virtual IO::BinaryStream* getResponse();
    virtual void endGetResponse();
    // Ends the transfer: one that runs stops at once (any thread) and ends
    // with the error and finished events; one not yet run will not run.
    virtual void abort();
    virtual void close();

    // ---- state
    virtual WebHeaderCollection* getRequestHeaders();
    virtual WebHeaderCollection* getResponseHeaders();
    virtual void setListener(WebRequestListener* listener);
    virtual WebRequestListener* getListener();
    virtual void setObjectIdentifier(void* id);
    virtual void* getObjectIdentifier();
    virtual void setAsync(bool async);
    virtual bool isAsync();
    virtual Platform::ZPUri getRequestUri();
    virtual void setRequestUri(const char* uri);
    // The owner may delete the request only while this is true.
    virtual bool isDisposable();
    virtual void setResponseCode(int code);

    // The mutex the listener is called under (null: no listener calls).
    virtual Threading::Mutex* getRequestMutex();

    void setTransferLimits(const TransferLimits& limits) { limits_ = limits; }
    const TransferLimits& getTransferLimits() const { return limits_; }

protected:
    void setDisposable(bool on) { disposable_.store(on); }
    WebHeaderCollection& requestHeaders() { return requestHeaders_; }
    WebHeaderCollection& responseHeaders() { return responseHeaders_; }
    WebHeaderCollection& namedFields() { return namedFields_; }
    util::VariableBuffer& body() { return body_; }
    bool deflate() const { return deflate_; }

private:
    std::atomic<int64_t> contentLength_{-1};
    WebRequestListener* listener_ = nullptr;
    int timeoutMs_ = 60000;
    void* objectId_ = nullptr;
    bool async_ = false;
    bool deflate_ = false;
    std::atomic<int> responseCode_{-1};
    std::atomic<bool> disposable_{true};
    tagMETHOD method_ = kGET;
    Platform::ZPUri uri_;
    WebHeaderCollection responseHeaders_;
    WebHeaderCollection requestHeaders_;
    WebHeaderCollection namedFields_;
    util::VariableBuffer body_;
    TransferLimits limits_;
};

}  // namespace Net
}  // namespace zephraBase
