/*
 * Sends a request and lets its object clean up after itself. start binds a heap object to the
 * worker; the body or error result then leads through postDeletion to deleteHandler on the game
 * thread, while g_live counts the objects that exist.
 */
#include "Http/HttpConnectionAutoDisposeAsync.h"

#include "Common/PrintMsg.h"
#include "Http/HttpRequestHeaders.h"
#include "zephra/base/threading/Artillery.h"

using zephraBase::Net::WebRequest;

namespace {
std::atomic<int> g_live{0};
}

int HttpConnectionAutoDisposeAsync::liveCount() { return g_live.load(); }

HttpConnectionAutoDisposeAsync::HttpConnectionAutoDisposeAsync() { ++g_live; }

HttpConnectionAutoDisposeAsync::~HttpConnectionAutoDisposeAsync() {
    detachFromWorker();
    --g_live;
}

bool HttpConnectionAutoDisposeAsync::start(WebRequest::tagMETHOD method, const char* url, const char* body) {
    WebRequest* request = WebRequest::create(url, method);
    if (!request) return false;
    HttpRequestHeaders::apply(request, url);
    request->setBufferSize(8192);
    if (body) request->setRequestBody(body);
    // Made only after create succeeded, so a null request leaves no object behind.
    auto* self = new HttpConnectionAutoDisposeAsync();
    // The job owns the request from here; the object deletes itself.
    return self->bindToWorker(request, zephraBase::Threading::Artillery::kBack);
}

void HttpConnectionAutoDisposeAsync::rcvStatusCode(int, int status) { status_.store(status); }

void HttpConnectionAutoDisposeAsync::rcvBodyData(int, std::unique_ptr<unsigned char[]>, unsigned) { postDeletion(); }

void HttpConnectionAutoDisposeAsync::rcvError(int, int) { postDeletion(); }

void HttpConnectionAutoDisposeAsync::postDeletion() {
    // A second post would delete the object twice.
    if (deletionPosted_) return;
    // Set before posting: once post succeeds the game thread may delete this object at once, so no
    // member may be touched afterwards.
    deletionPosted_ = true;
    if (!post(&deleteHandler, this)) Print_Msg(3, __FILE__, __LINE__, "a fire-and-forget request could not end");
}

void HttpConnectionAutoDisposeAsync::deleteHandler(void* self) { delete static_cast<HttpConnectionAutoDisposeAsync*>(self); }
