// One attempt of a slot request of the game-server client: runs the
// transfer on the worker and posts its results to the game thread, where
// HttpConnection takes them up.
//
//   auto* r = new HttpConnectionAsync(slot, generation);   // the slot owns it
//   r->connect(slot, WebRequest::kPOST, url, body);
//   ...
//   delete r;   // game thread; no result of its transfer reaches anyone after this
//
// Each result carries the slot and the attempt's generation; HttpConnection
// drops a result whose attempt is no longer the slot's current one, so an
// old transfer can never answer for a newer request in the same slot. The
// posted copies own what they carry (the reply buffer included), so a
// result that outlives its request object is freed without touching it.
// Created and deleted on the game thread; the rcv* operations run on the
// worker.
#pragma once
#include <cstdint>
#include <memory>

#include "Http/HttpConnectionAsyncBase.h"
#include "zephra/base/net/WebRequest.h"

class HttpConnectionAsync : public HttpConnectionAsyncBase {
public:
    HttpConnectionAsync(int slotIndex, uint32_t generation) : slot_(slotIndex), generation_(generation) {}
    ~HttpConnectionAsync() override;

    // Builds the web request (the client's headers, an 8192-byte receive
    // buffer, the body when given, the slot as object identifier) and queues
    // it at the back of the worker's queue. False when it could not be queued.
    bool connect(int slotIndex, zephraBase::Net::WebRequest::tagMETHOD method, const char* url, const char* body);

    int slotIndex() const { return slot_; }
    uint32_t generation() const { return generation_; }

    // Worker thread: copy, then post to the handlers below.
    void rcvStatusCode(int slotIndex, int status) override;
    void rcvBodyData(int slotIndex, std::unique_ptr<unsigned char[]> bytes, unsigned length) override;
    void rcvError(int slotIndex, int code) override;

    // Game thread (posted): hand the copy to HttpConnection, free it.
    static void rcvStatusCodeHandler(void* context);
    static void rcvBodyDataHandler(void* context);
    static void rcvErrorHandler(void* context);

private:
    const int slot_;
    const uint32_t generation_;
};
