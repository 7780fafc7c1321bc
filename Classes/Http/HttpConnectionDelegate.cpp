/*
 * Forwards engine callbacks, which need an object and a member selector, to HttpConnection's
 * static functions. The clock is a scheduled tick on the shared instance: startClock sets it going
 * and tick stops it as soon as stepResends returns false, so a later resend needs startClock
 * again.
 */
#include "Http/HttpConnectionDelegate.h"

#include "Http/HttpConnection.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

HttpConnectionDelegate* HttpConnectionDelegate::instance() {
    static HttpConnectionDelegate* d = new HttpConnectionDelegate();
    return d;
}

void HttpConnectionDelegate::clickCancel(kite::Ref* sender) { HttpConnection::clickCancel(sender); }
void HttpConnectionDelegate::clickRetry(kite::Ref* sender) { HttpConnection::clickRetry(sender); }
void HttpConnectionDelegate::clickDebug(kite::Ref* sender) { HttpConnection::clickDebug(sender); }
// The numbers run one ahead of the closing modes: mode 0 ends in menuSelCloseEnd1, mode 2 in
// menuSelCloseEnd3.
void HttpConnectionDelegate::closeEndCancel() { HttpConnection::menuSelCloseEnd1(); }
void HttpConnectionDelegate::closeEndRetry() { HttpConnection::menuSelCloseEnd2(); }
void HttpConnectionDelegate::closeEndDebug() { HttpConnection::menuSelCloseEnd3(); }

void HttpConnectionDelegate::startClock() {
    kite::Scheduler* s = kite::Director::getInstance()->getScheduler();
    if (s->isScheduled(schedule_selector(HttpConnectionDelegate::tick), instance())) return;
    // Interval 0 with kRepeatForever gives a tick every frame until it is unscheduled.
    s->schedule(schedule_selector(HttpConnectionDelegate::tick), instance(), 0, kite::kRepeatForever, 0, false);
}

void HttpConnectionDelegate::stopClock() {
    kite::Director::getInstance()->getScheduler()->unschedule(schedule_selector(HttpConnectionDelegate::tick),
                                                             instance());
}

bool HttpConnectionDelegate::clockRunning() {
    return kite::Director::getInstance()->getScheduler()->isScheduled(
        schedule_selector(HttpConnectionDelegate::tick), instance());
}

void HttpConnectionDelegate::tick(float dt) {
    if (!HttpConnection::stepResends(dt)) stopClock();
}
