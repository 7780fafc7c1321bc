/*
 * Decides what becomes of a request that failed. failRequest sends it again from its slot, at once
 * or after a delay that stepResends counts down, gives it up through breakRetry, or passes it to
 * setRetryPopup, which opens a web page or a dialog. One dialog is open at a time and later
 * failures queue in State::waiting. A button starts the closing, and the menuSelCloseEnd steps
 * then reset everything, resend the request or report the error to its caller. A slot stays busy
 * while its failure waits, so its data is still there for a resend.
 */
#include "Http/HttpConnection.h"

#include <cstring>
#include <string>
#include <utility>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnectionDelegate.h"
#include "Http/HttpConnectionImpl.h"
#include "Http/HttpRequestHeaders.h"
#include "Http/ReplayCall.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneRoutes.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"

// Failures: silent resends, giving up, the error pages and the error
// dialog with its Cancel, Retry and the 404 report.

using zephraBase::Net::WebRequest;

namespace {

// The back-off of silent resends after a bad status: at once, then 0.5 s
// doubling up to 8 s, so a server that keeps failing is not hammered.
float statusResendDelay(int resendsSoFar) {
    if (resendsSoFar <= 0) return 0;
    float d = HttpConnection::kStatusResendFirstDelay;
    // After three resends the loop doubles 0.5 twice and gives 2 s; after five it gives 8 s, and
    // the loop stops there however large the count grows.
    for (int i = 1; i < resendsSoFar && d < HttpConnection::kStatusResendMaxDelay; ++i) d *= 2;
    return d < HttpConnection::kStatusResendMaxDelay ? d : HttpConnection::kStatusResendMaxDelay;
}

const char* message(int id) { return r4MessageManager::Get_Message(id); }

}  // namespace

// ---- failures and resends ---------------------------------------------------------

void HttpConnection::failRequest(int index, int status) {
    Impl::State& s = Impl::state();
    // A refused request has no slot; setRetryPopup finds it in State::refusing instead.
    if (index == kRingFull) {
        Print_Msg(3, __FILE__, __LINE__, "request not sent: all %d request slots are busy", kSlotCount);
        setRetryPopup(kRingFull, status);
        return;
    }
    if (!Impl::validSlot(index) || !s.slots[index].busy) return;
    RequestSlot& slot = s.slots[index];
    if (!slot.autoRetry) {
        setRetryPopup(index, status);
        return;
    }
    // With retriesLeft at 2 there are two silent resends and the third failure ends in breakRetry.
    // A negative value is not counted down, so such a request is resent without limit.
    if (slot.retriesLeft == 0) {
        breakRetry(index);
        return;
    }
    if (slot.retriesLeft > 0) --slot.retriesLeft;
    // A negative status waits kErrorResendDelay and leaves silentResends alone. Any other uses the
    // growing back-off, whose first delay is 0 and so goes straight to startAttempt.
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
    // A retryIn of 0 or more is what stepResends takes for a running delay; a negative one means
    // that none is running.
    slot.retryIn = delay;
    HttpConnectionDelegate::startClock();
}

void HttpConnection::breakRetry(int index) {
    if (!Impl::validSlot(index)) return;
    RequestSlot& slot = Impl::state().slots[index];
    if (!slot.busy) return;
    forgetOwner();
    // Copied out because the slot is given up before the callback runs, and the callback may start
    // a request that takes the same slot.
    kite::Ref* target = slot.target;
    kite::SEL_CallFuncO callback = slot.callback;
    HttpResultKind kind = slot.resultKind;
    int code = slot.lastStatus;
    freeSlot(index);  // before the call, as for a delivered reply
    Impl::deliverError(target, callback, kind, code);
}

void HttpConnection::setRetryPopup(int index, int status) {
    Impl::State& s = Impl::state();
    Impl::Failure f;
    f.slot = index;
    f.status = status;
    if (index == kRingFull) {
        // Moving it out empties State::refusing, so one refused request cannot be reported twice.
        // With nothing there, there is nothing to show.
        f.refused = std::move(s.refusing);
        if (!f.refused) return;
    } else if (!Impl::validSlot(index) || !s.slots[index].busy) {
        return;
    }
    if (!s.ownerNode) {
        if (const char* why = Impl::askWithoutOwner(index)) {
            Impl::dropUnasked(f, why);
            return;
        }
    }
    const char* page = status == 307 ? "errors/e307" : status == 418 ? "errors/e418" : status == 503 ? "maintenance.html"
                                                                                                       : nullptr;
    // These statuses end the request without a dialog and without calling its callback. A slot is
    // freed here; a refused request is destroyed together with f.
    if (page) {
        if (index != kRingFull) freeSlot(index);
        forgetOwner();
        if (status == 307) {
            gameData* gd = gameData::getInstance();
            if (gd->Get_RestoreState() != 0) {
                gd->resumeStored = false;
                gd->Save_QuestData(0);
            }
            ReplayCall::forgetAll();  // no kept call outlives the resume it belongs to
        }
        std::string url = gameData::Get_HostUrl() + page;
        UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
        return;
    }
    // The failure waits its turn with its slot still busy; showNext takes it up once the open
    // dialog has closed.
    if (s.dialog.open) {
        s.waiting.push_back(std::move(f));
        return;
    }
    Impl::showDialog(std::move(f));
}

