/*
 * Lets the player spend recovery items on stamina or AP. start() asks the server for the items,
 * and the reply either closes the view or opens the item window. Stamina goes through an ask
 * dialog, one request and a result dialog; AP collects taps in a queue and sends it one request at
 * a time once the use button is pressed. Each layer slides out before the next method replaces it.
 * parentLock_ holds the parent's touches while the view is up, dialogLock_ the view's own while
 * requests are out, and close() ends both.
 */
#include "Widgets/ItemUseView.h"

#include <algorithm>
#include <cstdio>

#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UserProfile.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/String.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"
#include "engine/kite.h"

// The index is the item slot. A row number is also the tag of the button made from it, so
// pushButton finds the slot by searching these arrays; they have to match the rows of both layout
// files.
const int ItemUseView::kUseRow[kSlots] = {10, 6, 2};
const int ItemUseView::kBuyRow[kSlots] = {9, 5, 1};
const int ItemUseView::kNoStockRow[kSlots] = {11, 7, 3};
const int ItemUseView::kPictureRow[kSlots] = {8, 4, 0};

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Widgets/ItemUseView");
constexpr float kDown = -16;          // rows of buttons and pictures sit 16 lower
constexpr float kStockDown = -12;
constexpr float kPictureHeight = 60;
// The Part gives the texts and pictures no z order: over every layout row.
constexpr int kTextZ = 200;
constexpr uint8_t kDarkOpacity = 100;
const kite::Color3B kValueColour{255, 102, 153};
const kite::Color3B kStockColour{26, 230, 248};
const kite::Color3B kCountdownColour{255, 228, 0};
const kite::Color3B kResultColour{126, 255, 0};

// The message texts and the built-in forms used when a text's placeholders
// do not fit.
constexpr int kMsgStock = 1088;
constexpr int kMsgApHint = 1150;
constexpr int kMsgStaminaShort = 1151;
constexpr int kMsgApShort = 1152;
constexpr int kMsgUseAsk = 1153;
constexpr int kMsgUseStock = 1154;
constexpr int kMsgCountdown = 1155;
const char* const kStockFallback = "持有數：%d個";
const char* const kUseAskFallback = "要使用「%s」嗎？";
const char* const kCountdownFallback = "距離完全回復 %d小時%02d分";

std::string stockText(int count) {
    return MessageFormat::fill(r4MessageManager::Get_Message(kMsgStock), kStockFallback, {count});
}

// The format must take exactly one int. The longest result of the forms used here, \"/%d\" with a
// negative ten-digit value, is 12 characters and fits the buffer.
std::string number(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

kite::LabelTTF* placeLabel(kite::Node* parent, kite::LabelTTF* l, const kite::Vec2& at, const kite::Vec2& anchor,
                           int tag) {
    // Callers pass the result of create() straight in, so a label that could not be made comes
    // back as null and they skip its colour.
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    if (tag == -1)
        parent->addChild(l, kTextZ);
    else
        parent->addChild(l, kTextZ, tag);
    return l;
}

kite::LabelTTF* label(kite::Node* parent, const std::string& text, float size, const kite::Vec2& at,
                      const kite::Vec2& anchor, int tag = -1) {
    return placeLabel(parent, kite::LabelTTF::create(text.c_str(), "Arial", size), at, anchor, tag);
}

kite::LabelTTF* boxLabel(kite::Node* parent, const std::string& text, float size, const kite::Size& box,
                         kite::TextAlignment h, kite::VerticalTextAlignment v, const kite::Vec2& at,
                         const kite::Vec2& anchor, int tag = -1) {
    return placeLabel(parent, kite::LabelTTF::create(text.c_str(), "Arial", size, box, h, v), at, anchor, tag);
}

// A layout row's frame position: its centre's x minus half its width, and
// its centre's y minus half the frame's height plus dy.
kite::Vec2 framePosition(const OrderTable& table, int row, float frameHeight, float dy) {
    // For a centre of (160, 200), a row 280 wide, a frame 100 high and dy -8 the result is (20,
    // 142).
    const kite::Point c = table.Get_Position(row);
    return kite::Vec2(c.x - table.Data[row].w / 2, c.y - frameHeight / 2 + dy);
}

kite::Sprite* itemPicture(const ItemUseView::HTTP_RECOVERY_ITEM& item, float height) {
    kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_ITEM, item.info.thumbImage.c_str());
    // One factor for both axes keeps the picture's proportions; a picture without height keeps its
    // own scale, as the division needs a height above 0.
    if (s && s->getContentSize().height > 0) s->setScale(height / s->getContentSize().height);
    return s;
}

}  // namespace

