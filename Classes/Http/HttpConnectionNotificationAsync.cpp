/*
 * Carries one upload from the game thread to the worker and a single outcome back. connect builds
 * the web request and queues it; the worker events then store the status and turn either the body
 * or an error into a text for replyResult. That text crosses the threads as a copy inside a
 * PostedReply, which replyResultHandler frees after calling the owner. status_ is atomic because
 * both threads may read it, while replied_ belongs to the worker alone.
 */
#include "Http/HttpConnectionNotificationAsync.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Common/PrintMsg.h"
#include "Http/HttpRequestHeaders.h"
#include "zephra/base/threading/Artillery.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::Net::WebRequest;

namespace {

std::atomic<int> g_live{0};
std::atomic<HttpConnectionNotificationAsync::ConnectObserver> g_observer{nullptr};

struct PostedReply {
    HttpConnectionNotificationAsync* request;
    int id;
    std::unique_ptr<char[]> text;  // null when the reply had none
    bool ok;
};

}  // namespace

int HttpConnectionNotificationAsync::liveCount() { return g_live.load(); }

void HttpConnectionNotificationAsync::setConnectObserver(ConnectObserver observer) { g_observer.store(observer); }

HttpConnectionNotificationAsync::HttpConnectionNotificationAsync(HttpConnectionNotificationAsyncIF* owner)
    : owner_(owner) {
    ++g_live;
}

HttpConnectionNotificationAsync::~HttpConnectionNotificationAsync() {
    detachFromWorker();
    --g_live;
}

bool HttpConnectionNotificationAsync::connect(int id, WebRequest::tagMETHOD method, const char* url,
                                              const char* body) {
    ZP_ASSERT_GAME_THREAD();
    WebRequest* request = WebRequest::create(url, method);
    if (!request) return false;
    HttpRequestHeaders::apply(request, url);
    request->setBufferSize(8192);
    if (body) request->setRequestBody(body);
    // The identifier is a number in pointer form, not an address to follow; intptr_t widens the
    // int to pointer size first.
    request->setObjectIdentifier(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    // Loaded once into a local, so the null test and the call see the same observer even if it is
    // changed in between.
    if (ConnectObserver observe = g_observer.load()) observe(url, body);
    return bindToWorker(request, zephraBase::Threading::Artillery::kBack);
}

void HttpConnectionNotificationAsync::rcvStatusCode(int, int status) { status_.store(status); }

void HttpConnectionNotificationAsync::rcvBodyData(int id, std::unique_ptr<unsigned char[]> bytes, unsigned length) {
    int status = status_.load();
    if (status == 200) {
        // With length 0 the buffer is not touched and the owner gets an empty text, not null.
        // Otherwise the bytes need a closing zero, since replyResult measures them with strlen.
        replyResult(id, length > 0 ? reinterpret_cast<const char*>(bytes.get()) : "", true);
        return;
    }
    char text[kFailureTextSize];
    std::snprintf(text, sizeof text, "{ error: code=%d}", status);
    replyResult(id, text, false);
}

void HttpConnectionNotificationAsync::rcvError(int id, int code) {
    // A transfer that never got a status never reached the server: like a
    // transfer that ends with no status at all, it says code 0.
    if (status_.load() == 0) code = 0;
    char text[kFailureTextSize];
    std::snprintf(text, sizeof text, "{ error: code=%d}", code);
    replyResult(id, text, false);
}

void HttpConnectionNotificationAsync::replyResult(int id, const char* text, bool ok) {
    // One outcome a transfer: whatever follows the first is not news.
    if (replied_) return;
    replied_ = true;
    auto* reply = new (std::nothrow) PostedReply{this, id, nullptr, ok};
    if (!reply) return;
    if (text) {
        size_t n = std::strlen(text);
        // n + 1 takes the closing zero along. If the copy cannot be allocated, the reply still
        // goes out, with null text and its ok unchanged.
        reply->text.reset(new (std::nothrow) char[n + 1]);
        if (reply->text) std::memcpy(reply->text.get(), text, n + 1);
    }
    if (!post(&replyResultHandler, reply)) {
        // The object cannot delete itself from inside its own event: it stays.
        Print_Msg(3, __FILE__, __LINE__, "the push-token reply could not reach the game thread");
        delete reply;
    }
}

void HttpConnectionNotificationAsync::replyResultHandler(void* context) {
    ZP_ASSERT_GAME_THREAD();
    // Takes the posted record back, so it is freed on both ways out. The owner may delete the
    // request during its call: nothing here touches the request afterwards.
    std::unique_ptr<PostedReply> reply(static_cast<PostedReply*>(context));
    if (HttpConnectionNotificationAsyncIF* owner = reply->request->owner()) {
        owner->replyResult(reply->request, reply->id, reply->text.get(), reply->ok);
    } else {
        delete reply->request;  // nobody else would
    }
}