void HttpConnection::rcvAutoretry(int index) {
    if (!Impl::validSlot(index)) return;
    RequestSlot& slot = Impl::state().slots[index];
    // A slot that holds a request is already on an attempt, and a second one must not start beside
    // it.
    if (!slot.busy || slot.request) return;
    slot.retryIn = -1;
    startAttempt(index);
}

bool HttpConnection::stepResends(float dt) {
    Impl::State& s = Impl::state();
    for (int i = 0; i < kSlotCount; ++i) {
        RequestSlot& slot = s.slots[i];
        if (!slot.busy || slot.retryIn < 0) continue;
        slot.retryIn -= dt;
        // Within a float's drift of a whole number of fixed steps.
        if (slot.retryIn > 1e-4f) continue;
        slot.retryIn = -1;
        rcvAutoretry(i);
    }
    // Looked at afresh after the resends, so the result says whether a delay is running now, not
    // whether one was before this step.
    for (const RequestSlot& slot : s.slots)
        if (slot.busy && slot.retryIn >= 0) return true;
    return false;
}

// Empties the client without telling any caller. The dialogs go first because their failures name
// slots by index, which the loop would otherwise have freed already.
void HttpConnection::resetHttp() {
    Impl::State& s = Impl::state();
    Impl::dropDialogs();
    s.refusing.reset();
    for (int i = 0; i < kSlotCount; ++i)
        if (s.slots[i].busy) freeSlot(i);
    s.currentSlot = 0;
    forgetOwner();
    s.nextSlot = 0;
    s.dialogStatus = 0;
    HttpConnectionDelegate::stopClock();
}

// ---- the error dialog ------------------------------------------------------------

