/*
 * Starts a request on the worker and carries its results across to the game thread. Each rcv*
 * override packs its values with the attempt's generation into a heap Result and posts it with the
 * matching static handler, which forwards it to HttpConnection only if that attempt is still
 * current.
 */
#include "Http/HttpConnectionAsync.h"

#include <new>

#include "Common/PrintMsg.h"
#include "Http/HttpConnection.h"
#include "Http/HttpRequestHeaders.h"
#include "zephra/base/threading/Artillery.h"

using zephraBase::Net::WebRequest;

namespace {

struct Result {
    int slot;
    uint32_t generation;
    int value;  // status or error code
    std::unique_ptr<unsigned char[]> bytes;
    unsigned length;
};

// Takes ownership of r. A null r is a failed nothrow allocation, and that result is dropped; after
// a successful post the handler frees r, after a failed one it must be deleted here.
template <class Fn>
void postResult(Fn fn, Result* r) {
    if (!r) return;
    if (!HttpConnectionAsyncBase::post(fn, r)) {
        Print_Msg(3, __FILE__, __LINE__, "slot %d: a result could not reach the game thread", r->slot);
        delete r;
    }
}

}  // namespace

// Detaches while the overrides still exist; once the base destructor runs, an event would reach
// only its empty rcv* versions.
HttpConnectionAsync::~HttpConnectionAsync() { detachFromWorker(); }

bool HttpConnectionAsync::connect(int slotIndex, WebRequest::tagMETHOD method, const char* url, const char* body) {
    WebRequest* request = WebRequest::create(url, method);
    if (!request) return false;
    HttpRequestHeaders::apply(request, url);
    request->setBufferSize(8192);
    if (body) request->setRequestBody(body);
    request->setObjectIdentifier(reinterpret_cast<void*>(static_cast<intptr_t>(slotIndex)));
    return bindToWorker(request, zephraBase::Threading::Artillery::kBack);
}

void HttpConnectionAsync::rcvStatusCode(int slotIndex, int status) {
    postResult(&rcvStatusCodeHandler, new (std::nothrow) Result{slotIndex, generation_, status, nullptr, 0});
}

void HttpConnectionAsync::rcvBodyData(int slotIndex, std::unique_ptr<unsigned char[]> bytes, unsigned length) {
    postResult(&rcvBodyDataHandler, new (std::nothrow) Result{slotIndex, generation_, 0, std::move(bytes), length});
}

void HttpConnectionAsync::rcvError(int slotIndex, int code) {
    postResult(&rcvErrorHandler, new (std::nothrow) Result{slotIndex, generation_, code, nullptr, 0});
}

void HttpConnectionAsync::rcvStatusCodeHandler(void* context) {
    // Ownership is taken before the check, so a stale result is freed too: with generation 4
    // posted and 5 current, nothing is forwarded.
    std::unique_ptr<Result> r(static_cast<Result*>(context));
    if (HttpConnection::isCurrentAttempt(r->slot, r->generation)) HttpConnection::rcvStatusCodeImpl(r->slot, r->value);
}

void HttpConnectionAsync::rcvBodyDataHandler(void* context) {
    // r owns the bytes, so the pointer given to rcvBodyDataImpl is valid only until this handler
    // returns.
    std::unique_ptr<Result> r(static_cast<Result*>(context));
    if (HttpConnection::isCurrentAttempt(r->slot, r->generation))
        HttpConnection::rcvBodyDataImpl(r->slot, r->bytes.get(), r->length);
}

void HttpConnectionAsync::rcvErrorHandler(void* context) {
    std::unique_ptr<Result> r(static_cast<Result*>(context));
    if (HttpConnection::isCurrentAttempt(r->slot, r->generation)) HttpConnection::rcvErrorImpl(r->slot, r->value);
}
