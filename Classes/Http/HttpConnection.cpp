/*
 * Sends game-server requests and brings their replies back to the screens. An asynchronous request
 * is copied into the next slot of a ring, startAttempt gives it a request object, and that object
 * reports back through rcvStatusCodeImpl and then rcvBodyDataImpl, or through rcvErrorImpl. The
 * status has to come before the body, because the stored status decides between the callback and
 * failRequest. Slots, owner node and dialog data sit in one shared state used on the game thread.
 * The blocking connect_s forms touch none of it: each runs its own WebRequest from start to end on
 * the calling thread.
 */
#include "Http/HttpConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnectionAsync.h"
#include "Http/HttpConnectionImpl.h"
#include "Http/HttpRequestHeaders.h"
#include "Http/r4CCData.h"
#include "engine/String.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/threading/ZPGameThread.h"

// The requests: slots, the reply path, the blocking forms, cancellation, the
// busy indicator and the state readers. The failure rules and the dialog are
// in HttpConnectionRetry.cpp, the envelope in HttpConnectionEnvelope.cpp.

using zephraBase::Net::WebRequest;

namespace {

// Null stays null, which stands for a request without a body. The result is also null when memory
// runs out, since the allocation does not throw.
std::unique_ptr<char[]> copyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    std::unique_ptr<char[]> out(new (std::nothrow) char[n + 1]);
    if (out) std::memcpy(out.get(), text, n + 1);
    return out;
}

// Uses calloc because connect_s hands this buffer to callers who release it with std::free. The
// zero fill also supplies the terminator after however many bytes get stored.
char* zeroedBuffer(size_t n) { return static_cast<char*>(std::calloc(n, 1)); }

}  // namespace

// ---- shared steps --------------------------------------------------------------

HttpConnection::Impl::State& HttpConnection::Impl::state() {
    // Allocated once and never deleted, so no static destructor at process exit can take the state
    // away from code still using it.
    static State* s = new State();
    return *s;
}

// A null part counts as empty. A base of 1000 characters with a path of 40 gives 1040 and loses
// its last 17. Only joined URLs are cut here; a URL passed whole to connect keeps its full length
// in fullUrl.
std::string HttpConnection::Impl::joinUrl(const char* base, const char* path) {
    std::string url = base ? base : "";
    if (path) url += path;
    if (url.size() > kMaxUrlLength) url.resize(kMaxUrlLength);
    return url;
}

// The new node is retained and recorded before the old one is released, because that release may
// destroy the old node and run code that reads the owner. Setting the same node again changes no
// reference count.
void HttpConnection::Impl::setOwner(kite::Node* node) {
    State& s = state();
    if (node == s.ownerNode) return;
    if (node) node->retain();
    kite::Node* old = s.ownerNode;
    s.ownerNode = node;
    if (old) old->release();
}

// The same exchange as setOwner for any retained field: retain, store, then release, so the field
// never points at a node already let go.
void HttpConnection::Impl::hold(kite::Node*& field, kite::Node* node) {
    if (node == field) return;
    if (node) node->retain();
    kite::Node* old = field;
    field = node;
    if (old) old->release();
}

void HttpConnection::Impl::deliverError(kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind,
                                        int code) {
    // Leaves before a reply is built: a data reply is owned by the callback, so without one nobody
    // would release it.
    if (!target || !callback) return;
    char text[48];
    // Code 404 gives "{ error: code=404}", n = 18. The data form carries those 18 bytes without
    // the terminating zero. The longest int takes 11 characters, so the text always fits the 48
    // bytes.
    int n = std::snprintf(text, sizeof text, "{ error: code=%d}", code);
    kite::Ref* reply = nullptr;
    if (kind == HttpResultKind_Data)
        reply = new (std::nothrow) r4CCData(text, static_cast<uint32_t>(n), 0);
    else
        reply = kite::String::create(text);
    if (reply) (target->*callback)(reply);
}

// ---- the screens' requests -----------------------------------------------------

