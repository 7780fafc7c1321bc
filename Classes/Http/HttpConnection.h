// The game-server client: every scene's requests go through here.
//
//   // the screens' form: a text reply, the busy indicator, the error dialog on failure
//   HttpConnection::request(this, WebRequest::kPOST, "users/sessions", body.c_str(), this,
//                           callfuncO_selector(StartScene::onSession));
//   HttpConnection::requestUrl(this, WebRequest::kPOST, finishUrl.c_str(), body.c_str(), this,
//                              callfuncO_selector(SceneBattle::onFinish));   // a URL a reply named
//   void StartScene::onSession(kite::Ref* o) { const char* text = static_cast<kite::String*>(o)->getCString(); }
//   void StartScene::termScene() { HttpConnection::cancel(); }   // nobody is called after this
//
//   // every flag spelled out: silent retries, at most 3 resends, then the callback gets "{ error: code=%d}"
//   HttpConnection::connect(this, WebRequest::kGET, url, nullptr, this, callfuncO_selector(My::onList),
//                           HttpResultKind_Data, false /*indicator*/, true /*autoRetry*/, false, 3);
//
//   // blocking: the caller frees the result with std::free
//   int length = 0, status = 0;
//   char* bytes = HttpConnection::connect_s(WebRequest::kGET, url, nullptr, &length, &status, true, false);
//
// An asynchronous request takes the next of ten slots (in ring order) and
// runs on the worker; its status and bytes come back through the shell's
// posting class. Only status 200 reaches the callback with the reply: a
// text request gets an autoreleased kite::String, a data request an
// r4CCData (length + 1 bytes, the last one zero, tag 200) that the callback
// owns and releases, always. Every other outcome (another status, no
// answer, a transfer error, a reply over 0x4FFFFF bytes) is a failure:
// - a request with silent retries is sent again (a bad status: at once the
//   first time, then after 0.5 s doubling up to 8 s; a transfer error:
//   after 2.0 s, on the director's clock) until its retries are used up;
//   then its callback gets "{ error: code=%d}" with the last status or error
//   code (an r4CCData of those bytes with tag 0 for a data request, which
//   the callback owns as well);
// - any other request sends the player to an error page (307, 418, 503) or
//   shows the error dialog on the owner node: Cancel drops every request
//   and restarts at a new start scene, Retry sends the same request again.
//   One dialog is shown at a time; later failures wait for it in order.
//   While no owner node is recorded (another request's reply forgot it)
//   the scene on the screen becomes the owner and shows it, so a callback
//   never takes an error for a reply; a request nobody waits for any more
//   (after cancel) is freed without a dialog.
//
// Game thread only (checked in debug builds), except the diagnostic post
// registered by registerLogSender, which runs on whichever thread logs, and
// the blocking forms, which run on the calling thread. Statics live until
// the process ends. The steps behind the interface (the reply path, the
// failure rules, the dialog) are private: the request objects, the dialog's
// delegate and the tests' peer reach them.
#pragma once
#include <cstdint>
#include <string>

#include "Http/HttpResultKind.h"
#include "Http/RequestSlot.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "zephra/base/net/WebRequest.h"

class HttpConnection {
public:
    typedef zephraBase::Net::WebRequest::tagMETHOD Method;

    static constexpr int kSlotCount = 10;
    static constexpr unsigned kMaxUrlLength = 1023;  // a joined URL is cut to this
    static constexpr int kIndicatorTag = -9998;
    static constexpr int kIndicatorZOrder = 999;
    // The slot of a request refused because every slot is busy (what the
    // current slot reads while that request's dialog is shown).
    static constexpr int kRingFull = -1;
    // The error dialog: a window tagged kDialogTag on the owner node at z
    // kDialogZOrder, its button menu tagged kDialogMenuTag.
    static constexpr int kDialogTag = -9995;
    static constexpr int kDialogMenuTag = -9994;
    static constexpr int kDialogZOrder = 999;
    // Silent resends: after a transfer error, and the back-off after a bad
    // status (the first resend goes at once).
    static constexpr float kErrorResendDelay = 2.0f;
    static constexpr float kStatusResendFirstDelay = 0.5f;
    static constexpr float kStatusResendMaxDelay = 8.0f;

    // ---- the screens' requests
    // A text request to the game server (gameData::Get_HostUrl() + path)
    // with the busy indicator and no silent retries (a failure shows the
    // error dialog or page); spare set, retries -1. False when not sent.
    static bool request(kite::Node* node, Method method, const char* path, const char* body, kite::Ref* target,
                        kite::SEL_CallFuncO callback);
    // The same to a full URL.
    static bool requestUrl(kite::Node* node, Method method, const char* url, const char* body, kite::Ref* target,
                           kite::SEL_CallFuncO callback);

