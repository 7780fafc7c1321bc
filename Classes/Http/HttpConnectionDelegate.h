// The engine-facing side of the static game-server client: the one object
// the error dialog's buttons, its closing animation and the frame clock of
// the silent resends call back, each call handed straight to HttpConnection.
//
//   HttpConnectionDelegate* d = HttpConnectionDelegate::instance();
//   UtilFunc::getMenuItemCommonButton(0, false, d, menu_selector(HttpConnectionDelegate::clickRetry));
//   kite::CallFunc::create(d, callfunc_selector(HttpConnectionDelegate::closeEndRetry));
//   HttpConnectionDelegate::startClock();   // tick runs every frame until no resend is due
//
// One instance for the process, never destroyed (the engine keeps raw
// pointers to it in menus, actions and the scheduler). Game thread only.
#pragma once
#include "engine/Ref.h"

class HttpConnectionDelegate : public kite::Ref {
public:
    static HttpConnectionDelegate* instance();

    // Dialog buttons.
    void clickCancel(kite::Ref* sender);
    void clickRetry(kite::Ref* sender);
    void clickDebug(kite::Ref* sender);
    // Ends of the closing animation (modes 0, 1 and 2).
    void closeEndCancel();
    void closeEndRetry();
    void closeEndDebug();

    // Frame clock of the silent resends: tick(dt) on the director's
    // scheduler while started; startClock is idempotent.
    static void startClock();
    static void stopClock();
    static bool clockRunning();
    void tick(float dt);

private:
    HttpConnectionDelegate() = default;
};
