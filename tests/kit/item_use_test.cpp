// The recovery-item dialog on a test scene against the local server: the AP
// picks and their uses in order, a pick at the maximum, enough already, the
// stamina confirmation and result, a failed list, closing without use, the
// three slots, a use reply without its value, the shop page and the lock
// on the parent given back when the dialog goes away.
#include <gtest/gtest.h>

#include "Common/UserProfile.h"
#include "Graphic/r4StatusBar.h"
#include "KitTestBase.h"
#include "Scene/SceneWebView.h"
#include "Widgets/ItemUseView.h"
#include "engine/kite.h"
#include "zephra/base/scene/ZPInteractionControl.h"

using namespace kite;
using kit_test::Calls;
using kit_test::recoveryItem;
using Item = ItemUseView::HTTP_RECOVERY_ITEM;

namespace {

// The fixture plays the dialog's owner: `scene` is the parent whose touches get locked, `header`
// is the bar that has to be refreshed, and `used` and `closed` count the two ways the dialog can
// report its end.
class ItemUseTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        serve();
        scene = runScene();
        header = r4StatusBar::create(scene);
        scene->addChild(header, 3);
        header->Create_UI(1, true, false);
    }
    // The world's player and the items of one kind.
    void world(int stamina, int ap, const std::vector<picojson::value>& items, const char* kind) {
        // The player is changed under the world's lock, as the server works with the same record.
        // The member is written KitTest::world because this method's name hides it. Call it before
        // open(), which starts the fetch of the list.
        std::lock_guard<std::mutex> hold(KitTest::world->lock());
        auto& p = KitTest::world->player;
        p.user["stamina"] = picojson::value(static_cast<int64_t>(stamina));
        p.user["ap"] = picojson::value(static_cast<int64_t>(ap));
        p.items[kind] = picojson::value(picojson::array(items.begin(), items.end()));
    }
    // Reads the server's side of the player, to be compared with the client's copy from me(). The
    // key must already hold an integer, or get fails.
    int64_t worldValue(const char* key) {
        std::lock_guard<std::mutex> hold(KitTest::world->lock());
        return KitTest::world->player.user[key].get<int64_t>();
    }
    // Puts a dialog on the scene and starts it. The amount needed and both callbacks are set
    // before start(), because the dialog can end by itself once the list shows that the player
    // already has enough. The tag 77 lets a test remove it through the scene.
    ItemUseView* open(int kind, int need) {
        ItemUseView* view = ItemUseView::create();
        scene->addChild(view, 200, 77);
        (kind == ItemUseView::ITEM_USE_TYPE_AP ? view->needAp : view->needStamina) = need;
        view->usedCallback = {&used, callfunc_selector(Calls::call)};
        view->closedCallback = {&closed, callfunc_selector(Calls::call)};
        view->start(kind, scene, header);
        return view;
    }
    // Steps until the window (or dialog) of that tag is in place.
    bool shown(ItemUseView* view, int tag) {
        // Being present is not enough: the window moves into place, and a tap aimed at a button
        // before it rests at (0, 0) with no action running could miss.
        return stepUntil([&] {
            Node* n = view->getChildByTag(tag);
            return n && n->getPosition() == Vec2(0, 0) && n->numberOfRunningActions() == 0;
        });
    }
    // Stops at either ending, so a test has to check both counters afterwards to know which one
    // came. A counter left over from an earlier dialog would end the wait at once.
    bool closedOrUsed() {
        return stepUntil([&] { return used.count + closed.count > 0; });
    }
    // Taps the centre of the item of the menu tagged `tag` under `parent`.
    void press(Node* parent, int tag) {
        auto* menu = dynamic_cast<Menu*>(parent ? parent->getChildByTag(tag) : nullptr);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a missed press still run and may fail as well.
        ASSERT_NE(menu, nullptr) << tag;
        Node* item = menu->getChildren().at(0);
        // The item's position is relative to its menu, so it is converted through the parent to
        // the screen point that tap() needs.
        Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
        tap(at);
    }
    static std::string text(Node* parent, int tag) {
        auto* l = dynamic_cast<LabelTTF*>(parent ? parent->getChildByTag(tag) : nullptr);
        // A missing label gives a text no dialog shows, so the comparison fails with a readable
        // message and nothing reads a null pointer.
        return l ? l->getString() : "<none>";
    }
    // Looks at direct children and goes no deeper, so text inside the result frame has to be
    // searched with the frame as parent, not the dialog.
    bool hasText(Node* parent, const std::string& s) {
        for (Node* c : parent->getChildren())
            if (auto* l = dynamic_cast<LabelTTF*>(c))
                if (l->getString() == s) return true;
        return false;
    }
    // The paths of the use requests in the order of the server's record, which lets a test check
    // both how many items were used and in which order.
    std::vector<std::string> usePaths() const {
        std::vector<std::string> paths;
        for (const devserver::Request& r : server->requests())
            if (r.path.find("use_recover_item") != std::string::npos) paths.push_back(r.path);
        return paths;
    }
    UserProfile& me() { return gameData::getInstance()->userProfile; }

    kit_test::KitScene* scene = nullptr;
    r4StatusBar* header = nullptr;
    // A dialog reports one of the two: `used` after AP items were sent, `closed` when it ends
    // otherwise, which includes a finished stamina use.
    Calls used, closed;
};

}  // namespace