    // ---- asynchronous requests
    // base + path joined (cut to kMaxUrlLength), then the form below.
    static bool connect(kite::Node* node, Method method, const char* base, const char* path, const char* body,
                        kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator,
                        bool autoRetry, bool spare, int retries);
    // node: the calling scene node (becomes the owner of the indicator and
    // the dialogs when none is recorded; only then is the indicator shown);
    // body: JSON text or null; retries: silent retries allowed (-1 without
    // limit). False when the request was not sent (every slot busy).
    static bool connect(kite::Node* node, Method method, const char* url, const char* body, kite::Ref* target,
                        kite::SEL_CallFuncO callback, HttpResultKind kind, bool indicator, bool autoRetry,
                        bool spare, int retries);

    // A reply that reached its callback but cannot be used (it fails the
    // caller's checks) goes the way of a failed request: the error dialog
    // for status 400 on the owner node (node becomes it when none is
    // recorded), whose Retry sends this request again with the screens'
    // defaults (text, indicator on, no silent retry, retries -1) and whose
    // Cancel restarts at a new start scene.
    static void refuseReply(kite::Node* node, Method method, const char* url, const char* body, kite::Ref* target,
                            kite::SEL_CallFuncO callback);

    // ---- blocking requests (the calling thread waits for the whole exchange)
    // The reply bytes in a zero-terminated buffer of *length + 1 bytes the
    // caller frees with std::free; null with *status 404 when no response
    // came. A reply without body gives "{ error:error Content Length = 0 }"
    // with the real status and *length 0. raw and spare change nothing: the
    // buffer is the same either way.
    static char* connect_s(Method method, const char* url, const char* body, int* length, int* status, bool raw,
                           bool spare);
    // The same, and *announced gets the reply's Content-Length (-1 when it
    // gave none), so a caller can tell a cut body from a whole one.
    static char* connect_s(Method method, const char* url, const char* body, int* length, int* status,
                           int64_t* announced);
    // The reply is read and dropped.
    static void connect(Method method, const char* url, const char* body);
    static void connect(Method method, const char* base, const char* path, const char* body);

    // Makes the blocking POST to the game server the diagnostic log's sender
    // (its "errors" lines). A line logged while that post runs on the same
    // thread is not posted again, so a failing post cannot recurse.
    static void registerLogSender();

    // ---- cancellation: the requests run on and free their slots, but nobody is told
    // Every busy slot loses its target and callback; the owner is forgotten.
    // The error dialog (if any) is taken down and the slots that waited for
    // it are freed: nobody is left to answer for them.
    static void cancel();
    // Only the busy slots with this target and this callback; forgetOwner
    // also forgets the owner.
    static void cancel(kite::Ref* target, kite::SEL_CallFuncO callback, bool forgetOwner);
    // Every busy slot aimed at target, whatever its callback; the owner is
    // forgotten when it is target (a scene going away).
    static void cancel(kite::Ref* target);
    // The node the indicator and the dialogs go on (retained while
    // recorded); forgetOwner releases it, for a node that goes away first.
    static kite::Node* getOwnerNode();
    static void forgetOwner();
    // The callback may still be called on target: a busy slot holds them,
    // or an error dialog is shown or waits (its Retry sends its request
    // again, a refused one included).
    static bool mayStillCall(kite::Ref* target, kite::SEL_CallFuncO callback);

    // ---- busy indicator: a node tagged kIndicatorTag at (160, 240), z 999
    // The node is the busy animation, looping; the animation kit sits above
    // the client, so it installs the factory that makes it at start-up
    // (BusyIndicator::install). Without a factory, or when it gives null (the
    // animation could not be loaded), an empty node stands in.
    typedef kite::Node* (*IndicatorFactory)();
    static void setIndicatorFactory(IndicatorFactory factory);
    // Adds one to node (a null node: nothing), after removing the owner's.
    static void setIndicator(kite::Node* node);
    // Removes the owner's indicator, if any.
    static void removeIndicator();

    // ---- envelope encoding (no request or reply of the game uses it)
    // "none" for null.
    static void setZP159Key(const char* key);
    static const char* getZP159Key();
    // {"data": <the body encoded>, "encoded": "true"}.
    static std::string jsonEncode(const char* body);
    // The decoded data of an envelope; any other text comes back unchanged.
    static std::string jsonDecode(const char* reply);
    // The "data" text of an envelope as it stands; "" when there is none.
    static std::string getJsonData(const char* reply);
    // The text's bytes mixed with the key (when one other than "none" is
    // held) and written in the rb64 alphabet; decoding reverses it. This
    // hides nothing from anyone who has the client: it is a wire format,
    // not a protection.
    static std::string stringEncodeZP159(const std::string& text);
    static std::string stringDecodeZP159(const std::string& text);

private:
    friend class HttpConnectionAsync;     // the reply path
    friend class HttpConnectionDelegate;  // the dialog's buttons and ends, the resend clock
    friend struct HttpConnectionTestPeer;
    struct Impl;                          // state and shared steps of the client's sources

