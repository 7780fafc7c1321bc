// A fire-and-forget request: sent with the client's headers, its reply
// discarded; the object deletes itself on the game thread once the reply
// or an error has arrived. Nothing in the game starts one.
//
//   HttpConnectionAutoDisposeAsync::start(WebRequest::kPOST, url, "{\"a\":1}");
//
// start runs on the game thread (it reads the session for the headers). A
// request whose end cannot be posted to the game thread stays allocated
// (it cannot delete itself from inside its own event).
#pragma once
#include <atomic>

#include "Http/HttpConnectionAsyncBase.h"
#include "zephra/base/net/WebRequest.h"

class HttpConnectionAutoDisposeAsync : public HttpConnectionAsyncBase {
public:
    // False when the request could not be queued (nothing is left behind).
    static bool start(zephraBase::Net::WebRequest::tagMETHOD method, const char* url, const char* body);
    // Objects made and not yet deleted (any thread).
    static int liveCount();

    ~HttpConnectionAutoDisposeAsync() override;

    // The last status received; 0 until one arrives.
    int status() const { return status_.load(); }

    void rcvStatusCode(int slotIndex, int status) override;
    void rcvBodyData(int slotIndex, std::unique_ptr<unsigned char[]> bytes, unsigned length) override;
    void rcvError(int slotIndex, int code) override;

private:
    HttpConnectionAutoDisposeAsync();
    void postDeletion();
    static void deleteHandler(void* self);

    std::atomic<int> status_{0};
    bool deletionPosted_ = false;  // worker thread
};
