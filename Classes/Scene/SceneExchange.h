// The point exchange: the shop where the player spends arena points on
// cards, items and bath items. Three tabs (cards, items, bath items) list
// the server's offers cheapest first in a horizontal strip; a tap shows an
// offer's panel with its price and stock, its exchange button asks for
// confirmation, and a confirmed exchange is posted and answered by a result
// page with the balance before and after, "more" (the shop again, on the
// tab shown before) and back (the arena hub). A shop character greets and
// comments with its voices. The arena hub's shop button, a my-page banner
// and a page command open it; its back button leads to the arena hub.
//
//   SceneRoutes::replace(SceneId::Exchange);
//
// Flow by request mode: 0 waiting for a reply -> 1 the list is in -> 2 its
// pictures, music and voices download (display mode 4) -> 3 the shop shows
// and keeps the strip's arrows and scroll tick up to date. The first pass
// builds the shop (initScene2, music 19, a greeting voice); every reload
// (after "more", the header's back after an exchange, or a reply that does
// not count) rebuilds the remembered tab's strip and returns to the top. A
// cancelled download leaves for the arena hub.
//
// Server: GET "battle_arena_point_exchange" ("point", "exchanges") and
// POST "battle_arena_point_exchange/%d/exchange" with the offer id and no
// body, through the client's request (busy indicator, its own retry and
// cancel dialogs; the scene waits in mode 0 meanwhile). An exchange reply
// counts only when it is an object with a numeric "point" and a text
// "content_type" (SceneExchangeRules::parseResult); any other reply keeps
// the balance, shows no result page, logs one line and reloads the shop.
//
// Node tags. The scene: layers 0 to 4 (tag = z; each a clear colour layer
// of the window): 0 the shop (the top kTagTop, the card panel kTagCardPanel,
// the item panel kTagItemPanel), 1 the result page, 2 the header (-9997, z
// 0) and footer (-9996, z 1), 3 the dimming (black, opacity 128 on, 0 off),
// 4 the card detail panel (tag 2); the confirmation popup kTagPopup (z 999);
// the download queue (z 10000000). The top: the layout's rows by tag, the
// tabs' menu kTagTabs with items tagged by tab number, the on-images 17
// (cards), 18 (items), 19 (bath items), the strip kTagList (z 190), the
// empty-tab message kTagEmpty, the comment kTagComment and the balance
// kTagBalance (z 10000).
//
// Tabs: 0 cards, 1 items, 2 bath items (SceneExchangeRules::Tab); on the
// screen items come first. The remembered tab starts at 1.
//
// Ownership: nodes belong to the tree; the scene owns its touch lock and the
// download queue (allocated with new). Game thread only: update, touches,
// menu, action and reply callbacks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Common/OrderTable.h"
#include "Scene/SceneExchangeRules.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class CardDetail;
class ExchangeScrollViewMenu;
class GlobalFotter;
class ResourcesDownloadLayer;
class SpriteButton;
class r4StatusBar;
namespace kite {
class LabelTTF;
class Layer;
class LayerColor;
}  // namespace kite

namespace mivet {

class SceneExchange : public zephraBase::ZPScene<SceneExchange> {
public:
    static constexpr const char* kSceneName = "mivet::SceneExchange";

    typedef SceneExchangeRules::HTTP_INFO_REWARD HTTP_INFO_REWARD;
    typedef SceneExchangeRules::HTTP_INFO_REWARD_FAIRY HTTP_INFO_REWARD_FAIRY;
    typedef SceneExchangeRules::HTTP_INFO_REWARD_ITEM HTTP_INFO_REWARD_ITEM;
    typedef SceneExchangeRules::HTTP_INFO_REWARD_OVAL HTTP_INFO_REWARD_OVAL;
    typedef SceneExchangeRules::HTTP_INFO_EXCHANGE_RESULT HTTP_INFO_EXCHANGE_RESULT;

    // ---- request modes
    enum { MODE_WAIT = 0, MODE_LIST = 1, MODE_DOWNLOAD = 2, MODE_SHOW = 3 };

