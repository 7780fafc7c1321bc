#include "zephra/base/net/ZPWebRequest_Android.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Net {
namespace Impl {

namespace {
const char* kTag = "HTTP_Tb";
const size_t kMaxRequestHeaderLine = 8189;
const size_t kFirstChunkBuffer = 1024;
const long kMinReceiveBuffer = 2048;

std::mutex g_initMutex;
std::atomic<bool> g_initialized{false};

// Name lookups and TLS sessions, shared by the transfers of every thread:
// made with the global initialisation and kept for the process.
CURLSH* g_share = nullptr;
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { g_shareLocks[data].lock(); }
void unlockShare(CURL*, curl_lock_data data, void*) { g_shareLocks[data].unlock(); }

CURLSH* makeShare() {
    CURLSH* share = curl_share_init();
    if (!share) return nullptr;
    if (curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lockShare) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlockShare) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
        curl_share_cleanup(share);
        return nullptr;
    }
    return share;
}

// The calling thread's multi handle, made on first use and cleaned up when
// the thread ends. Its connection cache is what keeps connections alive
// between requests; it is only ever used by its own thread (libcurl shares
// no connection between threads safely).
struct ThreadLoop {
    CURLM* multi = nullptr;
    ~ThreadLoop() {
        if (multi) curl_multi_cleanup(multi);
    }
};

CURLM* threadMulti() {
    thread_local ThreadLoop loop;
    if (!loop.multi) loop.multi = curl_multi_init();
    return loop.multi;
}

// Form fields go out percent-encoded, so a value holding "&" or "=" stays
// one value.
std::string formEscape(CURL* easy, const std::string& text) {
    char* escaped = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
    if (!escaped) return std::string();
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

// "HTTP/1.1 200 OK" -> 200; -1 when the line is not a status line.
int statusOf(const char* line, size_t n) {
    if (n < 5 || std::strncmp(line, "HTTP/", 5) != 0) return -1;
    const char* p = static_cast<const char*>(std::memchr(line, ' ', n));
    if (!p) return -1;
    int code = 0, digits = 0;
    for (++p; p < line + n && *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits) code = code * 10 + (*p - '0');
    return digits == 3 ? code : -1;
}

bool bodyExpected(int status) { return !(status < 200 || status == 204 || status == 304); }
}  // namespace

void ZPWebRequest_Android::initializeTB() {
    if (g_initialized.load()) return;
    std::lock_guard<std::mutex> hold(g_initMutex);
    if (g_initialized.load()) return;
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        ZP_android_log(6, kTag, "curl_global_init failed!!");
        return;
    }
    // Without it requests still run; each thread then looks names up and
    // negotiates TLS on its own.
    g_share = makeShare();
    g_initialized.store(true);
}

bool ZPWebRequest_Android::isInitialized() { return g_initialized.load(); }

ZPWebRequest_Android::ZPWebRequest_Android() { chunk_.resize(kFirstChunkBuffer); }

ZPWebRequest_Android::~ZPWebRequest_Android() {
    freeTransfer();
    delete response_;
}

void ZPWebRequest_Android::freeTransfer() {
    if (transfer_.easy) curl_easy_cleanup(transfer_.easy);
    if (transfer_.headers) curl_slist_free_all(transfer_.headers);
    transfer_ = Transfer();
}

