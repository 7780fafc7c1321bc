// The arena hub's views against the local server: the windows' zoom out of
// their top-view buttons and back, the rank window's size and scroll for
// short and long rank tables, the reward detail's tabs and rows, the
// history lists and the new-defence badges, the combo digits and the rank
// balloon's turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ArenaViewsKit.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuEx.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SpriteButton.h"
#include "engine/kite.h"

using namespace kite;
using arena_views::num;
using mivet::SceneBattleArena;

namespace {

// The file a sprite shows ("" for anything else).
std::string pictureOf(Node* n) {
    // The cast gives null both for a null node and for a node of another kind, so the result of a
    // failed child lookup can be passed in directly and comes back as "".
    auto* s = dynamic_cast<Sprite*>(n);
    if (!s || !s->getTexture()) return "";
    std::string key(s->getTexture()->getKey());
    // Only the part after the last slash is kept, so the expectations name a picture without
    // depending on the folder it was loaded from. A key without a slash is returned whole.
    const size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Texts of the labels among a node's children.
std::vector<std::string> textsIn(Node* n) {
    // Only direct children are looked at. A label nested inside another child is not found, so
    // callers must pass the node that holds the labels itself.
    std::vector<std::string> out;
    if (!n) return out;
    for (Node* c : n->getChildren())
        if (auto* l = dynamic_cast<LabelTTF*>(c)) out.push_back(l->getString());
    return out;
}

// The whole text must match, not a part of it: looking for "x1" is not satisfied by a label
// reading "x10". A null node has no texts and gives false, so a negative check on its own does not
// prove that the node exists.
bool hasText(Node* n, const std::string& text) {
    for (const std::string& t : textsIn(n))
        if (t == text) return true;
    return false;
}

// Like the text search, this sees direct children only and gives false for a null node. It
// compares bare file names, as pictureOf returns them.
bool hasPicture(Node* n, const std::string& picture) {
    if (!n) return false;
    for (Node* c : n->getChildren())
        if (pictureOf(c) == picture) return true;
    return false;
}

class ArenaViews : public arena_views::ArenaViewsTest {};

// ---------------------------------------------------------------- zoom

struct ZoomCase {
    // Used both to find the window and as the value the hub must report as its window type once
    // the button is pressed.
    int type;
    int button;  // the top-view button that opens it
    Vec2 start;  // the button's centre less half the window (rank: 40 further left)
};

// Each window's small end is worked out from its button. History: 262 - 160 = 102 and 116 - 240 =
// -124. Rank: 262 - 141.5 - 40 = 80.5 and 64 - 185 = -121. All three windows grow to the same
// resting place, so only the small end differs between cases, and it is checked on the way back.
TEST_F(ArenaViews, WindowsZoomOutOfTheirButtonsAndBackIntoThem) {
    // Buttons (layout centres): history (262, 116), reward (262, 90), rank
    // (262, 64). History and reward windows are 320 x 480; the rank window
    // of 7 ranks 283 x 370.
    const ZoomCase cases[] = {
        {SceneBattleArena::kWindowHistory, SceneBattleArena::kButtonHistory, {102, -124}},
        {SceneBattleArena::kWindowReward, SceneBattleArena::kButtonReward, {102, -150}},
        {SceneBattleArena::kWindowRank, SceneBattleArena::kButtonRank, {80.5f, -121}},
    };
    ASSERT_TRUE(open(arena_views::reply(nowSeconds())));
    // Looked up once, before any window opens: the same fade node is expected to serve all three
    // windows, at 128 while one is open and at 0 after it has closed.
    Node* dark = fade(SceneBattleArena::kTagFadeDark);
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.type);
        pressTopButton(c.button);
        Node* w = window(c.type);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(hub->getWindowType(), c.type);
        // Checked before settle, so the dark layer has to be at its full 128 already while the
        // window is still small, not only at the end of the zoom.
        EXPECT_EQ(dark->getOpacity(), 128);
        // One frame into the 0.2 s zoom: still near its start and small.
        EXPECT_NEAR(w->getScaleX(), 0.25f + 0.75f / 12, 0.02f);
        // The zoom must have ended before the exact checks below. At 60 frames a second 0.2 s is
        // 12 frames, and one frame in, the scale is only about 0.25 + 0.0625 = 0.3125.
        settle(w);
        EXPECT_FLOAT_EQ(w->getScaleX(), 1);
        EXPECT_EQ(w->getPosition(), Vec2(20, 70));
        // While it is open only the window takes touches: the top view's
        // buttons are locked.
        auto* deck = dynamic_cast<SpriteButton*>(topView()->getChildByTag(SceneBattleArena::kButtonDeck));
        ASSERT_NE(deck, nullptr);
        // The lock is read from the menu the deck button belongs to, so this one button stands for
        // the others in that menu. The same menu is asked again after the window has closed.
        EXPECT_FALSE(deck->getMenu()->isTouchEnabled());

        hub->backArenaTopSub();
        settle(w);
        // The way back ends where the zoom began. A small tolerance is allowed because the
        // position is the outcome of a movement, while the scale below must come out as 0.25.
        EXPECT_NEAR(w->getPositionX(), c.start.x, 0.01f);
        EXPECT_NEAR(w->getPositionY(), c.start.y, 0.01f);
        EXPECT_FLOAT_EQ(w->getScaleX(), 0.25f);
        // Scaling down is not enough: at a quarter of its size the window would still be drawn
        // over its button, so it must also be hidden when the zoom ends.
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dark->getOpacity(), 0);
        EXPECT_TRUE(deck->getMenu()->isTouchEnabled());
    }
}

