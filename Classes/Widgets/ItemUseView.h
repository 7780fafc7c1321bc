// The recovery-item dialog a screen opens when the player lacks stamina (to
// start a stage or a bath) or AP (to enter an arena battle). It asks the
// game server for the player's recovery items of that kind; when the player
// is still short it shows up to three of them with their stock, the time to
// the next full natural recovery and a way to the shop page.
//
//   ItemUseView* view = ItemUseView::create();
//   addChild(view, 200, kTagItemUse);
//   view->needAp = 30;
//   view->usedCallback = {this, callfunc_selector(SceneArena::onApRecovered)};
//   view->closedCallback = {this, callfunc_selector(SceneArena::onItemUseClosed)};
//   view->start(ItemUseView::ITEM_USE_TYPE_AP, this, header);
//   ...
//   removeChildByTag(kTagItemUse);   // the owner removes it after it closed
//
// Stamina items are used one at a time through a confirmation and a result
// dialog. AP items are picked into a queue (the AP shown rises at once,
// within the maximum) and sent one request after the other when the player
// presses use. The AP picked stays inside the dialog: the player record
// takes the server's "after_status_point" of each use, and closing without
// using leaves it as it was. A use reply without "after_status_point"
// keeps the value the record had.
//
// On close the dialog runs usedCallback when the AP use button was pressed,
// closedCallback on every other close (nothing used, a stamina item used,
// enough stamina or AP already, a list the server could not give); a
// callback with a null target or function is skipped. When the list shows
// enough already, the parent's touches are given back before the callback
// runs (it may open a modal of its own); every other close runs the
// callback first. Failed requests are
// the client's business (its error dialog: Retry or back to the title), so
// a failed list never reaches the dialog as "no items".
//
// Buying (an item out of stock that the shop sells) leaves for the shop page
// ("shops" on the game server, through UtilFunc::callWebView) after the
// current screen's teardown (its termScene, which cancels its requests), as
// the template's replace would run it.
//
// Touches: from start until it closes, only the item window (tag 30000)
// under the parent layer takes touches; while a use is being sent nothing
// in the dialog does. The lock on the parent is given back on close, and
// also when the view leaves the tree or is destroyed still holding it.
// Texts from the message table (1088, 1150-1155) are filled through
// MessageFormat with built-in fallbacks; an item name is only ever copied.
//
// Node tags on the view: 100 the dimming layer (black, alpha 100), 30000 the
// item window, 30001 the stamina use dialog or the result dialog. In the
// item window: 1000 the countdown, 1001 the value, 20000 + s the stock of
// slot s. Autoreleased, owned by the parent it is added to; the parent, the
// header and the callback targets are not retained and must outlive the
// dialog's use of them (the parent is kept alive while its lock is held).
// Game thread only.
#pragma once
#include <string>
#include <vector>

#include "Common/ItemInfo.h"
#include "engine/Layer.h"
#include "zephra/base/scene/ZPInteractionControl.h"

class r4StatusBar;
namespace kite {
class LabelTTF;
}

class ItemUseView : public kite::Layer {
public:
    enum ItemUseType { ITEM_USE_TYPE_STAMINA = 0, ITEM_USE_TYPE_AP = 1 };

    struct HTTP_RECOVERY_ITEM {
        int id = 0;
        int count = 0;        // the player's stock
        std::string name;
        bool saleable = false;
        int recover = 0;      // what one item restores
        ItemInfo info;        // master record of the id (its picture name)
    };
    struct Callback {
        kite::Ref* target = nullptr;
        kite::SEL_CallFunc func = nullptr;
    };

    // ---- node tags and layout rows
    static constexpr int kTagDark = 100;
    static constexpr int kTagWindow = 30000;
    static constexpr int kTagDialog = 30001;
    static constexpr int kTagCountdown = 1000;
    static constexpr int kTagValue = 1001;
    static constexpr int kTagStock = 20000;     // + slot
    static constexpr int kTagResultFrame = 2100;
    static constexpr int kTagResultMenu = 2101;
    static constexpr int kRowApUse = 13;
    static constexpr int kRowApUseOff = 12;
    static constexpr int kRowStaminaClose = 19;
    static constexpr int kRowApClose = 20;
    static constexpr int kSlots = 3;
    static const int kUseRow[kSlots];       // 10, 6, 2
    static const int kBuyRow[kSlots];       // 9, 5, 1
    static const int kNoStockRow[kSlots];   // 11, 7, 3
    static const int kPictureRow[kSlots];   // 8, 4, 0
    static constexpr int kItemSE = 19;
    static constexpr int kPopupSE = 13;

