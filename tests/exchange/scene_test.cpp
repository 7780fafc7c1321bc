// The point exchange against the local server with the fixture world's
// offers and the arena's 1250 points: the first list (the item tab, sold-out
// offers gone), the tabs and an empty one, buying at the edge of the
// balance, an exchange (the balance becomes the reply's "point", the result
// page, the server's stock and card box), "more" back to the remembered
// tab, the header's back after an exchange, a reply that does not count,
// and the ways back to the arena hub.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Common/MasterData.h"
#include "Graphic/r4StatusBar.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneExchange.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "devserver/routes/CardBox.h"
#include "devserver/Routes.h"
#include "devserver/routes/Exchange.h"
#include "engine/BMFontConfiguration.h"
#include "engine/kite.h"
#include "kit/KitTestBase.h"
#include "support/GoldenImage.h"

using kite::Vec2;
using mivet::SceneExchange;

namespace {

// Design points of the fixture layouts.
const Vec2 kExchangeButton(262, 205);
const Vec2 kYes(100, 130), kNo(220, 130);
constexpr float kStripY = 95;

class ExchangeSceneTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kite::BMFontConfiguration::purgeCache();
        for (const char* folder : {"exchange/resources/ini", "exchange/resources/ssp/image", "decks/resources/ssp/image"})
            for (const std::string& name : testing_support::listDir(kit_test::fixtures(folder)))
                if (name[0] != '.') copy(kit_test::fixtures(std::string(folder) + "/" + name), name);
        copy(kit_test::fixtures("resources/ssp/image/font22.png"), "font22.png");  // the price tags' digits
        ASSERT_GT(MasterData::Set_MasterTable(), 0);
        serve();
    }

    // The world's control path, as a test would call it over HTTP.
    void control(const std::string& query) {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::World::ExchangeState& x = *world->exchangeState;
        if (query == "empty_reply") x.emptyReply = true;
        else x.emptyTab = query;
    }

    SceneExchange* open() {
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneExchange>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        shop = static_cast<SceneExchange*>(holder->getLayer());
        EXPECT_TRUE(shown()) << "the shop never showed (mode " << shop->getRequestMode() << ")";
        return shop;
    }
    // The shop in mode 3 with the popup slid out, a few frames on.
    bool shown() {
        const bool ok = stepUntil([&] {
            return shop->getRequestMode() == SceneExchange::MODE_SHOW && shop->isInitialised() && !shop->getPopup();
        });
        for (int i = 0; i < 3; ++i) step();
        return ok;
    }
    std::vector<int> tabIds() const {
        std::vector<int> ids;
        for (const auto& o : shop->getTabOffers()) ids.push_back(o.id);
        return ids;
    }
    int entryOf(int offerId) const {
        const std::vector<int> ids = tabIds();
        auto it = std::find(ids.begin(), ids.end(), offerId);
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    }
    // A tap on the strip's entry of that offer (its picture as laid out).
    void choose(int offerId) {
        const int entry = entryOf(offerId);
        ASSERT_GE(entry, 0) << "offer " << offerId << " not on the tab";
        const kite::Rect box = shop->getList()->getItemRect(entry);
        tap(Vec2(box.midX(), kStripY));
        for (int i = 0; i < 3; ++i) step();
        ASSERT_EQ(shop->getSelectedEntry(), entry);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // The panel's exchange button, then yes once the popup is in.
    void exchange(int offerId) {
        choose(offerId);
        tap(kExchangeButton);
        frames(20);
        ASSERT_NE(shop->getPopup(), nullptr);
        tap(kYes);
    }
    std::vector<devserver::World::ExchangeState::Post> posts() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->exchangeState->posts;
    }
    bool onHub() {
        frames(3);
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder && SceneRoutes::isScreen(SceneId::BattleArena, holder->getLayer());
    }
    static std::string text(kite::Node* parent, int tag) {
        auto* l = parent ? dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag)) : nullptr;
        return l ? l->getString() : std::string("<none>");
    }
    // A colour-tag label's text without its tags.
    static std::string runs(kite::Node* parent, int tag) {
        auto* l = parent ? dynamic_cast<ColorLabelTTF*>(parent->getChildByTag(tag)) : nullptr;
        if (!l) return "<none>";
        std::string out;
        for (kite::LabelTTF* run : l->getRuns()) out += run->getString();
        return out;
    }
    bool panelShown(int tag) const { return shop->getPanel(tag) && shop->getPanel(tag)->isVisible(); }

    SceneExchange* shop = nullptr;
};

