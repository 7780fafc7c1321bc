// The data exchange's flow: the list request and its downloads, the
// per-frame states, building the shop, the exchange reply and the way back.
// The shop's views and dialogs are built in SceneDataExchangeViews.cpp.
#include "Scene/SceneDataExchange.h"

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/ReplayCall.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/Menu.h"
#include "engine/Screenshot.h"
#include "engine/String.h"

namespace {

using zephraBase::Net::WebRequest;

const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneDataExchange");

constexpr float kStripLimit = 320;

}  // namespace

SceneDataExchange::SceneDataExchange() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

SceneDataExchange::~SceneDataExchange() {
    // Does nothing if termScene has already removed the layer, since the pointer is null by then.
    removeDownloadLayer();
    // A shop replaced without its termScene must not be called back once gone.
    HttpConnection::cancel(this);
}

// ---------------------------------------------------------------- accessors

kite::Node* SceneDataExchange::getInfo() const {
    // The shop layer is built only after the downloads, so these accessors return null before
    // that.
    kite::Node* shop = getShop();
    return shop ? shop->getChildByTag(kTagInfo) : nullptr;
}

ExchangeScrollViewMenu* SceneDataExchange::getList() const {
    kite::Node* shop = getShop();
    // Null also while the shop shows no strip; procMain relies on this to hide the arrows.
    return shop ? dynamic_cast<ExchangeScrollViewMenu*>(shop->getChildByTag(kTagList)) : nullptr;
}

MenuItemSpriteEx* SceneDataExchange::getBuyButton() const {
    kite::Node* shop = getShop();
    // The menu in the shop layer and the button inside it carry the same tag, hence the two
    // lookups.
    kite::Node* menu = shop ? shop->getChildByTag(kTagBuyButton) : nullptr;
    return menu ? dynamic_cast<MenuItemSpriteEx*>(menu->getChildByTag(kTagBuyButton)) : nullptr;
}

kite::Node* SceneDataExchange::getDialog() const {
    // The dialog hangs under its dimming node, so removing the dimming takes the dialog with it.
    kite::Node* dark = getChildByTag(kTagDialogDark);
    return dark ? dark->getChildByTag(kTagDialog) : nullptr;
}

CardDetail* SceneDataExchange::getCardDetail() const { return dynamic_cast<CardDetail*>(getChildByTag(kTagDetail)); }

r4StatusBar* SceneDataExchange::getHeader() const { return dynamic_cast<r4StatusBar*>(getChildByTag(kTagHeader)); }

// ---------------------------------------------------------------- entry and exit

void SceneDataExchange::initScene() {
    state_ = STATE_LIST;
    // The reply only sets a flag and fills the lists. updateScene polls the flag, so the scene is
    // built from the update and not from inside the reply.
    httpStart(HTTP_LIST);
    schedule(schedule_selector(SceneDataExchange::updateScene));
}

void SceneDataExchange::termScene() {
    // Leaving twice is harmless: the second call returns before anything is undone again.
    if (terminated_) return;
    terminated_ = true;
    unschedule(schedule_selector(SceneDataExchange::updateScene));
    unlockTouches();
    removeDownloadLayer();
    HttpConnection::cancel(this);
}

void SceneDataExchange::onBackButton(kite::Ref*) { SceneRoutes::replace(SceneId::MivvetRoom); }

// Callers need not test for a layer, as a null pointer returns at once. The pointer is cleared at
// the end, which getDownloadLayer and updateScene read as no download running.
void SceneDataExchange::removeDownloadLayer() {
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
}

void SceneDataExchange::lockTouches(int tag) {
    // At most one lock is held. Locking again ends the old one first, so each begin is matched by
    // one end and a single unlockTouches frees the touches.
    if (locked_) touchLock_->endInteractionExclusiveControl();
    touchLock_->beginInteractionExclusiveControl(true, tag, this);
    locked_ = true;
}

void SceneDataExchange::unlockTouches() {
    if (locked_) touchLock_->endInteractionExclusiveControl();
    locked_ = false;
}

// ---------------------------------------------------------------- requests

void SceneDataExchange::httpStart(int kind) {
    const std::string base = gameData::Get_HostUrl();
    if (kind == HTTP_LIST) {
        const std::string url = SceneDataExchangeRules::listUrl(base);
        HttpConnection::connect(this, WebRequest::kGET, url.c_str(), nullptr, this,
                                callfuncO_selector(SceneDataExchange::httpResExchangeList), HttpResultKind_Text, true,
                                false, true, -1);
    } else if (kind == HTTP_EXCHANGE) {
        // Kept until its reply is in: the error dialog's Retry sends these
        // very bytes again, which the server answers as the first time.
        const std::string url = SceneDataExchangeRules::exchangeUrl(base, exchanging_.id);
        ReplayCall::call(this, kExchangeCall, WebRequest::kPOST, url, nullptr, this,
                         callfuncO_selector(SceneDataExchange::httpResExchange));
    }
}

void SceneDataExchange::httpResExchangeList(kite::Ref* reply) {
    // Set even when the reply holds no text; parseList then gets null and the flow still moves on.
    listReceived_ = true;
    auto* text = dynamic_cast<kite::String*>(reply);
    SceneDataExchangeRules::parseList(text ? text->getCString() : nullptr, lists_);
}

