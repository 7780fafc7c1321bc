// The point exchange's flow: the list request and its downloads, the
// per-frame request modes, building the shop once, the exchange with its
// confirmation and reply, "more" and the ways back. The views are built in
// SceneExchangeViews.cpp.
#include "Scene/SceneExchange.h"

#include <cstdlib>

#include "Common/PrintMsg.h"
#include "Common/SystemVoiceInfo.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Screenshot.h"
#include "engine/String.h"

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneExchange");

constexpr float kStripLimit = 320;

}  // namespace

SceneExchange::SceneExchange() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

SceneExchange::~SceneExchange() {
    removeDownloadLayer();
    // A screen replaced without its termScene (or from inside another
    // reply's callback) must not be called back once it is gone.
    HttpConnection::cancel(this);
}

// ---------------------------------------------------------------- accessors

kite::Node* SceneExchange::getTop() const {
    // The layers are created by initScene2, so until the first download has finished this returns
    // null, as do the accessors that go through it. Callers test the result instead of relying on
    // the mode.
    kite::Node* layer = getChildByTag(kLayerTop);
    return layer ? layer->getChildByTag(kTagTop) : nullptr;
}

kite::Node* SceneExchange::getPanel(int tag) const {
    kite::Node* layer = getChildByTag(kLayerTop);
    return layer ? layer->getChildByTag(tag) : nullptr;
}

ExchangeScrollViewMenu* SceneExchange::getList() const {
    kite::Node* top = getTop();
    return top ? dynamic_cast<ExchangeScrollViewMenu*>(top->getChildByTag(kTagList)) : nullptr;
}

SpriteButton* SceneExchange::getPanelButton(int panelTag) const {
    kite::Node* panel = getPanel(panelTag);
    return panel ? dynamic_cast<SpriteButton*>(panel->getChildByTag(kTagPanelButton)) : nullptr;
}

r4StatusBar* SceneExchange::getHeader() const {
    kite::Node* bars = getChildByTag(kLayerBars);
    return bars ? dynamic_cast<r4StatusBar*>(bars->getChildByTag(kTagHeader)) : nullptr;
}

GlobalFotter* SceneExchange::getFooter() const {
    kite::Node* bars = getChildByTag(kLayerBars);
    return bars ? dynamic_cast<GlobalFotter*>(bars->getChildByTag(kTagFooter)) : nullptr;
}

CardDetail* SceneExchange::getCardDetail() const {
    kite::Node* layer = getChildByTag(kLayerDetail);
    return layer ? dynamic_cast<CardDetail*>(layer->getChildByTag(kTagDetail)) : nullptr;
}

// The layer's opacity is itself the state, there is no separate flag: setDimmed writes
// kDarkOpacity or 0, and anything above 0 counts as dimmed here. A missing layer reads as not
// dimmed.
bool SceneExchange::isDimmed() const {
    auto* dark = dynamic_cast<kite::LayerColor*>(getChildByTag(kLayerDark));
    return dark && dark->getOpacity() > 0;
}

// Resolves the tab's rows through tabRows_, which holds indexes into offers_ and not offers. With
// tabRows_ = {4, 7} the result is copies of offers_[4] and offers_[7], in that order.
std::vector<SceneExchange::HTTP_INFO_REWARD> SceneExchange::getTabOffers() const {
    std::vector<HTTP_INFO_REWARD> out;
    for (int row : tabRows_) out.push_back(offers_[static_cast<size_t>(row)]);
    return out;
}

// selected_ is a position in the current tab, not in offers_, so it takes two steps: with
// selected_ = 1 and tabRows_ = {4, 7} the offer is offers_[7]. A negative or too large position,
// or an empty tab, gives null. The pointer leads into offers_ and must not be kept past
// httpResponseTop, which replaces that vector.
const SceneExchange::HTTP_INFO_REWARD* SceneExchange::selectedOffer() const {
    if (selected_ < 0 || static_cast<size_t>(selected_) >= tabRows_.size()) return nullptr;
    return &offers_[static_cast<size_t>(tabRows_[static_cast<size_t>(selected_)])];
}

// ---------------------------------------------------------------- entry and exit

