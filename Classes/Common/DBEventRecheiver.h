// The one receiver of the "user_cards" reply: it refills the owned cards and
// decks, then calls the waiting owner back. Made on first use and kept for
// the process. Game thread only.
//
// The owner is retained only while its request is in flight: the reply
// releases it after the call, and a request that ends without reaching the
// callback (cancelled with the client's requests, dropped by the error
// dialog's Cancel, or never sent) releases it by the next frame.
#pragma once
#include "engine/Node.h"
#include "engine/Ref.h"

class DBEventRecheiver : public kite::Ref {
public:
    static DBEventRecheiver* getInstance();

    // Replaces any owner still waiting (the earlier one is not called).
    void setOwner(kite::Node* owner, kite::SEL_CallFunc callback);
    // The client's callback: the reply text as a kite::String.
    void callBack(kite::Ref* reply);
    kite::Node* owner() const { return owner_; }
    // Releases the owner once no request of the client is on its way to
    // callBack any more (every frame while an owner is held).
    void watch(float dt);

private:
    void dropOwner();

    kite::Node* owner_ = nullptr;  // retained while set
    kite::SEL_CallFunc callback_ = nullptr;
};
