#include "Http/HttpConnection.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpRequestHeaders.h"
#include "Http/r4CCData.h"
#include "engine/String.h"
#include "zephra/base/data/ZPRb64.h"
#include "zephra/base/io/ZPBinaryStream.h"

using zephraBase::Net::WebRequest;

namespace {

struct State {
    RequestSlot slots[HttpConnection::kSlotCount];
    RequestSlot freeSlot;  // what slot() shows for an index out of range
    int currentSlot = 0;
    kite::Node* ownerNode = nullptr;  // retained
    int nextSlot = 0;
    int dialogStatus = 0;
    std::string key = "none";
    uint32_t lastGeneration = 0;
};

// Never destroyed: request objects must not be torn down by static
// destruction while the worker may still run.
State& state() {
    static State* s = new State();
    return *s;
}

bool validSlot(int i) { return i >= 0 && i < HttpConnection::kSlotCount; }

std::string joinUrl(const char* base, const char* path) {
    std::string url = base ? base : "";
    if (path) url += path;
    if (url.size() > HttpConnection::kMaxUrlLength) url.resize(HttpConnection::kMaxUrlLength);
    return url;
}

std::unique_ptr<char[]> copyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    std::unique_ptr<char[]> out(new (std::nothrow) char[n + 1]);
    if (out) std::memcpy(out.get(), text, n + 1);
    return out;
}

void setOwner(kite::Node* node) {
    State& s = state();
    if (node == s.ownerNode) return;
    if (node) node->retain();
    kite::Node* old = s.ownerNode;
    s.ownerNode = node;
    if (old) old->release();
}

// The busy animation (animation 4 in animation slot 1023) takes this
// node's place once the animation table exists.
kite::Node* makeIndicator() { return kite::Node::create(); }

std::string mixWithKey(std::string bytes) {
    const std::string& key = state().key;
    if (key.empty() || key == "none") return bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

char* zeroedBuffer(size_t n) { return static_cast<char*>(std::calloc(n, 1)); }

}  // namespace

// ---- asynchronous requests -------------------------------------------------

bool HttpConnection::connect(kite::Node* node, Method method, const char* base, const char* path, const char* body,
                             kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator,
                             bool autoRetry, bool spare, int retries) {
    std::string url = joinUrl(base, path);
    return connect(node, method, url.c_str(), body, target, callback, kind, indicator, autoRetry, spare, retries);
}

bool HttpConnection::connect(kite::Node* node, Method method, const char* url, const char* body, kite::Ref* target,
                             kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator, bool autoRetry,
                             bool spare, int retries) {
    State& s = state();
    bool showIndicator = false;
    if (!s.ownerNode) {
        setOwner(node);
        showIndicator = indicator;
    }
    int index = s.nextSlot;
    RequestSlot& slot = s.slots[index];
    if (slot.busy) {
        failRequest(kRingFull, 400);
        return false;
    }
    slot.busy = true;
    slot.fullUrl = url ? url : "";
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
    startAttempt(index);
    slot.spareFlag = spare;
    s.nextSlot = (index + 1) % kSlotCount;
    if (showIndicator) setIndicator(s.ownerNode);
    return true;
}

bool HttpConnection::startAttempt(int index) {
    if (!validSlot(index)) return false;
    State& s = state();
    RequestSlot& slot = s.slots[index];
    if (!slot.busy) return false;
    slot.request.reset();
    if (++s.lastGeneration == 0) ++s.lastGeneration;
    slot.generation = s.lastGeneration;
    slot.request.reset(new HttpConnectionAsync(index, slot.generation));
    return slot.request->connect(index, slot.method, slot.fullUrl.c_str(), slot.bodyCopy.get());
}

// ---- the reply path ----------------------------------------------------------

bool HttpConnection::isCurrentAttempt(int index, uint32_t generation) {
    if (!validSlot(index)) return false;
    const RequestSlot& slot = state().slots[index];
    return slot.busy && slot.request && slot.generation == generation;
}

void HttpConnection::rcvStatusCodeImpl(int index, int status) {
    if (!validSlot(index) || !state().slots[index].busy) return;
    state().slots[index].lastStatus = status;
}

void HttpConnection::rcvBodyDataImpl(int index, const unsigned char* bytes, unsigned length) {
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    if (!slot.busy) return;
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
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    if (!slot.busy) return;
    removeIndicator();
    slot.lastStatus = code;
    failRequest(index, code);
}

// ---- failures and slot upkeep ------------------------------------------------

void HttpConnection::failRequest(int index, int status) {
    if (index == kRingFull) {
        Print_Msg(3, __FILE__, __LINE__, "request not sent: all %d request slots are busy", kSlotCount);
        return;
    }
    if (!validSlot(index)) return;
    Print_Msg(3, __FILE__, __LINE__, "request failed: status %d, %s", status, state().slots[index].url);
    freeSlot(index);
}

void HttpConnection::freeSlot(int index) {
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    slot.busy = false;
    slot.bodyCopy.reset();
    slot.request.reset();  // detaches its transfer: nothing of it arrives later
    slot.generation = 0;
    slot.target = nullptr;
    slot.callback = nullptr;
}