void SceneExchange::initScene() {
    setColor({0, 0, 0});
    setOpacity(255);
    const int list = SystemVoiceInfo::listOf(SceneExchangeRules::kVoiceCategory, SceneExchangeRules::kVoiceCharacter);
    // Taken before the list is requested, because resourceDownload later queues these voices along
    // with the offers' files, and the greeting, confirm and result voices are chosen from the same
    // list.
    shopVoices_ = gameData::getInstance()->systemVoices.lists[list];
    httpStartTop();
    schedule(schedule_selector(SceneExchange::updateScene));
}

void SceneExchange::termScene() {
    // The flag turns a second call into a no-op, so the lock is not ended and the request not
    // cancelled twice.
    if (terminated_) return;
    terminated_ = true;
    setVisible(false);
    unschedule(schedule_selector(SceneExchange::updateScene));
    if (locked_) touchLock_->endInteractionExclusiveControl();
    locked_ = false;
    removeDownloadLayer();
    HttpConnection::cancel(this);
}

void SceneExchange::backScene(kite::Ref*) { SceneRoutes::replace(SceneId::BattleArena); }

// Clearing the pointer at the end makes repeated calls harmless. That is needed because termScene
// and the destructor both come here, and resourceDownload calls it before it starts a new queue.
void SceneExchange::removeDownloadLayer() {
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
}

// ---------------------------------------------------------------- the list

void SceneExchange::httpStartTop() {
    // In MODE_WAIT updateScene does nothing, so the frames before the reply neither start a
    // download nor move the arrows. The reply ends the wait by setting MODE_LIST.
    requestMode_ = MODE_WAIT;
    HttpConnection::request(this, WebRequest::kGET, "battle_arena_point_exchange", nullptr, this,
                            callfuncO_selector(SceneExchange::httpResponseTop));
}

void SceneExchange::httpResponseTop(kite::Ref* reply) {
    // A missing reply or one that is not a string becomes a null text for parseTop. Whatever it
    // returns replaces both balance and offers, and the mode moves on in either case.
    auto* text = dynamic_cast<kite::String*>(reply);
    SceneExchangeRules::TopReply top = SceneExchangeRules::parseTop(text ? text->getCString() : nullptr);
    balance_ = top.point;
    offers_ = std::move(top.offers);
    // The callback just stores data and sets the mode; the download itself starts from updateScene
    // on a later frame.
    requestMode_ = MODE_LIST;
}

void SceneExchange::resourceDownload() {
    removeDownloadLayer();
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    // The queue is derived from offers_ and shopVoices_, so both must be filled before this runs.
    // It is rebuilt in full on a reload too, since the offers may have changed.
    for (const SceneExchangeRules::Download& d : SceneExchangeRules::downloadsOf(offers_, shopVoices_))
        downloadLayer_->Add_QueueRequest(d.type, d.name.c_str());
    downloadLayer_->start();
    downloadLayer_->setPosition(kite::Vec2(0, 0));
    addChild(downloadLayer_, kZDownload);
}

// Each frame handles one mode and returns, so a change of mode takes effect on the next frame.
void SceneExchange::updateScene(float) {
    switch (requestMode_) {
        case MODE_LIST:
            resourceDownload();
            requestMode_ = MODE_DOWNLOAD;
            return;
        case MODE_DOWNLOAD: {
            // Without a queue there is nothing to wait for, so a null layer counts as done and the
            // scene cannot hang in this mode.
            const int end = downloadLayer_ ? downloadLayer_->checkEnd() : DownloadQueueState_Done;
            if (end == DownloadQueueState_Cancelled) {
                removeDownloadLayer();
                // The mode must leave MODE_DOWNLOAD here: the queue is now null, which the next
                // frame would take for a finished download, and it would go on to build the shop
                // while the scene is being left.
                requestMode_ = MODE_WAIT;
                backScene();
                return;
            }
            if (end != DownloadQueueState_Done) return;
            removeDownloadLayer();
            // The first pass builds the layers, bars and music once. Later passes keep them and
            // rebuild just the strip from the new offers, on the tab shown before.
            if (!initialised_) {
                initialised_ = true;
                initScene2();
                const std::string voice = SceneExchangeRules::greetingVoice(shopVoices_, lrand48());
                // The random number lets the rules vary the greeting; an empty name means no voice
                // is played.
                if (!voice.empty()) AppSoundPlayer::playVOICE(voice.c_str());
                toExchangeTop();
            } else {
                createExchangeTopItemScroll(rememberedTab_);
                backExchangeTop();
            }
            requestMode_ = MODE_SHOW;
            kite::markMoment("exchange-shop");  // a run's touch script waits for it
            return;
        }
        case MODE_SHOW: {
            kite::Node* top = getTop();
            if (!top) return;
            kite::Node* boxes[4];
            // Tags 2 to 5: the two arrows in boxes[0] and boxes[1], the end marks in boxes[2] and
            // boxes[3].
            for (int i = 0; i < 4; ++i) boxes[i] = top->getChildByTag(kBoxArrowFirst + i);
            if (ExchangeScrollViewMenu* list = getList()) {
                list->scrollProc(kStripLimit, static_cast<int>(tabRows_.size()), boxes[0], boxes[1], boxes[2], boxes[3]);
            } else {
                // With no strip there is nothing to scroll to, so the two arrows are hidden here;
                // the end marks are left as they are.
                for (int i = 0; i < 2; ++i)
                    if (boxes[i]) boxes[i]->setVisible(false);
            }
            return;
        }
        default:
            return;
    }
}