bool ZPWebRequest_Android::init(const char* url) {
    setRequestUri(url);
    freeTransfer();
    started_ = false;
    prepared_ = false;
    completed_.store(false);
    {
        std::lock_guard<std::mutex> hold(abortMutex_);
        running_ = aborted_ = ran_ = false;
        runningMulti_ = nullptr;
    }
    // A request made before start-up still gets libcurl set up once.
    initializeTB();
    transfer_.easy = url ? curl_easy_init() : nullptr;
    if (!transfer_.easy) {
        transfer_.failed = true;
        return false;
    }
    CURL* e = transfer_.easy;
    curl_easy_setopt(e, CURLOPT_URL, url);
    // Only web URLs: a URL taken from a reply must not reach local files.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &ZPWebRequest_Android::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &ZPWebRequest_Android::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &ZPWebRequest_Android::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADER, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (g_share) curl_easy_setopt(e, CURLOPT_SHARE, g_share);
    const std::string trusted = trustedCertificates();
    if (!trusted.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, trusted.c_str());
    if (getMethod() & kMethodWithBody) {
        setRequestHeader("Connection", "Close");
        setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    if (getMethod() == kPUT) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
    if (getMethod() == kDELETE) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
    setDisposable(false);
    return true;
}

void ZPWebRequest_Android::setContentType(const char* type) { setRequestHeader("Content-Type", type); }

void ZPWebRequest_Android::setBufferSize(unsigned bytes) {
    if (started_ || !transfer_.easy) return;
    long n = std::max(static_cast<long>(bytes), kMinReceiveBuffer);
    curl_easy_setopt(transfer_.easy, CURLOPT_BUFFERSIZE, n);
}

std::string ZPWebRequest_Android::bodyToSend() {
    const util::VariableBuffer& b = body();
    if (!b.empty()) {
        const auto* bytes = reinterpret_cast<const char*>(b.data());
        return std::string(bytes, strnlen(bytes, b.size()));
    }
    std::string out;
    bool first = true;
    for (auto it = namedFields().elementsBegin(); it != namedFields().elementsEnd(); ++it) {
        if (!first) out += '&';
        first = false;
        out += formEscape(transfer_.easy, it->first);
        out += '=';
        out += formEscape(transfer_.easy, it->second);
    }
    return out;
}

void ZPWebRequest_Android::prepare() {
    if (prepared_ || !transfer_.easy) return;
    prepared_ = true;
    CURL* e = transfer_.easy;
    if (getMethod() & kMethodWithBody) {
        transfer_.body = bodyToSend();
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer_.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, transfer_.body.c_str());
    }
    for (auto it = requestHeaders().elementsBegin(); it != requestHeaders().elementsEnd(); ++it) {
        std::string line = it->first + ": " + it->second;
        if (line.size() > kMaxRequestHeaderLine) line.resize(kMaxRequestHeaderLine);
        curl_slist* grown = curl_slist_append(transfer_.headers, line.c_str());
        if (grown) transfer_.headers = grown;
    }
    if (transfer_.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, transfer_.headers);
    if (deflate()) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
    const TransferLimits& limits = getTransferLimits();
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
}

bool ZPWebRequest_Android::beginGetResponse() {
    if (started_) return false;  // a request runs once
    started_ = true;
    prepare();
    if (!isAsync()) return true;
    switch (perform()) {
        case Outcome::kDone:
            return true;
        case Outcome::kTransferFailed:
            return false;  // error and finished already sent
        case Outcome::kLoopFailed:
            break;
    }
    notifyError();
    return false;
}

IO::BinaryStream* ZPWebRequest_Android::getResponse() {
    if (isAsync()) return nullptr;
    if (!started_) {
        started_ = true;
        prepare();
    }
    if (!transfer_.easy) {  // no handle, or it has run already
        notifyError();
        return nullptr;
    }
    delete response_;
    response_ = new IO::BinaryStream();
    Outcome outcome = perform();
    IO::BinaryStream* stream = response_;
    response_ = nullptr;
    if (outcome != Outcome::kDone) {
        if (outcome == Outcome::kLoopFailed) notifyError();
        delete stream;
        return nullptr;
    }
    stream->seek(0, IO::SEEK_ORIGIN_BEGIN);
    return stream;
}

void ZPWebRequest_Android::endGetResponse() { setDisposable(true); }
void ZPWebRequest_Android::close() { setDisposable(true); }

void ZPWebRequest_Android::abort() {
    std::lock_guard<std::mutex> hold(abortMutex_);
    aborted_ = true;
    if (running_) {
        // The loop sees the flag as soon as it wakes; its end makes the
        // request disposable, never this thread while it still runs.
        if (runningMulti_) curl_multi_wakeup(runningMulti_);
        return;
    }
    if (!ran_) setDisposable(true);
}

bool ZPWebRequest_Android::beginRunning(CURLM* multi) {
    std::lock_guard<std::mutex> hold(abortMutex_);
    if (aborted_) return false;
    running_ = ran_ = true;
    runningMulti_ = multi;
    return true;
}

void ZPWebRequest_Android::endRunning() {
    std::lock_guard<std::mutex> hold(abortMutex_);
    running_ = false;
    runningMulti_ = nullptr;
}

bool ZPWebRequest_Android::abortAsked() {
    std::lock_guard<std::mutex> hold(abortMutex_);
    return aborted_;
}

Threading::Mutex* ZPWebRequest_Android::getRequestMutex() { return &mutex_; }