TEST(ItemUseRules, APickJoinsTheQueueWithinTheMaximum) {
    struct Case {
        int ap, max, count, recover;
        bool picked;
        int apAfter, countAfter;
    } cases[] = {
        {15, 40, 2, 10, true, 25, 1},   {35, 40, 1, 10, true, 40, 0},  // capped at the maximum
        {40, 40, 3, 10, false, 40, 3},  {15, 40, 0, 10, false, 15, 0}, // full, or out of stock
        {5, 40, 1, -20, true, 0, 0},                                   // never below zero
    };
    // A pick raises the value, takes one from the stock and queues the item: 15 + 10 gives 25 and
    // leaves 1 of 2. From 35 the result is 40, not 45, yet the item is still spent. A refused pick
    // must leave value, stock and queue alone.
    for (const Case& c : cases) {
        int ap = c.ap;
        Item it;
        it.id = 2;
        it.count = c.count;
        it.recover = c.recover;
        std::vector<Item> queue;
        EXPECT_EQ(ItemUseView::pickAp(ap, c.max, it, queue), c.picked) << c.ap << " " << c.count;
        EXPECT_EQ(ap, c.apAfter);
        EXPECT_EQ(it.count, c.countAfter);
        EXPECT_EQ(queue.size(), c.picked ? 1u : 0u);
    }
}

TEST(ItemUseRules, TheCountdownShowsHoursAndMinutesUntilTheEnd) {
    // With no time left the label holds two spaces, and a negative rest is treated the same way.
    EXPECT_EQ(ItemUseView::countdownText(0), "  ");
    EXPECT_EQ(ItemUseView::countdownText(-5), "  ");
    EXPECT_EQ(ItemUseView::countdownText(59), "距離完全回復 0小時00分");
    // Seconds are dropped, not rounded: 59 s still reads as 0 hours 00 minutes, and 3661 s as 1
    // hour 01. Minutes have two digits, hours are not padded. 6840 s is 3600 + 54 * 60.
    EXPECT_EQ(ItemUseView::countdownText(3661), "距離完全回復 1小時01分");
    EXPECT_EQ(ItemUseView::countdownText(6840), "距離完全回復 1小時54分");
}