// The default reply puts the player on rank 3, hence emblem 03 for the current rank and 04 for the
// next one. The steps build on each other: the rank window opened by the button is the one the
// spare close label is then put on, and it has to be closed before the deck leader is tapped.
TEST_F(ArenaViews, TopViewButtonsLeadOnAndTheRankButtonTintsTheNextEmblem) {
    ASSERT_TRUE(open(arena_views::reply(nowSeconds())));
    Node* top = topView();
    EXPECT_EQ(pictureOf(top->getChildByTag(10)), "cmm_emblem_03.png");
    Node* next = top->getChildByTag(1);
    EXPECT_EQ(pictureOf(next), "cmm_emblem_04.png");

    // Held, the rank button darkens the next rank's emblem with it; let go,
    // it opens the rank window.
    auto* rank = dynamic_cast<SpriteButton*>(top->getChildByTag(SceneBattleArena::kButtonRank));
    ASSERT_NE(rank, nullptr);
    // The touch is sent as two halves with a frame after each, because the tint exists only
    // between them. A complete tap would leave nothing to see.
    touch(TouchDispatcher::Began, rank->getPosition());
    testing_support::frames(1);
    EXPECT_EQ(next->getColor(), Color3B(166, 166, 166));
    touch(TouchDispatcher::Ended, rank->getPosition());
    testing_support::frames(1);
    // White means no tint, so the emblem shows its own colours again as soon as the finger is
    // lifted.
    EXPECT_EQ(next->getColor(), Color3B(255, 255, 255));
    Node* w = window(SceneBattleArena::kWindowRank);
    ASSERT_NE(w, nullptr);
    settle(w);

    // The spare close label closes the window it is put on.
    hub->createWindowClose(w, menu_selector(SceneBattleArena::backArenaTopSub));
    // The label is given no tag here, so it is searched for by kind: a menu among the window's
    // children whose first item is a MenuItemLabel. Menus without items are passed over before
    // their first child is read, and if several menus match, the last one wins.
    MenuItemLabel* close = nullptr;
    for (Node* c : w->getChildren())
        if (auto* m = dynamic_cast<Menu*>(c))
            if (auto* item = m->getChildrenCount() ? dynamic_cast<MenuItemLabel*>(m->getChildren()[0]) : nullptr)
                close = item;
    ASSERT_NE(close, nullptr);
    // Centred under the window: 141.5 is half of the rank window's width of 283, and a negative y
    // lies below its bottom edge.
    EXPECT_EQ(close->getPosition(), Vec2(141.5f, -20));
    // Activating the item runs its callback directly, without a touch, so this checks what the
    // label was bound to and not whether a finger can reach it.
    close->activate();
    settle(w);
    EXPECT_FALSE(w->isVisible());

    // The deck leader opens the deck panel, with sound 10.
    sounds.clear();
    Node* leader = top->getChildByTag(14);
    // The node with tag 14 is a menu, not a button, so the place to tap is taken from its first
    // item.
    auto* leaderMenu = dynamic_cast<Menu*>(leader);
    ASSERT_NE(leaderMenu, nullptr);
    tap(leaderMenu->getChildren()[0]->getPosition());
    testing_support::frames(1);
    EXPECT_TRUE(hub->isDeckPanelOpen());
    // Other sounds may be played along with the opening. The check only asks that 10 is among
    // those recorded since the list was emptied.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 10), sounds.end());
}