    // ---- the scene's children
    static constexpr int kLayerTop = 0, kLayerResult = 1, kLayerBars = 2, kLayerDark = 3, kLayerDetail = 4;
    static constexpr int kLayers = 5;
    static constexpr int kTagPopup = 999;
    static constexpr int kZPopup = 999;
    static constexpr int kZDownload = 10000000;
    static constexpr int kTagHeader = -9997, kTagFooter = -9996;  // in layer 2
    static constexpr int kTagDetail = 2;                          // in layer 4
    static constexpr uint8_t kDarkOpacity = 128;
    // ---- layer 0
    static constexpr int kTagTop = 0;
    static constexpr int kTagCardPanel = 3;
    static constexpr int kTagItemPanel = 4;
    // ---- the top
    static constexpr int kTagList = 100;
    static constexpr int kTagTabs = 110;
    static constexpr int kTagEmpty = 2525;
    static constexpr int kTagComment = 10010;
    static constexpr int kTagBalance = 100221;
    static constexpr int kTagTabOnCard = 17, kTagTabOnItem = 18, kTagTabOnBath = 19;
    static constexpr int kTagTabOffCard = 21, kTagTabOffItem = 22, kTagTabOffBath = 23;
    static constexpr int kBoxArrowFirst = 2;   // boxes 2 to 5: arrows, then end marks
    static constexpr int kBoxMoved = 24;       // moved 33 points down
    static constexpr float kBoxMovedBy = 33;
    // ---- the panels (children of both unless said)
    static constexpr int kTagPanelName = 200, kTagPanelHp = 201, kTagPanelAttack = 202, kTagPanelCost = 203,
                         kTagPanelPrice = 204, kTagPanelStock = 205, kTagPanelPicture = 206,
                         kTagPanelPictureButton = 207, kTagPanelButton = 208;
    static constexpr int kTagRarityFirst = 38;  // rarity r: tag 39 - r (38 down to 29)
    static constexpr int kCardBoxButton = 39, kCardBoxPicture = 28;
    static constexpr int kItemBoxButton = 24, kItemBoxPicture = 23;
    // ---- the result page
    static constexpr int kTagResultMenu = 3100;
    static constexpr int kTagResultBath = 17;
    static constexpr int kTagResultComment = 200, kTagResultName = 201, kTagResultText = 202,
                         kTagResultBefore = 203, kTagResultAfter = 204, kTagResultBalance = 205,
                         kTagResultPicture = 206;
    static constexpr int kResultBoxMore = 0, kResultBoxBack = 1, kResultBoxCard = 2, kResultBoxItem = 3;
    // ---- the popup
    static constexpr int kTagPopupPicture = 200, kTagPopupName = 201, kTagPopupText = 202, kTagPopupStock = 203,
                         kTagPopupPrice = 204, kTagPopupCost = 205, kTagPopupAttack = 206, kTagPopupHp = 207,
                         kTagPopupRarity = 208, kTagPopupBathTitle = 209, kTagPopupYes = 210, kTagPopupNo = 211;
    // ---- sounds, music, files
    static constexpr int kMusic = 19;
    static constexpr int kSeTab = 4, kSeTap = 2, kSeOpen = 13, kSeYes = 9, kSeNo = 3;
    static constexpr float kPopupSlide = 0.2f;
    static constexpr float kPopupOut = 800;
    static constexpr const char* kCardLayout = "battle_arena_exchange_card.ini";
    static constexpr const char* kItemLayout = "battle_arena_exchange_item.ini";
    static constexpr const char* kResultLayout = "battle_arena_exchange_rslt.ini";
    static constexpr const char* kItemPopupLayout = "vtip_checkitem.ini";
    static constexpr const char* kCardPopupLayout = "vtip_checkmivet.ini";

    SceneExchange();
    ~SceneExchange() override;