TEST_F(ItemUseTest, TwoApPicksRevealTheUseButtonAndTheirUsesGoInOrder) {
    world(12, 15, {recoveryItem(2, "AP回復藥", 1, true, 10), recoveryItem(6, "AP回復糖", 2, true, 10)}, "ap_recover");
    // 30 are needed and the player has 15, so one pick of 10 must not be enough and the second
    // must be.
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_AP, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    EXPECT_TRUE(view->holdsParentLock());
    EXPECT_FALSE(header->getHomeMenu()->isTouchEnabled());  // only the window takes touches
    // The use button is in its menu from the start but invisible, with the switched-off picture
    // shown in its place. A pick that reaches the need swaps the two.
    Node* use = dynamic_cast<Menu*>(window->getChildByTag(ItemUseView::kRowApUse))->getChildren().at(0);
    EXPECT_FALSE(use->isVisible());
    EXPECT_TRUE(window->getChildByTag(ItemUseView::kRowApUseOff)->isVisible());
    EXPECT_EQ(text(window, ItemUseView::kTagValue), "15");
    EXPECT_EQ(text(window, ItemUseView::kTagStock + 1), "持有數：2個");

    press(window, ItemUseView::kUseRow[0]);
    EXPECT_EQ(text(window, ItemUseView::kTagValue), "25");
    // 25 is still below 30, so the button stays hidden; the next pick makes 35 and reveals it.
    EXPECT_FALSE(use->isVisible());
    press(window, ItemUseView::kUseRow[1]);
    EXPECT_EQ(text(window, ItemUseView::kTagValue), "35");
    EXPECT_EQ(text(window, ItemUseView::kTagStock + 1), "持有數：1個");
    EXPECT_TRUE(use->isVisible());
    EXPECT_FALSE(window->getChildByTag(ItemUseView::kRowApUseOff)->isVisible());
    EXPECT_EQ(me().ap, 15);  // the picks stay inside the dialog
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ItemUseView::kItemSE), 2);
    // Picks are kept in a queue inside the dialog; no request may go out before the use button is
    // pressed.
    EXPECT_TRUE(usePaths().empty());

    press(window, ItemUseView::kRowApUse);
    ASSERT_TRUE(closedOrUsed());
    // One request for each pick, in the order they were made.
    EXPECT_EQ(usePaths(), (std::vector<std::string>{"/items/2/use_recover_item.json", "/items/6/use_recover_item.json"}));
    EXPECT_EQ(used.count, 1);
    EXPECT_EQ(closed.count, 0);
    // The client's record, the server's record and the header's label must all agree on 35, so a
    // use that reached the server without refreshing the screen would be noticed.
    EXPECT_EQ(me().ap, 35);
    EXPECT_EQ(worldValue("ap"), 35);
    auto* apLabel = dynamic_cast<LabelTTF*>(header->getChildByTag(r4StatusBar::kTagAp));
    EXPECT_EQ(apLabel->getString(), "35/40");
    EXPECT_EQ(view->getChildByTag(ItemUseView::kTagWindow), nullptr);
    EXPECT_EQ(view->getChildByTag(ItemUseView::kTagDark), nullptr);
    EXPECT_FALSE(view->holdsParentLock());
    EXPECT_TRUE(header->getHomeMenu()->isTouchEnabled());
}

TEST_F(ItemUseTest, APickAtTheMaximumPlaysTheItemSoundAndChangesNothing) {
    world(12, 40, {recoveryItem(2, "AP回復藥", 1, true, 10)}, "ap_recover");
    // The need of 50 lies above the maximum of 40, so the dialog opens although the player is
    // full; a need within reach would close it at once.
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_AP, 50);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    press(window, ItemUseView::kUseRow[0]);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ItemUseView::kItemSE), 1);
    EXPECT_EQ(text(window, ItemUseView::kTagValue), "40");
    EXPECT_EQ(text(window, ItemUseView::kTagStock), "持有數：1個");
    EXPECT_TRUE(view->getApQueue().empty());
}

namespace {
// An owner whose closed callback opens a modal of its own over the scene,
// as a scene going on to its next dialog does.
struct NextModal : kite::Ref {
    kite::Node* root = nullptr;
    zephraBase::ZPInteractionControl<void> lock;
    void open() { lock.beginInteractionExclusiveControl(true, 4242, root); }
};
}  // namespace