// ---------------------------------------------------------------- rank window

struct RankCase {
    // The reply is built from these two: how many ranks the table has, and the id of the rank the
    // player is on, counted from 1.
    int ranks, current;
    Size window, view, content;
    Vec2 viewAt;
    // Zero or negative. Zero shows the list from its lower end, where rank 1 is, and a negative
    // value pulls higher ranks down into view.
    float offsetY;
    int barLength;
};

// For 3 ranks e = -160, so the window is 370 - 160 = 210 high, the view 340 - 160 = 180, and the
// view starts at 80, half of what was taken off. Offsets: 7 ranks on rank 4 give max(-25, -10) =
// -10, the list's end; 10 ranks on rank 5 give max(-75, -160) = -75; 10 ranks on rank 9 give
// max(-275, -160) = -160.
TEST_F(ArenaViews, RankWindowShrinksForShortTablesAndScrollsToTheCurrentRank) {
    // e = 40n - 280 up to 6 ranks; offset min(0, max(175 - 50 id, view - content)).
    const RankCase cases[] = {
        {3, 1, {283, 210}, {283, 180}, {180, 150}, {0, 80}, 0, 180},
        {7, 1, {283, 370}, {283, 340}, {340, 350}, {0, 0}, 0, 340},
        {7, 4, {283, 370}, {283, 340}, {340, 350}, {0, 0}, -10, 340},  // never past its last row
        {10, 5, {283, 370}, {283, 340}, {340, 500}, {0, 0}, -75, 340},
        {10, 9, {283, 370}, {283, 340}, {340, 500}, {0, 0}, -160, 340},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ranks << " ranks, current " << c.current);
        picojson::object r = arena_views::reply(nowSeconds());
        r["ranks"] = arena_views::ranks(c.ranks);
        // This is a copy of the object, so the changed id counts only once the copy has been put
        // back into the reply.
        picojson::object current = r["current_rank"].get<picojson::object>();
        current["id"] = num(c.current);
        r["current_rank"] = picojson::value(current);
        ASSERT_TRUE(open(r));
        pressTopButton(SceneBattleArena::kButtonRank);
        Node* w = window(SceneBattleArena::kWindowRank);
        // The sizes below are those of the full-size window. During the zoom the list's view is
        // scaled with it, as the end of this loop checks.
        settle(w);
        ::ScrollView* view = hub->getRankScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(w->getContentSize(), c.window);
        EXPECT_EQ(view->getViewSize(), c.view);
        EXPECT_EQ(view->getContentSize(), c.content);
        EXPECT_EQ(view->getPosition(), c.viewAt);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.offsetY);
        EXPECT_TRUE(view->isTouchEnabled());
        auto* bar = dynamic_cast<ScrollBar*>(w->getChildByTag(SceneBattleArena::kTagWindowScrollBar));
        ASSERT_NE(bar, nullptr);
        // The bar moves up by half of what the window lost: 5 for the full height of 370, and 5 +
        // 80 = 85 for the height of 210.
        EXPECT_FLOAT_EQ(bar->getPositionY(), 5 - (c.window.height - 370) / 2);
        // Only the current rank's row is bright.
        Node* container = view->getContainer();
        // One child per rank and nothing else, which is what allows the loop below to take the
        // child index as the rank's place in the table.
        ASSERT_EQ(container->getChildrenCount(), static_cast<size_t>(c.ranks));
        for (int i = 0; i < c.ranks; ++i) {
            Node* row = container->getChildren()[static_cast<size_t>(i)];
            // Rows are stacked upwards from the lowest rank, 50 apart: rank 1 at 30, rank 2 at 80,
            // rank 3 at 130.
            EXPECT_EQ(row->getPosition(), Vec2(0, 30 + 50.0f * i));
            // The opacity is read from the child added last to the row, so a new child appended
            // after it would make this check look at the wrong node. Index i is rank i + 1.
            EXPECT_EQ(row->getChildren().back()->getOpacity(), i + 1 == c.current ? 255 : 100) << "rank " << i + 1;
        }
        hub->backArenaTopSub();
        settle(w);
        // While zooming, the list keeps to the window's scale.
        hub->toRank();
        testing_support::frames(2);
        // The view is asked for again after reopening instead of using the earlier pointer. Two
        // frames into the zoom its height must lie strictly between a quarter and the whole of the
        // settled height.
        const float zoomed = hub->getRankScrollView()->getViewSize().height;
        EXPECT_GT(zoomed, c.view.height * 0.25f);
        EXPECT_LT(zoomed, c.view.height);
        // Every case comes with its own reply, so the hub is closed before the next one is opened.
        closeHub();
    }
}