void HttpConnection::resetHttp() {
    State& s = state();
    for (int i = 0; i < kSlotCount; ++i)
        if (s.slots[i].busy) freeSlot(i);
    s.currentSlot = 0;
    forgetOwner();
    s.nextSlot = 0;
    s.dialogStatus = 0;
}

void HttpConnection::forgetOwner() { setOwner(nullptr); }

// ---- cancellation --------------------------------------------------------------

void HttpConnection::cancel() {
    for (RequestSlot& slot : state().slots) {
        if (!slot.busy) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    forgetOwner();
}

void HttpConnection::cancel(kite::Ref* target, kite::SEL_CallFuncO callback, bool forget) {
    for (RequestSlot& slot : state().slots) {
        if (!slot.busy || slot.target != target || slot.callback != callback) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    if (forget) forgetOwner();
}

// ---- busy indicator ------------------------------------------------------------

void HttpConnection::setIndicator(kite::Node* node) {
    if (!node) return;
    removeIndicator();
    kite::Node* indicator = makeIndicator();
    if (!indicator) return;
    indicator->setTag(kIndicatorTag);
    indicator->setPosition(160, 240);
    node->addChild(indicator, kIndicatorZOrder);
}

void HttpConnection::removeIndicator() {
    kite::Node* owner = state().ownerNode;
    if (!owner) return;
    while (owner->getChildByTag(kIndicatorTag)) owner->removeChildByTag(kIndicatorTag);
}

// ---- blocking requests ---------------------------------------------------------

char* HttpConnection::connect_s(Method method, const char* url, const char* body, int* length, int* status, bool,
                                bool) {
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
    unsigned char first[8];
    int64_t got = in->read(first, 1, sizeof first);
    if (got < 0) got = 0;
    if (status) *status = request->getResponseCode();
    int64_t announced = request->getContentLength();
    int64_t available = in->getLength();

    char* out = nullptr;
    int64_t stored = 0;
    if (announced == 0) {
        out = zeroedBuffer(128);
        if (out) std::strcpy(out, "{ error:error Content Length = 0 }");
    } else {
        // Never more than arrived, whatever the header said; a reply that
        // announced no length is taken whole.
        int64_t want = announced > 0 && announced < available ? announced : available;
        out = zeroedBuffer(static_cast<size_t>(want) + 1);
        if (out) {
            int64_t n = got < want ? got : want;
            std::memcpy(out, first, static_cast<size_t>(n));
            stored = n;
            char chunk[1024];
            for (;;) {
                int64_t r = in->read(chunk, 1, sizeof chunk);
                if (r <= 0) break;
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
    std::free(connect_s(method, url, body, nullptr, nullptr, false, false));
}

void HttpConnection::connect(Method method, const char* base, const char* path, const char* body) {
    std::string url = joinUrl(base, path);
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

// ---- envelope ------------------------------------------------------------------

void HttpConnection::setZP159Key(const char* key) { state().key = key ? key : "none"; }

const char* HttpConnection::getZP159Key() { return state().key.c_str(); }

std::string HttpConnection::stringEncodeZP159(const std::string& text) {
    if (text.empty()) return std::string();
    std::string mixed = mixWithKey(text);
    zp_rb64_t* out = ZP_rb64_encode(mixed.data(), static_cast<int>(mixed.size()));
    std::string encoded = out && ZP_rb64_length(out) > 0 ? std::string(ZP_rb64_get(out), ZP_rb64_length(out)) : "";
    ZP_rb64_free(&out);
    return encoded;
}

std::string HttpConnection::stringDecodeZP159(const std::string& text) {
    if (text.empty()) return std::string();
    zp_rb64_t* out = ZP_rb64_decode(text.data(), static_cast<int>(text.size()));
    std::string decoded = out && ZP_rb64_length(out) > 0 ? std::string(ZP_rb64_get(out), ZP_rb64_length(out)) : "";
    ZP_rb64_free(&out);
    return mixWithKey(decoded);
}

std::string HttpConnection::jsonEncode(const char* body) {
    picojson::object envelope;
    JSON::setObject(envelope, "data", stringEncodeZP159(body ? body : ""));
    JSON::setObject(envelope, "encoded", "true");
    return JSON::serialize(envelope);
}

namespace {

// The "data" text of an envelope; false for any other text.
bool envelopeData(const char* reply, std::string& out) {
    picojson::object o = JSON::JSONParse(reply);
    auto data = o.find("data");
    if (JSON::getString(o, "encoded") != "true" || data == o.end() || !data->second.is<std::string>()) return false;
    out = data->second.get<std::string>();
    return true;
}

}  // namespace

std::string HttpConnection::getJsonData(const char* reply) {
    std::string data;
    return envelopeData(reply, data) ? data : std::string();
}

std::string HttpConnection::jsonDecode(const char* reply) {
    std::string data;
    if (!envelopeData(reply, data)) return reply ? reply : "";
    return stringDecodeZP159(data);
}

// ---- state -----------------------------------------------------------------------

const RequestSlot& HttpConnection::slot(int index) {
    return validSlot(index) ? state().slots[index] : state().freeSlot;
}

kite::Node* HttpConnection::getOwnerNode() { return state().ownerNode; }
int HttpConnection::getNextSlot() { return state().nextSlot; }
int HttpConnection::getCurrentSlot() { return state().currentSlot; }
int HttpConnection::getDialogStatus() { return state().dialogStatus; }
