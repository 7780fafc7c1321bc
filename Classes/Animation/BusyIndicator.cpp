/*
 * Hooks the indicator into the HTTP client through a captureless lambda, so the client calls
 * create itself when it needs a player.
 */
#include "Animation/BusyIndicator.h"

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Http/HttpConnection.h"

void BusyIndicator::install() {
    HttpConnection::setIndicatorFactory([]() -> kite::Node* { return create(); });
}

SSPlayer* BusyIndicator::create() {
    SSPlayer* player = SSController::load(kSlot, kAnimation, nullptr);
    // The load may give null, which is passed on to the client.
    if (player) player->setLoop(0);
    return player;
}