TEST_F(ItemUseTest, EnoughStaminaAlreadyOpensNothingAndCloses) {
    world(30, 15, {recoveryItem(1, "體力回復藥", 2, true, 50)}, "stamina_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 20);
    // 30 points cover the need of 20, so no window opens and the end is reported as closed, with
    // no use.
    ASSERT_TRUE(closedOrUsed());
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(used.count, 0);
    EXPECT_EQ(view->getChildByTag(ItemUseView::kTagWindow), nullptr);
    EXPECT_FALSE(view->holdsParentLock());
    EXPECT_TRUE(header->getHomeMenu()->isTouchEnabled());
    EXPECT_EQ(me().stamina, 30);

    // The parent's touches come back first: a modal the callback opens
    // keeps the scene's touches to itself.
    NextModal next;
    next.root = scene;
    // Built by hand and not through open(), because the closed callback has to go to `next` and
    // not to the counter.
    ItemUseView* again = ItemUseView::create();
    scene->addChild(again, 200);
    again->needStamina = 20;
    again->closedCallback = {&next, callfunc_selector(NextModal::open)};
    again->start(ItemUseView::ITEM_USE_TYPE_STAMINA, scene, header);
    ASSERT_TRUE(stepUntil([&] { return next.lock.recordSize() > 0; }));
    EXPECT_FALSE(again->holdsParentLock());
    // If the dialog gave the touches back after the callback, it would switch the header on
    // underneath the new modal.
    EXPECT_FALSE(header->getHomeMenu()->isTouchEnabled()) << "the new modal holds the scene";
    next.lock.endInteractionExclusiveControl();
    // The modal's end brings the header back to life, which shows that the modal found it live
    // when it took the lock.
    EXPECT_TRUE(header->getHomeMenu()->isTouchEnabled());
}

TEST_F(ItemUseTest, AStaminaItemIsUsedThroughTheConfirmationAndTheResult) {
    world(12, 15, {recoveryItem(1, "體力回復藥", 2, true, 50)}, "stamina_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    // The full value is 50 and the player has 12, so 38 points are missing: 38 * 180 = 6840 s, or
    // 1 hour 54 minutes.
    EXPECT_EQ(text(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kTagCountdown),
              "距離完全回復 1小時54分");  // 38 points of 180 s
    press(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kUseRow[0]);
    ASSERT_TRUE(shown(view, ItemUseView::kTagDialog));
    Node* ask = view->getChildByTag(ItemUseView::kTagDialog);
    EXPECT_TRUE(view->isStaminaDialogOpen());
    EXPECT_TRUE(hasText(ask, "要使用「體力回復藥」嗎？"));
    EXPECT_TRUE(hasText(ask, "持有數：2個"));

    press(ask, 0);
    // The confirmation and the result share one tag, so shown() could be satisfied by the old
    // dialog. The result frame has to be there before the wait may end.
    ASSERT_TRUE(stepUntil([&] {
        Node* d = view->getChildByTag(ItemUseView::kTagDialog);
        return d && d->getChildByTag(ItemUseView::kTagResultFrame) && d->getPosition() == Vec2(0, 0);
    }));
    Node* frame = view->getChildByTag(ItemUseView::kTagDialog)->getChildByTag(ItemUseView::kTagResultFrame);
    // 12 + 50 would be 62, but the result stops at the maximum of 50. The value and the maximum
    // are separate labels.
    EXPECT_TRUE(hasText(frame, "50"));
    EXPECT_TRUE(hasText(frame, "/50"));
    EXPECT_EQ(me().stamina, 50);
    press(frame, ItemUseView::kTagResultMenu);
    ASSERT_TRUE(closedOrUsed());
    // After a stamina item the end is reported as closed although the item was used; `used`
    // belongs to the AP queue. An owner waiting for `used` here would wait in vain.
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(used.count, 0);
    EXPECT_FALSE(view->holdsParentLock());

    // The next list sees the first use: one left.
    view->removeFromParentAndCleanup(true);
    // Reset so that the count of the first dialog is not taken for an ending of the second.
    closed.count = 0;
    // Stamina is full at 50 now, so the need has to be above that, or the dialog would close
    // without showing its window.
    view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 60);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    EXPECT_EQ(text(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kTagStock), "持有數：1個");
    EXPECT_EQ(text(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kTagValue), "50");
}

TEST_F(ItemUseTest, AFailedListShowsTheClientsDialogNotAnEmptyWindow) {
    world(12, 15, {recoveryItem(1, "體力回復藥", 2, true, 50)}, "stamina_recover");
    devserver::Fault failed;
    failed.status = 500;
    // The fault is spent after one request, so the retry below gets the real list.
    failed.times = 1;
    server->fault("/items/recover_item_list", failed);
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 30);
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    // Some extra frames give a wrongly built empty window time to appear before its absence is
    // checked.
    testing_support::frames(30);
    EXPECT_EQ(view->getChildByTag(ItemUseView::kTagWindow), nullptr);
    EXPECT_EQ(used.count + closed.count, 0);
    // The failure does not end the dialog: neither callback has run and the parent stays locked
    // while the player decides about the retry.
    EXPECT_TRUE(view->holdsParentLock());

    HttpConnectionTestPeer::clickRetry(nullptr);  // the player retries; the server answers now
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    EXPECT_EQ(text(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kTagStock), "持有數：2個");
}

TEST_F(ItemUseTest, ClosingWithoutUseLeavesThePlayerRecord) {
    world(12, 15, {recoveryItem(2, "AP回復藥", 3, true, 10)}, "ap_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_AP, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    press(window, ItemUseView::kUseRow[0]);
    EXPECT_EQ(text(window, ItemUseView::kTagValue), "25");
    press(window, ItemUseView::kRowApClose);
    ASSERT_TRUE(closedOrUsed());
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(used.count, 0);
    // The 25 on the label was a preview. After closing, both the client's record and the server's
    // must still be 15, and no use request may have been sent.
    EXPECT_EQ(me().ap, 15);
    EXPECT_EQ(worldValue("ap"), 15);
    EXPECT_TRUE(usePaths().empty());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 3), 1);  // the close button's cancel sound
    EXPECT_TRUE(header->getHomeMenu()->isTouchEnabled());
}