    // ---- the reply path (posted handlers of the request objects)
    // The attempt is still the slot's current one (busy, same generation).
    static bool isCurrentAttempt(int slot, uint32_t generation);
    static void rcvStatusCodeImpl(int slot, int status);
    // bytes: length bytes, the last one zero; read during the call only.
    static void rcvBodyDataImpl(int slot, const unsigned char* bytes, unsigned length);
    static void rcvErrorImpl(int slot, int code);

    // ---- failures and slot upkeep
    // Where every request that does not end with status 200 goes, with the
    // busy indicator already removed: status is the reply's HTTP status (0
    // when no answer came) or a transfer error (-1, -2, -3); slot kRingFull
    // with 400 is the request connect just refused because all slots are
    // busy (nothing was sent). Silent resend, breakRetry or setRetryPopup.
    static void failRequest(int slot, int status);
    // Gives up: the slot's caller gets "{ error: code=%d}" with its last
    // status (a data request an r4CCData of the text's bytes, no zero, tag
    // 0, which the callback owns), the owner is forgotten, the slot freed
    // before the call.
    static void breakRetry(int slot);
    // Page or dialog by status: 307, 418 and 503 free the slot and open
    // "errors/e307", "errors/e418" or "maintenance.html" of the game server
    // in the web page scene (307 also drops a stored quest resume); 400 and
    // every status not named here (0, -1, -2, -3 ...) a dialog with Cancel
    // and Retry; 401, 404 and 500 one with Cancel only. Without an owner
    // node the running scene's layer becomes the owner (a detached slot, or
    // nothing on the screen: the slot is freed, nobody told). While a dialog
    // is shown a dialog failure waits.
    static void setRetryPopup(int slot, int status);
    // The silent resend of a slot whose delay is over: a new attempt when
    // the slot is still busy and waiting for one.
    static void rcvAutoretry(int slot);
    // The resend clock: lowers every due delay by dt and resends the slots
    // that are due; false when no resend is due any more.
    static bool stepResends(float dt);
    // A new attempt for a busy slot: the current request object (if any) is
    // deleted and a new one sends the slot's method, full URL and body copy.
    static bool startAttempt(int slot);
    // Clears busy and drops the body copy, the request object, a due
    // resend, the target and the callback; the URL, method and last status
    // stay.
    static void freeSlot(int slot);
    // Frees every slot, takes down the dialog, drops the failures waiting
    // for it and clears the static state (owner, next slot, current slot,
    // dialog status).
    static void resetHttp();

    // ---- the error dialog
    // The ask window (UtilFunc::makeAskWindow) with the buttons calling
    // HttpConnectionDelegate's selectors, added to the owner node at z
    // kDialogZOrder; null without an owner node.
    static kite::Node* initAskDialog(int tag, int menuTag, const char* title, const char* text, const char* label1,
                                     kite::SEL_MenuHandler selector1, const char* label2,
                                     kite::SEL_MenuHandler selector2);
    // Cancel: the dialog's slot is freed; close mode 0.
    static void clickCancel(kite::Ref* sender);
    // Retry: close mode 1.
    static void clickRetry(kite::Ref* sender);
    // No button of the dialog: close mode 2.
    static void clickDebug(kite::Ref* sender);
    // The closing animation (0.3 s back into the centre), then the end of
    // the mode. Taps after the first are ignored.
    static void menuSelClose(int mode);
    // Cancel end: drops a stored quest resume (kept after a 401), sends the
    // 404 report, resetHttp, and a new start scene replaces the running one.
    static void menuSelCloseEnd1();
    // Retry end: the dialog goes, the indicator comes back and the request
    // the dialog was shown for is sent again (its retries unchanged).
    static void menuSelCloseEnd2();
    // Debug end: the dialog goes and its caller gets the error text as from
    // breakRetry.
    static void menuSelCloseEnd3();
    // Blocking POST of text to the game server's "notification"; the reply
    // is read and dropped.
    static void Send_ErrorReport(const char* text);

    // ---- state
    // A slot index outside 0 to 9 reads an always-free slot.
    static const RequestSlot& slot(int index);
    static int getNextSlot();
    // The slot and the status of the dialog shown now (of the last one
    // after it closed).
    static int getCurrentSlot();
    static int getDialogStatus();
    // The window of the dialog shown now; null when none is.
    static kite::Node* getDialog();
    // Failures waiting for the dialog shown now.
    static int getWaitingDialogs();
};