bool HttpConnection::request(kite::Node* node, Method method, const char* path, const char* body, kite::Ref* target,
                             kite::SEL_CallFuncO callback) {
    // The host text is needed only during this call, as joinUrl copies it into a string of its
    // own.
    return connect(node, method, gameData::Get_HostUrl().c_str(), path, body, target, callback, HttpResultKind_Text,
                   true, false, true, -1);
}

bool HttpConnection::requestUrl(kite::Node* node, Method method, const char* url, const char* body,
                                kite::Ref* target, kite::SEL_CallFuncO callback) {
    return connect(node, method, url, body, target, callback, HttpResultKind_Text, true, false, true, -1);
}

// ---- asynchronous requests ---------------------------------------------------

bool HttpConnection::connect(kite::Node* node, Method method, const char* base, const char* path, const char* body,
                             kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator,
                             bool autoRetry, bool spare, int retries) {
    std::string url = Impl::joinUrl(base, path);
    return connect(node, method, url.c_str(), body, target, callback, kind, indicator, autoRetry, spare, retries);
}

// URL and body are copied into the slot, so the caller may drop its own as soon as this returns.
// The target is stored as a bare pointer without a retain: one that goes away earlier has to call
// cancel first. True means that the request took a slot, not that the server has answered.
bool HttpConnection::connect(kite::Node* node, Method method, const char* url, const char* body, kite::Ref* target,
                             kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator, bool autoRetry,
                             bool spare, int retries) {
    ZP_ASSERT_GAME_THREAD();
    Impl::State& s = Impl::state();
    bool showIndicator = false;
    // An owner recorded by an earlier request stays, and no second indicator is added for this
    // one. Only the request that records the owner shows it.
    if (!s.ownerNode) {
        Impl::setOwner(node);
        showIndicator = indicator;
    }
    int index = s.nextSlot;
    RequestSlot& slot = s.slots[index];
    if (slot.busy) {
        // Kept whole, so that the dialog's Retry can send this very request.
        std::unique_ptr<RequestSlot> refused(new (std::nothrow) RequestSlot());
        // If this allocation fails, an empty s.refusing goes on to failRequest, so the refusal is
        // still reported but there is no request to repeat.
        if (refused) {
            refused->fullUrl = url ? url : "";
            std::strncpy(refused->url, refused->fullUrl.c_str(), sizeof refused->url - 1);
            refused->bodyCopy = copyText(body);
            refused->retriesLeft = retries;
            refused->autoRetry = autoRetry;
            refused->resultKind = kind;
            refused->method = method;
            refused->target = target;
            refused->callback = callback;
            refused->spareFlag = spare;
            refused->indicator = indicator;
            refused->lastStatus = 400;
        }
        // Has to be in place before failRequest, which gets kRingFull instead of a slot index and
        // so has no slot to read the request from. nextSlot is left alone, so the following
        // request tries the same slot.
        s.refusing = std::move(refused);
        failRequest(kRingFull, 400);
        return false;
    }
    slot.busy = true;
    slot.fullUrl = url ? url : "";
    // The slot is reused, and strncpy writes at most one byte less than the array holds, so the
    // final zero of a long URL comes from this clearing. The array may hold a shortened URL;
    // startAttempt sends fullUrl.
    std::memset(slot.url, 0, sizeof slot.url);
    std::strncpy(slot.url, slot.fullUrl.c_str(), sizeof slot.url - 1);
    slot.bodyCopy = copyText(body);
    slot.retriesLeft = retries;
    slot.autoRetry = autoRetry;
    slot.resultKind = kind;
    slot.method = method;
    slot.target = target;
    slot.lastStatus = 0;
    slot.callback = callback;
    // Negative means that no silent resend is due, the same value freeSlot leaves behind.
    slot.retryIn = -1;
    slot.silentResends = 0;
    slot.indicator = indicator;
    startAttempt(index);
    slot.spareFlag = spare;
    // Moves on in ring order: after slot 9 comes (9 + 1) % 10 = 0.
    s.nextSlot = (index + 1) % kSlotCount;
    if (showIndicator) setIndicator(s.ownerNode);
    return true;
}