TEST_F(ItemUseTest, OnlyThreeItemsShowAndAnItemOutOfStockIsBoughtOrMarked) {
    world(12, 15,
          {recoveryItem(1, "體力回復藥", 2, true, 50), recoveryItem(4, "體力回復糖", 0, true, 10), recoveryItem(5, "活動體力藥", 0, false, 20),
           recoveryItem(6, "第四", 1, true, 5), recoveryItem(2, "第五", 1, true, 5)},
          "stamina_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    // The whole list is kept, while the window draws the first three entries.
    EXPECT_EQ(view->getItems().size(), 5u);
    // The three slots show the three cases: 2 in stock gets a use button; none in stock gets a buy
    // button when the item's flag is true and a plain mark when it is false.
    EXPECT_NE(dynamic_cast<Menu*>(window->getChildByTag(ItemUseView::kUseRow[0])), nullptr);
    EXPECT_NE(dynamic_cast<Menu*>(window->getChildByTag(ItemUseView::kBuyRow[1])), nullptr);
    Node* none = window->getChildByTag(ItemUseView::kNoStockRow[2]);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(dynamic_cast<Menu*>(none), nullptr);  // a mark, not a button
    for (int s = 0; s < 3; ++s) EXPECT_NE(window->getChildByTag(ItemUseView::kTagStock + s), nullptr) << s;
    EXPECT_EQ(window->getChildByTag(ItemUseView::kTagStock + 3), nullptr);
    EXPECT_TRUE(hasText(window, "活動體力藥"));
    EXPECT_FALSE(hasText(window, "第四"));
    // Taps the middle of the mark and waits, to be sure that no confirmation comes up from it even
    // later.
    tap(none->getParent()->convertToWorldSpace(none->getPosition()));
    testing_support::frames(30);
    EXPECT_FALSE(view->isStaminaDialogOpen());
    EXPECT_EQ(view->getChildByTag(ItemUseView::kTagDialog), nullptr);
}

TEST_F(ItemUseTest, AUseReplyWithoutTheNewValueKeepsTheOldOne) {
    world(12, 15, {recoveryItem(2, "AP回復藥", 1, true, 10)}, "ap_recover");
    devserver::Fault empty;
    empty.status = 200;
    // The request succeeds but its reply lacks the new value. The dialog still reports the use,
    // and the client must keep 15; reading the missing value as 0 would wipe the player's AP on
    // the screen.
    empty.body = "{}";
    server->fault("/items/2/use_recover_item.json", empty);
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_AP, 20);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    press(window, ItemUseView::kUseRow[0]);
    press(window, ItemUseView::kRowApUse);
    ASSERT_TRUE(closedOrUsed());
    EXPECT_EQ(used.count, 1);
    EXPECT_EQ(me().ap, 15);
}

TEST_F(ItemUseTest, BuyLeavesForTheShopPageAfterTheScenesTeardown) {
    world(12, 15, {recoveryItem(4, "體力回復糖", 0, true, 10)}, "stamina_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    press(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kBuyRow[0]);
    // The teardown, the release of the lock and the page's address are checked right after the
    // press, before the frames that bring in the web scene.
    EXPECT_EQ(scene->terms, 1);  // the screen's teardown ran before the page
    EXPECT_FALSE(scene->isActive());
    EXPECT_FALSE(view->holdsParentLock());
    EXPECT_EQ(gameData::getInstance()->webViewUrl, server->baseUrl() + "shops?_masquerade_session=sess-kit");
    EXPECT_EQ(gameData::getInstance()->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_ALL);
    testing_support::frames(2);
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<SceneWebView*>(holder->getLayer()), nullptr);
}

TEST_F(ItemUseTest, ADialogTakenAwayOpenGivesTheParentsTouchBack) {
    world(12, 15, {recoveryItem(1, "體力回復藥", 2, true, 50)}, "stamina_recover");
    ItemUseView* view = open(ItemUseView::ITEM_USE_TYPE_STAMINA, 30);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    EXPECT_FALSE(header->getHomeMenu()->isTouchEnabled());
    // Removed from outside, without any of the dialog's own buttons. The lock must still be given
    // back, or the header would stay dead with no dialog left to free it.
    scene->removeChildByTag(77, true);
    EXPECT_TRUE(header->getHomeMenu()->isTouchEnabled());
    EXPECT_TRUE(header->getBackMenu()->isTouchEnabled());
    // Being taken away is not an ending the owner hears of, so neither callback runs.
    EXPECT_EQ(used.count + closed.count, 0);
}
