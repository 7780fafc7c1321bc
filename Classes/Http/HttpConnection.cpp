#include "Http/HttpConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <utility>

#include "Common/JSON.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnectionDelegate.h"
#include "Http/HttpRequestHeaders.h"
#include "Http/r4CCData.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/String.h"
#include "engine/kite.h"
#include "zephra/base/data/ZPRb64.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/scene/ZPInteractionControl.h"

using zephraBase::Net::WebRequest;

namespace {

// A failure that is shown, or waits to be shown, in the error dialog.
struct Failure {
    int slot = 0;                          // kRingFull: the request in refused
    int status = 0;
    std::unique_ptr<RequestSlot> refused;  // a request connect could not place
};

// The dialog shown now. The window and the host are retained while it is
// shown, and so is the root of the touch lock while the lock holds.
struct Dialog {
    bool open = false;
    bool closing = false;
    Failure failure;
    std::string reportUrl;  // the URL of the slot Cancel freed
    kite::Node* window = nullptr;
    kite::Node* host = nullptr;
    kite::Node* lockRoot = nullptr;
    zephraBase::ZPInteractionControl<void> lock;
};

struct State {
    RequestSlot slots[HttpConnection::kSlotCount];
    RequestSlot freeSlot;  // what slot() shows for an index out of range
    int currentSlot = 0;
    kite::Node* ownerNode = nullptr;  // retained
    int nextSlot = 0;
    int dialogStatus = 0;
    std::string key = "none";
    uint32_t lastGeneration = 0;
    Dialog dialog;
    std::deque<Failure> waiting;           // dialog failures, oldest first
    std::unique_ptr<RequestSlot> refusing;  // handed from connect to failRequest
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

void hold(kite::Node*& field, kite::Node* node) {
    if (node == field) return;
    if (node) node->retain();
    kite::Node* old = field;
    field = node;
    if (old) old->release();
}

// The caller of a request that failed for good hears "{ error: code=%d}";
// a data object belongs to the callback like any delivered reply.
void deliverError(kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind, int code) {
    if (!target || !callback) return;
    char text[48];
    int n = std::snprintf(text, sizeof text, "{ error: code=%d}", code);
    kite::Ref* reply = nullptr;
    if (kind == HttpResultKind_Data)
        reply = new (std::nothrow) r4CCData(text, static_cast<uint32_t>(n), 0);
    else
        reply = kite::String::create(text);
    if (reply) (target->*callback)(reply);
}

// The back-off of silent resends after a bad status: at once, then 0.5 s
// doubling up to 8 s, so a server that keeps failing is not hammered.
float statusResendDelay(int resendsSoFar) {
    if (resendsSoFar <= 0) return 0;
    float d = HttpConnection::kStatusResendFirstDelay;
    for (int i = 1; i < resendsSoFar && d < HttpConnection::kStatusResendMaxDelay; ++i) d *= 2;
    return d < HttpConnection::kStatusResendMaxDelay ? d : HttpConnection::kStatusResendMaxDelay;
}

// Ends the touch lock and takes the window down; the failure it was shown
// for goes back to the caller. The host stays recorded until the caller
// lets go of it (showNext may still need it).
Failure closeDialog() {
    Dialog& d = state().dialog;
    Failure f = std::move(d.failure);
    if (d.lockRoot) {
        d.lock.endInteractionExclusiveControl();
        hold(d.lockRoot, nullptr);
    }
    if (d.window) {
        d.window->stopAllActions();
        d.window->removeFromParentAndCleanup(true);
        hold(d.window, nullptr);
    }
    d.open = false;
    d.closing = false;
    d.failure = Failure();
    return f;
}

// Frees the slots of the dialog shown now and of every failure waiting for
// it; nothing is delivered (their callers are gone).
void dropDialogs() {
    State& s = state();
    std::deque<Failure> waiting;
    waiting.swap(s.waiting);
    if (s.dialog.open) waiting.push_front(closeDialog());
    hold(s.dialog.host, nullptr);
    for (const Failure& f : waiting)
        if (f.slot != HttpConnection::kRingFull) HttpConnection::freeSlot(f.slot);
}

const char* message(int id) { return r4MessageManager::Get_Message(id); }

// Shows the dialog of a failure on the owner node (which is set).
void showDialog(Failure&& f);
// Shows the oldest waiting failure that still needs a dialog, on the owner
// node or, without one, on fallbackHost while it is on the screen.
void showNext(kite::Node* fallbackHost);

// A common button, or a plain label button when its picture is missing: a
// dialog without buttons would leave the player nowhere to go.
kite::MenuItem* dialogButton(const char* label, kite::Ref* d, kite::SEL_MenuHandler selector) {
    static constexpr kite::Color3B kLabelColour{255, 81, 167};
    if (MenuItemSpriteEx* item = UtilFunc::getMenuItemCommonButton(0, false, d, selector)) {
        UtilFunc::addCommonButtonLabel(item, label, "Arial", 15, kLabelColour);
        return item;
    }
    kite::LabelTTF* text = kite::LabelTTF::create(label ? label : "", "Arial", 15);
    if (!text) return nullptr;
    text->setColor(kLabelColour);
    return kite::MenuItemLabel::create(text, d, selector);
}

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
        // Kept whole, so that the dialog's Retry can send this very request.
        std::unique_ptr<RequestSlot> refused(new (std::nothrow) RequestSlot());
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
        s.refusing = std::move(refused);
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
    slot.retryIn = -1;
    slot.silentResends = 0;
    slot.indicator = indicator;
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
    State& s = state();
    if (index == kRingFull) {
        Print_Msg(3, __FILE__, __LINE__, "request not sent: all %d request slots are busy", kSlotCount);
        setRetryPopup(kRingFull, status);
        return;
    }
    if (!validSlot(index) || !s.slots[index].busy) return;
    RequestSlot& slot = s.slots[index];
    if (!slot.autoRetry) {
        setRetryPopup(index, status);
        return;
    }
    if (slot.retriesLeft == 0) {
        breakRetry(index);
        return;
    }
    if (slot.retriesLeft > 0) --slot.retriesLeft;
    float delay = kErrorResendDelay;
    if (status >= 0) delay = statusResendDelay(slot.silentResends++);
    if (delay <= 0) {
        startAttempt(index);
        return;
    }
    // No attempt while the delay runs: whatever the old transfer still
    // says is dropped.
    slot.request.reset();
    slot.generation = 0;
    slot.retryIn = delay;
    HttpConnectionDelegate::startClock();
}

void HttpConnection::breakRetry(int index) {
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    if (!slot.busy) return;
    forgetOwner();
    kite::Ref* target = slot.target;
    kite::SEL_CallFuncO callback = slot.callback;
    HttpResultKind kind = slot.resultKind;
    int code = slot.lastStatus;
    freeSlot(index);  // before the call, as for a delivered reply
    deliverError(target, callback, kind, code);
}

void HttpConnection::setRetryPopup(int index, int status) {
    State& s = state();
    Failure f;
    f.slot = index;
    f.status = status;
    if (index == kRingFull) {
        f.refused = std::move(s.refusing);
        if (!f.refused) return;
    } else if (!validSlot(index) || !s.slots[index].busy) {
        return;
    }
    if (!s.ownerNode) {
        // Nothing to show it on and nobody to answer it: the slot would
        // stay busy for good. A refused request was already told by
        // connect's result.
        if (index == kRingFull) return;
        Print_Msg(3, __FILE__, __LINE__, "request failed with no scene to ask: status %d, %s", status,
                  s.slots[index].url);
        breakRetry(index);
        return;
    }
    const char* page = status == 307 ? "errors/e307" : status == 418 ? "errors/e418" : status == 503 ? "maintenance.html"
                                                                                                       : nullptr;
    if (page) {
        if (index != kRingFull) freeSlot(index);
        forgetOwner();
        if (status == 307) {
            gameData* gd = gameData::getInstance();
            if (gd->Get_RestoreState() != 0) {
                gd->resumeStored = false;
                gd->Save_QuestData(0);
            }
        }
        std::string url = gameData::Get_HostUrl() + page;
        UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
        return;
    }
    if (s.dialog.open) {
        s.waiting.push_back(std::move(f));
        return;
    }
    showDialog(std::move(f));
}

void HttpConnection::rcvAutoretry(int index) {
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    if (!slot.busy || slot.request) return;
    slot.retryIn = -1;
    startAttempt(index);
}

bool HttpConnection::stepResends(float dt) {
    State& s = state();
    for (int i = 0; i < kSlotCount; ++i) {
        RequestSlot& slot = s.slots[i];
        if (!slot.busy || slot.retryIn < 0) continue;
        slot.retryIn -= dt;
        // Within a float's drift of a whole number of fixed steps.
        if (slot.retryIn > 1e-4f) continue;
        slot.retryIn = -1;
        rcvAutoretry(i);
    }
    for (const RequestSlot& slot : s.slots)
        if (slot.busy && slot.retryIn >= 0) return true;
    return false;
}

void HttpConnection::freeSlot(int index) {
    if (!validSlot(index)) return;
    RequestSlot& slot = state().slots[index];
    slot.busy = false;
    slot.bodyCopy.reset();
    slot.request.reset();  // detaches its transfer: nothing of it arrives later
    slot.generation = 0;
    slot.retryIn = -1;
    slot.target = nullptr;
    slot.callback = nullptr;
}

void HttpConnection::resetHttp() {
    State& s = state();
    dropDialogs();
    s.refusing.reset();
    for (int i = 0; i < kSlotCount; ++i)
        if (s.slots[i].busy) freeSlot(i);
    s.currentSlot = 0;
    forgetOwner();
    s.nextSlot = 0;
    s.dialogStatus = 0;
    HttpConnectionDelegate::stopClock();
}

void HttpConnection::forgetOwner() { setOwner(nullptr); }

// ---- the error dialog ------------------------------------------------------------

namespace {

void showDialog(Failure&& f) {
    State& s = state();
    s.currentSlot = f.slot;
    s.dialogStatus = f.status;
    int title = 11, text = 12;
    bool retry = true;
    switch (f.status) {
        case 400: title = 1, text = 2; break;
        case 401: title = 5, text = 6, retry = false; break;
        case 404:
        case 500: title = 8, text = 9, retry = false; break;
        default: break;
    }
    kite::Node* window = HttpConnection::initAskDialog(
        HttpConnection::kDialogTag, HttpConnection::kDialogMenuTag, message(title), message(text), message(3),
                      menu_selector(HttpConnectionDelegate::clickCancel), retry ? message(4) : nullptr,
                      menu_selector(HttpConnectionDelegate::clickRetry));
    if (!window) {
        Print_Msg(3, __FILE__, __LINE__, "error dialog could not be made: status %d", f.status);
        if (f.slot == HttpConnection::kRingFull)
            deliverError(f.refused->target, f.refused->callback, f.refused->resultKind, f.status);
        else
            HttpConnection::breakRetry(f.slot);
        return;
    }
    Dialog& d = s.dialog;
    d.open = true;
    d.closing = false;
    d.failure = std::move(f);
    d.reportUrl.clear();
    hold(d.window, window);
    hold(d.host, s.ownerNode);

    // Grows out of the screen centre one second after the failure.
    window->setVisible(true);
    window->setPosition(160, 240);
    window->runAction(kite::Sequence::create(
        kite::DelayTime::create(1.0f),
        HttpConnection::askWindowOpening(),
        nullptr));

    // Only the dialog's menu takes touches until it closes.
    kite::Node* root = kite::Director::getInstance()->getRunningScene();
    if (!root) root = s.ownerNode;
    hold(d.lockRoot, root);
    d.lock.beginInteractionExclusiveControl(true, HttpConnection::kDialogMenuTag, root);
}

void showNext(kite::Node* fallbackHost) {
    State& s = state();
    while (!s.dialog.open && !s.waiting.empty()) {
        Failure f = std::move(s.waiting.front());
        s.waiting.pop_front();
        if (f.slot != HttpConnection::kRingFull && (!validSlot(f.slot) || !s.slots[f.slot].busy)) continue;
        if (!s.ownerNode && fallbackHost && fallbackHost->isRunning()) setOwner(fallbackHost);
        if (!s.ownerNode) {
            if (f.slot == HttpConnection::kRingFull)
                deliverError(f.refused->target, f.refused->callback, f.refused->resultKind, f.status);
            else
                HttpConnection::breakRetry(f.slot);
            continue;
        }
        showDialog(std::move(f));
    }
}

}  // namespace

kite::Node* HttpConnection::initAskDialog(int tag, int menuTag, const char* title, const char* text,
                                          const char* label1, kite::SEL_MenuHandler selector1, const char* label2,
                                          kite::SEL_MenuHandler selector2) {
    kite::Node* owner = state().ownerNode;
    if (!owner) return nullptr;
    HttpConnectionDelegate* d = HttpConnectionDelegate::instance();
    kite::Layer* window = buildAskWindow(tag, menuTag, title, text, label1, d, selector1, label2, d, selector2);
    if (!window) return nullptr;
    owner->addChild(window, kDialogZOrder);
    return window;
}

kite::Spawn* HttpConnection::askWindowOpening() {
    return kite::Spawn::create(kite::FadeIn::create(0.3f), kite::MoveTo::create(0.3f, kite::Vec2(18.5f, 130)),
                               kite::ScaleTo::create(0.3f, 1.0f), nullptr);
}

kite::Spawn* HttpConnection::askWindowClosing() {
    return kite::Spawn::create(kite::FadeOut::create(0.3f), kite::MoveTo::create(0.3f, kite::Vec2(160, 240)),
                               kite::ScaleTo::create(0.3f, 0.0f), nullptr);
}

kite::Layer* HttpConnection::buildAskWindow(int tag, int menuTag, const char* title, const char* text,
                                            const char* label1, kite::Ref* target1, kite::SEL_MenuHandler selector1,
                                            const char* label2, kite::Ref* target2,
                                            kite::SEL_MenuHandler selector2) {
    kite::Layer* window = UtilFunc::makeWindow(220, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) return nullptr;
    window->setPosition(18.5f, 130);  // (160 - 141.5, 240 - 110)
    window->setScale(0);
    window->setVisible(false);
    window->setTag(tag);

    kite::Node* plate = OrderTableDisplay::createSprite("cmm_popuptitlebg.png");
    if (!plate) {
        // The title still shows without its plate picture.
        plate = kite::Node::create();
        if (plate) {
            plate->setContentSize(kite::Size(200, 30));
            plate->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        }
    }
    if (plate) {
        UtilFunc::addCommonTitleLabel(plate, title, "Arial", 12);
        plate->setPosition(141.5f, 199);
        window->addChild(plate);
    }
    if (kite::LabelTTF* body = kite::LabelTTF::create(text ? text : "", "Arial", 10, kite::Size(253, 70),
                                                      kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop)) {
        body->setColor(kite::Color3B::white());
        body->setPosition(141.5f, 140);
        window->addChild(body);
    }
    std::vector<kite::MenuItem*> items;
    kite::MenuItem* first = dialogButton(label1, target1, selector1);
    kite::MenuItem* second = label2 ? dialogButton(label2, target2, selector2) : nullptr;
    if (first && second) {
        first->setPosition(84.333336f, 30);
        second->setPosition(198.66667f, 30);
        items = {first, second};
    } else if (first) {
        first->setPosition(141.5f, 30);
        items = {first};
    }
    MenuEx* menu = MenuEx::createWithArray(items);
    if (menu) {
        menu->setPosition(0, 0);
        menu->setTag(menuTag);
        window->addChild(menu);
    }
    return window;
}

void HttpConnection::clickCancel(kite::Ref*) {
    Dialog& d = state().dialog;
    if (!d.open || d.closing) return;
    int index = d.failure.slot;
    if (validSlot(index)) {
        d.reportUrl = state().slots[index].url;  // the freed slot may be taken before the report goes
        freeSlot(index);
    } else if (d.failure.refused) {
        d.reportUrl = d.failure.refused->url;
    }
    menuSelClose(0);
}

void HttpConnection::clickRetry(kite::Ref*) { menuSelClose(1); }

void HttpConnection::clickDebug(kite::Ref*) { menuSelClose(2); }

void HttpConnection::menuSelClose(int mode) {
    Dialog& d = state().dialog;
    if (!d.open || d.closing) return;
    d.closing = true;
    HttpConnectionDelegate* delegate = HttpConnectionDelegate::instance();
    kite::SEL_CallFunc end = mode == 0   ? callfunc_selector(HttpConnectionDelegate::closeEndCancel)
                             : mode == 1 ? callfunc_selector(HttpConnectionDelegate::closeEndRetry)
                                         : callfunc_selector(HttpConnectionDelegate::closeEndDebug);
    kite::Node* window = d.window;
    if (!window || !window->isRunning()) {
        // Off the screen no animation runs to its end.
        (delegate->*end)();
        return;
    }
    window->stopAllActions();
    window->runAction(kite::Sequence::create(
        HttpConnection::askWindowClosing(),
        kite::CallFunc::create(delegate, end), nullptr));
}

void HttpConnection::menuSelCloseEnd1() {
    State& s = state();
    if (!s.dialog.open) return;
    const int status = s.dialogStatus;
    const std::string reportUrl = s.dialog.reportUrl;
    gameData* gd = gameData::getInstance();
    if (gd->Get_RestoreState() != 0) {
        gd->resumeStored = false;
        // A timed-out session keeps the quest resumable.
        if (status != 401) gd->Save_QuestData(0);
    }
    closeDialog();
    forgetOwner();
    if (status == 404) {
        // Serialized, so a quote or backslash in the URL stays inside the text.
        picojson::object report;
        JSON::setObject(report, "message", reportUrl);
        Send_ErrorReport(JSON::serialize(report).c_str());
    }
    resetHttp();
    SceneRoutes::replaceDirect(SceneId::Start);
}

void HttpConnection::menuSelCloseEnd2() {
    State& s = state();
    if (!s.dialog.open) return;
    Failure f = closeDialog();
    kite::Node* host = s.dialog.host;
    if (host) host->retain();
    hold(s.dialog.host, nullptr);
    // The request goes out again from the scene that was asked, so that a
    // second failure has somewhere to be shown.
    if (!s.ownerNode && host && host->isRunning()) setOwner(host);
    setIndicator(s.ownerNode);
    if (f.slot == kRingFull && f.refused) {
        RequestSlot& r = *f.refused;
        connect(s.ownerNode, r.method, r.fullUrl.c_str(), r.bodyCopy.get(), r.target, r.callback, r.resultKind,
                false, r.autoRetry, r.spareFlag, r.retriesLeft);
    } else if (validSlot(f.slot) && s.slots[f.slot].busy) {
        startAttempt(f.slot);
    }
    showNext(host);
    if (host) host->release();
}

void HttpConnection::menuSelCloseEnd3() {
    State& s = state();
    if (!s.dialog.open) return;
    Failure f = closeDialog();
    kite::Node* host = s.dialog.host;
    if (host) host->retain();
    hold(s.dialog.host, nullptr);
    if (f.slot == kRingFull && f.refused)
        deliverError(f.refused->target, f.refused->callback, f.refused->resultKind, f.status);
    else
        breakRetry(f.slot);
    showNext(host);
    if (host) host->release();
}

void HttpConnection::Send_ErrorReport(const char* text) {
    std::string url = joinUrl(gameData::Get_HostUrl().c_str(), "notification");
    WebRequest* request = WebRequest::create(url.c_str(), WebRequest::kPOST);
    if (!request) return;
    HttpRequestHeaders::apply(request, url.c_str());
    if (text) request->setRequestBody(text);
    if (request->beginGetResponse()) {
        if (zephraBase::IO::BinaryStream* in = request->getResponse()) {
            char chunk[1024];
            while (in->read(chunk, 1, sizeof chunk) > 0) {
            }
            request->endGetResponse();
            delete in;
        }
    }
    request->close();
    delete request;
}

kite::Node* HttpConnection::getDialog() { return state().dialog.open ? state().dialog.window : nullptr; }

int HttpConnection::getWaitingDialogs() { return static_cast<int>(state().waiting.size()); }

// ---- cancellation --------------------------------------------------------------

void HttpConnection::cancel() {
    for (RequestSlot& slot : state().slots) {
        if (!slot.busy) continue;
        slot.target = nullptr;
        slot.callback = nullptr;
    }
    dropDialogs();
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
    return connect_s(method, url, body, length, status, static_cast<int64_t*>(nullptr));
}

char* HttpConnection::connect_s(Method method, const char* url, const char* body, int* length, int* status,
                                int64_t* announcedOut) {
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
    unsigned char first[8];
    int64_t got = in->read(first, 1, sizeof first);
    if (got < 0) got = 0;
    if (status) *status = request->getResponseCode();
    int64_t announced = request->getContentLength();
    if (announcedOut) *announcedOut = announced;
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
