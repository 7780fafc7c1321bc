// The data exchange against the local server with the fixture world's
// offers: the first shop (the item tab, sold-out offers gone but their
// pictures downloaded, the total from the room's saved data), the tabs, an
// exchange of 50 from 300 (the post without a body, the result dialog's
// totals, the shop's total after OK, the sold-out offer gone with a clamped
// selection), a total of 0 before the room saved, a reply that is no JSON,
// an empty tab, the card detail, cancelling, and the ways out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "Common/MasterData.h"
#include "Http/ReplayCall.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneDataExchange.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "devserver/routes/DataExchange.h"
#include "devserver/routes/Room.h"
#include "engine/BMFontConfiguration.h"
#include "engine/LabelAtlas.h"
#include "engine/kite.h"
#include "kit/KitTestBase.h"

using kite::Vec2;

namespace {

// Design points of the fixture layouts.
const Vec2 kBuy(262, 205);
const Vec2 kDialogExchange(100, 140), kDialogCancel(220, 140), kDialogOk(160, 140);
const Vec2 kCardPicture(85, 318);
const Vec2 kBack(32, 418);
constexpr float kTabY = 152.5f;
const float kTabX[4] = {41.5f, 119.5f, 275.5f, 197.5f};  // by tab number: items, cards, room themes, bath items
constexpr float kStripY = 95;

class DataExchangeSceneTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kite::BMFontConfiguration::purgeCache();
        for (const char* folder : {"data_exchange/resources/ini", "data_exchange/resources/ssp/image",
                                   "decks/resources/ssp/image"})
            for (const std::string& name : testing_support::listDir(kit_test::fixtures(folder)))
                if (name[0] != '.') copy(kit_test::fixtures(std::string(folder) + "/" + name), name);
        // The digits and the price tag the point exchange's fixtures share.
        for (const char* name : {"font22.png", "font30.png", "vtip_price.png"})
            copy(kit_test::fixtures(std::string("resources/ssp/image/") + name), name);
        ASSERT_GT(MasterData::Set_MasterTable(), 0);
        serve();
        setRoomData(300);
    }

    // What the room saved last, and the server's room data to match.
    void setRoomData(int amount) {
        gameData::getInstance()->userRoomCopy[0] = amount;
        std::lock_guard<std::mutex> hold(world->lock());
        world->roomState->segment = amount;
    }

    SceneDataExchange* open() {
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneDataExchange>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        shop = static_cast<SceneDataExchange*>(holder->getLayer());
        EXPECT_TRUE(idle()) << "the shop never opened (state " << shop->getState() << ")";
        return shop;
    }
    // The shop in state 2 with no dialog sliding, a few frames on.
    bool idle() {
        const bool ok = stepUntil([&] { return shop->getState() == SceneDataExchange::STATE_SHOP; });
        frames(20);
        return ok;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    std::vector<int> shownIds() const {
        std::vector<int> ids;
        for (const auto& o : shop->getShownList()) ids.push_back(o.id);
        return ids;
    }
    void tab(int n) {
        tap(Vec2(kTabX[n], kTabY));
        frames(3);
        ASSERT_EQ(shop->getTab(), n);
    }
    // A tap on the strip's entry of that offer.
    void choose(int offerId) {
        const std::vector<int> ids = shownIds();
        int entry = -1;
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == offerId) entry = static_cast<int>(i);
        ASSERT_GE(entry, 0) << "offer " << offerId << " not on the tab";
        const kite::Rect box = shop->getList()->getItemRect(entry);
        tap(Vec2(box.midX(), kStripY));
        frames(3);
        ASSERT_EQ(shop->getSelectedIndex(), entry);
    }
    bool buyLive() const { return shop->getBuyButton() && shop->getBuyButton()->isEnabled(); }
    std::string total() const {
        auto* n = dynamic_cast<kite::LabelAtlas*>(shop->getShop()->getChildByTag(SceneDataExchange::kTagTotal));
        return n ? n->getString() : "<none>";
    }
    static std::string runs(kite::Node* parent, int tag) {
        auto* l = parent ? dynamic_cast<ColorLabelTTF*>(parent->getChildByTag(tag)) : nullptr;
        if (!l) return "<none>";
        std::string out;
        for (kite::LabelTTF* run : l->getRuns()) out += run->getString();
        return out;
    }
    std::vector<devserver::World::DataExchangeState::Post> posts() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->dataExchangeState->posts;
    }
    bool onScreen(SceneId id) {
        frames(3);
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder && SceneRoutes::isScreen(id, holder->getLayer());
    }
    // The exchange button, then the confirmation's exchange once it is in.
    void confirm() {
        ASSERT_TRUE(buyLive());
        tap(kBuy);
        frames(20);
        ASSERT_NE(shop->getDialog(), nullptr);
        tap(kDialogExchange);
    }

    SceneDataExchange* shop = nullptr;
};