// ---------------------------------------------------------------- reward detail

struct TabCase {
    bool bonus, stay;
};

// Tags 1 to 3 are the selected looks of the three tabs and 4 is the unselected look of the first.
// The other two tabs have two unselected looks each: 5 and 6 when the reply disables them, 7 and 8
// when it enables them. All four combinations of the flags are run, so one tab's flag cannot
// affect the other unnoticed.
TEST_F(ArenaViews, RewardDetailTabsReactOnlyWhenTheReplyEnablesThem) {
    const TabCase cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const TabCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bonus " << c.bonus << " stay " << c.stay);
        picojson::object r = arena_views::reply(nowSeconds());
        r["rank_bonus_enabled"] = picojson::value(c.bonus);
        r["stay_reward_enabled"] = picojson::value(c.stay);
        ASSERT_TRUE(open(r));
        // The switch maps a disabled look's tag to the enabled one, 5 to 7 and 6 to 8, depending
        // on the reply. The loop below checks that the remaining tags come back unchanged.
        EXPECT_EQ(hub->rewardDetailSwitchTag(5), c.bonus ? 7 : 5);
        EXPECT_EQ(hub->rewardDetailSwitchTag(6), c.stay ? 8 : 6);
        for (int other : {1, 2, 3, 4, 7, 8}) EXPECT_EQ(hub->rewardDetailSwitchTag(other), other);

        pressTopButton(SceneBattleArena::kButtonReward);
        settle(window(SceneBattleArena::kWindowReward));
        hub->toRewardDetail();
        Node* holder = detailHolder();
        ASSERT_NE(holder, nullptr);
        EXPECT_FALSE(window(SceneBattleArena::kWindowReward)->isVisible());
        // Tab 0 selected: its selected look, the other two unselected ones.
        EXPECT_TRUE(holder->getChildByTag(1)->isVisible());
        EXPECT_FALSE(holder->getChildByTag(4)->isVisible());
        Node* bonusTab = holder->getChildByTag(c.bonus ? 7 : 5);
        Node* stayTab = holder->getChildByTag(c.stay ? 8 : 6);
        ASSERT_TRUE(bonusTab && stayTab);
        EXPECT_TRUE(bonusTab->isVisible());
        EXPECT_TRUE(stayTab->isVisible());
        // The look that does not apply is not created at all. A hidden node with that tag would
        // fail here.
        EXPECT_EQ(holder->getChildByTag(c.bonus ? 5 : 7), nullptr);

        // A finger on each tab: only an enabled one is chosen, with sound 4.
        sounds.clear();
        tap(bonusTab->getPosition());
        // Tag 2 is the selected look of the second tab. With the tab disabled the finger lands on
        // it too, but the selection must not move.
        EXPECT_EQ(holder->getChildByTag(2)->isVisible(), c.bonus);
        tap(stayTab->getPosition());
        EXPECT_EQ(holder->getChildByTag(3)->isVisible(), c.stay);
        // The sound must come once per accepted tap: none with both tabs disabled, one with a
        // single tab enabled, two with both. A sound on a disabled tab would raise the count.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 4), int(c.bonus) + int(c.stay));

        // The close button brings the reward window back.
        hub->backReward();
        EXPECT_TRUE(window(SceneBattleArena::kWindowReward)->isVisible());
        EXPECT_FALSE(window(SceneBattleArena::kWindowRewardDetail)->isVisible());
        closeHub();
    }
}