    // Null on failure.
    static ItemUseView* create();
    ~ItemUseView() override;
    void onExit() override;

    // Set by the owner before start.
    Callback usedCallback;
    Callback closedCallback;
    int needAp = 0;
    int needStamina = 0;

    // Asks for the items of the kind, takes the parent's touch (when a
    // parent is given) and starts the per-frame countdown.
    void start(int kind, kite::Layer* parentLayer, r4StatusBar* statusBar);
    // The countdown: the time to the recovery end, refreshed every frame.
    void update(float dt) override;
    static bool checkBuyItem(const HTTP_RECOVERY_ITEM& item) { return item.saleable; }
    static void setOffset(kite::Node* node, float dy);

    // ---- the rules, callable without a dialog
    // One pick of an AP item: with stock and AP below its maximum, the item
    // joins the queue, its stock drops by one and the AP shown rises by its
    // recover value, held within 0 and the maximum. False (nothing
    // changed) otherwise.
    static bool pickAp(int& shownAp, int maxAp, HTTP_RECOVERY_ITEM& item, std::vector<HTTP_RECOVERY_ITEM>& queue);
    // The countdown text for the seconds left: two blanks below 1 s, else
    // message 1155 with the hours and the minutes.
    static std::string countdownText(long remaining);

    // ---- state
    int getKind() const { return kind_; }
    const std::vector<HTTP_RECOVERY_ITEM>& getItems() const { return items_; }
    const std::vector<HTTP_RECOVERY_ITEM>& getApQueue() const { return apQueue_; }
    int getShownAp() const { return shownAp_; }
    long getRecoveryEndTime() const { return recoveryEnd_; }
    bool isApUsed() const { return apUsed_; }
    bool isStaminaDialogOpen() const { return staminaDialog_; }
    bool holdsParentLock() const { return parentLockHeld_; }

private:
    void httpItemList(kite::Ref* reply);
    void httpItemUse();
    void httpItemUseReply(kite::Ref* reply);
    void createWindow();
    void updateWindow();
    void removeWindow();
    void removeDialog();
    void createUseDialog();
    void createResultDialog();
    void pushButton(kite::Ref* item);
    void pushUseDailog(kite::Ref* item);
    void pushResultOk(kite::Ref* item);
    // Window or dialog out to the right, then the step.
    void slideOut(int tag, kite::SEL_CallFunc then);
    void addDark();
    kite::Layer* addSlidingLayer(int tag);
    // Closing: the dimming layer, the countdown, the node, the exit
    // callback, the parent's touch.
    void close(int tag);
    void releaseParentLock();
    int& shownValue();
    int maxValue() const;

    zephraBase::ZPInteractionControl<void> parentLock_;
    zephraBase::ZPInteractionControl<void> dialogLock_;
    bool staminaDialog_ = false;
    bool apUsed_ = false;
    bool updateScheduled_ = false;
    bool parentLockHeld_ = false;
    bool dialogLockHeld_ = false;
    r4StatusBar* statusBar_ = nullptr;
    kite::Layer* parent_ = nullptr;
    int kind_ = ITEM_USE_TYPE_STAMINA;
    std::vector<HTTP_RECOVERY_ITEM> items_;
    HTTP_RECOVERY_ITEM current_;
    std::vector<HTTP_RECOVERY_ITEM> apQueue_;
    size_t apQueueIndex_ = 0;
    int shownAp_ = 0;        // the AP the window shows, picks included
    int shownStamina_ = 0;
    long recoveryEnd_ = 0;
    kite::Node* apUseButton_ = nullptr;  // the item of row 13 in the AP window
};