    // ---- the template's operations and the flow (SceneExchange.cpp)
    void initScene() override;
    void termScene() override;
    void backScene(kite::Ref* sender = nullptr);
    void httpStartTop();
    void httpResponseTop(kite::Ref* reply);
    void resourceDownload();
    void updateScene(float dt);
    void initScene2();
    void toExchangeTop();
    void backExchangeTop();
    void moreChange(kite::Ref* sender = nullptr);
    // The header's back button after an exchange: the shop again.
    void reloadTop(kite::Ref* sender = nullptr);

    // ---- the exchange
    bool rewardItemCanBuy(const HTTP_INFO_REWARD& offer) const;
    void selectExchange(kite::Ref* sender = nullptr);
    void confirmExchangeYES(kite::Ref* sender = nullptr);
    void confirmExchangeNO(kite::Ref* sender = nullptr);
    void httpResponseExchange(kite::Ref* reply);

    // ---- the views (SceneExchangeViews.cpp)
    void createExchangeTopItem();
    void createExchangeTopItemScroll(int tab);
    void visibleCardInfo(bool show, int entry);
    void pushExchangeTab(int tab);
    void pushTabButton(kite::Ref* sender);
    void scrollSelected();
    void createExchangeResult();
    void pushFairyDetail(kite::Ref* sender = nullptr);
    void closeFairyDetail(kite::Ref* sender = nullptr);

    // ---- observers
    int getRequestMode() const { return requestMode_; }
    bool isInitialised() const { return initialised_; }
    int getBalance() const { return balance_; }
    int getRememberedTab() const { return rememberedTab_; }
    int getSelectedEntry() const { return selected_; }
    const std::vector<HTTP_INFO_REWARD>& getOffers() const { return offers_; }
    // The current tab's offers, in the strip's order.
    std::vector<HTTP_INFO_REWARD> getTabOffers() const;
    const HTTP_INFO_EXCHANGE_RESULT& getResult() const { return result_; }
    const std::vector<std::string>& getShopVoices() const { return shopVoices_; }
    kite::Node* getLayer(int tag) const { return getChildByTag(tag); }
    kite::Node* getTop() const;
    kite::Node* getPanel(int tag) const;
    ExchangeScrollViewMenu* getList() const;
    SpriteButton* getPanelButton(int panelTag) const;
    r4StatusBar* getHeader() const;
    GlobalFotter* getFooter() const;
    CardDetail* getCardDetail() const;
    kite::Node* getPopup() const { return getChildByTag(kTagPopup); }
    // The download queue of the list being loaded; null outside mode 2.
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }
    bool isDimmed() const;

private:
    // ---- views
    void fillCardPanel(const HTTP_INFO_REWARD& offer);
    void fillItemPanel(const HTTP_INFO_REWARD& offer);
    void openPopup(const HTTP_INFO_REWARD& offer);
    void fillCardPopup(kite::Node* popup, const OrderTable& table, const HTTP_INFO_REWARD& offer);
    void fillItemPopup(kite::Node* popup, const OrderTable& table, const HTTP_INFO_REWARD& offer);
    void closePopup();
    void popupGone();
    void detailGone();
    void setDimmed(bool on);
    void setBalanceLabel(kite::Node* parent, int tag);
    void setBarsTouch(bool on);
    void removeDownloadLayer();
    const HTTP_INFO_REWARD* selectedOffer() const;

    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    OrderTable topTable_;
    OrderTable itemTable_;
    std::vector<HTTP_INFO_REWARD> offers_;  // price order
    std::vector<int> tabRows_;              // the current tab's offers (indexes into offers_)
    std::vector<std::string> shopVoices_;
    HTTP_INFO_EXCHANGE_RESULT result_;
    int balance_ = 0;
    int balanceBefore_ = 0;
    int rememberedTab_ = SceneExchangeRules::kFirstTab;
    int selected_ = 0;
    int requestMode_ = MODE_WAIT;
    bool initialised_ = false;
    bool terminated_ = false;
    bool locked_ = false;
};

}  // namespace mivet