// ---- rules ------------------------------------------------------------------------------

bool ItemUseView::pickAp(int& shownAp, int maxAp, HTTP_RECOVERY_ITEM& item, std::vector<HTTP_RECOVERY_ITEM>& queue) {
    // A tap counts only while the item is in stock and the shown AP is below the maximum. It
    // changes the shown total, the slot's count and the queue, not the user's record, which waits
    // for the server's answers.
    if (item.count <= 0 || shownAp >= maxAp) return false;
    queue.push_back(item);
    item.count -= 1;
    // The sum is made in 64 bits and then held between 0 and the maximum: 90 shown, 30 recovered
    // and a maximum of 100 give 100.
    long long ap = static_cast<long long>(shownAp) + item.recover;
    shownAp = static_cast<int>(std::max(0LL, std::min(static_cast<long long>(maxAp), ap)));
    return true;
}

std::string ItemUseView::countdownText(long remaining) {
    // A time already reached gives blanks, which clear the label without a message.
    if (remaining < 1) return "  ";
    // Seconds are dropped: 3725 left gives 1 hour and 2 minutes, and 59 left gives 0 and 00.
    return MessageFormat::fill(r4MessageManager::Get_Message(kMsgCountdown), kCountdownFallback,
                               {remaining / 3600, remaining / 60 % 60});
}

void ItemUseView::setOffset(kite::Node* node, float dy) {
    // Null is accepted because callers pass getChildByTag results straight in.
    if (node) node->setPosition(node->getPosition() + kite::Vec2(0, dy));
}

// ---- life ---------------------------------------------------------------------------------

ItemUseView* ItemUseView::create() {
    auto* view = new ItemUseView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    // Three hours from now stands in as the end time until httpItemList stores the server's.
    view->recoveryEnd_ = UtilFunc::getCurrentTime(false) + 10800;
    return static_cast<ItemUseView*>(view->autorelease());
}

ItemUseView::~ItemUseView() {
    // A reply arriving after this point would call into a deleted object, so both kinds of request
    // are cancelled.
    HttpConnection::cancel(this, callfuncO_selector(ItemUseView::httpItemList), false);
    HttpConnection::cancel(this, callfuncO_selector(ItemUseView::httpItemUseReply), false);
    releaseParentLock();
}

void ItemUseView::onExit() {
    // Leaving the tree with the parent's touch still taken would leave the
    // screen dead under a dialog that is gone.
    releaseParentLock();
    kite::Layer::onExit();
}

void ItemUseView::releaseParentLock() {
    // Several ways out lead here (onExit, the destructor, close(), the shop button, a list that
    // needs no item), and the flag makes one end and one release match the one lock and retain
    // from start(). It is cleared first, so a nested call returns at once.
    if (!parentLockHeld_) return;
    parentLockHeld_ = false;
    parentLock_.endInteractionExclusiveControl();
    if (parent_) parent_->release();
}

// Each kind other than AP is treated as stamina, here and in maxValue().
int& ItemUseView::shownValue() { return kind_ == ITEM_USE_TYPE_AP ? shownAp_ : shownStamina_; }

int ItemUseView::maxValue() const {
    const UserProfile& p = gameData::getInstance()->userProfile;
    return kind_ == ITEM_USE_TYPE_AP ? p.maxAp : p.maxStamina;
}

