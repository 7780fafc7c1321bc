// The push-token upload's request: sent with the game-server client's
// headers beside the client's ten slots, without their busy indicator,
// retries or dialogs; its one outcome reaches its owner on the game thread.
//
//   auto* r = new HttpConnectionNotificationAsync(owner);   // game thread
//   if (!r->connect(0, WebRequest::kPOST, url, body)) delete r;
//   ...  owner->replyResult(r, 0, text, ok) on the game thread; the owner deletes r there
//
// Outcome, exactly one per transfer: status 200 gives (reply text, ok); any
// other status, 201 included, gives ("{ error: code=<status>}", not ok); a
// transfer error after the status gives ("{ error: code=<-1, -2 or -3>}",
// not ok), -3 also for a reply over the client's size limit; a transfer
// that never got a status gives "{ error: code=0}", whether it ended
// without one or with an error (the web request of this implementation
// reports a refused connection as an error): an unreachable server reads
// "{ error: code=0}".
//
// Created, connected and deleted on the game thread (connect reads the
// session and the User-Agent; checked in debug builds); the rcv* operations and replyResult run on
// the worker. Deleting a request detaches it from its transfer first, so no
// late event reaches a deleted object.
#pragma once
#include <atomic>
#include <memory>

#include "Http/HttpConnectionAsyncBase.h"
#include "Http/HttpConnectionNotificationAsyncIF.h"
#include "zephra/base/net/WebRequest.h"

class HttpConnectionNotificationAsync : public HttpConnectionAsyncBase {
public:
    // The longest failure text, terminator included.
    static constexpr unsigned kFailureTextSize = 512;

    explicit HttpConnectionNotificationAsync(HttpConnectionNotificationAsyncIF* owner);
    ~HttpConnectionNotificationAsync() override;

    // Builds the web request (the client's headers, an 8192-byte receive
    // buffer, the body when given, id as object identifier) and queues it at
    // the back of the worker's queue. False when no request could be made.
    bool connect(int id, zephraBase::Net::WebRequest::tagMETHOD method, const char* url, const char* body);

    // Worker thread.
    void rcvStatusCode(int id, int status) override;
    void rcvBodyData(int id, std::unique_ptr<unsigned char[]> bytes, unsigned length) override;
    void rcvError(int id, int code) override;
    // Copies the text (up to its first zero byte; null stays null) and posts
    // it to replyResultHandler.
    void replyResult(int id, const char* text, bool ok);
    // Game thread (posted): the owner's replyResult, then the copy is freed.
    static void replyResultHandler(void* reply);

    HttpConnectionNotificationAsyncIF* owner() const { return owner_; }
    // The reply's HTTP status; 0 until its headers arrive. Any thread.
    int status() const { return status_.load(); }
    // Requests made and not yet deleted. Any thread.
    static int liveCount();

    // For tests: told, on the calling thread, of every request connect
    // sends. Null: nobody.
    typedef void (*ConnectObserver)(const char* url, const char* body);
    static void setConnectObserver(ConnectObserver observer);

private:
    HttpConnectionNotificationAsyncIF* const owner_;
    std::atomic<int> status_{0};
    bool replied_ = false;  // worker thread
};
