/*
 * Puts a one-button storage message over a host node and takes it away again. show builds the
 * notice around an ask window whose button calls close; close plays the closing animation and then
 * closed removes the notice. The host's child tag is the only record that one is up.
 */
#include "Widgets/StorageNotice.h"

#include <new>

#include "Common/StorageMessage.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "engine/kite.h"

StorageNotice* StorageNotice::find(kite::Node* host) {
    return host ? dynamic_cast<StorageNotice*>(host->getChildByTag(kTag)) : nullptr;
}

StorageNotice* StorageNotice::show(kite::Node* host) {
    if (!host) return nullptr;
    if (StorageNotice* shown = find(host)) return shown;
    StorageNotice* notice = new (std::nothrow) StorageNotice();
    if (!notice || !notice->init()) {
        delete notice;
        return nullptr;
    }
    notice->autorelease();
    const char* ok = r4MessageManager::Get_Message(kOkMessage);
    kite::Layer* window =
        UtilFunc::makeAskWindow(kWindowTag, kMenuTag, StorageMessage::title(), StorageMessage::text(),
                                ok && *ok ? ok : "OK", notice, menu_selector(StorageNotice::close), nullptr, nullptr,
                                nullptr);
    // The notice is already autoreleased, so the pool frees it.
    if (!window) return nullptr;
    notice->addChild(window);
    host->addChild(notice, kZOrder, kTag);
    window->setVisible(true);
    window->setPosition(160, 240);
    window->runAction(UtilFunc::askWindowOpening());
    return notice;
}

void StorageNotice::close(kite::Ref*) {
    // Further taps during the closing animation must not start a second sequence.
    if (closing_) return;
    closing_ = true;
    kite::Node* window = getWindow();
    // A window that is not running would not play the animation, so the notice goes at once.
    if (!window || !window->isRunning()) {
        closed();
        return;
    }
    window->stopAllActions();
    window->runAction(kite::Sequence::create(UtilFunc::askWindowClosing(),
                                             kite::CallFunc::create(this, callfunc_selector(StorageNotice::closed)),
                                             nullptr));
}

void StorageNotice::closed() { removeFromParentAndCleanup(true); }
