// The data exchange: the shop where the player spends the room data
// collected in the character room on cards, items, room themes and bath
// items. Four tabs list the server's offers in a horizontal strip of
// pictures with price tags, cheapest first; a tap shows an offer's panel
// (a card's picture opens its detail), the exchange button asks for
// confirmation, a confirmed exchange is posted, the list reloaded and a
// result dialog shows the total before and after. The character room's
// data exchange button and my page's banner open it; its back button
// returns to the room.
//
//   SceneRoutes::replace(SceneId::DataExchange);
//
// States (updateScene): 0 the list asked -> 1 its pictures downloading
// (display mode 4; cancelled: my page replaces the scene) -> 2 the shop
// (each frame the strip's arrows and scroll tick) -> 3 an exchange sent ->
// 4 the list asked again -> 2 with the result dialog (shopBuyExec).
//
// Server: GET "segment_exchanges.json" and POST
// "segment_exchanges/%d/exchange.json" with the offer id and no body, to
// full URLs on the game server (busy indicator, no silent retry; the
// client's own retry and cancel dialogs); the exchange goes as a kept call
// (ReplayCall kExchangeCall), so a Retry sends the same bytes again. The shown total starts from
// gameData::userRoomCopy[0] (0 before the room saved), held to 0 ... 999999,
// and is lowered locally by each exchange whose reply parses as a JSON
// object; it is never written back. Any other exchange reply lowers
// nothing, logs one line and the shop reloads without a result.
//
// Node tags. The scene: the shop layer kTagShop (z 0), the header kTagHeader
// (z 3), the footer kTagFooter (z 4), the download queue (z 10), the card
// detail's dimming kTagDetailDark and panel kTagDetail (z 200), the dialog's
// dimming kTagDialogDark (z 2000) holding the dialog layer kTagDialog. The
// shop layer: the layout's rows by their tags, the strip's end marks
// kTagMarkStart / kTagMarkEnd (z 184), the exchange button's menu and item
// kTagBuyButton (z 200), the total kTagTotal, the info panel kTagInfo (z
// 200), the tabs' menu kTagTabs (z 179) with items tagged by tab number, the
// strip kTagList (z 180) and the empty-tab label kTagEmpty.
//
// Ownership: nodes belong to the tree; the scene owns its touch lock and
// the download queue (made with new). Game thread only: update, menu,
// action and reply callbacks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Common/OrderTable.h"
#include "Scene/SceneDataExchangeRules.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class CardDetail;
class ExchangeScrollViewMenu;
class GlobalFotter;
class MenuItemSpriteEx;
class ResourcesDownloadLayer;
class r4StatusBar;
namespace kite {
class Layer;
}

class SceneDataExchange : public zephraBase::ZPScene<SceneDataExchange> {
public:
    static constexpr const char* kSceneName = "SceneDataExchange";

    typedef SceneDataExchangeRules::EXCHANGE_ITEM_INFO EXCHANGE_ITEM_INFO;

    enum { STATE_LIST = 0, STATE_DOWNLOAD = 1, STATE_SHOP = 2, STATE_EXCHANGE = 3, STATE_RELOAD = 4 };
    enum { HTTP_LIST = 0, HTTP_EXCHANGE = 1 };

    // ---- the scene's children
    static constexpr int kTagShop = 0;
    static constexpr int kTagHeader = 9999, kZHeader = 3;
    static constexpr int kTagFooter = 1000, kZFooter = 4;
    static constexpr int kZDownload = 10;
    static constexpr int kTagDialogDark = 399, kZDialogDark = 2000, kTagDialog = 400;
    static constexpr int kTagDetail = 401, kTagDetailDark = 402, kZDetail = 200;
    static constexpr int kMarquee = 2;
    // ---- the shop layer
    static constexpr int kTagMarkEnd = 10001, kTagMarkStart = 10000, kZMarks = 184;
    static constexpr int kTagArrowStart = 13, kTagArrowEnd = 12;
    static constexpr int kTagBuyButton = 2, kZBuyButton = 200;
    static constexpr int kTagTotal = 290, kZTotal = 200;
    static constexpr int kTagInfo = 203, kZInfo = 200;
    static constexpr int kTagTabs = 100, kZTabs = 179;
    static constexpr int kTagList = 300, kZList = 180;
    static constexpr int kTagEmpty = 403;
    // ---- the info panel
    static constexpr int kTagInfoName = 500, kTagInfoPrice = 501, kTagInfoText = 502, kTagInfoStock = 503,
                         kTagInfoPicture = 504, kTagInfoCost = 505, kTagInfoAttack = 506, kTagInfoHp = 507,
                         kTagInfoRarity = 508;
    static constexpr int kTagCardPicture = 2;  // a card's picture, then its button (menu and item)
    // ---- the dialogs
    static constexpr int kDialogExchange = 2, kDialogCancel = 3;  // the confirmation's button tags
    static constexpr int kTagDialogOk = 600;
    static constexpr int kTagDialogName = 601, kTagDialogText = 602, kTagDialogStock = 603, kTagDialogPrice = 604,
                         kTagDialogPicture = 605, kTagDialogCost = 606, kTagDialogAttack = 607, kTagDialogHp = 608,
                         kTagDialogRarity = 609, kTagDialogBefore = 610, kTagDialogAfter = 611, kTagDialogFrame = 612,
                         kTagDialogButtons = 613;
    static constexpr int kTagBathConfirmTitle = 19, kTagBathResultTitle = 20;
    // ---- sounds and files
    static constexpr int kSeTab = 4, kSeSelect = 2, kSeOpen = 13, kSeExchange = 9, kSeCancel = 3;
    static constexpr const char* kShopLayout = "data_excange_item_pos.ini";
    static constexpr const char* kCardLayout = "data_excange_mivet_pos.ini";
    static constexpr const char* kItemDialogLayout = "data_exchange_item_pop.ini";
    static constexpr const char* kCardDialogLayout = "data_exchange_mivet_pop.ini";
    // The exchange's kept call (ReplayCall), from its sending until its reply.
    static constexpr const char* kExchangeCall = "data_exchange";