// ---------------------------------------------------------------- building the shop

void SceneExchange::initScene2() {
    setTouchEnabled(true);
    for (int i = 0; i < kLayers; ++i) {
        // A layer that already exists is kept, so its children are not lost. The index serves as
        // both z order and tag, which is why the kLayer constants also fix what is drawn over
        // what.
        if (getChildByTag(i)) continue;
        if (kite::LayerColor* layer = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0))) addChild(layer, i, i);
    }
    createExchangeTopItem();
    if (kite::Node* detailLayer = getChildByTag(kLayerDetail)) {
        if (CardDetail* detail = CardDetail::create()) {
            detail->createUI(CardDetail::kCloseOnly, this, menu_selector(SceneExchange::closeFairyDetail));
            detailLayer->addChild(detail, 0, kTagDetail);
        }
    }
    visibleCardInfo(true, 0);
    kite::Node* bars = getChildByTag(kLayerBars);
    // The footer is created before the header because the header takes it as the target of its
    // refresh callback; it joins the tree afterwards, at z 1 over the header's 0.
    GlobalFotter* footer = GlobalFotter::create(this);
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(1, false, false);
        if (footer) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
        header->Set_BackButton(this, menu_selector(SceneExchange::backScene));
        if (bars) bars->addChild(header, 0, kTagHeader);
    }
    if (footer && bars) {
        bars->addChild(footer, 1, kTagFooter);
        footer->Create_UI();
    }
    // Hidden while the shop is put together; toExchangeTop, called right after this in the same
    // frame, shows the bars.
    if (bars) bars->setVisible(false);
    AppSoundPlayer::playBGM(kMusic);
}

void SceneExchange::toExchangeTop() {
    for (int tag : {kLayerTop, kLayerBars})
        if (kite::Node* layer = getChildByTag(tag)) layer->setVisible(true);
    if (kite::Node* result = getChildByTag(kLayerResult)) result->setVisible(false);
    setDimmed(false);
}

// Undoes what an exchange changed, after the strip has been rebuilt: confirmExchangeYES hid the
// shop layer, and httpResponseExchange showed the result page and pointed the header's back button
// at reloadTop. Anything new that the exchange path hides or redirects has to be restored here as
// well.
void SceneExchange::backExchangeTop() {
    setDimmed(false);
    if (kite::Node* layer = getChildByTag(kLayerTop)) layer->setVisible(true);
    if (kite::Node* top = getTop()) setBalanceLabel(top, kTagBalance);
    visibleCardInfo(true, selected_);
    closePopup();
    if (kite::Node* result = getChildByTag(kLayerResult)) result->setVisible(false);
    if (CardDetail* detail = getCardDetail()) detail->moveOut();
    if (r4StatusBar* header = getHeader()) header->Set_BackButton(this, menu_selector(SceneExchange::backScene));
}

void SceneExchange::moreChange(kite::Ref*) {
    // The result page's buttons are switched off before the request, so a second tap on "more"
    // cannot send another one while the first is on its way.
    if (kite::Node* result = getChildByTag(kLayerResult))
        if (auto* menu = dynamic_cast<kite::Menu*>(result->getChildByTag(kTagResultMenu))) menu->setTouchEnabled(false);
    httpStartTop();
}

void SceneExchange::reloadTop(kite::Ref* sender) {
    if (requestMode_ != MODE_SHOW) return;  // a reload already on its way
    moreChange(sender);
}