void ItemUseView::start(int kind, kite::Layer* parentLayer, r4StatusBar* statusBar) {
    // Must be set before the reply comes: httpItemList picks the time field and the needed amount
    // by it.
    kind_ = kind;
    parent_ = parentLayer;
    statusBar_ = statusBar;
    // 1. The item list.
    items_.clear();
    picojson::object body;
    JSON::setObject(body, "type", kind == ITEM_USE_TYPE_STAMINA ? "stamina_recover" : "ap_recover");
    const std::string text = JSON::serialize(body);
    HttpConnection::request(this, zephraBase::Net::WebRequest::kPOST, "items/recover_item_list", text.c_str(), this,
                            callfuncO_selector(ItemUseView::httpItemList));
    // 2. Only the item window under the parent takes touches from now on.
    if (parent_ && !parentLockHeld_) {
        // Retained so the parent still exists when the lock is ended. The flag around this keeps a
        // second start() from locking or retaining twice.
        parent_->retain();
        parentLock_.beginInteractionExclusiveControl(true, kTagWindow, parent_);
        parentLockHeld_ = true;
    }
    // The flag keeps one timer however often start() runs; close() reads it to know whether there
    // is one to stop.
    if (!updateScheduled_) {
        schedule(schedule_selector(ItemUseView::update));
        updateScheduled_ = true;
    }
}

void ItemUseView::update(float) {
    // The label is looked up by tag on every tick because the window is removed and rebuilt while
    // the timer runs on. Without a window, as during the dialogs, the tick does nothing.
    kite::Node* window = getChildByTag(kTagWindow);
    auto* countdown = window ? dynamic_cast<kite::LabelTTF*>(window->getChildByTag(kTagCountdown)) : nullptr;
    if (countdown) countdown->setString(countdownText(recoveryEnd_ - UtilFunc::getCurrentTime(false)));
}

// ---- the item list ---------------------------------------------------------------------------

void ItemUseView::httpItemList(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    if (!text) return;
    picojson::object o = JSON::JSONParse(text->getCString());
    if (!o.count("items")) {
        // Not a list (an error text the client let through): close as if
        // nothing was used rather than leave the screen locked.
        Print_Msg(3, kSource, __LINE__, "recover_item_list gave no list");
        close(0);
        return;
    }
    items_.clear();
    for (const picojson::value& v : JSON::getArray(o, "items")) {
        // An entry that is not an object is skipped, so slots follow the usable entries.
        if (!v.is<picojson::object>()) continue;
        const picojson::object& e = v.get<picojson::object>();
        HTTP_RECOVERY_ITEM item;
        item.id = JSON::getInteger(e, "id");
        item.count = JSON::getInteger(e, "count");
        item.name = JSON::getString(e, "name");
        item.saleable = JSON::getBool(e, "saleable");
        item.recover = JSON::getInteger(e, "recover");
        // Looked up by id for the picture's name, which itemPicture reads; the displayed name is
        // the one in the reply.
        item.info = UtilFunc::getItemInfo(item.id);
        items_.push_back(item);
    }
    // An end time, not a length: update() subtracts the current time from it, so both have to be
    // on the same clock.
    recoveryEnd_ = static_cast<long>(
        JSON::getDouble(o, kind_ == ITEM_USE_TYPE_STAMINA ? "stamina_recover_time" : "ap_recover_time"));
    UserProfile& p = gameData::getInstance()->userProfile;
    p.stamina = JSON::getInteger(o, "stamina");
    p.ap = JSON::getInteger(o, "ap");
    // The shown values start level with the record. From here AP taps raise shownAp_ ahead of it.
    shownStamina_ = p.stamina;
    shownAp_ = p.ap;
    if (statusBar_) statusBar_->Update_Status();

    // With 15 stamina and 20 needed the window opens; with 20 it does not. A kind that is neither
    // of the two opens it regardless.
    const bool shortOf = kind_ == ITEM_USE_TYPE_STAMINA ? p.stamina < needStamina
                         : kind_ == ITEM_USE_TYPE_AP    ? p.ap < needAp
                                                        : true;
    if (shortOf) {
        createWindow();
        return;
    }
    // Enough already: the parent's touches come back before the exit
    // callback runs, so a callback that opens a modal of its own keeps it.
    releaseParentLock();
    close(0);
}

// ---- the item window ---------------------------------------------------------------------------

void ItemUseView::addDark() {
    // Added at z 0, below the sliding layers at z 1, so it dims what lies behind them.
    if (kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDarkOpacity), 320, 480))
        addChild(dark, 0, kTagDark);
}

