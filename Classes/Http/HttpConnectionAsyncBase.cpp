/*
 * Turns the web request's event stream into the rcv* calls a subclass overrides. Headers set the
 * size of a buffer, body events fill it, and the finished event moves it out to rcvBodyData. The
 * refused_ and failed_ flags silence the rest of a transfer, and post takes a subclass's results
 * to the game thread through the installed poster or handlerPost.
 */
#include "Http/HttpConnectionAsyncBase.h"

#include <atomic>
#include <cstring>
#include <new>

using zephraBase::Net::WebRequest;
namespace Ev = zephraBase::Net::WebRequestEvent;

namespace {

std::atomic<HttpConnectionAsyncBase::Poster> g_poster{nullptr};

bool isInterim(int code) { return code == 100 || code == 101 || code == 102; }
bool carriesNoBody(int code) { return code == 204 || code == 304; }

}  // namespace

void HttpConnectionAsyncBase::setPoster(Poster poster) { g_poster.store(poster); }

bool HttpConnectionAsyncBase::post(ZPPostedFunction fn, void* context) {
    // Loaded once, so the test and the call use the same pointer even if setPoster runs in
    // between.
    Poster p = g_poster.load();
    return p ? p(fn, context, 1) : handlerPost(fn, context, 1);
}

HttpConnectionAsyncBase::~HttpConnectionAsyncBase() { detachFromWorker(); }

void HttpConnectionAsyncBase::recieveWebRequestEvent(Ev::tagWebRequestEvent event, WebRequest* request,
                                                     Ev::HttpEventArg* arg) {
    int slot = static_cast<int>(reinterpret_cast<intptr_t>(request->getObjectIdentifier()));
    if (event & Ev::kErrorBit) {
        if (failed_ || refused_) return;
        failed_ = true;
        body_.reset();
        int code = event == Ev::kError ? -1 : event == 0x40000002u ? -2 : -3;
        rcvError(slot, code);
        return;
    }
    if (refused_ || failed_) return;
    switch (event) {
        case Ev::kHeadersReceived: {
            int code = request->getResponseCode();
            if (isInterim(code)) return;
            headersSeen_ = true;
            // Sent before the length is checked, so a refused reply still reports its status ahead
            // of the -3.
            rcvStatusCode(slot, code);
            int64_t length = request->getContentLength();
            if (length < 0 && carriesNoBody(code)) length = 0;
            received_ = 0;
            body_.reset();
            if (length < 0 || length > static_cast<int64_t>(kMaxReplyLength)) {
                refused_ = true;
                rcvError(slot, -3);
                return;
            }
            bufferSize_ = static_cast<uint32_t>(length) + 1;
            body_.reset(new (std::nothrow) unsigned char[bufferSize_]());
            if (!body_) {
                refused_ = true;
                rcvError(slot, -3);
            }
            return;
        }
        case Ev::kBodyData: {
            if (!body_ || !arg || !arg->data) return;
            // Keeps the last byte zero: an announced length of 5 gives a 6-byte buffer, and chunks
            // of 3 and 4 bytes store 3, then 2.
            uint32_t room = bufferSize_ - 1 - received_;
            uint32_t n = arg->count < room ? arg->count : room;
            std::memcpy(body_.get() + received_, arg->data, n);
            received_ += n;
            return;
        }
        case Ev::kFinished: {
            if (!headersSeen_) {
                std::unique_ptr<unsigned char[]> empty(new (std::nothrow) unsigned char[1]());
                if (empty) rcvBodyData(slot, std::move(empty), 1);
                return;
            }
            if (!body_) return;
            // The size passed is the announced length + 1 even when fewer bytes came. The move
            // leaves body_ null, so a repeated finished event delivers nothing.
            rcvBodyData(slot, std::move(body_), bufferSize_);
            return;
        }
        default:
            return;
    }
}