// With 7 ranks the content is 58 * 7 + 40 = 446 high, and for rank 3 the list is moved by 125 -
// 174 = -49. Rows climb by 58 from 49, so rank 1 is at 49 and rank 7 at 397.
TEST_F(ArenaViews, RewardDetailRowsDimTheRanksReachedAndListEachTab) {
    // Rank 3 of 7, rank 4 reached before: ranks 1, 2 and 4 dim, 3 bright
    // and highlighted, 5 to 7 bright with their quantities.
    ASSERT_TRUE(open(arena_views::reply(nowSeconds())));
    hub->toReward();
    hub->toRewardDetail();
    ::ScrollView* view = hub->getRewardDetailView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(340, 58 * 7 + 40));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 125 - 58 * 3);

    // The row is looked up anew on each call, so after a change of tab it gives the row of the tab
    // now shown. Row tags start at 17 for rank 1.
    auto row = [&](int rankId) { return view->getContainer()->getChildByTag(16 + rankId); };
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        Node* r = row(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getPosition(), Vec2(2, 49 + 58.0f * (id - 1)));
        // Rank 4 is dim although it lies above the current rank, because it was reached before.
        // Being the current rank wins over having been reached, which is why 3 stays bright.
        const int opacity = id == 3 || id > 4 ? 255 : 100;
        EXPECT_EQ(r->getChildByTag(0)->getOpacity(), opacity);  // the name
        EXPECT_EQ(r->getChildByTag(11) != nullptr, id == 3);     // the highlight
        const bool reached = id <= 4;
        EXPECT_EQ(hasPicture(r, "bta_listget.png"), reached);
        // The mark for a received reward and the quantity exclude each other. The quantity
        // expected for a row equals its rank id, so rank 5 must read "x5".
        EXPECT_EQ(hasText(r, "x" + std::to_string(id)), !reached);  // the item's quantity
        EXPECT_TRUE(hasText(r, "・體力回復藥"));
    }

    hub->rewardDetailSelectedTab(1);
    EXPECT_TRUE(hasText(row(3), "＋1.0％"));  // attack
    EXPECT_TRUE(hasText(row(3), "＋0.6％"));  // HP
    EXPECT_TRUE(hasText(row(3), "攻擊力"));

    hub->rewardDetailSelectedTab(2);
    // A rank without a stay reward still has its row, with a text saying so, so the row tags hold
    // on this tab as well.
    EXPECT_TRUE(hasText(row(1), "沒有停留獎勵"));
    EXPECT_TRUE(hasText(row(3), "・AP回復藥"));
    EXPECT_TRUE(hasText(row(3), "x1"));
    // Rank 3 has been reached, yet on this tab it carries no received mark; its quantity is shown
    // instead.
    EXPECT_FALSE(hasPicture(row(3), "bta_listget.png"));

    // A tab outside 0 to 2 changes nothing.
    hub->rewardDetailSelectedTab(3);
    EXPECT_TRUE(detailHolder()->getChildByTag(3)->isVisible());
}

// The limit of two counts the entries of the reply, not the gifts that end up on the window. The
// first entry shows nothing, the second is listed, and the third is still left out although only
// one gift is visible.
TEST_F(ArenaViews, RewardWindowShowsTheFirstTwoRewardsThatHavePictures) {
    picojson::object r = arena_views::reply(nowSeconds());
    r["current_rank_up_rewards"] = picojson::value(picojson::array{
        arena_views::reward(7, "Oval", "橢圓石", 1),  // no picture: nothing shown
        arena_views::reward(3, "ContentItem", "紀念徽章", 2),
        arena_views::reward(1, "Item", "體力回復藥", 5),  // the third: not listed
    });
    ASSERT_TRUE(open(r));
    hub->toReward();
    Node* w = window(SceneBattleArena::kWindowReward);
    Node* layer = w->getChildByTag(100);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(hasText(layer, "橢圓石 x 1"));
    EXPECT_TRUE(hasText(layer, "紀念徽章 x 2"));
    EXPECT_FALSE(hasText(layer, "體力回復藥 x 5"));
    // The checks of place and scale sit inside a search, so without this flag they would be
    // skipped silently if the picture were missing.
    bool gift = false;
    for (Node* c : layer->getChildren())
        if (pictureOf(c) == "contentitem_00003_t1.jpg") {
            gift = true;
            EXPECT_EQ(c->getPosition(), Vec2(60, 225));
            EXPECT_FLOAT_EQ(c->getScale(), 0.5f);
        }
    EXPECT_TRUE(gift);
    EXPECT_TRUE(hasText(layer, "黃金"));  // the next rank
    // The hidden rows of the rank-up popup are not drawn.
    EXPECT_EQ(layer->getChildByTag(13), nullptr);

    // The second half needs a reply of its own, with the player on the last rank, where a text
    // about the highest rank is expected.
    closeHub();
    picojson::object last = arena_views::reply(nowSeconds());
    picojson::object current = last["current_rank"].get<picojson::object>();
    current["last_rank"] = picojson::value(true);
    last["current_rank"] = picojson::value(current);
    ASSERT_TRUE(open(last));
    hub->toReward();
    EXPECT_TRUE(hasText(window(SceneBattleArena::kWindowReward)->getChildByTag(100), "已達最高階級"));
}

