/*
 * The object comes back autoreleased, so a holder has to retain it.
 */
#include "Animation/SSPartState.h"

SSPartState* SSPartState::create() {
    auto* s = new SSPartState();
    s->autorelease();
    return s;
}