TEST_F(DataExchangeSceneTest, OpensOnTheItemTabWithTheRoomsTotalAndEachTabCheapestFirst) {
    open();
    EXPECT_EQ(shop->getTotal(), 300);
    EXPECT_EQ(total(), "300");
    EXPECT_EQ(shop->getTab(), SceneDataExchangeRules::TAB_ITEM);
    const std::vector<int> items = shownIds();
    ASSERT_EQ(items.size(), 3u);  // offer 4 (stock 0) is not listed
    EXPECT_TRUE((items[0] == 1 && items[1] == 2) || (items[0] == 2 && items[1] == 1));  // equal prices
    EXPECT_EQ(items[2], 3);
    ASSERT_NE(shop->getList(), nullptr);
    EXPECT_NE(shop->getList()->getItem(2), nullptr);
    EXPECT_EQ(shop->getList()->getItem(3), nullptr);
    // ... but its pictures were downloaded with the others; ovals' never.
    EXPECT_EQ(requests("/resources/item/item_00034_t1.jpg"), 1u);
    EXPECT_EQ(requests("/resources/item/item_00034_l1.jpg"), 1u);
    EXPECT_EQ(shop->getLists().oval.size(), 2u);  // the oval and the unknown type
    // The first offer is chosen: its name in the panel, the button live.
    EXPECT_EQ(shop->getSelectedIndex(), 0);
    EXPECT_TRUE(buyLive());
    auto* name = dynamic_cast<kite::LabelTTF*>(shop->getInfo()->getChildByTag(SceneDataExchange::kTagInfoName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), shop->getSelected().name);
    EXPECT_NE(shop->getHeader(), nullptr);
    EXPECT_EQ(requests("/segment_exchanges.json"), 1u);

    // The cards tab: the master card's values in the panel; the total
    // exactly buys, one more does not.
    tab(SceneDataExchangeRules::TAB_FAIRY);
    EXPECT_EQ(shownIds(), (std::vector<int>{11, 12, 13}));
    const FairyCardInfo* card = UtilFunc::Get_MasterFairy(203);
    ASSERT_NE(card, nullptr);
    const struct {
        int tag;
        int value;
    } stats[] = {{SceneDataExchange::kTagInfoCost, card->cost},
                 {SceneDataExchange::kTagInfoAttack, card->attack},
                 {SceneDataExchange::kTagInfoHp, card->hp}};
    for (const auto& st : stats) {
        auto* l = dynamic_cast<kite::LabelTTF*>(shop->getInfo()->getChildByTag(st.tag));
        ASSERT_NE(l, nullptr) << st.tag;
        EXPECT_EQ(l->getString(), std::to_string(st.value)) << st.tag;
    }
    EXPECT_NE(shop->getInfo()->getChildByTag(SceneDataExchange::kTagInfoRarity), nullptr);
    EXPECT_TRUE(buyLive());  // 300 against 300
    choose(12);              // 1200
    EXPECT_FALSE(buyLive());
    tab(SceneDataExchangeRules::TAB_BATH_ITEM);
    EXPECT_EQ(shownIds(), (std::vector<int>{31, 32}));
    tab(SceneDataExchangeRules::TAB_ROOM_THEME);
    EXPECT_EQ(shownIds(), (std::vector<int>{21, 22}));
    EXPECT_FALSE(buyLive());  // 500 against 300: listed, not for this total
    EXPECT_FALSE(shop->getShop()->getChildByTag(SceneDataExchange::kTagEmpty)->isVisible());
}