// ---------------------------------------------------------------- history

struct HistoryCase {
    int rows;
    // Two separate expectations, because three rows give a list without a bar.
    bool list, bar;
    float content;
};

// A row takes 80, but the content is never lower than the view's 320: 3 rows need 240 and get 320,
// 4 fit exactly, 6 need 480. The bar therefore appears at 4 rows, when there is nothing to scroll
// yet.
TEST_F(ArenaViews, HistoryListFillsItsViewAndGetsABarFromFourRows) {
    const HistoryCase cases[] = {{0, false, false, 0}, {3, true, false, 320}, {4, true, true, 320}, {6, true, true, 480}};
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.rows);
        picojson::object r = arena_views::reply(nowSeconds());
        r["attack_history"] = arena_views::histories(false, c.rows);
        ASSERT_TRUE(open(r));
        pressTopButton(SceneBattleArena::kButtonHistory);
        Node* w = window(SceneBattleArena::kWindowHistory);
        ASSERT_NE(w, nullptr);
        ::ScrollView* view = hub->getHistoryView();
        // Without rows no list is made at all, so the view is null and must not be touched. The
        // label with tag 0 stands in its place.
        EXPECT_EQ(view != nullptr, c.list);
        EXPECT_EQ(w->getChildByTag(SceneBattleArena::kTagWindowScrollBar) != nullptr, c.bar);
        if (!c.list) {
            auto* empty = dynamic_cast<LabelTTF*>(w->getChildByTag(0));
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->getString(), "沒有對戰記錄");
            EXPECT_EQ(empty->getPosition(), Vec2(140, 240));
        } else {
            EXPECT_EQ(view->getContentSize(), Size(340, c.content));
            // The first rows at the top.
            EXPECT_FLOAT_EQ(view->getContentOffset().y, 320 - c.content);
            Node* first = view->getContainer()->getChildren().front();
            // The newest child order starts at the top: the first row's centre is half a row below
            // the content's upper edge, at 440 for 6 rows and at 280 for the smallest content.
            EXPECT_EQ(first->getPosition(), Vec2(160, c.content - 40));
            EXPECT_TRUE(hasPicture(first, "btl_archive_stlbox.png"));
            EXPECT_TRUE(hasPicture(first, "btl_archive_loserank.png"));  // row 0: lost, rank flag set
            EXPECT_TRUE(hasText(first, "夜風"));
        }
        if (c.bar) {
            // The bar follows the list every frame: its slider moves as the
            // list is scrolled from its first rows to its last.
            auto* bar = dynamic_cast<ScrollBar*>(w->getChildByTag(SceneBattleArena::kTagWindowScrollBar));
            ASSERT_TRUE(bar && bar->getTrack() && bar->getTrack()->getChildByTag(0));
            Node* slider = bar->getTrack()->getChildByTag(0);
            // The bar is brought up to date by a frame, so one has to pass before its slider is
            // read, both here and after the list has been moved.
            testing_support::frames(1);
            const Vec2 atTop = slider->getPosition();
            view->setContentOffset(view->maxContainerOffset());
            testing_support::frames(1);
            // With exactly 4 rows the content is as high as the view, the list has nowhere to go
            // and the slider may stay where it is. Only the longer list can show movement.
            if (c.content > 320) { EXPECT_NE(slider->getPosition(), atTop); }
        }
        // The attack list is the one shown first, and its title is there even when the list is
        // empty.
        EXPECT_TRUE(w->getChildByTag(1)->isVisible());   // the attack title
        EXPECT_FALSE(w->getChildByTag(2)->isVisible());
        closeHub();
    }
}

