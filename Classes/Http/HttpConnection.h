// The game-server client: every scene's requests go through here.
//
//   // asynchronous: the reply reaches onReply on the game thread
//   HttpConnection::connect(this, WebRequest::kPOST, gameData::Get_HostUrl().c_str(), "users/sessions",
//                           body.c_str(), this, callfuncO_selector(StartScene::onSession),
//                           HttpResultKind_Text, true /*indicator*/, false /*autoRetry*/, false, -1);
//   void StartScene::onSession(kite::Ref* o) { const char* text = static_cast<kite::String*>(o)->getCString(); }
//   void StartScene::termScene() { HttpConnection::cancel(); }   // nobody is called after this
//
//   // blocking: the caller frees the result with std::free
//   int length = 0, status = 0;
//   char* bytes = HttpConnection::connect_s(WebRequest::kGET, url, nullptr, &length, &status, true, false);
//
// An asynchronous request takes the next of ten slots (in ring order) and
// runs on the worker; its status and bytes come back through the shell's
// posting class. Only status 200 reaches the callback: a text request gets
// an autoreleased kite::String, a data request an r4CCData (length + 1
// bytes, the last one zero, tag 200) that the callback owns and releases,
// always. Every other outcome (another status, no answer, a transfer error,
// a reply over 0x4FFFFF bytes) goes to failRequest, where retries and
// dialogs take over.
//
// Game thread only, except the diagnostic post registered by
// registerLogSender, which runs on whichever thread logs. Statics live
// until the process ends.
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
    // failRequest's slot for a request refused because every slot is busy.
    static constexpr int kRingFull = -1;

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

    // ---- blocking requests (the calling thread waits for the whole exchange)
    // The reply bytes in a zero-terminated buffer of *length + 1 bytes the
    // caller frees with std::free; null with *status 404 when no response
    // came. A reply without body gives "{ error:error Content Length = 0 }"
    // with the real status and *length 0. raw and spare change nothing: the
    // buffer is the same either way.
    static char* connect_s(Method method, const char* url, const char* body, int* length, int* status, bool raw,
                           bool spare);
    // The reply is read and dropped.
    static void connect(Method method, const char* url, const char* body);
    static void connect(Method method, const char* base, const char* path, const char* body);

    // Makes the blocking POST to the game server the diagnostic log's sender
    // (its "errors" lines). A line logged while that post runs on the same
    // thread is not posted again, so a failing post cannot recurse.
    static void registerLogSender();

    // ---- cancellation: the requests run on and free their slots, but nobody is told
    // Every busy slot loses its target and callback; the owner is forgotten.
    static void cancel();
    // Only the busy slots with this target and this callback; forgetOwner
    // also forgets the owner.
    static void cancel(kite::Ref* target, kite::SEL_CallFuncO callback, bool forgetOwner);

    // ---- busy indicator: a node tagged kIndicatorTag at (160, 240), z 999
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
    // with 400 is a request that was refused because all slots are busy
    // (nothing was sent). A failed slot's callback is not called. Retries
    // and dialogs are decided here; until they exist the failure is logged
    // and the slot freed.
    static void failRequest(int slot, int status);
    // A new attempt for a busy slot: the current request object (if any) is
    // deleted and a new one sends the slot's method, full URL and body copy.
    static bool startAttempt(int slot);
    // Clears busy and drops the body copy, the request object, the target
    // and the callback; the URL, method and last status stay.
    static void freeSlot(int slot);
    // Frees every slot and clears the static state (owner, next slot,
    // current slot, dialog status).
    static void resetHttp();
    // Forgets (and releases) the owner node.
    static void forgetOwner();

    // ---- state
    // A slot index outside 0 to 9 reads an always-free slot.
    static const RequestSlot& slot(int index);
    // The node the indicator and the dialogs go on; retained while recorded.
    static kite::Node* getOwnerNode();
    static int getNextSlot();
    static int getCurrentSlot();
    static int getDialogStatus();
};
