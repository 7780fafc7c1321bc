// Inside the game-server client only (its three sources: the requests, the
// retries and dialogs, the envelope): the one set of state behind
// HttpConnection's statics and the steps the sources share.
//
//   HttpConnection::Impl::State& s = HttpConnection::Impl::state();
//   if (HttpConnection::Impl::validSlot(i) && s.slots[i].busy) ...
//
// Game thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Http/HttpConnection.h"
#include "zephra/base/scene/ZPInteractionControl.h"

struct HttpConnection::Impl {
    // A failure that is shown, or waits to be shown, in the error dialog.
    struct Failure {
        int slot = 0;                          // kRingFull: the request in refused
        int status = 0;
        std::unique_ptr<RequestSlot> refused;  // a request connect could not place
    };

    // The dialog shown now. The window and the host are retained while it
    // is shown, and so is the root of the touch lock while the lock holds.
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
        RequestSlot slots[kSlotCount];
        RequestSlot freeSlot;  // what slot() shows for an index out of range
        int currentSlot = 0;
        kite::Node* ownerNode = nullptr;  // retained
        int nextSlot = 0;
        int dialogStatus = 0;
        std::string key = "none";
        uint32_t lastGeneration = 0;
        Dialog dialog;
        std::deque<Failure> waiting;            // dialog failures, oldest first
        std::unique_ptr<RequestSlot> refusing;  // handed from connect to failRequest
        IndicatorFactory indicatorFactory = nullptr;
    };

    // Never destroyed: request objects must not be torn down by static
    // destruction while the worker may still run.
    static State& state();
    static bool validSlot(int i) { return i >= 0 && i < kSlotCount; }
    // base + path, cut to kMaxUrlLength.
    static std::string joinUrl(const char* base, const char* path);
    static void setOwner(kite::Node* node);
    // Retains node into field, releasing what was there.
    static void hold(kite::Node*& field, kite::Node* node);
    // The caller of a request that failed for good hears "{ error: code=%d}";
    // a data object belongs to the callback like any delivered reply.
    static void deliverError(kite::Ref* target, kite::SEL_CallFuncO callback, HttpResultKind kind, int code);

    // Ends the touch lock and takes the window down; the failure it was
    // shown for goes back to the caller. The host stays recorded until the
    // caller lets go of it (showNext may still need it).
    static Failure closeDialog();
    // Frees the slots of the dialog shown now and of every failure waiting
    // for it; nothing is delivered (their callers are gone).
    static void dropDialogs();
    // Shows the dialog of a failure on the owner node (which is set).
    static void showDialog(Failure&& f);
    // Shows the oldest waiting failure that still needs a dialog, on the
    // owner node or, without one, on fallbackHost while it is on the screen,
    // else as askWithoutOwner says.
    static void showNext(kite::Node* fallbackHost);

    // The layer of the scene on the screen (the running holder's), or the
    // running scene itself when it holds none; null when nothing runs.
    static kite::Node* runningHost();
    // For a failure while no owner node is recorded: the running scene
    // becomes the owner, so that the failure is shown as with one (null
    // comes back). Not for a request nobody waits for any more (detached by
    // cancel), nor with nothing on the screen: then why it cannot be asked
    // comes back, for dropUnasked. No callback is called either way: a
    // caller hears of a failure from the dialog, never as a reply.
    static const char* askWithoutOwner(int slot);
    // Frees a failure's slot (or forgets the refused request) without
    // telling anyone, with one log line.
    static void dropUnasked(const Failure& f, const char* why);
};