TEST_F(ArenaViews, OpeningTheDefenceTabClearsBothNewDefenceBadges) {
    // Two defence rows newer than the seen id (none saved yet).
    ASSERT_TRUE(open(arena_views::reply(nowSeconds())));
    // The count is a precondition for the rest: with no new defences the badges would be missing
    // from the start and their removal would prove nothing.
    ASSERT_EQ(hub->getNewDefenceCount(), 2);
    ASSERT_NE(topView()->getChildByTag(SceneBattleArena::kTagTopDefenceBadge), nullptr);
    hub->toHistory();
    Node* w = window(SceneBattleArena::kWindowHistory);
    ASSERT_NE(w->getChildByTag(SceneBattleArena::kTagHistoryDefenceBadge), nullptr);

    hub->changeHistoryContentsDeffence();
    EXPECT_EQ(hub->getNewDefenceCount(), 0);
    // The id does not fit into 32 bits, hence the LL. Keeping it is what lets the hub tell rows
    // already seen from newer ones.
    EXPECT_EQ(hub->getSeenDefenceId(), 9000000010LL);
    // Both badges are taken out of the tree, not hidden, so the lookup by tag has to give null in
    // the top view and in the window.
    EXPECT_EQ(topView()->getChildByTag(SceneBattleArena::kTagTopDefenceBadge), nullptr);
    EXPECT_EQ(w->getChildByTag(SceneBattleArena::kTagHistoryDefenceBadge), nullptr);
    EXPECT_TRUE(w->getChildByTag(2)->isVisible());  // the defence title
    Node* first = hub->getHistoryView()->getContainer()->getChildren().front();
    EXPECT_TRUE(hasPicture(first, "btl_archive_stbox.png"));
    EXPECT_TRUE(hasPicture(first, "btl_archive_winrank.png"));  // won, rank-down flag set
}

// ---------------------------------------------------------------- combo

struct ComboCase {
    // The win count as the server sends it, which may be larger than what can be shown.
    int combo;
    int secondsLeft;
    // Empty means that no combo is shown at all: no digits, no timer label, and the fixed parts
    // hidden.
    std::vector<std::string> digits;  // tag 1000, then tag 1002
    const char* mark;
};

// A count above 99 is shown as 99, so 150 gives "9" and "9". The picture behind the digits follows
// their number, mark 1 for one digit and mark 2 for two. A combo needs at least two wins and an
// end time still ahead.
TEST_F(ArenaViews, ComboShowsUpToTwoDigitsWhileItRuns) {
    const ComboCase cases[] = {
        {5, 600, {"5"}, "btl_rensyoutyu1.png"},
        {12, 600, {"1", "2"}, "btl_rensyoutyu2.png"},
        {150, 600, {"9", "9"}, "btl_rensyoutyu2.png"},
        {1, 600, {}, nullptr},   // a single win is no combo
        {8, 0, {}, nullptr},     // ended
    };
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(c.combo);
        picojson::object r = arena_views::reply(nowSeconds());
        r["combo"] = num(c.combo);
        // The end is set relative to the present moment, so 0 seconds left is a combo that is over
        // by the time the view is built, even with 8 wins.
        r["combo_end_at"] = num(static_cast<double>(nowSeconds() + c.secondsLeft));
        ASSERT_TRUE(open(r));
        Node* top = topView();
        auto* first = dynamic_cast<LabelAtlas*>(top->getChildByTag(1000));
        auto* second = dynamic_cast<LabelAtlas*>(top->getChildByTag(1002));
        if (c.digits.empty()) {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(hub->getComboTimerLabel(), nullptr);
            // Unlike the digits, these three parts exist without a combo too and are only made
            // invisible.
            for (int tag : {5, 6, 7}) EXPECT_FALSE(top->getChildByTag(tag)->isVisible()) << tag;
            continue;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getString(), c.digits[0]);
        EXPECT_EQ(pictureOf(top->getChildByTag(1001)), c.mark);
        if (c.digits.size() == 1) {
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(first->getPosition(), Vec2(139, 213));
            EXPECT_FLOAT_EQ(first->getScale(), 1);
        } else {
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->getString(), c.digits[1]);
            // Two digits stand 9 to either side of 139, the place of a single one: 130 and 148.
            EXPECT_EQ(first->getPosition(), Vec2(130, 213));
            EXPECT_EQ(second->getPosition(), Vec2(148, 213));
            EXPECT_FLOAT_EQ(second->getScale(), 0.8f);  // the small font
        }
        ASSERT_NE(hub->getComboTimerLabel(), nullptr);
        EXPECT_EQ(hub->getComboTimerLabel()->getPosition(), Vec2(226, 188));
        closeHub();
    }
}

