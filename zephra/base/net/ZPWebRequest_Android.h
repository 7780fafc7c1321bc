// The web request over libcurl: one easy handle per request, driven to its
// end by the multi handle of the thread that runs the transfer, which waits
// on the transfer's sockets instead of spinning.
//
//   ZPWebRequest_Android::initializeTB();          // once, at framework start
//   WebRequest* r = WebRequest::create(url, WebRequest::kGET);   // makes one of these
//
// Connections are kept: each thread that runs transfers (the worker, and the
// game thread for the blocking form) has one multi handle for its life, whose
// connection cache lets the next request to the same host reuse the
// connection; name lookups and TLS sessions are shared between those threads.
// Every request still has an easy handle of its own, so no header, body or
// option of one request reaches the next.
//
// Events go to the listener under the request mutex, so the events of one
// request never overlap and a job can detach its receiver between them. A
// transfer that stalls or trickles ends through the TransferLimits, or at
// once through abort; every transfer ends disposable. Nothing of the request
// is touched after it became disposable.
#pragma once
#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "zephra/base/net/WebRequest.h"
#include "zephra/base/threading/Mutex.h"

namespace zephraBase {
namespace Net {
namespace Impl {

class ZPWebRequest_Android : public WebRequest {
public:
    // libcurl's global initialisation with all features, once per process;
    // a failure ("curl_global_init failed!!") is tried again on the next call.
    // Any thread.
    static void initializeTB();
    static bool isInitialized();

    ZPWebRequest_Android();
    ~ZPWebRequest_Android() override;

    bool init(const char* url) override;
    void setContentType(const char* type) override;
    // Before beginGetResponse only: libcurl's receive buffer, at least 2048.
    void setBufferSize(unsigned bytes) override;
    // Asynchronous: runs the transfer now, on the calling (worker) thread;
    // false when it failed. Synchronous: prepares it for getResponse.
    bool beginGetResponse() override;
    // Synchronous only: runs the transfer into a new stream (the caller's,
    // at position 0); null when the transfer failed or was cut short.
    IO::BinaryStream* getResponse() override;
    // These only mark the request disposable; a running transfer goes on.
    void endGetResponse() override;
    void close() override;
    // A running transfer stops at the next turn of its loop (the loop is
    // woken at once) and ends as failed; a request not yet run becomes
    // disposable and will not run. Any thread.
    void abort() override;
    Threading::Mutex* getRequestMutex() override;

private:
    enum class Outcome { kDone, kTransferFailed, kLoopFailed };

    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;      // the copy being sent
        bool failed = false;   // no easy handle
    };

    static size_t onHeader(char* line, size_t size, size_t count, void* self);
    static size_t onData(char* bytes, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void freeTransfer();
    void prepare();
    std::string bodyToSend();
    Outcome perform();
    void endBlock();
    void send(WebRequestEvent::tagWebRequestEvent event, unsigned count, const void* data);
    void notifyError();

    // The transfer's side of abort, under abortMutex_: whether it has begun
    // and ended, whether abort was asked, and the multi handle to wake.
    bool beginRunning(CURLM* multi);
    void endRunning();
    bool abortAsked();

    Transfer transfer_;
    std::mutex abortMutex_;
    bool running_ = false;
    bool aborted_ = false;
    bool ran_ = false;
    CURLM* runningMulti_ = nullptr;
    IO::BinaryStream* response_ = nullptr;  // synchronous transfers only
    WebRequestEvent::HttpEventArg arg_{};
    std::vector<unsigned char> chunk_;
    std::atomic<bool> completed_{false};
    Threading::Mutex mutex_;
    bool started_ = false;
    bool prepared_ = false;

    // The block of response headers being read.
    int blockStatus_ = -1;
    bool blockEncoded_ = false;
    int64_t received_ = 0;  // body bytes after the last block
};

}  // namespace Impl

// Start-up names the class here.
using Impl::ZPWebRequest_Android;

}  // namespace Net
}  // namespace zephraBase