// Sends nothing. It uses the path of a refused connect, kRingFull with status 400, even when slots
// are free, because the request that brought the unusable reply no longer has a slot of its own to
// retry from.
void HttpConnection::refuseReply(kite::Node* node, Method method, const char* url, const char* body,
                                 kite::Ref* target, kite::SEL_CallFuncO callback) {
    ZP_ASSERT_GAME_THREAD();
    Impl::State& s = Impl::state();
    if (!s.ownerNode) Impl::setOwner(node);
    std::unique_ptr<RequestSlot> refused(new (std::nothrow) RequestSlot());
    if (!refused) return;
    refused->fullUrl = url ? url : "";
    std::strncpy(refused->url, refused->fullUrl.c_str(), sizeof refused->url - 1);
    refused->bodyCopy = copyText(body);
    refused->retriesLeft = -1;
    refused->resultKind = HttpResultKind_Text;
    refused->method = method;
    refused->target = target;
    refused->callback = callback;
    refused->spareFlag = true;
    refused->indicator = true;
    refused->lastStatus = 400;
    s.refusing = std::move(refused);
    failRequest(kRingFull, 400);
}

// Used for the first send and for resends alike, so it reads everything from the slot and changes
// only the request object and the generation. Retry counts and the last status stay as they were.
bool HttpConnection::startAttempt(int index) {
    if (!Impl::validSlot(index)) return false;
    Impl::State& s = Impl::state();
    RequestSlot& slot = s.slots[index];
    if (!slot.busy) return false;
    // The previous attempt is destroyed first, so that two request objects never serve one slot.
    slot.request.reset();
    // Generation 0 marks a freed slot, so the counter skips it when it wraps: after the largest
    // value comes 1.
    if (++s.lastGeneration == 0) ++s.lastGeneration;
    slot.generation = s.lastGeneration;
    slot.request.reset(new HttpConnectionAsync(index, slot.generation));
    return slot.request->connect(index, slot.method, slot.fullUrl.c_str(), slot.bodyCopy.get());
}

// ---- the reply path ----------------------------------------------------------

bool HttpConnection::isCurrentAttempt(int index, uint32_t generation) {
    if (!Impl::validSlot(index)) return false;
    const RequestSlot& slot = Impl::state().slots[index];
    // A slot index alone is not enough, since the slot may have been resent or given to another
    // request in the meantime. A late report from generation 7 is turned away once the slot is at
    // 8.
    return slot.busy && slot.request && slot.generation == generation;
}

// Only stores the status; the decision falls when the body arrives. A newly filled slot starts at
// 0, so a body without any status before it counts as a failure.
void HttpConnection::rcvStatusCodeImpl(int index, int status) {
    if (!Impl::validSlot(index) || !Impl::state().slots[index].busy) return;
    Impl::state().slots[index].lastStatus = status;
}

void HttpConnection::rcvBodyDataImpl(int index, const unsigned char* bytes, unsigned length) {
    if (!Impl::validSlot(index)) return;
    RequestSlot& slot = Impl::state().slots[index];
    if (!slot.busy) return;
    // Must run before forgetOwner, because the indicator is looked up on the owner node. In the
    // failure branch the owner is kept, as the error dialog needs it.
    removeIndicator();
    if (slot.lastStatus != 200) {
        failRequest(index, slot.lastStatus);
        return;
    }
    forgetOwner();
    kite::Ref* reply = nullptr;
    if (slot.resultKind == HttpResultKind_Data)
        reply = new (std::nothrow) r4CCData(bytes, length, 200);
    else
        reply = kite::String::createWithData(bytes, length);
    // Copied out because freeSlot clears the target and callback. The reply above is also built
    // before that point, as freeSlot deletes the request object.
    kite::Ref* target = slot.target;
    kite::SEL_CallFuncO callback = slot.callback;
    HttpResultKind kind = slot.resultKind;
    // The slot is free before the callback runs, so whatever the callback
    // starts or cancels meets a consistent ring.
    freeSlot(index);
    if (!reply) return;
    if (target && callback)
        (target->*callback)(reply);
    else if (kind == HttpResultKind_Data)
        reply->release();  // nobody to own it
}