// ---------------------------------------------------------------- the exchange

bool SceneExchange::rewardItemCanBuy(const HTTP_INFO_REWARD& offer) const {
    return SceneExchangeRules::rewardItemCanBuy(offer, balance_);
}

void SceneExchange::selectExchange(kite::Ref*) {
    WidgetSound::playSE(kSeOpen);
    const HTTP_INFO_REWARD* offer = selectedOffer();
    // The open sound has already played when these checks run, so a tap on an offer that cannot be
    // bought is still heard. An open popup blocks a second one.
    if (!offer || !rewardItemCanBuy(*offer) || getPopup()) return;
    setDimmed(true);
    openPopup(*offer);
    const bool card = SceneExchangeRules::checkType(offer->content_type) == 0;
    const std::string voice = SceneExchangeRules::confirmVoice(shopVoices_, card);
    if (!voice.empty()) AppSoundPlayer::playVOICE(voice.c_str());
}

void SceneExchange::confirmExchangeYES(kite::Ref*) {
    const HTTP_INFO_REWARD* offer = selectedOffer();
    if (!offer || !getPopup()) return;
    const int32_t id = offer->id;
    // Kept for the result page, because the reply overwrites balance_. With 500 points and a reply
    // of 380, balanceBefore_ stays 500 while balance_ becomes 380.
    balanceBefore_ = balance_;
    closePopup();
    if (kite::Node* layer = getChildByTag(kLayerTop)) layer->setVisible(false);
    const std::string path = SceneExchangeRules::exchangePath(id);
    HttpConnection::request(this, WebRequest::kPOST, path.c_str(), nullptr, this,
                            callfuncO_selector(SceneExchange::httpResponseExchange));
    // Header and footer stay dead until the reply, so the player cannot leave through them while
    // the exchange is undecided. httpResponseExchange switches them on again before it looks at
    // the reply, so that a bad reply does not leave them locked.
    setBarsTouch(false);
    requestMode_ = MODE_WAIT;
}

void SceneExchange::confirmExchangeNO(kite::Ref*) { closePopup(); }

void SceneExchange::httpResponseExchange(kite::Ref* reply) {
    setBarsTouch(true);
    if (r4StatusBar* header = getHeader()) header->Set_ButtonVisible(true, true);
    auto* text = dynamic_cast<kite::String*>(reply);
    HTTP_INFO_EXCHANGE_RESULT result;
    if (!SceneExchangeRules::parseResult(text ? text->getCString() : nullptr, result)) {
        // Nothing says what the exchange did: the shop is asked again and
        // shows whatever balance and stock the server holds now.
        Print_Msg(2, kSource, __LINE__, "exchange reply without point and content type: the shop reloads");
        httpStartTop();
        return;
    }
    // Needed for the way back: reloadTop ignores taps outside MODE_SHOW, so with the mode left at
    // MODE_WAIT the header's back button would do nothing on the result page.
    requestMode_ = MODE_SHOW;
    // Stored before the page is built, because createExchangeResult takes no arguments and has to
    // find the result in the member.
    result_ = result;
    createExchangeResult();
    if (kite::Node* page = getChildByTag(kLayerResult)) page->setVisible(true);
    const std::string voice = SceneExchangeRules::resultVoice(shopVoices_, lrand48());
    if (!voice.empty()) AppSoundPlayer::playVOICE(voice.c_str());
    balance_ = result_.point;
    if (kite::Node* top = getTop()) setBalanceLabel(top, kTagBalance);
    // From the result page, back returns to a freshly loaded shop instead of leaving for the arena
    // hub; backExchangeTop puts the normal handler back once the reload is done.
    if (r4StatusBar* header = getHeader()) header->Set_BackButton(this, menu_selector(SceneExchange::reloadTop));
    kite::markMoment("exchange-result");
}

void SceneExchange::setBarsTouch(bool on) {
    if (r4StatusBar* header = getHeader()) header->setTouchEnabled(on ? 1 : 0);
    if (GlobalFotter* footer = getFooter()) footer->setTouchEnabled(on ? 1 : 0);
}

void SceneExchange::setDimmed(bool on) {
    if (auto* dark = dynamic_cast<kite::LayerColor*>(getChildByTag(kLayerDark))) dark->setOpacity(on ? kDarkOpacity : 0);
}

}  // namespace mivet
