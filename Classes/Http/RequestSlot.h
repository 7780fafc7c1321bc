// One of the game-server client's ten request slots: what a request in
// flight needs to be delivered, resent or shown in a dialog.
//
//   RequestSlot& s = state.slots[3];            // inside the client (tests: HttpConnectionTestPeer::slot)
//   if (s.busy) log(s.url, s.lastStatus);
//
// Owned by HttpConnection and touched on the game thread only. A freed slot
// keeps its URL, method and last status (the error report of a dialog still
// reads them); only busy, the body copy, the request object, a due resend,
// the target and the callback are cleared. A slot waiting for a silent
// resend is busy with no request object and retryIn >= 0.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Http/HttpConnectionAsync.h"
#include "Http/HttpResultKind.h"
#include "engine/Ref.h"
#include "zephra/base/net/WebRequest.h"

struct RequestSlot {
    bool busy = false;
    bool autoRetry = false;            // failures are retried silently
    int32_t retriesLeft = 0;           // -1: without limit
    char url[256] = {};                // what the slot shows: the URL cut to 255 characters
    std::unique_ptr<char[]> bodyCopy;  // the whole body, for resending; null without one
    std::unique_ptr<HttpConnectionAsync> request;  // the current attempt; deleting it detaches its transfer
    zephraBase::Net::WebRequest::tagMETHOD method = static_cast<zephraBase::Net::WebRequest::tagMETHOD>(0);
    HttpResultKind resultKind = HttpResultKind_Text;
    int32_t lastStatus = 0;            // HTTP status of the attempt, or -1 / -2 / -3 after a transfer error
    kite::SEL_CallFuncO callback = nullptr;
    kite::Ref* target = nullptr;       // not retained: callers cancel before they go
    bool spareFlag = false;            // kept for the caller; never read

    std::string fullUrl;               // the URL every attempt is sent to, uncut
    uint32_t generation = 0;           // the current attempt's; 0 without one
    float retryIn = -1;                // seconds until the silent resend; -1: none is due
    int32_t silentResends = 0;         // silent resends after a bad status so far (the back-off)
    bool indicator = false;            // the caller asked for the busy indicator (a refused request's Retry)
};