HttpConnection::Impl::Failure HttpConnection::Impl::closeDialog() {
    Dialog& d = state().dialog;
    // The failure leaves with the caller, together with any refused request it owns; the fresh
    // Failure below keeps nothing of it behind.
    Failure f = std::move(d.failure);
    if (d.lockRoot) {
        // The lock ends while its root is still retained. Releasing the root first could leave the
        // lock working on a node that is gone.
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

void HttpConnection::Impl::dropDialogs() {
    State& s = state();
    std::deque<Failure> waiting;
    // Swapped into a local queue, so State::waiting is already empty when the slots are freed.
    // Refused requests have no slot and are destroyed with the local queue.
    waiting.swap(s.waiting);
    if (s.dialog.open) waiting.push_front(closeDialog());
    hold(s.dialog.host, nullptr);
    for (const Failure& f : waiting)
        if (f.slot != HttpConnection::kRingFull) HttpConnection::freeSlot(f.slot);
}

void HttpConnection::Impl::showDialog(Failure&& f) {
    State& s = state();
    s.currentSlot = f.slot;
    s.dialogStatus = f.status;
    // 401, 404 and 500 pass no Retry label. 400 has its own wording but keeps Retry, and every
    // status without a case, negative ones included, shows 11 and 12 with Retry.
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
        // f has not been moved yet, so its slot can still be freed. The dialog stays closed, which
        // lets showNext go on to the next failure.
        dropUnasked(f, "the error dialog could not be made");
        return;
    }
    Dialog& d = s.dialog;
    d.open = true;
    d.closing = false;
    d.failure = std::move(f);
    d.reportUrl.clear();
    hold(d.window, window);
    // Recorded apart from ownerNode, which may be forgotten while the dialog is up; the closing
    // steps use the host to restore an owner.
    hold(d.host, s.ownerNode);

    // Grows out of the screen centre one second after the failure.
    window->setVisible(true);
    window->setPosition(160, 240);
    window->runAction(kite::Sequence::create(
        kite::DelayTime::create(1.0f),
        UtilFunc::askWindowOpening(),
        nullptr));

    // Only the dialog's menu takes touches until it closes.
    kite::Node* root = kite::Director::getInstance()->getRunningScene();
    if (!root) root = s.ownerNode;
    hold(d.lockRoot, root);
    d.lock.beginInteractionExclusiveControl(true, HttpConnection::kDialogMenuTag, root);
}

void HttpConnection::Impl::showNext(kite::Node* fallbackHost) {
    State& s = state();
    // showDialog may fail to make a window, so the loop runs until a dialog is open or the queue
    // is empty.
    while (!s.dialog.open && !s.waiting.empty()) {
        Failure f = std::move(s.waiting.front());
        s.waiting.pop_front();
        // A slot may have been freed while its failure waited; that failure is skipped. A refused
        // request has no slot to check.
        if (f.slot != HttpConnection::kRingFull && (!validSlot(f.slot) || !s.slots[f.slot].busy)) continue;
        if (!s.ownerNode && fallbackHost && fallbackHost->isRunning()) setOwner(fallbackHost);
        if (!s.ownerNode) {
            if (const char* why = askWithoutOwner(f.slot)) {
                dropUnasked(f, why);
                continue;
            }
        }
        showDialog(std::move(f));
    }
}

kite::Node* HttpConnection::Impl::runningHost() {
    kite::Scene* running = kite::Director::getInstance()->getRunningScene();
    if (!running || !running->isRunning()) return nullptr;
    if (auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(running)) {
        kite::Node* layer = holder->getLayer();
        // A layer that is not running itself is passed over for the scene, so the host returned is
        // on the screen.
        if (layer && layer->isRunning()) return layer;
    }
    return running;
}

const char* HttpConnection::Impl::askWithoutOwner(int index) {
    State& s = state();
    // A refused request has no valid index and skips this test, so it can still be asked about.
    if (validSlot(index) && (!s.slots[index].target || !s.slots[index].callback)) return "nobody waits for it";
    kite::Node* host = runningHost();
    if (!host) return "no scene to ask";
    setOwner(host);
    return nullptr;
}

void HttpConnection::Impl::dropUnasked(const Failure& f, const char* why) {
    if (f.slot == HttpConnection::kRingFull) {
        // Its caller was told by connect's result.
        Print_Msg(3, __FILE__, __LINE__, "request not sent (%s): %s", why, f.refused ? f.refused->url : "");
        return;
    }
    if (!validSlot(f.slot)) return;
    // Logged before freeSlot, while the slot still holds the URL of the failed request.
    Print_Msg(3, __FILE__, __LINE__, "request failed (%s): status %d, %s", why, f.status, state().slots[f.slot].url);
    HttpConnection::freeSlot(f.slot);
}

kite::Node* HttpConnection::initAskDialog(int tag, int menuTag, const char* title, const char* text,
                                          const char* label1, kite::SEL_MenuHandler selector1, const char* label2,
                                          kite::SEL_MenuHandler selector2) {
    // The window is attached to the owner node, so without one nothing is built. Both buttons
    // report to the shared delegate, not to the caller of the request.
    kite::Node* owner = Impl::state().ownerNode;
    if (!owner) return nullptr;
    HttpConnectionDelegate* d = HttpConnectionDelegate::instance();
    kite::Layer* window =
        UtilFunc::makeAskWindow(tag, menuTag, title, text, label1, d, selector1, label2, d, selector2);
    if (!window) return nullptr;
    owner->addChild(window, kDialogZOrder);
    return window;
}

void HttpConnection::clickCancel(kite::Ref*) {
    Impl::Dialog& d = Impl::state().dialog;
    // Once closing has begun, another tap must not free the slot again: a new request may hold it
    // by then.
    if (!d.open || d.closing) return;
    int index = d.failure.slot;
    if (Impl::validSlot(index)) {
        d.reportUrl = Impl::state().slots[index].url;  // the freed slot may be taken before the report goes
        freeSlot(index);
    } else if (d.failure.refused) {
        d.reportUrl = d.failure.refused->url;
    }
    menuSelClose(0);
}

// Unlike Cancel, this leaves the slot busy while the window closes, so the resend still finds its
// data.
void HttpConnection::clickRetry(kite::Ref*) { menuSelClose(1); }

void HttpConnection::clickDebug(kite::Ref*) { menuSelClose(2); }

void HttpConnection::menuSelClose(int mode) {
    Impl::Dialog& d = Impl::state().dialog;
    if (!d.open || d.closing) return;
    // Set before the end step can run, so a second tap cannot start another closing.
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
    // The opening sequence may still be in its one-second delay; left running, it would open the
    // window against the closing.
    window->stopAllActions();
    window->runAction(kite::Sequence::create(
        UtilFunc::askWindowClosing(),
        kite::CallFunc::create(delegate, end), nullptr));
}

void HttpConnection::menuSelCloseEnd1() {
    Impl::State& s = Impl::state();
    if (!s.dialog.open) return;
    // Both are copied because the steps below clear the state: resetHttp sets dialogStatus back to
    // 0.
    const int status = s.dialogStatus;
    const std::string reportUrl = s.dialog.reportUrl;
    gameData* gd = gameData::getInstance();
    if (gd->Get_RestoreState() != 0) {
        gd->resumeStored = false;
        // A timed-out session keeps the quest resumable.
        if (status != 401) gd->Save_QuestData(0);
    }
    // Kept calls go with the resume they belong to.
    if (status != 401) ReplayCall::forgetAll();
    // The returned failure is dropped, so the caller of the request hears nothing on this way out.
    // The host stays retained until resetHttp releases it through dropDialogs.
    Impl::closeDialog();
    forgetOwner();
    if (status == 404) {
        // Serialized, so a quote or backslash in the URL stays inside the text.
        picojson::object report;
        JSON::setObject(report, "message", reportUrl);
        Send_ErrorReport(JSON::serialize(report).c_str());
    }
    // Comes before the scene change, so the requests and dialogs of the old scene are gone when it
    // is replaced.
    resetHttp();
    SceneRoutes::replaceDirect(SceneId::Start);
}

void HttpConnection::menuSelCloseEnd2() {
    Impl::State& s = Impl::state();
    if (!s.dialog.open) return;
    Impl::Failure f = Impl::closeDialog();
    kite::Node* host = s.dialog.host;
    // Retained here because the next line gives up the dialog's own reference, while host is used
    // until showNext returns.
    if (host) host->retain();
    Impl::hold(s.dialog.host, nullptr);
    // The request goes out again from the scene that was asked, so that a
    // second failure has somewhere to be shown.
    if (!s.ownerNode && host && host->isRunning()) Impl::setOwner(host);
    setIndicator(s.ownerNode);
    if (f.slot == kRingFull && f.refused) {
        // r lives in f, which lasts to the end of the function, so its URL and body stay valid
        // during connect. It never had a slot and therefore goes through connect as a new request,
        // with its remaining retries.
        RequestSlot& r = *f.refused;
        connect(s.ownerNode, r.method, r.fullUrl.c_str(), r.bodyCopy.get(), r.target, r.callback, r.resultKind,
                false, r.autoRetry, r.spareFlag, r.retriesLeft);
    } else if (Impl::validSlot(f.slot) && s.slots[f.slot].busy) {
        startAttempt(f.slot);
    }
    // Runs after the resend: if that already opened a dialog, showNext does nothing and the queue
    // keeps waiting.
    Impl::showNext(host);
    if (host) host->release();
}

void HttpConnection::menuSelCloseEnd3() {
    Impl::State& s = Impl::state();
    if (!s.dialog.open) return;
    Impl::Failure f = Impl::closeDialog();
    kite::Node* host = s.dialog.host;
    if (host) host->retain();
    Impl::hold(s.dialog.host, nullptr);
    // A refused request reports the status of its failure; one with a slot goes through
    // breakRetry, which reports the slot's lastStatus and ignores a slot that is no longer busy.
    if (f.slot == kRingFull && f.refused)
        Impl::deliverError(f.refused->target, f.refused->callback, f.refused->resultKind, f.status);
    else
        breakRetry(f.slot);
    // breakRetry has forgotten the owner node, so the kept host gives the next waiting failure a
    // place to be shown.
    Impl::showNext(host);
    if (host) host->release();
}

// Sends the report on the calling thread, outside the slots, so a failure here brings no resend
// and no dialog.
void HttpConnection::Send_ErrorReport(const char* text) {
    std::string url = Impl::joinUrl(gameData::Get_HostUrl().c_str(), "notification");
    WebRequest* request = WebRequest::create(url.c_str(), WebRequest::kPOST);
    if (!request) return;
    HttpRequestHeaders::apply(request, url.c_str());
    if (text) request->setRequestBody(text);
    if (request->beginGetResponse()) {
        if (zephraBase::IO::BinaryStream* in = request->getResponse()) {
            char chunk[1024];
            // The reply is read to its end and thrown away. The stream is deleted here, and the
            // request is closed and deleted whether or not a reply came.
            while (in->read(chunk, 1, sizeof chunk) > 0) {
            }
            request->endGetResponse();
            delete in;
        }
    }
    request->close();
    delete request;
}

// Still gives the window while it is closing, since open is cleared only in closeDialog.
kite::Node* HttpConnection::getDialog() { return Impl::state().dialog.open ? Impl::state().dialog.window : nullptr; }

// Counts the queued failures only, not the one in the dialog shown now.
int HttpConnection::getWaitingDialogs() { return static_cast<int>(Impl::state().waiting.size()); }

