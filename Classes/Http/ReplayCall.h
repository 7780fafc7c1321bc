// A call that changes the player's state on the game server (a battle's
// start or finish, a stage's start or finish, a deck save, an exchange, a
// job's or the bath's start or finish), kept on the device from before it
// is sent until its reply has been taken in. A restart or the error
// dialog's Retry sends the kept bytes again, unchanged, never a newly built
// call; the game server answers a repeat of a call it has answered with
// its first reply and changes nothing (devserver/ReplayRule.h), so a call
// interrupted anywhere counts exactly once.
//
//   // 1. keep the call, 2. save the screen's own state that says "sent,
//   //    reply awaited", 3. send what was kept:
//   ReplayCall::store(ReplayCall::kBattleFinish, WebRequest::kPOST, finishUrl, body.c_str());
//   saveBattle(RESTORE_BATTLE_WON);
//   ReplayCall::send(this, ReplayCall::kBattleFinish, this, callfuncO_selector(SceneBattle::onFinish));
//
//   void SceneBattle::onFinish(kite::Ref* reply) {
//       ...take the reply in, save the state that holds it...
//       ReplayCall::forget(ReplayCall::kBattleFinish);   // only once that save held
//   }
//
//   // after a restart, where the screen's resume state says "sent, reply awaited":
//   if (ReplayCall::pending(ReplayCall::kBattleFinish)) ReplayCall::send(this, ReplayCall::kBattleFinish, this, cb);
//   // anywhere else a kept call of the screen never left: ReplayCall::forget(name)
//
//   // a screen with no state of its own between keeping and sending:
//   ReplayCall::call(this, "deck_save", WebRequest::kPOST, url, body.c_str(), this, cb);
//
// A screen that uses it must: name its call (a plain file name part, one
// name per call that can be outstanding); keep the call before it saves
// the state that says the call went out, and send only what was kept; on
// a restart in that state send the kept call instead of building one; take
// the reply in and save the state that holds it before it forgets the
// call; answer a reply it cannot use with refuse (the dialog's Retry sends
// the kept bytes again); give its devserver route the replay rule.
//
// Each call is one small file in the documents directory ("call_<name>.rd",
// written through the atomic replace). A kept call lives until forget, or
// until the resume it belongs to is dropped: the start-up without a resume
// and the error dialog's Cancel (except after a 401) forget every kept call.
// A file that cannot be read back counts as no kept call (and is removed).
// The requests go through HttpConnection::requestUrl (text reply, busy
// indicator, the error dialog on failure).
//
// Game thread only (the files are shared by every screen).
#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "zephra/base/net/WebRequest.h"

class ReplayCall {
public:
    typedef zephraBase::Net::WebRequest::tagMETHOD Method;

    // The battle's calls.
    static constexpr const char* kBattleStart = "battle_start";
    static constexpr const char* kBattleFinish = "battle_finish";
    // The longest body kept; a longer one is sent without being kept.
    static constexpr size_t kMaxBody = 1024 * 1024;

    struct Stored {
        Method method = zephraBase::Net::WebRequest::kPOST;
        std::string url;   // the full URL
        std::string body;
        bool hasBody = false;  // false: sent without a body
    };

    // Keeps the call under name, replacing any kept one. False, with the
    // old file (if any) left as it was, when the name is not plain, the URL
    // is empty, the body is longer than kMaxBody or the file cannot be
    // written (noted through StorageMessage).
    static bool store(const char* name, Method method, const std::string& url, const char* body);
    // The kept call of name; false when none is kept or its file is damaged.
    static bool load(const char* name, Stored& out);
    static bool pending(const char* name);
    // Sends the kept call of name, as kept. False when none is kept or
    // nothing was sent (every request slot busy: the client's dialog shows).
    static bool send(kite::Node* node, const char* name, kite::Ref* target, kite::SEL_CallFuncO callback);
    // store, then send what was kept. When it cannot be kept the call is
    // sent all the same, as built (the player's action is not refused for
    // want of space; the failure is noted for the screen to tell). False
    // when nothing was sent.
    static bool call(kite::Node* node, const char* name, Method method, const std::string& url, const char* body,
                     kite::Ref* target, kite::SEL_CallFuncO callback);
    // A reply to the kept call that the caller cannot use: the client's
    // status-400 dialog, whose Retry sends the kept call again to the same
    // callback and whose Cancel restarts at a new start scene. False when
    // none is kept.
    static bool refuse(kite::Node* node, const char* name, kite::Ref* target, kite::SEL_CallFuncO callback);
    // Drops the kept call of name (nothing when none is kept).
    static void forget(const char* name);
    // Drops every kept call.
    static void forgetAll();
    // The file of name in the documents directory; empty for a name that
    // is not plain.
    static std::string fileOf(const char* name);
};