TEST_F(DataExchangeSceneTest, AnExchangeOfFiftyFromThreeHundredShowsBothTotalsAndSellsTheOfferOut) {
    open();
    choose(3);  // 50, the last in stock, the dearest item listed
    confirm();
    ASSERT_TRUE(stepUntil([&] { return shop->getState() == SceneDataExchange::STATE_SHOP && shop->getDialog(); }));
    frames(20);
    // The post: the offer's id in its path, no body.
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].offer, 3);
    EXPECT_EQ(sent[0].status, 200);
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_EQ(requests("/segment_exchanges/3/exchange.json"), 1u);
    EXPECT_FALSE(ReplayCall::pending(SceneDataExchange::kExchangeCall));  // taken in: nothing kept
    EXPECT_EQ(requests("/segment_exchanges.json"), 2u);
    // The result dialog: before and after; sold out by it, so no stock message.
    kite::Node* dialog = shop->getDialog();
    EXPECT_EQ(runs(dialog, SceneDataExchange::kTagDialogBefore), "300");
    EXPECT_EQ(runs(dialog, SceneDataExchange::kTagDialogAfter), "250(-50)");
    EXPECT_EQ(shop->getExchanging().stock, -1);
    EXPECT_EQ(dialog->getChildByTag(SceneDataExchange::kTagDialogStock), nullptr);
    // The reloaded tab lacks the offer; the selection held inside it.
    EXPECT_EQ(shownIds().size(), 2u);
    EXPECT_EQ(shop->getSelectedIndex(), 1);
    EXPECT_EQ(shop->getTotal(), 250);
    EXPECT_EQ(total(), "300");  // the shop's number changes with OK
    tap(kDialogOk);
    frames(30);
    EXPECT_EQ(shop->getDialog(), nullptr);
    EXPECT_EQ(total(), "250");
    // The total is the scene's own: the game state keeps what the room saved.
    EXPECT_EQ(gameData::getInstance()->userRoomCopy[0], 300);
    {
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->roomState->segment, 250);
    }
    // The shop answers taps again: another item.
    choose(shownIds()[0]);
    EXPECT_TRUE(buyLive());
}

TEST_F(DataExchangeSceneTest, ARetryAfterALostReplySendsTheKeptCallAndTheExchangeCountsOnce) {
    // The server takes the exchange, but its answer is lost (a 500).
    devserver::Fault lost;
    lost.status = 500;
    lost.times = 1;
    server->fault("/segment_exchanges/3/exchange.json", lost);
    open();
    choose(3);
    confirm();
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    EXPECT_TRUE(ReplayCall::pending(SceneDataExchange::kExchangeCall));
    EXPECT_EQ(shop->getTotal(), 300);
    HttpConnectionTestPeer::clickRetry(nullptr);
    ASSERT_TRUE(stepUntil([&] { return shop->getState() == SceneDataExchange::STATE_SHOP && shop->getDialog(); }));
    frames(20);
    // The same call again: answered as the first, the data spent once.
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].repeat);
    EXPECT_TRUE(sent[1].repeat);
    {
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->roomState->segment, 250);
        EXPECT_EQ(world->dataExchangeState->granted.size(), 1u);
    }
    EXPECT_EQ(shop->getTotal(), 250);
    EXPECT_EQ(runs(shop->getDialog(), SceneDataExchange::kTagDialogAfter), "250(-50)");
    EXPECT_FALSE(ReplayCall::pending(SceneDataExchange::kExchangeCall));
}

