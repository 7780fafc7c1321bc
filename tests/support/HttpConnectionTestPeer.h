// The tests' view of the game-server client's private side: its slots and
// dialog state, its reset, and the dialog's buttons pressed without a touch.
//
//   HttpConnectionTestPeer::resetHttp();                      // a clean client for the next case
//   EXPECT_TRUE(HttpConnectionTestPeer::slot(0).busy);
//   HttpConnectionTestPeer::clickRetry(nullptr);              // as the dialog's Retry button
//
// Game thread, like the client.
#pragma once
#include "Http/HttpConnection.h"

struct HttpConnectionTestPeer {
    static const RequestSlot& slot(int index) { return HttpConnection::slot(index); }
    static int getNextSlot() { return HttpConnection::getNextSlot(); }
    static int getCurrentSlot() { return HttpConnection::getCurrentSlot(); }
    static int getDialogStatus() { return HttpConnection::getDialogStatus(); }
    static kite::Node* getDialog() { return HttpConnection::getDialog(); }
    static int getWaitingDialogs() { return HttpConnection::getWaitingDialogs(); }
    static void resetHttp() { HttpConnection::resetHttp(); }
    static void clickCancel(kite::Ref* sender) { HttpConnection::clickCancel(sender); }
    static void clickRetry(kite::Ref* sender) { HttpConnection::clickRetry(sender); }
    static void clickDebug(kite::Ref* sender) { HttpConnection::clickDebug(sender); }
};