// ---------------------------------------------------------------- balloon

enum Shown { Up, Down, Hidden };

struct BalloonCase {
    const char* name;
    // The two counts as sent in the reply. A count of 0 takes that balloon out of the turns.
    int up, down;
    bool lastRank;
    Shown turns[3];  // the first three balloons, four pulses (4 s) each
};

// With both counts set the balloons alternate, starting with rank-up. On the last rank the rank-up
// balloon is dropped even with a count of 2, so the rank-down one takes every turn, or nothing is
// shown.
TEST_F(ArenaViews, RankBalloonTakesTurnsAndHidesWhenNothingApplies) {
    const BalloonCase cases[] = {
        {"rank-up only", 2, 0, false, {Up, Up, Up}},
        {"rank-down only", 0, 2, false, {Down, Down, Down}},
        {"both", 2, 1, false, {Up, Down, Up}},
        {"neither", 0, 0, false, {Hidden, Hidden, Hidden}},
        {"last rank", 2, 0, true, {Hidden, Hidden, Hidden}},
        {"last rank, rank-down", 2, 1, true, {Down, Down, Down}},
    };
    for (const BalloonCase& c : cases) {
        SCOPED_TRACE(c.name);
        picojson::object r = arena_views::reply(nowSeconds());
        r["rank_up_count"] = num(c.up);
        r["rank_down_count"] = num(c.down);
        picojson::object current = r["current_rank"].get<picojson::object>();
        current["last_rank"] = picojson::value(c.lastRank);
        r["current_rank"] = picojson::value(current);
        ASSERT_TRUE(open(r));
        auto* rankButton = dynamic_cast<SpriteButton*>(topView()->getChildByTag(SceneBattleArena::kButtonRank));
        ASSERT_NE(rankButton, nullptr);
        EXPECT_EQ(pictureOf(rankButton->getNormalSprite()),
                  c.lastRank ? "btl_toprankbtn_toprank.png" : "btl_toprankbtn.png");
        // One second of frames puts each look well inside a turn: the checks fall at about 1, 5
        // and 9 seconds, while the turns change at 4 and 8.
        testing_support::frames(60);  // into the first turn
        for (int turn = 0; turn < 3; ++turn) {
            SCOPED_TRACE(turn);
            // Looked up again on every turn, so the check does not rely on the same node being
            // kept from one turn to the next.
            Node* balloon = topView()->getChildByTag(SceneBattleArena::kTagBalloon);
            ASSERT_NE(balloon, nullptr);
            if (c.turns[turn] == Hidden) {
                // With nothing to show the balloon's node is still there, only invisible, which is
                // why the lookup above must succeed in every case.
                EXPECT_FALSE(balloon->isVisible());
            } else if (c.turns[turn] == Up) {
                EXPECT_TRUE(balloon->isVisible());
                EXPECT_EQ(pictureOf(balloon), "btl_balloon1.png");
                auto* count = dynamic_cast<LabelTTF*>(balloon->getChildByTag(2));
                ASSERT_NE(count, nullptr);
                EXPECT_EQ(count->getString(), std::to_string(c.up));
            } else {
                EXPECT_TRUE(balloon->isVisible());
                EXPECT_EQ(pictureOf(balloon), "btl_balloon1b.png");
                // The rank-down balloon is recognised by its picture and by the kind of its label;
                // its text is not compared, unlike the count on the rank-up one.
                EXPECT_NE(dynamic_cast<ColorLabelTTF*>(balloon->getChildByTag(1)), nullptr);
            }
            // Four pulses of a second each, at 60 frames a second, lead to the same point of the
            // next turn.
            testing_support::frames(240);
        }
        closeHub();
    }
}

}  // namespace