TEST_F(DataExchangeSceneTest, CancellingTheConfirmationPostsNothing) {
    open();
    tap(kBuy);
    frames(20);
    ASSERT_NE(shop->getDialog(), nullptr);
    tap(kDialogCancel);
    frames(30);
    EXPECT_EQ(shop->getDialog(), nullptr);
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(shop->getTotal(), 300);
    // Touches came back: a tab answers.
    tab(SceneDataExchangeRules::TAB_FAIRY);
}

TEST_F(DataExchangeSceneTest, BeforeTheRoomSavedTheTotalIsZero) {
    setRoomData(0);
    open();
    EXPECT_EQ(shop->getTotal(), 0);
    EXPECT_EQ(total(), "0");
    EXPECT_EQ(shop->getSelectedIndex(), 0);
    EXPECT_FALSE(buyLive());
    tap(kBuy);
    frames(20);
    EXPECT_EQ(shop->getDialog(), nullptr);
}

TEST_F(DataExchangeSceneTest, AReplyThatIsNoJsonLowersNothingAndReloadsWithoutAResult) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->dataExchangeState->notJson = true;
    }
    open();
    confirm();
    ASSERT_TRUE(stepUntil([&] { return requests("/segment_exchanges.json") == 2u; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(shop->getDialog(), nullptr);
    EXPECT_EQ(shop->getTotal(), 300);
    EXPECT_EQ(total(), "300");
    EXPECT_EQ(posts().size(), 1u);
    tab(SceneDataExchangeRules::TAB_FAIRY);  // the shop answers taps
}

TEST_F(DataExchangeSceneTest, AnEmptyTabShowsItsMessageAndNothingToExchange) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->dataExchangeState->emptyTab = "BathItem";
    }
    open();
    tab(SceneDataExchangeRules::TAB_BATH_ITEM);
    EXPECT_TRUE(shownIds().empty());
    EXPECT_EQ(shop->getList(), nullptr);
    auto* label = dynamic_cast<kite::LabelTTF*>(shop->getShop()->getChildByTag(SceneDataExchange::kTagEmpty));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), r4MessageManager::Get_Message(1025));
    EXPECT_FALSE(buyLive());
    EXPECT_EQ(shop->getInfo()->getChildrenCount(), 0u);
    tab(SceneDataExchangeRules::TAB_ITEM);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(DataExchangeSceneTest, ACardsPictureOpensItsDetailAndCloseGivesTheShopBack) {
    open();
    tab(SceneDataExchangeRules::TAB_FAIRY);
    tap(kCardPicture);
    frames(30);
    CardDetail* detail = shop->getCardDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(shop->getChildByTag(SceneDataExchange::kTagDetailDark), nullptr);
    kite::Node* close = detail->getButtonMenu()->getChildByTag(CardDetail::kTagClose);
    ASSERT_NE(close, nullptr);
    // Its close button answers once its picture is in.
    ASSERT_TRUE(stepUntil([&] { return detail->getLoadState() == 2; }));
    tap(close->getParent()->convertToWorldSpace(close->getPosition()));
    ASSERT_TRUE(stepUntil([&] { return shop->getCardDetail() == nullptr; }));
    EXPECT_EQ(shop->getChildByTag(SceneDataExchange::kTagDetailDark), nullptr);
    tab(SceneDataExchangeRules::TAB_ITEM);
}

TEST_F(DataExchangeSceneTest, TheHeadersBackLeadsToTheRoom) {
    open();
    tap(kBack);
    EXPECT_TRUE(onScreen(SceneId::MivvetRoom));
}

TEST_F(DataExchangeSceneTest, ACancelledDownloadReplacesTheShopByMyPage) {
    // A picture arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/item_00034_t1.jpg.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneDataExchange>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    shop = static_cast<SceneDataExchange*>(holder->getLayer());
    ASSERT_TRUE(stepUntil([&] {
        return shop->getDownloadLayer() && shop->getDownloadLayer()->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    shop->getDownloadLayer()->clickCancel(nullptr);
    EXPECT_TRUE(stepUntil([&] { return onScreen(SceneId::Mypage); }));
    EXPECT_EQ(kite::Director::getInstance()->sceneStackSize(), 1u);
}

}  // namespace