    SceneDataExchange();
    ~SceneDataExchange() override;

    // ---- the template's operations and the flow (SceneDataExchange.cpp)
    void initScene() override;
    void termScene() override;
    void updateScene(float dt);
    void httpStart(int kind);
    void httpResExchangeList(kite::Ref* reply);
    void httpResExchange(kite::Ref* reply);
    void loadSet();
    SceneDataExchangeRules::Picture getContantFilename(const EXCHANGE_ITEM_INFO& offer, bool small) const;
    void startScene();
    void procMain();
    void onBackButton(kite::Ref* sender = nullptr);

    // ---- the shop (SceneDataExchangeViews.cpp)
    void createShoplayer();
    void createShopTab();
    void onTabButton(kite::Ref* sender);
    void updateList(int tab);
    void onSelect();
    void setInfo(int index);
    void setDefaultInfo();
    void setFairyInfo();
    // ---- the exchange and its dialogs
    void onEnterBuy(kite::Ref* sender = nullptr);
    void openDialog(bool result);
    void openItemChangeDialog(kite::Node* dialog, bool result);
    void openFairyChangeDialog(kite::Node* dialog, bool result);
    void onDiagEnter(kite::Ref* sender);
    void closeDialogAction();
    void shopBuyExec();
    void onDiagResultEnter(kite::Ref* sender = nullptr);
    // ---- the card detail
    void createCardDetail(kite::Ref* sender = nullptr);
    void closeCardDetail(kite::Ref* sender = nullptr);
    void removeCardDetail();

    // ---- observers
    int getState() const { return state_; }
    int32_t getTotal() const { return total_; }
    int getTab() const { return tab_; }
    int getSelectedIndex() const { return selectedIndex_; }
    const EXCHANGE_ITEM_INFO& getSelected() const { return selected_; }
    const EXCHANGE_ITEM_INFO& getExchanging() const { return exchanging_; }
    const std::vector<EXCHANGE_ITEM_INFO>& getShownList() const { return shown_; }
    const SceneDataExchangeRules::Lists& getLists() const { return lists_; }
    kite::Node* getShop() const { return getChildByTag(kTagShop); }
    kite::Node* getInfo() const;
    ExchangeScrollViewMenu* getList() const;
    MenuItemSpriteEx* getBuyButton() const;
    kite::Node* getDialog() const;
    CardDetail* getCardDetail() const;
    r4StatusBar* getHeader() const;
    // The download queue while the pictures load; null otherwise.
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }

private:
    void removeDownloadLayer();
    void lockTouches(int tag);
    void unlockTouches();
    void slideDialogOut();
    kite::Node* createNumber(int value) const;
    void addPanelPicture(kite::Node* panel, const OrderTable& table, int row, float scale);

    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    OrderTable shopTable_;
    SceneDataExchangeRules::Lists lists_;
    std::vector<EXCHANGE_ITEM_INFO> shown_;
    EXCHANGE_ITEM_INFO selected_;
    EXCHANGE_ITEM_INFO exchanging_;
    int tab_ = SceneDataExchangeRules::TAB_ITEM;
    int selectedIndex_ = -1;
    int32_t total_ = 0;
    int state_ = STATE_LIST;
    bool listReceived_ = false;
    bool exchangeReceived_ = false;
    bool exchangeCounted_ = false;  // the last exchange reply was an object
    bool terminated_ = false;
    bool locked_ = false;
};