kite::Layer* ItemUseView::addSlidingLayer(int tag) {
    kite::Layer* layer = kite::Layer::create();
    // Callers must check for null; they stop building when there is no layer.
    if (!layer) return nullptr;
    layer->setContentSize(kite::Size(320, 480));
    addChild(layer, 1, tag);
    UtilFunc::setCommonWindowInEaseAction(layer, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    return layer;
}

void ItemUseView::slideOut(int tag, kite::SEL_CallFunc then) {
    kite::Node* node = getChildByTag(tag);
    // With no such layer there is nothing to wait for, so the next step runs at once and the flow
    // goes on.
    if (!node) {
        (this->*then)();
        return;
    }
    // The layer is not removed here; the methods passed as `then` do that themselves when they
    // start.
    UtilFunc::setCommonWindowOutEaseAction(node, kite::CallFunc::create(this, then),
                                           UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

void ItemUseView::createWindow() {
    WidgetSound::playSE(kPopupSE);
    // Reached from the list reply and also from the ask dialog's cancel, so whatever either left
    // behind is taken away first.
    removeChildByTag(kTagDark, true);
    removeChildByTag(kTagDialog, true);
    removeChildByTag(kTagWindow, true);
    // The button belonged to the window just removed, and the pointer does not keep it alive.
    apUseButton_ = nullptr;
    addDark();
    kite::Layer* window = addSlidingLayer(kTagWindow);
    if (!window) return;

    const bool ap = kind_ == ITEM_USE_TYPE_AP;
    const float lift = ap ? 25 : 5;
    OrderTable table;
    if (!table.Load_IniFile(ap ? "enargylost_pos.ini" : "staminalost1_pos.ini"))
        Print_Msg(3, kSource, __LINE__, "no item window layout");
    // Shifts each layout row by lift; the value, message and countdown labels placed by hand below
    // add the same lift, so the two must change together.
    for (int i = 0; i < table.NumData; ++i) table.Data[i].y -= lift;
    // Set after the loop above, so lift does not reach the close button. A button 80 wide gets x
    // 120, the middle of the 320 points. File names have to be replaced before Display_ByType uses
    // the table.
    if (ap) {
        OT_INFO& close = table.Data[kRowApClose];
        std::snprintf(close.Filename, sizeof close.Filename, "%s", "cmm_alert_btn.png");
        close.x = 160 - close.w / 2;
        close.y = 421 + close.h / 2;
        std::snprintf(table.Data[18].Filename, sizeof table.Data[18].Filename, "%s", "lost_baloonp.png");
    } else {
        OT_INFO& close = table.Data[kRowStaminaClose];
        close.x = 160 - close.w / 2;
        close.y = 416 + close.h / 2;
    }
    OrderTableDisplay::Display_ByType(table, window, 1);

    const kite::SEL_MenuHandler push = menu_selector(ItemUseView::pushButton);
    const int closeRow = ap ? kRowApClose : kRowStaminaClose;
    // The row number is passed as the button's tag, and pushButton decides by it. A tag it does
    // not know counts as close, which is how this button works in both layouts.
    if (MenuItemSpriteEx* close = UtilFunc::setButtonOnLayer(window, table.Get_ZOrder(closeRow), closeRow, closeRow)) {
        close->setTarget(this, push);
        close->m_SE = WidgetSound::kCancelSE;
    }
    if (ap) {
        if (MenuItemSpriteEx* use = UtilFunc::setButtonOnLayer(window, table.Get_ZOrder(kRowApUse), kRowApUse, kRowApUse)) {
            use->setTarget(this, push);
            setOffset(use, kDown);
            apUseButton_ = use;
        }
        setOffset(window->getChildByTag(kRowApUseOff), kDown);
        // The use button and its greyed picture share one place, and exactly one is shown: with 3
        // needed and 2 shown it is the picture. updateWindow() swaps them once enough AP is
        // queued.
        const bool enough = shownAp_ >= needAp;
        if (apUseButton_) apUseButton_->setVisible(enough);
        if (kite::Node* off = window->getChildByTag(kRowApUseOff)) off->setVisible(!enough);
    }

    // The two frames.
    const int innerRow = ap ? 16 : 15;
    const float innerHeight = table.Data[innerRow].h + 34;
    if (kite::Layer* inner = UtilFunc::makeWindow2(static_cast<int>(innerHeight))) {
        inner->setPosition(framePosition(table, innerRow, innerHeight, -8));
        window->addChild(inner, ap ? 184 : 185);
    }
    const int outerRow = ap ? 23 : 22;
    const float outerHeight = table.Data[outerRow].h + (ap ? 38 : 22);
    if (kite::Layer* outer = UtilFunc::makeWindow(static_cast<int>(outerHeight), ap ? UtilFunc::COMMON_WINDOW_FRAME_ALERT
                                                                                    : UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        outer->setPosition(framePosition(table, outerRow, outerHeight, ap ? -8.0f : 8.0f));
        window->addChild(outer, ap ? 177 : 178);
    }
    setOffset(window->getChildByTag(ap ? 14 : 13), kDown);
    if (ap)
        label(window, r4MessageManager::Get_Message(kMsgApHint), 11, kite::Vec2(160, 141), kite::Vec2(0.5f, 0.5f));

    // Value, message, countdown.
    if (kite::LabelTTF* value = label(window, number("%d", shownValue()), 14, kite::Vec2(190, 87 + lift),
                                      kite::Vec2(1, 0.5f), kTagValue))
        value->setColor(kValueColour);
    label(window, number("/%d", maxValue()), 14, kite::Vec2(190, 87 + lift), kite::Vec2(0, 0.5f));
    if (kite::LabelTTF* message =
            boxLabel(window, r4MessageManager::Get_Message(ap ? kMsgApShort : kMsgStaminaShort), 11,
                     kite::Size(144, 40), kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter,
                     kite::Vec2(131, 392 + lift), kite::Vec2(0, 1)))
        message->setColor(kite::Color3B(0, 0, 0));
    // Created blank; the update(0) at the end fills it, so the first frame already shows the time.
    if (kite::LabelTTF* countdown = boxLabel(window, "    ", 12, kite::Size(160, 14), kite::kTextAlignmentCenter,
                                             kite::kVerticalTextAlignmentTop, kite::Vec2(132, 323 + lift),
                                             kite::Vec2(0, 1), kTagCountdown))
        countdown->setColor(kCountdownColour);

    // Up to three items.
    const int slots = std::min(kSlots, static_cast<int>(items_.size()));
    for (int s = 0; s < slots; ++s) {
        const HTTP_RECOVERY_ITEM& item = items_[static_cast<size_t>(s)];
        // Stock decides first, then whether the item can be bought. For slot 0 that means row 10
        // (use), 9 (buy) or 11 (neither).
        int row = kNoStockRow[s];
        if (item.count >= 1)
            row = kUseRow[s];
        else if (checkBuyItem(item))
            row = kBuyRow[s];
        OrderTableDisplay::Display_ByIndex(table, window, row);
        // Use and buy rows become buttons under their row tag; the no-stock row stays a plain
        // picture that takes no taps. Both are moved down by the same amount to line up.
        if (row != kNoStockRow[s]) {
            if (MenuItemSpriteEx* button = UtilFunc::setButtonOnLayer(window, table.Get_ZOrder(row), row, row)) {
                button->setTarget(this, push);
                setOffset(button, kDown);
            }
        } else {
            setOffset(window->getChildByTag(row), kDown);
        }

        // The picture's centre is the base for the slot: the name box hangs from 65 above it, and
        // the stock text sits 48 + 12 = 60 below.
        kite::Vec2 at = table.Get_Position(kPictureRow[s]) + kite::Vec2(0, kDown);
        if (kite::Sprite* picture = itemPicture(item, kPictureHeight)) {
            picture->setPosition(at);
            window->addChild(picture, kTextZ);
        }
        boxLabel(window, item.name, 11, kite::Size(59, 50), kite::kTextAlignmentCenter,
                 kite::kVerticalTextAlignmentTop, at + kite::Vec2(0, 65), kite::Vec2(0.5f, 1));
        // The tag carries the slot number, so updateWindow() can find and rewrite this text.
        if (kite::LabelTTF* stock = label(window, stockText(item.count), 11, at + kite::Vec2(0, -48 + kStockDown),
                                          kite::Vec2(0.5f, 0.5f), kTagStock + s))
            stock->setColor(kStockColour);
    }
    update(0);
}

void ItemUseView::updateWindow() {
    kite::Node* window = getChildByTag(kTagWindow);
    // Changes texts and the AP use button in place. Slot buttons are not rebuilt: a slot that
    // falls to 0 keeps its use button, and pickAp refuses further taps.
    if (!window) return;
    if (auto* value = dynamic_cast<kite::LabelTTF*>(window->getChildByTag(kTagValue)))
        value->setString(number("%d", shownValue()));
    if (kind_ == ITEM_USE_TYPE_AP && shownAp_ >= needAp) {
        if (apUseButton_) apUseButton_->setVisible(true);
        if (kite::Node* off = window->getChildByTag(kRowApUseOff)) off->setVisible(false);
    }
    const int slots = std::min(kSlots, static_cast<int>(items_.size()));
    for (int s = 0; s < slots; ++s)
        if (auto* stock = dynamic_cast<kite::LabelTTF*>(window->getChildByTag(kTagStock + s)))
            stock->setString(stockText(items_[static_cast<size_t>(s)].count));
}

void ItemUseView::pushButton(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    for (int s = 0; s < kSlots; ++s) {
        if (tag == kBuyRow[s]) {
            // The shop page replaces the screen, which never runs its
            // termScene on that way out: run it first, as the template's
            // replace would (it cancels the screen's requests).
            const std::string url = gameData::Get_HostUrl() + "shops";
            releaseParentLock();
            if (zephraBase::ZPSceneBaseLayer* left = zephraBase::ZPSceneBaseLayer::current()) left->leave();
            // This way out does not go through close(), so neither owner callback is run from
            // here.
            UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
            return;
        }
        if (tag == kUseRow[s]) {
            if (static_cast<size_t>(s) >= items_.size()) return;
            // A copy, so the dialogs and the request do not depend on the slot or on the window,
            // which is about to go.
            current_ = items_[static_cast<size_t>(s)];
            WidgetSound::playSE(kItemSE);
            if (kind_ == ITEM_USE_TYPE_STAMINA) {
                if (current_.count > 0) {
                    staminaDialog_ = true;
                    slideOut(kTagWindow, callfunc_selector(ItemUseView::createUseDialog));
                }
            } else if (pickAp(shownAp_, maxValue(), items_[static_cast<size_t>(s)], apQueue_)) {
                updateWindow();
            }
            return;
        }
    }
    if (tag == kRowApUse && kind_ == ITEM_USE_TYPE_AP) {
        // Makes close() run usedCallback instead of closedCallback, also when the queue is empty.
        apUsed_ = true;
        // Taken before the first request, so no slot or close button can change the queue while it
        // is being sent.
        dialogLock_.beginInteractionExclusiveControl(true, kTagWindow, this);
        dialogLockHeld_ = true;
        // With nothing to send there will be no reply to close the window, so it is closed from
        // here.
        if (apQueue_.empty()) {
            slideOut(kTagWindow, callfunc_selector(ItemUseView::removeWindow));
            return;
        }
        apQueueIndex_ = 0;
        httpItemUse();
        return;
    }
    // A close button: its menu takes no second tap.
    if (auto* menu = dynamic_cast<kite::Menu*>(item->getParent())) menu->setEnabled(false);
    // AP items tapped but not sent are dropped with the view: the server has not heard of them,
    // and the user's record was not changed.
    slideOut(kTagWindow, callfunc_selector(ItemUseView::removeWindow));
}

// ---- using an item -----------------------------------------------------------------------------

void ItemUseView::httpItemUse() {
    // AP takes the queue entry whose turn it is, stamina the item copied at the tap.
    const int id = kind_ == ITEM_USE_TYPE_AP && apQueueIndex_ < apQueue_.size() ? apQueue_[apQueueIndex_].id
                                                                               : current_.id;
    char path[96];
    std::snprintf(path, sizeof path, "items/%d/use_recover_item.json", id);
    HttpConnection::request(this, zephraBase::Net::WebRequest::kPOST, path, nullptr, this,
                            callfuncO_selector(ItemUseView::httpItemUseReply));
}

void ItemUseView::httpItemUseReply(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    picojson::object o = JSON::JSONParse(text ? text->getCString() : nullptr);
    UserProfile& p = gameData::getInstance()->userProfile;
    // A reference into the user's record, so the assignment below updates it directly.
    int& value = kind_ == ITEM_USE_TYPE_AP ? p.ap : p.stamina;
    // Without the new value the record keeps the one it had.
    if (o.count("after_status_point"))
        value = JSON::getInteger(o, "after_status_point");
    else
        Print_Msg(3, kSource, __LINE__, "use_recover_item gave no after_status_point");
    // AP needs no such line: its shown total was already raised at the taps.
    if (kind_ == ITEM_USE_TYPE_STAMINA) shownStamina_ = p.stamina;
    if (statusBar_) statusBar_->Update_Status();

    if (kind_ == ITEM_USE_TYPE_AP) {
        // The next request goes out only after the last one is answered. A queue of three moves
        // the index 0, 1, 2, and the third reply falls through to closing.
        if (apQueueIndex_ + 1 < apQueue_.size()) {
            ++apQueueIndex_;
            httpItemUse();
            return;
        }
        if (dialogLockHeld_) dialogLock_.endInteractionExclusiveControl();
        // Tells close(), which runs after the slide, that this lock has already been ended.
        dialogLockHeld_ = false;
        slideOut(kTagWindow, callfunc_selector(ItemUseView::removeWindow));
        return;
    }
    if (dialogLockHeld_) dialogLock_.endInteractionExclusiveControl();
    dialogLockHeld_ = false;
    // The result dialog reads the stamina from the record, so it has to come after the update
    // above.
    slideOut(kTagDialog, callfunc_selector(ItemUseView::createResultDialog));
}

void ItemUseView::createUseDialog() {
    WidgetSound::playSE(kPopupSE);
    // The slide left the item window in the tree, so it is removed here with its dark layer before
    // new ones are added.
    removeChildByTag(kTagDark, true);
    removeChildByTag(kTagWindow, true);
    apUseButton_ = nullptr;
    addDark();
    kite::Layer* dialog = addSlidingLayer(kTagDialog);
    if (!dialog) return;
    OrderTable table;
    if (!table.Load_IniFile("staminalost2_pos.ini")) Print_Msg(3, kSource, __LINE__, "no use dialog layout");
    OrderTableDisplay::Display_ByType(table, dialog, 1);
    const kite::SEL_MenuHandler push = menu_selector(ItemUseView::pushUseDailog);
    // Tags 0 and 1 are what pushUseDailog tells use and cancel apart by, and what it finds their
    // menus under.
    if (MenuItemSpriteEx* use = UtilFunc::setButtonOnLayer(dialog, table.Get_ZOrder(0), 0, 0)) use->setTarget(this, push);
    if (MenuItemSpriteEx* cancel = UtilFunc::setButtonOnLayer(dialog, table.Get_ZOrder(1), 1, 1)) {
        cancel->setTarget(this, push);
        cancel->m_SE = WidgetSound::kCancelSE;
    }
    label(dialog,
          MessageFormat::fill(r4MessageManager::Get_Message(kMsgUseAsk), kUseAskFallback, {current_.name}), 12,
          kite::Vec2(160, 358), kite::Vec2(0.5f, 0.5f));
    if (kite::LabelTTF* stock = label(dialog,
                                      MessageFormat::fill(r4MessageManager::Get_Message(kMsgUseStock), kStockFallback,
                                                          {current_.count}),
                                      12, kite::Vec2(160, 205), kite::Vec2(0.5f, 0.5f)))
        stock->setColor(kStockColour);
    // Scaled to the height of the layout's picture row, where the item window uses a fixed height.
    if (kite::Sprite* picture = itemPicture(current_, table.Data[2].h)) {
        picture->setPosition(table.Get_Position(2));
        dialog->addChild(picture, kTextZ);
    }
    const float height = table.Data[6].h + 18;
    if (kite::Layer* frame = UtilFunc::makeWindow(static_cast<int>(height), UtilFunc::COMMON_WINDOW_FRAME_ALERT)) {
        frame->setPosition(framePosition(table, 6, height, 0));
        dialog->addChild(frame, 194);
    }
}

void ItemUseView::pushUseDailog(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    kite::Node* dialog = getChildByTag(kTagDialog);
    if (!item || !dialog) return;
    // Both menus go dead on the first tap; otherwise a second one could send the use again or
    // cancel during it.
    for (int tag : {0, 1})
        if (auto* menu = dynamic_cast<kite::Menu*>(dialog->getChildByTag(tag))) menu->setEnabled(false);
    if (item->getTag() == 0) {
        // Nothing may be pressed while the use is sent.
        dialogLock_.beginInteractionExclusiveControl(true, kTagDark, this);
        dialogLockHeld_ = true;
        httpItemUse();
        return;
    }
    staminaDialog_ = false;
    // Going back rebuilds the window from items_ with no new request; the list is unchanged, as
    // nothing was used.
    slideOut(kTagDialog, callfunc_selector(ItemUseView::createWindow));
}

void ItemUseView::createResultDialog() {
    // The dark layer stays: the ask dialog put it there, and it keeps dimming the screen behind
    // the result until close() removes it.
    removeChildByTag(kTagDialog, true);
    removeChildByTag(kTagWindow, true);
    kite::Layer* dialog = addSlidingLayer(kTagDialog);
    if (!dialog) return;
    kite::Layer* frame = UtilFunc::makeWindow(91, UtilFunc::COMMON_WINDOW_FRAME_ALERT);
    if (!frame) return;
    frame->setPosition(kite::Vec2(19, 242));
    dialog->addChild(frame, 0, kTagResultFrame);
    // The title, numbers and button are placed from the frame's real size, as children of the
    // frame, so they slide with it.
    const kite::Size size = frame->getContentSize();
    if (kite::Sprite* title = OrderTableDisplay::createSprite("lost_stamina_used.png")) {
        title->setPosition(kite::Vec2(size.width / 2, size.height - 20));
        frame->addChild(title);
    }
    const UserProfile& p = gameData::getInstance()->userProfile;
    // The same join as in the item window: the value ends at the centre line and the maximum
    // starts there.
    if (kite::LabelTTF* value = label(frame, number("%d", p.stamina), 12,
                                      kite::Vec2(size.width / 2, size.height - 40), kite::Vec2(1, 0.5f)))
        value->setColor(kResultColour);
    label(frame, number("/%d", p.maxStamina), 12, kite::Vec2(size.width / 2, size.height - 40), kite::Vec2(0, 0.5f));
    if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                      menu_selector(ItemUseView::pushResultOk))) {
        UtilFunc::setCommonButtonSetting(ok);
        ok->setPosition(kite::Vec2(size.width / 2, 25));
        // The null ends the argument list of create().
        if (kite::Menu* menu = kite::Menu::create(ok, nullptr)) {
            menu->setPosition(kite::Vec2(0, 0));
            frame->addChild(menu, 1, kTagResultMenu);
        }
    }
}

void ItemUseView::pushResultOk(kite::Ref* sender) {
    // The menu is switched off so that the slide, and the close() after it, run once.
    if (auto* item = dynamic_cast<kite::Node*>(sender))
        if (auto* menu = dynamic_cast<kite::Menu*>(item->getParent())) menu->setEnabled(false);
    slideOut(kTagDialog, callfunc_selector(ItemUseView::removeDialog));
}

// ---- closing -----------------------------------------------------------------------------------

void ItemUseView::removeWindow() { close(kTagWindow); }

void ItemUseView::removeDialog() { close(kTagDialog); }

void ItemUseView::close(int tag) {
    // The owner's callback may remove this view from its parent.
    retain();
    removeChildByTag(kTagDark, true);
    if (updateScheduled_) {
        unschedule(schedule_selector(ItemUseView::update));
        updateScheduled_ = false;
    }
    // Tag 0 means there is no layer to remove, as when the list reply closes the view before a
    // window was built.
    if (tag) removeChildByTag(tag, true);
    if (dialogLockHeld_) dialogLock_.endInteractionExclusiveControl();
    dialogLockHeld_ = false;
    // apUsed_ is set by the AP use button alone, so a stamina use also ends in closedCallback.
    const Callback& exit = apUsed_ ? usedCallback : closedCallback;
    if (exit.target && exit.func) (exit.target->*exit.func)();
    // The callback runs with the parent still locked, unless the lock was given back earlier. If
    // the callback took this view off the tree, onExit has already released it and this does
    // nothing.
    releaseParentLock();
    // May drop the last reference, so no member can be touched after it.
    release();
}
