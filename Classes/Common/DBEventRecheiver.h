// The one receiver of the "user_cards" reply: it refills the owned cards and
// decks, then calls the waiting owner back. Made on first use and kept for
// the process. Game thread only.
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

private:
    kite::Node* owner_ = nullptr;  // retained while set
    kite::SEL_CallFunc callback_ = nullptr;
};
