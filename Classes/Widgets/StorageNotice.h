// The storage message shown over a screen: the device could not keep a
// file (Common/StorageMessage). One window of the ask-window kind with the
// message and a single OK button that closes it; the screen under it goes
// on (nothing waits for the button).
//
//   if (!saved && StorageMessage::lastWasStorage()) StorageNotice::show(this);
//   StorageNotice* n = StorageNotice::find(this);   // the one shown, or null
//
// At most one per host: showing it again while one is up changes nothing.
// Owned by the host node (a child tagged kTag at z kZOrder). Game thread
// only.
#pragma once
#include "engine/Layer.h"

class StorageNotice : public kite::Layer {
public:
    static constexpr int kTag = -9993;
    static constexpr int kWindowTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kZOrder = 1000;
    static constexpr int kOkMessage = 13;  // the OK label of the message table ("OK" without one)

    // Adds the notice to host and opens it; the one already shown when
    // there is one; null without a host or when the window cannot be made.
    static StorageNotice* show(kite::Node* host);
    static StorageNotice* find(kite::Node* host);

    // The OK button: the window closes and the notice leaves its host.
    void close(kite::Ref* sender);
    kite::Node* getWindow() const { return getChildByTag(kWindowTag); }

private:
    void closed();
    bool closing_ = false;
};