void SceneDataExchange::httpResExchange(kite::Ref* reply) {
    // The reply is in, so the kept call is dropped whether or not the exchange counts.
    ReplayCall::forget(kExchangeCall);
    auto* text = dynamic_cast<kite::String*>(reply);
    exchangeCounted_ = SceneDataExchangeRules::exchangeReplyCounts(text ? text->getCString() : nullptr);
    if (exchangeCounted_) {
        // Only the shown total is lowered, and never below 0: 500 less a price of 120 shows 380,
        // while 100 less 120 shows 0.
        total_ -= exchanging_.price;
        if (total_ < 0) total_ = 0;
    } else {
        // Nothing says the exchange happened: the total stays and the
        // reloaded shop shows whatever the server holds, without a result.
        Print_Msg(2, kSource, __LINE__, "exchange reply is no JSON object: the total stays, the shop reloads");
    }
    // Set for a counted and an uncounted reply alike, so the list is reloaded in both cases.
    exchangeReceived_ = true;
}

// ---------------------------------------------------------------- states

void SceneDataExchange::updateScene(float) {
    switch (state_) {
        case STATE_LIST:
            // Waits here frame by frame until httpResExchangeList has run.
            if (!listReceived_) return;
            state_ = STATE_DOWNLOAD;
            loadSet();
            return;
        case STATE_DOWNLOAD: {
            // No layer counts as a finished download, so the shop opens.
            const int end = downloadLayer_ ? downloadLayer_->checkEnd() : DownloadQueueState_Done;
            if (end == DownloadQueueState_Cancelled) {
                // Replaced, not pushed: the scene stack stays at one.
                removeDownloadLayer();
                SceneRoutes::replace(SceneId::Mypage);
                return;
            }
            if (end != DownloadQueueState_Done) return;
            removeDownloadLayer();
            state_ = STATE_SHOP;
            startScene();
            kite::markMoment("data-exchange-shop");  // a run's touch script waits for it
            return;
        }
        case STATE_SHOP:
            procMain();
            return;
        case STATE_EXCHANGE:
            if (!exchangeReceived_) return;
            state_ = STATE_RELOAD;
            // The flag is still true from the first list. It has to be cleared before the new
            // request, or the reload state would go on at once with the old offers.
            listReceived_ = false;
            httpStart(HTTP_LIST);
            return;
        case STATE_RELOAD:
            if (!listReceived_) return;
            state_ = STATE_SHOP;
            // The reloaded list is not sent through loadSet again; the shop returns directly with
            // the outcome of the exchange.
            shopBuyExec();
            kite::markMoment("data-exchange-result");
            return;
        default:
            return;
    }
}

void SceneDataExchange::loadSet() {
    // A layer from an earlier call is removed first, because the pointer below is overwritten.
    removeDownloadLayer();
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    for (const SceneDataExchangeRules::Picture& p : SceneDataExchangeRules::downloadsOf(lists_))
        if (!p.name.empty()) downloadLayer_->Add_QueueRequest(p.type, p.name.c_str());
    downloadLayer_->start();
    downloadLayer_->setPosition(kite::Vec2(0, 0));
    addChild(downloadLayer_, kZDownload);
}

SceneDataExchangeRules::Picture SceneDataExchange::getContantFilename(const EXCHANGE_ITEM_INFO& offer,
                                                                      bool small) const {
    return SceneDataExchangeRules::getContantFilename(offer, small);
}

void SceneDataExchange::startScene() {
    total_ = SceneDataExchangeRules::shownTotal(gameData::getInstance()->userRoomCopy[0]);
    setColor({0, 0, 0});
    setOpacity(255);
    setTouchEnabled(true);
    // The shop layer comes first, because the strip and the info panel are its children. The item
    // tab is then filled and its first offer, index 0, is shown.
    createShoplayer();
    updateList(SceneDataExchangeRules::TAB_ITEM);
    setInfo(0);
    // The footer is created before the header because the header's refresh callback points to it.
    // It is added to the scene only further down, and the header also works without one.
    GlobalFotter* footer = GlobalFotter::create(this);
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(1, false, false);
        header->Set_BackButton(this, menu_selector(SceneDataExchange::onBackButton));
        const std::string marquee = gameData::getInstance()->Get_MarqueeText(kMarquee);
        header->Set_TextString(marquee.c_str());
        if (footer) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
        addChild(header, kZHeader, kTagHeader);
    }
    if (footer) {
        addChild(footer, kZFooter, kTagFooter);
        footer->Create_UI();
    }
}

// The shop's work for each frame: it lets the strip scroll and hands it the arrows and end marks
// to manage.
void SceneDataExchange::procMain() {
    kite::Node* shop = getShop();
    ExchangeScrollViewMenu* list = getList();
    if (!shop) return;
    if (!list) {
        // Without a strip there is nothing to scroll, and nobody else would update these four
        // nodes, so they are hidden here.
        for (int tag : {kTagArrowStart, kTagArrowEnd, kTagMarkStart, kTagMarkEnd})
            if (kite::Node* n = shop->getChildByTag(tag)) n->setVisible(false);
        return;
    }
    list->scrollProc(kStripLimit, static_cast<int>(shown_.size()), shop->getChildByTag(kTagArrowStart),
                     shop->getChildByTag(kTagArrowEnd), shop->getChildByTag(kTagMarkStart),
                     shop->getChildByTag(kTagMarkEnd));
}