TEST_F(ExchangeSceneTest, OpensOnTheItemTabCheapestFirstWithoutSoldOutOffers) {
    open();
    EXPECT_EQ(shop->getBalance(), 1250);
    EXPECT_EQ(text(shop->getTop(), SceneExchange::kTagBalance), "1250");
    EXPECT_EQ(shop->getRememberedTab(), 1);
    const std::vector<int> items = tabIds();
    ASSERT_EQ(items.size(), 3u);  // offer 4 (stock 0) never appears
    EXPECT_EQ(items[0], 1);
    EXPECT_TRUE((items[1] == 2 && items[2] == 3) || (items[1] == 3 && items[2] == 2));  // equal prices
    // The oval and the unknown type are read but listed under no tab.
    std::vector<int> all;
    for (const auto& o : shop->getOffers()) all.push_back(o.id);
    EXPECT_NE(std::find(all.begin(), all.end(), 31), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), 41), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), 4), all.end());
    ASSERT_NE(shop->getList(), nullptr);
    EXPECT_NE(shop->getList()->getItem(2), nullptr);
    EXPECT_EQ(shop->getList()->getItem(3), nullptr);
    EXPECT_TRUE(panelShown(SceneExchange::kTagItemPanel));
    EXPECT_FALSE(panelShown(SceneExchange::kTagCardPanel));
    EXPECT_TRUE(shop->getLayer(SceneExchange::kLayerBars)->isVisible());
    EXPECT_EQ(requests("/battle_arena_point_exchange"), 1u);

    // A tab shows its own offers and panel, and is remembered.
    shop->pushExchangeTab(0);
    EXPECT_EQ(tabIds(), (std::vector<int>{14, 13, 11, 12}));
    EXPECT_TRUE(panelShown(SceneExchange::kTagCardPanel));
    EXPECT_FALSE(panelShown(SceneExchange::kTagItemPanel));
    EXPECT_EQ(shop->getRememberedTab(), 0);
    shop->pushExchangeTab(2);
    EXPECT_EQ(tabIds(), (std::vector<int>{21, 22}));
    EXPECT_EQ(shop->getTop()->getChildByTag(SceneExchange::kTagEmpty), nullptr);
}

TEST_F(ExchangeSceneTest, AnEmptyTabShowsItsMessageAndNoPanel) {
    control("BathItem");
    open();
    shop->pushExchangeTab(2);
    EXPECT_TRUE(tabIds().empty());
    EXPECT_EQ(text(shop->getTop(), SceneExchange::kTagEmpty), r4MessageManager::Get_Message(1240));
    EXPECT_EQ(shop->getList(), nullptr);
    EXPECT_FALSE(panelShown(SceneExchange::kTagItemPanel));
    EXPECT_FALSE(panelShown(SceneExchange::kTagCardPanel));
    // The exchange button has nothing to buy.
    shop->selectExchange();
    EXPECT_EQ(shop->getPopup(), nullptr);
    // Another tab takes the message away again.
    shop->pushExchangeTab(1);
    EXPECT_EQ(shop->getTop()->getChildByTag(SceneExchange::kTagEmpty), nullptr);
}

TEST_F(ExchangeSceneTest, TheBalanceExactlyBuysOnePointMoreDoesNot) {
    open();
    shop->pushExchangeTab(0);
    choose(12);  // 1251 points
    shop->selectExchange();
    EXPECT_EQ(shop->getPopup(), nullptr);
    EXPECT_FALSE(shop->isDimmed());
    EXPECT_FALSE(shop->getPanelButton(SceneExchange::kTagCardPanel)->getMenu()->isEnabled());
    choose(11);  // 1250 points
    EXPECT_TRUE(shop->getPanelButton(SceneExchange::kTagCardPanel)->getMenu()->isEnabled());
    tap(kExchangeButton);
    frames(20);
    ASSERT_NE(shop->getPopup(), nullptr);
    EXPECT_TRUE(shop->isDimmed());
    // No: nothing posted, the popup and the dimming gone.
    tap(kNo);
    frames(20);
    EXPECT_EQ(shop->getPopup(), nullptr);
    EXPECT_FALSE(shop->isDimmed());
    EXPECT_TRUE(posts().empty());
}