void HttpConnection::rcvErrorImpl(int index, int code) {
    if (!Impl::validSlot(index)) return;
    RequestSlot& slot = Impl::state().slots[index];
    if (!slot.busy) return;
    removeIndicator();
    // Replaces any status received earlier, so an error text sent later names the transfer error,
    // such as -2, and not a 200 that came before the connection broke.
    slot.lastStatus = code;
    failRequest(index, code);
}

// ---- slot upkeep ------------------------------------------------------------------

void HttpConnection::freeSlot(int index) {
    if (!Impl::validSlot(index)) return;
    RequestSlot& slot = Impl::state().slots[index];
    slot.busy = false;
    slot.bodyCopy.reset();
    slot.request.reset();  // detaches its transfer: nothing of it arrives later
    slot.generation = 0;
    slot.retryIn = -1;
    slot.target = nullptr;
    slot.callback = nullptr;
}

void HttpConnection::forgetOwner() { Impl::setOwner(nullptr); }

// ---- cancellation --------------------------------------------------------------

void HttpConnection::cancel() {
    ZP_ASSERT_GAME_THREAD();
    // The slots stay busy and their transfers run on. When a reply comes, the slot is freed as
    // usual, but with no target nobody is called.
    for (RequestSlot& slot : Impl::state().slots) {
        if (!slot.busy) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    // Comes before forgetOwner because the dialog window hangs on the owner node, and the release
    // there may be the last one.
    Impl::dropDialogs();
    forgetOwner();
}

// Errs towards yes: while a dialog is open or waiting, the answer is true for whatever target is
// asked about, without looking at whose request it was.
bool HttpConnection::mayStillCall(kite::Ref* target, kite::SEL_CallFuncO callback) {
    const Impl::State& s = Impl::state();
    if (s.dialog.open || !s.waiting.empty()) return true;
    for (const RequestSlot& slot : s.slots)
        if (slot.busy && slot.target == target && slot.callback == callback) return true;
    return false;
}

void HttpConnection::cancel(kite::Ref* target, kite::SEL_CallFuncO callback, bool forget) {
    ZP_ASSERT_GAME_THREAD();
    for (RequestSlot& slot : Impl::state().slots) {
        if (!slot.busy || slot.target != target || slot.callback != callback) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    if (forget) forgetOwner();
}

void HttpConnection::cancel(kite::Ref* target) {
    ZP_ASSERT_GAME_THREAD();
    if (!target) return;
    for (RequestSlot& slot : Impl::state().slots) {
        if (!slot.busy || slot.target != target) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    // Another node stays the owner, so requests of other targets keep their place for the
    // indicator and dialogs.
    if (getOwnerNode() == target) forgetOwner();
}

// ---- busy indicator ------------------------------------------------------------

void HttpConnection::setIndicatorFactory(IndicatorFactory factory) { Impl::state().indicatorFactory = factory; }

void HttpConnection::setIndicator(kite::Node* node) {
    if (!node) return;
    // Clears the indicator from the recorded owner, which need not be the node passed in.
    removeIndicator();
    IndicatorFactory make = Impl::state().indicatorFactory;
    kite::Node* indicator = make ? make() : nullptr;
    // The tag still marks the request as busy where no animation shows.
    if (!indicator) indicator = kite::Node::create();
    if (!indicator) return;
    indicator->setTag(kIndicatorTag);
    indicator->setPosition(160, 240);
    node->addChild(indicator, kIndicatorZOrder);
}

void HttpConnection::removeIndicator() {
    kite::Node* owner = Impl::state().ownerNode;
    if (!owner) return;
    while (owner->getChildByTag(kIndicatorTag)) owner->removeChildByTag(kIndicatorTag);
}

// ---- blocking requests ---------------------------------------------------------

char* HttpConnection::connect_s(Method method, const char* url, const char* body, int* length, int* status, bool,
                                bool) {
    return connect_s(method, url, body, length, status, static_cast<int64_t*>(nullptr));
}

char* HttpConnection::connect_s(Method method, const char* url, const char* body, int* length, int* status,
                                int64_t* announcedOut) {
    // Set before anything can fail, so an early return leaves -1 and not an old value of the
    // caller's.
    if (announcedOut) *announcedOut = -1;
    WebRequest* request = WebRequest::create(url, method);
    if (!request) return nullptr;
    HttpRequestHeaders::apply(request, url);
    if (body) request->setRequestBody(body);
    if (!request->beginGetResponse()) {
        Print_Msg(2, __FILE__, __LINE__, "beginGetResponse error");
        request->close();
        delete request;
        return nullptr;
    }
    zephraBase::IO::BinaryStream* in = request->getResponse();
    if (!in) {
        request->close();
        delete request;
        if (status) *status = 404;
        return nullptr;
    }
    // Up to 8 bytes are taken before the status and lengths are asked for. They are copied to the
    // front of the buffer later, so the body keeps its order. A read error counts as no bytes.
    unsigned char first[8];
    int64_t got = in->read(first, 1, sizeof first);
    if (got < 0) got = 0;
    if (status) *status = request->getResponseCode();
    int64_t announced = request->getContentLength();
    if (announcedOut) *announcedOut = announced;
    int64_t available = in->getLength();

    char* out = nullptr;
    int64_t stored = 0;
    // The buffer holds a text of the client's own here, while stored stays 0. Callers tell this
    // case by a length of 0, not by an empty buffer.
    if (announced == 0) {
        out = zeroedBuffer(128);
        if (out) std::strcpy(out, "{ error:error Content Length = 0 }");
    } else {
        // Never more than arrived, whatever the header said; a reply that
        // announced no length is taken whole.
        int64_t want = announced > 0 && announced < available ? announced : available;
        // With 20 announced and 12 available, want is 12 and the buffer 13: 8 bytes come from
        // first, 4 from the loop, and the last stays zero. With 5 announced, only 5 of the first 8
        // are copied.
        out = zeroedBuffer(static_cast<size_t>(want) + 1);
        if (out) {
            int64_t n = got < want ? got : want;
            std::memcpy(out, first, static_cast<size_t>(n));
            stored = n;
            char chunk[1024];
            for (;;) {
                int64_t r = in->read(chunk, 1, sizeof chunk);
                if (r <= 0) break;
                // Bytes beyond want are still read but dropped, so the loop ends only when the
                // stream does, and nothing is written past the buffer.
                int64_t keep = want - stored < r ? want - stored : r;
                if (keep > 0) {
                    std::memcpy(out + stored, chunk, static_cast<size_t>(keep));
                    stored += keep;
                }
            }
        }
    }
    request->endGetResponse();
    request->close();
    delete in;
    delete request;
    if (length) *length = static_cast<int>(stored);
    return out;
}

void HttpConnection::connect(Method method, const char* url, const char* body) {
    // connect_s may return null, which std::free accepts.
    std::free(connect_s(method, url, body, nullptr, nullptr, false, false));
}

void HttpConnection::connect(Method method, const char* base, const char* path, const char* body) {
    std::string url = Impl::joinUrl(base, path);
    connect(method, url.c_str(), body);
}

void HttpConnection::registerLogSender() {
    PrintMsg::setSender([](const char* path, const std::string& body) {
        // The log already refuses to post from inside its own post; this
        // keeps the client from re-entering itself whoever calls.
        static thread_local bool sending = false;
        if (sending) return;
        sending = true;
        connect(WebRequest::kPOST, gameData::Get_HostUrl().c_str(), path, body.c_str());
        sending = false;
    });
}

// ---- state -----------------------------------------------------------------------

const RequestSlot& HttpConnection::slot(int index) {
    // An index out of range, such as kRingFull while a refused request's dialog is shown, reads a
    // stand-by slot and not memory outside the array.
    return Impl::validSlot(index) ? Impl::state().slots[index] : Impl::state().freeSlot;
}

kite::Node* HttpConnection::getOwnerNode() { return Impl::state().ownerNode; }
int HttpConnection::getNextSlot() { return Impl::state().nextSlot; }
int HttpConnection::getCurrentSlot() { return Impl::state().currentSlot; }
int HttpConnection::getDialogStatus() { return Impl::state().dialogStatus; }
