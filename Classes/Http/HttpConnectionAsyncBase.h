// The worker-thread side of a game-server request: turns the web request's
// events into at most three results (status, reply bytes, error) that a
// subclass hands to the game thread.
//
//   class MyRequest : public HttpConnectionAsyncBase {
//       ~MyRequest() override { detachFromWorker(); }   // first thing, always
//       void rcvStatusCode(int slot, int status) override;                           // worker thread
//       void rcvBodyData(int slot, std::unique_ptr<unsigned char[]> bytes, unsigned n) override;
//       void rcvError(int slot, int code) override;
//   };
//   request->setObjectIdentifier(reinterpret_cast<void*>(intptr_t(slot)));
//   receiver->bindToWorker(request, Artillery::kBack);
//
// Guarantees, per transfer:
// - Interim replies (100, 101, 102) are skipped; every other block of
//   headers gives rcvStatusCode with its code.
// - A reply that announces no length, or more than kMaxReplyLength bytes,
//   gives rcvError(-3) and nothing more (no bytes are kept). A status that
//   carries no body by HTTP (204, 304) counts as length 0 when it announces
//   none.
// - The finished event gives rcvBodyData with a buffer of the announced
//   length + 1 bytes, zero-filled past what arrived (so always ending in a
//   zero byte); never more bytes than announced are stored. A transfer that
//   ended without any headers gives a 1-byte empty buffer (status 0 stays).
// - An error event gives rcvError (-1 for 0x40000001, -2 for 0x40000002, -3
//   for any other) and the finished event that follows it gives nothing.
// The reply buffer belongs to the worker until rcvBodyData hands it over.
#pragma once
#include <cstdint>
#include <memory>

#include "zephra/base/net/AsyncWebRequestDelegate.h"
#include "zephra/base/net/ZPHandlerPost.h"

class HttpConnectionAsyncBase : public zephraBase::Net::AsyncWebRequestDelegate<HttpConnectionAsyncBase> {
public:
    static constexpr uint32_t kMaxReplyLength = 0x4FFFFF;

    // How results reach the game thread: handlerPost unless replaced (tests
    // without a Java VM install a queue of their own). Returns false when
    // the call could not be posted; the context is then still the caller's.
    typedef bool (*Poster)(ZPPostedFunction fn, void* context, int flag);
    static void setPoster(Poster poster);  // null: handlerPost again
    static bool post(ZPPostedFunction fn, void* context);

    HttpConnectionAsyncBase() = default;
    ~HttpConnectionAsyncBase() override;

    // Worker thread, under the request's mutex.
    void recieveWebRequestEvent(zephraBase::Net::WebRequestEvent::tagWebRequestEvent event,
                                zephraBase::Net::WebRequest* request,
                                zephraBase::Net::WebRequestEvent::HttpEventArg* arg) override;

    // Worker thread; nothing in the base.
    virtual void rcvStatusCode(int slotIndex, int status) {}
    virtual void rcvBodyData(int slotIndex, std::unique_ptr<unsigned char[]> bytes, unsigned length) {}
    virtual void rcvError(int slotIndex, int code) {}

private:
    // The reply being received (worker thread only).
    std::unique_ptr<unsigned char[]> body_;
    uint32_t received_ = 0;
    uint32_t bufferSize_ = 0;  // announced length + 1
    bool headersSeen_ = false;
    bool refused_ = false;     // -3 sent: this reply is ignored from here on
    bool failed_ = false;      // an error was sent: finished delivers nothing
};