ZPWebRequest_Android::Outcome ZPWebRequest_Android::perform() {
    CURL* easy = transfer_.easy;
    if (!easy) return Outcome::kLoopFailed;
    CURLM* multi = threadMulti();
    if (!multi) {
        freeTransfer();
        return Outcome::kLoopFailed;
    }
    // Aborted before it ran: the request is disposable already and may be
    // going away; nothing more of it is touched.
    if (!beginRunning(multi)) return Outcome::kTransferFailed;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        endRunning();
        freeTransfer();
        return Outcome::kLoopFailed;
    }
    bool loopFailed = false;
    bool aborted = false;
    for (;;) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            loopFailed = true;
            break;
        }
        if (running == 0) break;
        if (abortAsked()) {
            aborted = true;
            break;
        }
        // Sleep on the transfer's sockets (at most a second, so libcurl's
        // own timers, the low-speed limit among them, are served on time);
        // abort wakes it at once.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            loopFailed = true;
            break;
        }
    }
    CURLcode result = aborted ? CURLE_ABORTED_BY_CALLBACK : CURLE_GOT_NOTHING;  // no done message: not a success
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (!aborted && msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
    }
    // The handle leaves the thread's multi handle, which keeps the
    // connection for the next request unless the transfer broke it.
    curl_multi_remove_handle(multi, easy);
    endRunning();
    freeTransfer();  // the handle is gone: a request runs at most once
    if (loopFailed) return Outcome::kLoopFailed;

    bool ok = result == CURLE_OK;
    if (ok && getContentLength() >= 0 && !blockEncoded_ && bodyExpected(blockStatus_) &&
        received_ != getContentLength()) {
        result = CURLE_PARTIAL_FILE;
        ok = false;
    }
    if (!ok) {
        ZP_android_log(4, kTag, "transfer failed: %d %s", static_cast<int>(result), curl_easy_strerror(result));
        send(WebRequestEvent::kError, 0, nullptr);
    }
    if (!isDisposable()) {
        completed_.store(true);
        send(WebRequestEvent::kFinished, 0, nullptr);
        // The owner may delete the request from here on: touch nothing after.
        setDisposable(true);
    }
    return ok ? Outcome::kDone : Outcome::kTransferFailed;
}

void ZPWebRequest_Android::notifyError() {
    send(WebRequestEvent::kError, 0, nullptr);
    completed_.store(true);
    setDisposable(true);
}

void ZPWebRequest_Android::send(WebRequestEvent::tagWebRequestEvent event, unsigned count, const void* data) {
    WebRequestListener* listener = getListener();
    if (!isAsync() || !listener) return;
    Threading::Mutex::Scoped hold(mutex_);
    arg_.first = 0;
    arg_.event = event;
    arg_.count = count;
    arg_.data = data;
    listener->recieveWebRequestEvent(event, this, &arg_);
}

void ZPWebRequest_Android::endBlock() {
    setContentLength(responseHeaders().getInt64("Content-Length", -1));
    int code = blockStatus_;
    if (code < 0 && transfer_.easy) {
        long info = -1;
        if (curl_easy_getinfo(transfer_.easy, CURLINFO_RESPONSE_CODE, &info) == CURLE_OK) code = static_cast<int>(info);
    }
    setResponseCode(code);
    blockEncoded_ = responseHeaders().containsKey("Content-Encoding");
    send(WebRequestEvent::kHeadersReceived, 0, nullptr);
}

size_t ZPWebRequest_Android::onHeader(char* line, size_t size, size_t count, void* self) {
    auto* r = static_cast<ZPWebRequest_Android*>(self);
    size_t n = size * count;
    if (n == 0) return 0;
    if (line[0] == '\r' || line[0] == '\n') {
        r->endBlock();
        return n;
    }
    int status = statusOf(line, n);
    if (status >= 0) {
        // A new block: its headers, length and code are its own.
        r->blockStatus_ = status;
        r->received_ = 0;
        r->responseHeaders().dispose();
        return n;
    }
    std::string copy(line, n);
    r->responseHeaders().storeCombinedHttpHeader(copy.c_str());
    return n;
}

size_t ZPWebRequest_Android::onData(char* bytes, size_t size, size_t count, void* self) {
    auto* r = static_cast<ZPWebRequest_Android*>(self);
    size_t n = size * count;
    // An empty chunk says nothing: the end of the transfer is reported once
    // the transfer's own result is known.
    if (n == 0) return 0;
    r->received_ += static_cast<int64_t>(n);
    if (r->isAsync()) {
        if (r->chunk_.size() < n) r->chunk_.resize(n);
        std::memcpy(r->chunk_.data(), bytes, n);
        r->send(WebRequestEvent::kBodyData, static_cast<unsigned>(n), r->chunk_.data());
        return n;
    }
    if (!r->response_) return 0;
    int64_t written = r->response_->write(bytes, static_cast<unsigned>(n));
    return written == static_cast<int64_t>(n) ? n : 0;
}

int ZPWebRequest_Android::onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

}  // namespace Impl
}  // namespace Net
}  // namespace zephraBase