TEST_F(ExchangeSceneTest, AnExchangeShowsTheNewBalanceAndMoreReturnsToTheRememberedTabWithoutTheSoldOutOffer) {
    open();
    exchange(3);  // 300 points, the last one in stock
    ASSERT_TRUE(stepUntil([&] { return shop->getLayer(SceneExchange::kLayerResult)->isVisible(); }));
    EXPECT_EQ(shop->getBalance(), 950);
    EXPECT_EQ(text(shop->getTop(), SceneExchange::kTagBalance), "950");
    kite::Node* page = shop->getLayer(SceneExchange::kLayerResult);
    EXPECT_EQ(text(page, SceneExchange::kTagResultBalance), "950");
    EXPECT_EQ(text(page, SceneExchange::kTagResultComment), "最後一個被你換走了。");
    EXPECT_EQ(runs(page, SceneExchange::kTagResultBefore), "1250");
    EXPECT_EQ(runs(page, SceneExchange::kTagResultAfter), "950(-300)");
    EXPECT_EQ(shop->getResult().content_type, "Item");
    EXPECT_EQ(shop->getResult().content_id, 33);
    EXPECT_FALSE(shop->getLayer(SceneExchange::kLayerTop)->isVisible());
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].offer, 3);
    EXPECT_EQ(sent[0].status, 200);
    EXPECT_EQ(requests("/battle_arena_point_exchange/3/exchange"), 1u);
    for (const devserver::Request& r : server->requests())
        if (r.path == "/battle_arena_point_exchange/3/exchange") { EXPECT_TRUE(r.body.empty()); }

    // More: the list again, on the item tab it was on; offer 3 is gone.
    shop->moreChange();
    ASSERT_TRUE(shown());
    EXPECT_EQ(requests("/battle_arena_point_exchange"), 2u);
    EXPECT_EQ(shop->getRememberedTab(), 1);
    EXPECT_EQ(tabIds(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(shop->getLayer(SceneExchange::kLayerResult)->isVisible());
    EXPECT_TRUE(shop->getLayer(SceneExchange::kLayerTop)->isVisible());
    EXPECT_EQ(text(shop->getTop(), SceneExchange::kTagBalance), "950");

    // A card: a new card of the card box; the header's back reloads the
    // shop on the card tab, the result page's back leads to the hub.
    shop->pushExchangeTab(0);
    exchange(13);
    ASSERT_TRUE(stepUntil([&] { return shop->getLayer(SceneExchange::kLayerResult)->isVisible(); }));
    EXPECT_EQ(shop->getBalance(), 150);
    {
        std::lock_guard<std::mutex> hold(world->lock());
        const picojson::value& last = world->cardBox->cards.back();
        EXPECT_EQ(devserver::Routes::integer(last.get<picojson::object>(), "fairy_id"), 203);
        EXPECT_EQ(world->exchangeState->stockOf(13), 4);
    }
    shop->reloadTop();
    ASSERT_TRUE(shown());
    EXPECT_EQ(requests("/battle_arena_point_exchange"), 3u);
    EXPECT_EQ(tabIds(), (std::vector<int>{14, 13, 11, 12}));
    EXPECT_FALSE(shop->getLayer(SceneExchange::kLayerResult)->isVisible());
    shop->backScene();
    EXPECT_TRUE(onHub());
}

TEST_F(ExchangeSceneTest, AReplyWithoutAPointKeepsTheBalanceAndReloadsTheShop) {
    control("empty_reply");
    open();
    exchange(1);
    ASSERT_TRUE(stepUntil([&] { return requests("/battle_arena_point_exchange") == 2u; }));
    ASSERT_TRUE(shown());
    EXPECT_EQ(shop->getBalance(), 1250);
    EXPECT_EQ(text(shop->getTop(), SceneExchange::kTagBalance), "1250");
    EXPECT_FALSE(shop->getLayer(SceneExchange::kLayerResult)->isVisible());
    EXPECT_TRUE(shop->getLayer(SceneExchange::kLayerTop)->isVisible());
    EXPECT_EQ(shop->getResult().content_type, "");
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(ExchangeSceneTest, TheTopAndTheResultPageLookAsDesigned) {
    srand48(7);  // the greeting comment
    open();
    kite::Rasterizer::View view;
    view.width = 160;
    view.height = 240;
    EXPECT_TRUE(testing_support::matchesGolden("exchange_top", view, {8, 40}));
    exchange(2);
    ASSERT_TRUE(stepUntil([&] { return shop->getLayer(SceneExchange::kLayerResult)->isVisible(); }));
    frames(20);
    EXPECT_TRUE(testing_support::matchesGolden("exchange_result", view, {8, 40}));
}

TEST_F(ExchangeSceneTest, ACancelledDownloadLeadsToTheHub) {
    // The shop's music arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/BGM_ThemeZuzividor.m4a.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneExchange>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    shop = static_cast<SceneExchange*>(holder->getLayer());
    ASSERT_TRUE(stepUntil([&] {
        return shop->getDownloadLayer() && shop->getDownloadLayer()->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    EXPECT_FALSE(shop->isInitialised());
    shop->getDownloadLayer()->clickCancel(nullptr);
    EXPECT_TRUE(stepUntil([&] { return onHub(); }));
}

TEST_F(ExchangeSceneTest, TheHeadersBackLeadsToTheHub) {
    open();
    tap(Vec2(32, 418));  // the header's back button
    EXPECT_TRUE(onHub());
}

}  // namespace
