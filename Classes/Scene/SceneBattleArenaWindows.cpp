// The arena hub's four windows: the rank table, the next rank-up's rewards,
// the reward detail list with its three tabs and the attack and defence
// history. Each is built from its layout file into a node of fade layer 2
// (SceneBattleArenaViews.cpp zooms it in and out); its texts and pictures
// come from the hub's reply.
//
// Layout rows are placed by the layout's own geometry (origin top left);
// everything else here is in the 320 x 480 design frame, origin bottom
// left. Message-table texts go through MessageFormat.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Common/MessageFormat.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBattleArena.h"
#include "Scene/SceneBattleArenaViewRules.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/WidgetSound.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/MenuItemLabel.h"
#include "engine/Scale9Sprite.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

// Builds and refills the arena hub's windows. Each create function finds the window layer of the
// fade node, loads a layout table, adjusts its rows in memory, draws them and registers the result
// under the window's own tag, so calling it again replaces the old window. The two tab switchers,
// rewardDetailSelectedTab and changeHistoryContents, look that window up by tag and rebuild just
// its list, so they do nothing until the window is attached. They share info_, the hub's reply,
// and detailTable_, which createRewardDetail loads before the tab code reads it. Missing pictures
// are skipped rather than stopping the build.
typedef MessageFormat::Arg Arg;

namespace mivet {

namespace {

constexpr int kResourceCard = 1;
constexpr int kResourceImage = 3;
constexpr int kSeCancel = 3;
constexpr int kSeTab = 4;
// Tags need to be unique only among the children of one node, so small numbers recur here on
// different parents: the window, its holder, the list's container and a single row.
constexpr int kTagLayoutLayer = 100;   // the layout's layer inside a window node
constexpr int kTagHistoryTabs = 300;   // the history's tab menu
constexpr int kTagHistoryTitleAttack = 1;
constexpr int kTagHistoryTitleDefence = 2;
// Shares the history window with the layout layer (100), the tab menu (300) and the titles (1 and
// 2). changeHistoryContents removes whatever carries it before each refill.
constexpr int kTagEmptyList = 0;
constexpr int kTagDetailWindowFrame = 14;
constexpr int kTagDetailContainer = 16;
// Row i of the detail list gets this tag plus i, so the rows take 17, 18, 19 and so on inside the
// list.
constexpr int kTagDetailFirstRow = 17;
constexpr int kTagDetailClose = 12;
constexpr int kTagDetailHighlight = 11;
constexpr int kTagTabLine = 10;

// The id is padded to two digits: 7 gives cmm_emblem_07.png and 12 gives cmm_emblem_12.png. Ids
// below 1 have no emblem and give null, which addAt ignores.
kite::Sprite* emblemOf(int rankId) {
    if (rankId < 1) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "cmm_emblem_%02d.png", rankId);
    return ResourceManager::loadSprite(kResourceImage, name);
}

// Takes the result of a sprite or label factory directly: a null child is dropped, so a missing
// picture leaves a gap in the row and the rest still appears. Opacity is set on each child rather
// than on the row, so every call for a dimmed row must pass it. A negative tag adds the child
// without one.
void addAt(kite::Node* parent, kite::Node* child, const kite::Vec2& at, int z, uint8_t opacity, int tag = -1) {
    if (!parent || !child) return;
    child->setPosition(at);
    child->setOpacity(opacity);
    if (tag >= 0)
        parent->addChild(child, z, tag);
    else
        parent->addChild(child, z);
}

// A window node of fade layer 2, replacing the old one of its tag.
void replaceWindow(kite::Node* windows, kite::Node* window, int tag) {
    if (!windows || !window) return;
    // The old window goes first, so at most one child carries the tag and a later lookup cannot
    // find a stale window.
    windows->removeChildByTag(tag, true);
    windows->addChild(window, 0, tag);
}

// The common frame of a window laid out around a layout row's box: the
// row's height plus `extra`, its left edge 8 points left of the row's, its
// centre on the row's centre. The frame's height comes back.
float addFrame(kite::Node* layer, const OrderTable& table, int row, float extra) {
    // `extra` is shared equally between top and bottom because the frame keeps the row's centre: a
    // row 300 high with an extra of 20 gives a 320 frame that reaches 10 past each edge.
    const float height = table.Data[row].h + extra;
    // makeWindow takes whole points, so a fraction is cut off here, while the position and the
    // returned height keep it.
    kite::Layer* frame = UtilFunc::makeWindow(static_cast<int>(height), UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (frame) {
        const kite::Vec2 centre = table.Get_Position(row);
        frame->setPosition(kite::Vec2(centre.x - table.Data[row].w / 2 - 8, centre.y - height / 2));
        layer->addChild(frame, 0);
    }
    // Returned even if no frame could be made, since callers place their close button from it.
    return height;
}

}  // namespace

// ---------------------------------------------------------------- rank window

void SceneBattleArena::createRank() {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    if (!windows) return;
    const int n = static_cast<int>(info_.ranks.size());
    // e is added to the heights, and half of it moves whatever hangs on an edge, so the window
    // stays centred. With e = -50 the window is 320 high, the title drops by 25, the list and its
    // bar rise by 25 and the bar is 290 long. All these places must use the same e.
    const float e = ArenaViewRules::rankWindowShrink(n);

    // 1. The window and its layout.
    kite::LayerColor* window = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), 283, 370 + e);
    // Leaving before replaceWindow keeps the previous rank window in place if creation fails.
    if (!window) return;
    replaceWindow(windows, window, kTagRankWindow);
    OrderTable table;
    table.Load_IniFile("battle_arena_rankup.ini");
    kite::Layer* layer = kite::Layer::create();
    OrderTableDisplay::Display(table, layer);
    layer->setPosition(kite::Vec2(-20, -60));
    window->addChild(layer, 0, kTagLayoutLayer);
    // This removes only the drawn nodes. The table keeps its rows, and row 39 still provides the
    // box for the frame below.
    for (int row : {38, 39, 40}) layer->removeChildByTag(ArenaViewRules::layoutRowTag(table, row), true);
    if (kite::Node* title = layer->getChildByTag(ArenaViewRules::layoutRowTag(table, 0)))
        title->setPositionY(title->getPositionY() + e / 2);

    // 2. The frame.
    const float frameHeight = addFrame(layer, table, 39, 20 + e);

    // 3. The list.
    rankViewSize_ = kite::Size(window->getContentSize().width, window->getContentSize().height - 30);
    // Each rank takes 50 points, the same step as the rows' positions below, so the two must
    // change together: 12 ranks make 600 points.
    rankContentSize_ = kite::Size(340 + e, 50.0f * static_cast<float>(n));
    ScrollView* view = ScrollView::create(rankViewSize_, nullptr);
    if (!view) return;
    view->setContentSize(rankContentSize_);
    view->setDirection(kite::kScrollViewDirectionVertical);
    view->setPosition(kite::Vec2(0, -e / 2));

    // 4. One row a rank, bright for the current rank.
    for (int i = 0; i < n; ++i) {
        const SceneBattleArena::HTTP_INFO_RANKS& rank = info_.ranks[static_cast<size_t>(i)];
        const uint8_t opacity = rank.id == info_.current_rank_id ? 255 : 100;
        kite::Node* row = kite::Node::create();
        // The origin is at the bottom, so the first rank of the reply is the lowest row: y is 30
        // for the first, 80 for the second, and the list climbs from there.
        row->setPosition(kite::Vec2(0, 30 + 50.0f * static_cast<float>(i)));
        addAt(row, emblemOf(rank.id), {40, -5}, 1, opacity);
        addAt(row, OrderTableDisplay::createSprite("bta_rankline.png"), {100, 8}, 0, opacity);
        addAt(row, OrderTableDisplay::createSprite("btl_rank_underline.png"), {160, -20}, 0, opacity);
        // The name over eight faint copies of itself a tenth of a point off
        // in each direction: a slightly heavier stroke.
        const float offsets[8][2] = {{-0.1f, 0}, {0.1f, 0}, {0, -0.1f}, {0, 0.1f},
                                     {-0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}};
        // Each copy gets an eighth of the row's opacity, 31 for the current rank and 12 for the
        // others, and sits at depth 2 under the real name at depth 3. The offset position goes
        // both to viewLabel and to addAt, which sets it again.
        for (const auto& o : offsets)
            addAt(row, viewLabel(rank.name, 13, {70 + o[0], -20 + o[1]}, {0, 0}), {70 + o[0], -20 + o[1]}, 2,
                  static_cast<uint8_t>(opacity / 8));
        addAt(row, viewLabel(rank.name, 13, {70, -20}, {0, 0}), {70, -20}, 3, opacity);
        // A capacity below 1 means there is no limit to show and leaves the text empty. With the
        // pattern given here, 30 becomes 定員30名.
        const std::string capacity =
            rank.capacity < 1 ? std::string()
                              : MessageFormat::fill(r4MessageManager::Get_Message(1215), "定員%d名", {Arg(rank.capacity)});
        addAt(row, viewLabel(capacity, 12, {200, -5}, {0, 0}), {200, -5}, 3, opacity);
        view->addChild(row);
    }

    // 5. The current rank near the top; touches wait for the window to show.
    view->setContentOffset(kite::Vec2(0, ArenaViewRules::listOffsetY(175, 50, info_.current_rank_id,
                                                                     rankViewSize_.height, rankContentSize_.height)));
    view->setTouchEnabled(false);
    window->addChild(view, 400, kTagWindowScroll);
    // The bar hangs on the window beside the list, not inside it, so it stays put while the rows
    // scroll.
    if (ScrollBar* bar = ScrollBar::create(static_cast<int>(340 + e), true)) {
        bar->setPosition(kite::Vec2(268, 5 - e / 2));
        window->addChild(bar, 400, kTagWindowScrollBar);
    }

    // 6. The close button under the frame.
    if (ArenaViewRules::layoutRowTag(table, 37) == ArenaViewRules::kNoRow) return;
    // A copy of the row, so the changes below leave the table alone.
    OT_INFO close = table.Data[37];
    close.x = 160 - close.w / 2;
    // Layout y runs downward, so a centred frame of height H ends at (480 + H) / 2. The button
    // starts 2.5 points below that: a frame of 400 puts it at 442.5.
    close.y = (frameHeight + 480) / 2 + 2.5f;
    close.Prio = 10000;
    close.Disp = true;
    SpriteButton* button =
        SpriteButton::createUI(close, SpriteButton::Data{this, menu_selector(SceneBattleArena::backArenaTopSub)});
    if (button) {
        button->setSE(kSeCancel);
        layer->addChild(button, OrderTable::zOrderOf(close.Prio), close.Tag);
    }
}

// ---------------------------------------------------------------- reward window

void SceneBattleArena::createReward() {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    if (!windows) return;

    // 1. The rank-up popup's layout cut down to the hub's reward window.
    OrderTable table;
    table.Load_IniFile("btl_rankup_pop.ini");
    // Display_ByType is asked for type 1 further down, so setting the type to 0 keeps these rows
    // from being drawn. This has to come before that call.
    for (int row : {1, 3, 13, 14, 15, 16, 17, 18, 19}) table.Data[row].Type = 0;
    // Layout y grows downward: these rows move down by 98 and row 6 moves up by 98, following the
    // edges of a box that loses 98 at the top and 98 at the bottom.
    for (int row : {0, 4, 5, 10}) table.Data[row].y += 98;
    table.Data[6].y -= 98;
    table.Data[11].y += 79.5f;
    table.Data[12].y += 61;
    // 196 is twice the 98 used above; the two must stay in step. The row is then centred again on
    // the 480 high screen: a height of 396 becomes 200 and y becomes 140.
    table.Data[22].h -= 196;
    table.Data[22].y = (480 - table.Data[22].h) / 2;

    // 2. Frame and pictures; the list's middle stretched between its ends.
    kite::Layer* window = kite::Layer::create();
    kite::Layer* layer = kite::Layer::create();
    window->addChild(layer, 0, kTagLayoutLayer);
    // Must follow the changes to row 22, whose new height and centre decide the frame.
    const float frameHeight = addFrame(layer, table, 22, 28);
    OrderTableDisplay::Display_ByType(table, layer, 1);
    if (kite::Node* middle = layer->getChildByTag(ArenaViewRules::layoutRowTag(table, 11))) {
        const float h = middle->getContentSize().height;
        // The gap runs from the bottom of row 10 to the top of row 12, both already shifted. With
        // row 10 at 200 and 10 high, row 12 at 250 and a picture 20 high, the gap is 40 and the
        // scale 2. The check on h avoids a division by zero.
        if (h > 0) middle->setScaleY((table.Data[12].y - table.Data[10].y - table.Data[10].h) / h);
    }

    // 3. Close and detail buttons.
    layer->setPosition(kite::Vec2(-20, -70));
    if (MenuItemSpriteEx* close = UtilFunc::setButtonOnLayer(layer, 300, ArenaViewRules::layoutRowTag(table, 20), 20)) {
        // (480 - frameHeight) / 2 is the frame's lower edge; taking off half the button's height
        // puts its centre there, so its top touches the frame.
        close->setPosition(kite::Vec2(160, (480 - frameHeight) / 2 - close->getContentSize().height / 2));
        close->setTarget(this, menu_selector(SceneBattleArena::backArenaTopSub));
        close->m_SE = kSeCancel;
    }
    if (MenuItemSpriteEx* detail = UtilFunc::setButtonOnLayer(layer, 300, ArenaViewRules::layoutRowTag(table, 6), 6))
        detail->setTarget(this, menu_selector(SceneBattleArena::toRewardDetail));

    // 4. The next rank, or the word for having none.
    const std::string next = info_.last_rank || info_.next_rank_name.empty()
                                 ? MessageFormat::fill(r4MessageManager::Get_Message(1092), "已達最高階級", {})
                                 : info_.next_rank_name;
    // The text is centred on x 160. It is the message instead of a name when the reply marks the
    // last rank or gives no next name.
    if (kite::LabelTTF* l = viewLabel(next, 12, {160, 294}, {0.5f, 0.5f}, kite::Color3B(26, 230, 248))) layer->addChild(l, 300);

    // 5. The first two rewards of the next rank-up.
    for (size_t i = 0; i < 2 && i < rankUpRewards_.size(); ++i) {
        const HTTP_INFO_RANKS_REWARDS& reward = rankUpRewards_[i];
        // The slots are 37 points apart, at y 262 and 225.
        const float y = 262 - 37.0f * static_cast<float>(i);
        kite::Sprite* picture = getSpriteByContentIdAndType(reward.content_id, reward.content_type);
        // A reward without a picture loses its text as well. Its slot stays empty, because y
        // depends on the index and not on how many were shown.
        if (!picture) continue;
        picture->setPosition(kite::Vec2(60, y));
        picture->setScale(0.5f);
        layer->addChild(picture, 300);
        char text[256];
        std::snprintf(text, sizeof text, "%s x %d", reward.name.c_str(), reward.quantity);
        if (kite::LabelTTF* l = viewLabel(text, 12, {86, y}, {0, 0.5f})) layer->addChild(l, 300);
    }

    // 6.
    replaceWindow(windows, window, kTagRewardWindow);
}

// ---------------------------------------------------------------- reward detail window

int SceneBattleArena::rewardDetailSwitchTag(int tag) {
    // Used both when the tab pictures are created and when they are looked up, so the two flags
    // must not change while the window exists, or the lookup would ask for a tag that was never
    // added.
    return ArenaViewRules::rewardDetailTag(tag, rankBonusEnabled_, stayRewardEnabled_);
}

void SceneBattleArena::createRewardDetail() {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    if (!windows) return;

    // 1. Window, frame and title.
    detailTable_.Load_IniFile("btl_list_pos.ini");
    kite::LayerColor* window = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), 320, 480);
    kite::Layer* holder = kite::Layer::create();
    // Nothing has been replaced yet, so a failure here leaves any earlier window standing.
    if (!window || !holder) return;
    replaceWindow(windows, window, kTagRewardDetailWindow);
    window->addChild(holder, 1, kTagDetailHolder);
    if (kite::Layer* frame = UtilFunc::makeWindow(391, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        // The height is fixed at 391, so (480 - 391) / 2 = 44.5 centres it. The close button below
        // repeats the 391.
        frame->setPosition(kite::Vec2(18.5f, 44.5f));
        holder->addChild(frame, 1, kTagDetailWindowFrame);
    }
    auto picture = [this](int row) -> kite::Sprite* {
        kite::Sprite* s = OrderTableDisplay::createSprite(detailTable_.Data[row].Filename);
        if (s) s->setPosition(detailTable_.Get_Position(row));
        return s;
    };
    if (kite::Sprite* title = picture(0)) holder->addChild(title, 11, 0);

    // 2. The tabs' pictures, all hidden until a tab is chosen; the locked
    // looks of the bonus and stay tabs give way to their own when enabled.
    const int tabRows[6] = {3, 1, 2, 4, 5, 6};
    // Pairs with tabRows by index: the selected looks 1, 2 and 3 get depths 8, 9 and 10, the
    // unselected ones 5 to 7, so a selected tab lies over its neighbours.
    const int tabZ[6] = {10, 8, 9, 5, 6, 7};
    for (int i = 0; i < 6; ++i) {
        const int tag = rewardDetailSwitchTag(tabRows[i]);
        // The mapped row number serves three ends: it picks the picture, gives its position and
        // becomes its tag, by which the tab code finds it again.
        if (kite::Sprite* tab = picture(tag)) {
            tab->setVisible(false);
            holder->addChild(tab, tabZ[i], tag);
        }
    }
    for (int row : {9, 10}) {
        if (kite::Sprite* line = picture(row)) {
            line->setPositionX(line->getPositionX() - 1);
            // Both lines carry the same tag, so a lookup by it reaches just one of them.
            holder->addChild(line, 4, kTagTabLine);
        }
    }

    // 3. The list.
    kite::Layer* container = kite::Layer::create();
    container->setAnchorPoint(kite::Vec2(0, 0));
    container->setPosition(kite::Vec2(0, 0));
    ScrollView* view = ScrollView::create(kite::Size(256, 322), container);
    if (!view) return;
    container->setTag(kTagDetailContainer);
    view->setPosition(kite::Vec2(20, 52.5f));
    view->setDirection(kite::kScrollViewDirectionVertical);
    view->setTouchEnabled(false);
    holder->addChild(view, 3, kTagDetailScroll);
    if (ScrollBar* bar = ScrollBar::create(270, true)) {
        bar->setPosition(kite::Vec2(283, 85));
        window->addChild(bar, 2, kTagWindowScrollBar);
    }

    // 4. Close.
    if (kite::Sprite* normal = picture(12)) {
        // A second sprite is needed because the normal and the pressed look are separate nodes;
        // this one is darkened to 166 of 255.
        kite::Sprite* pressed = picture(12);
        if (pressed) pressed->setColor(kite::Color3B(166, 166, 166));
        MenuItemSpriteEx* close =
            MenuItemSpriteEx::create(normal, pressed, this, menu_selector(SceneBattleArena::backReward));
        if (close) {
            close->m_SE = kSeCancel;
            // Puts the button's centre half its height below the frame's edge at 44.5: a button 41
            // high gets y = 24.
            close->setPosition(kite::Vec2(160, (480 - 391 - close->getContentSize().height) / 2));
            close->setTag(kTagDetailClose);
            if (kite::Menu* menu = kite::Menu::create(close, nullptr)) {
                // With the menu at the origin, the button's position counts directly in the
                // holder's coordinates.
                menu->setPosition(kite::Vec2(0, 0));
                holder->addChild(menu, 12);
            }
        }
    }

    // 5.
    rewardDetailSelectedTab(0);
}

// Switches the visible tab pictures and rebuilds all rows for tab 0 (rank-up rewards), 1 (bonuses)
// or 2 (stay rewards). createRewardDetail calls it last, because the window, holder and list must
// already be attached to be found; otherwise, or for another tab number, it returns without
// change.
void SceneBattleArena::rewardDetailSelectedTab(int tab) {
    if (tab < 0 || tab > 2) return;
    kite::Node* window = getWindowNode(kWindowRewardDetail);
    kite::Node* holder = window ? window->getChildByTag(kTagDetailHolder) : nullptr;
    ScrollView* view = getRewardDetailView();
    if (!holder || !view) return;

    // 1. The tabs' looks.
    const int selected[3] = {1, 2, 3};
    // With both features enabled these are 4, 7 and 8, the tags checkRewardDetailCellTouch tests.
    const int unselected[3] = {4, rewardDetailSwitchTag(5), rewardDetailSwitchTag(6)};
    for (int i = 0; i < 3; ++i) {
        // For each tab exactly one of its two looks is shown, which is also how the touch check
        // knows which tab is already open.
        if (kite::Node* on = holder->getChildByTag(selected[i])) on->setVisible(i == tab);
        if (kite::Node* off = holder->getChildByTag(unselected[i])) off->setVisible(i != tab);
    }

    // 2. The list afresh.
    kite::Node* container = view->getContainer();
    // Without this the rows of the previous tab would stay beneath the new ones.
    if (container) container->removeAllChildren();
    const int n = static_cast<int>(info_.ranks.size());
    // 58 points a rank plus 40 spare: 10 ranks give 620. The size must be set before the offset at
    // the end, which is worked out from it.
    view->setContentSize(kite::Size(340, 58.0f * static_cast<float>(n) + 40));

    const kite::Vec2 corner(0, 0);
    for (int i = 0; i < n; ++i) {
        const HTTP_INFO_RANKS& rank = info_.ranks[static_cast<size_t>(i)];
        const uint8_t opacity =
            static_cast<uint8_t>(ArenaViewRules::rewardDetailRowOpacity(rank.id, info_.current_rank_id, info_.max_rank));
        // Compared with max_rank, not with the current rank, so a rank counts as reached even when
        // the current one is lower.
        const bool reached = rank.id <= info_.max_rank;

        // 3. The row with its emblem and name; the current rank highlighted.
        kite::Layer* row = kite::Layer::create();
        // As in the rank window, the first rank is at the bottom: y is 49, then 107, and so on.
        row->setPosition(kite::Vec2(2, 49 + 58.0f * static_cast<float>(i)));
        view->addChild(row, 0, kTagDetailFirstRow + i);
        if (rank.id == info_.current_rank_id) {
            if (kite::Sprite* now = OrderTableDisplay::createSprite(detailTable_.Data[11].Filename)) {
                const float h = now->getContentSize().height;
                // Stretches the highlight to 56 points, just under the 58 step between rows: a
                // picture 28 high is scaled by 2.
                if (h > 0) now->setScaleY(56 / h);
                addAt(row, now, {120, 0}, 1, opacity, kTagDetailHighlight);
            }
        }
        if (kite::Sprite* line = OrderTableDisplay::createSprite("btl_rank_blueline.png")) {
            line->setAnchorPoint(kite::Vec2(0, 0.5f));
            addAt(row, line, {51, 15}, 3, opacity);
        }
        addAt(row, OrderTableDisplay::createSprite("cmm_decoline.png"), {128, -24}, 2, opacity);
        addAt(row, emblemOf(rank.id), {25, 0}, 4, opacity);
        addAt(row, viewLabel(rank.name, 11, {51, 16}, corner), {51, 16}, 5, opacity, 0);

        // 4 to 6. The chosen tab's lines.
        auto line = [&](int k, const std::string& left, float leftX, const std::string& right) {
            const float y = -7 - 15.0f * static_cast<float>(k);
            addAt(row, viewLabel(left, 11, {leftX, y}, corner), {leftX, y}, 6 + k, opacity);
            if (!right.empty()) addAt(row, viewLabel(right, 11, {237, y}, {1, 0}), {237, y}, 6 + k, opacity);
        };
        if (tab == 0) {
            bool any = false;
            for (size_t k = 0; k < 2 && k < rank.rank_up_rewards.size(); ++k) {
                const HTTP_INFO_RANKS_REWARDS& r = rank.rank_up_rewards[k];
                // A reached rank passes an empty right-hand text, which drops the quantity; the
                // one picture added below takes its place. Otherwise a quantity of 3 reads x3.
                line(static_cast<int>(k), std::string("・") + r.name, 51, reached ? "" : "x" + std::to_string(r.quantity));
                any = true;
            }
            // `any` keeps the mark off ranks that give no reward.
            if (any && reached) {
                if (kite::Sprite* got = OrderTableDisplay::createSprite("bta_listget.png")) {
                    got->setAnchorPoint(kite::Vec2(1, 0.5f));
                    addAt(row, got, {245, -6}, 6, opacity);
                }
            }
        } else if (tab == 1) {
            const double bonus[2] = {rank.attack_bonus, rank.hp_bonus};
            for (int k = 0; k < 2; ++k) {
                const float y = -7 - 15.0f * static_cast<float>(k);
                // The message numbers follow the order of bonus[]: 1094 for the attack value and
                // 1095 for the hp value.
                const std::string name = MessageFormat::fill(r4MessageManager::Get_Message(1094 + k),
                                                             k == 0 ? "攻擊力" : "體力", {});
                addAt(row, viewLabel(name, 11, {46, y}, corner), {46, y}, 6 + k, opacity);
                char value[48];
                // 12.5 gives ＋12.5％. The percent sign is the full-width character, so printf does
                // not take it for a conversion and it needs no doubling.
                std::snprintf(value, sizeof value, "＋%.1f％", bonus[k]);
                addAt(row, viewLabel(value, 11, {106, y}, corner, kite::Color3B(255, 228, 0)), {106, y}, 6 + k, opacity);
            }
        } else {
            bool shown = false;
            for (size_t k = 0; k < 2 && k < rank.rank_stay_rewards.size(); ++k) {
                const HTTP_INFO_RANKS_STAY_REWARDS& r = rank.rank_stay_rewards[k];
                // An entry with no content type counts as no reward. k still advances, so a lone
                // second reward appears on the second line.
                if (r.content_type.empty()) continue;
                line(static_cast<int>(k), std::string("・") + r.name, 46, "x" + std::to_string(r.quantity));
                shown = true;
            }
            // Reached when the list is empty as well as when its first two entries were all
            // skipped.
            if (!shown) {
                const std::string none = MessageFormat::fill(r4MessageManager::Get_Message(1098), "沒有停留獎勵", {});
                addAt(row, viewLabel(none, 11, {46, -7}, corner), {46, -7}, 6, opacity);
            }
        }
    }

    // 7. The current rank near the top.
    view->setContentOffset(kite::Vec2(0, ArenaViewRules::listOffsetY(125, 58, info_.current_rank_id,
                                                                     view->getViewSize().height,
                                                                     view->getContentSize().height)));
}

// Takes a point with its origin at the top left and opens the first tab whose unselected picture
// contains it, edges included.
void SceneBattleArena::checkRewardDetailCellTouch(const kite::Vec2& point) {
    kite::Node* window = getWindowNode(kWindowRewardDetail);
    kite::Node* holder = window ? window->getChildByTag(kTagDetailHolder) : nullptr;
    if (!holder) return;
    // The unselected, enabled looks of tabs 0, 1 and 2: a locked tab shows
    // the picture of another tag and takes no touch.
    const int tags[3] = {4, 7, 8};
    for (int tab = 0; tab < 3; ++tab) {
        kite::Node* image = holder->getChildByTag(tags[tab]);
        // A hidden picture belongs to the tab already open, so touching that tab again neither
        // plays the sound nor rebuilds the list.
        if (!image || !image->isVisible()) continue;
        kite::Rect box = image->boundingBox();
        // Flips the box from bottom-left to top-left origin: a box at y 400 and 30 high gets y =
        // 50.
        box.origin.y = 480 - box.origin.y - box.size.height;  // into view coordinates
        if (point.x >= box.origin.x && point.x <= box.origin.x + box.size.width && point.y >= box.origin.y &&
            point.y <= box.origin.y + box.size.height) {
            WidgetSound::playSE(kSeTab);
            rewardDetailSelectedTab(tab);
            return;
        }
    }
}

// ---------------------------------------------------------------- history window

void SceneBattleArena::createHistory() {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    if (!windows) return;

    // 1. Window, frame, layout.
    kite::Layer* window = kite::Layer::create();
    replaceWindow(windows, window, kTagHistoryWindow);
    OrderTable table;
    table.Load_IniFile("btl_archive.ini");
    kite::Layer* layer = kite::Layer::create();
    window->addChild(layer, 0, kTagLayoutLayer);
    const float frameHeight = addFrame(layer, table, 29, 20);
    OrderTableDisplay::Display_ByType(table, layer, 1);
    // The titles and the tab menu hang on the window instead of this layer, so they need the same
    // shift, kept in `offset` below. Change both together.
    layer->setPosition(kite::Vec2(-20, -70));

    // 2. Close under the frame.
    if (MenuItemSpriteEx* close = UtilFunc::setButtonOnLayer(layer, 300, ArenaViewRules::layoutRowTag(table, 27), 27)) {
        close->setPosition(kite::Vec2(160, (480 - frameHeight) / 2 - close->getContentSize().height / 2 - 0.5f));
        close->setTarget(this, menu_selector(SceneBattleArena::backArenaTopSub));
        close->m_SE = kSeCancel;
    }

    // 3. The two lists' titles and their tabs.
    const kite::Vec2 offset(-20, -70);
    auto copyOf = [layer](int tag) -> kite::Sprite* {
        auto* s = dynamic_cast<kite::Sprite*>(layer->getChildByTag(tag));
        // Makes a new sprite from the same texture and area. The drawn originals are removed from
        // the layer at the end, so each copy must be taken before that. A row that was not drawn
        // as a sprite gives null and is left out.
        return s ? kite::Sprite::createWithTexture(s->getTexture(), s->getTextureRect()) : nullptr;
    };
    if (kite::Sprite* defence = copyOf(ArenaViewRules::layoutRowTag(table, 2))) {
        defence->setPosition(table.Get_Position(2) + offset);
        // Hidden because the window opens on the attack list; changeHistoryContents later shows
        // one title and hides the other.
        defence->setVisible(false);
        window->addChild(defence, 301, kTagHistoryTitleDefence);
    }
    if (kite::Sprite* attack = copyOf(ArenaViewRules::layoutRowTag(table, 1))) {
        attack->setPosition(table.Get_Position(1) + offset);
        window->addChild(attack, 301, kTagHistoryTitleAttack);
    }
    auto tab = [&](int row, int tag, kite::SEL_MenuHandler action) -> MenuItemSpriteEx* {
        kite::Sprite* normal = copyOf(ArenaViewRules::layoutRowTag(table, row));
        kite::Sprite* pressed = copyOf(ArenaViewRules::layoutRowTag(table, row));
        if (!normal || !pressed) return nullptr;
        pressed->setColor(kite::Color3B(166, 166, 166));
        MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed, this, action);
        if (!item) return nullptr;
        // Plain table position, without the offset, because the menu that holds the items is
        // itself moved by it.
        item->setPosition(table.Get_Position(row));
        item->setTag(tag);
        item->m_SE = kSeTab;
        return item;
    };
    MenuItemSpriteEx* attackTab = tab(3, 0, menu_selector(SceneBattleArena::changeHistoryContentsAttack));
    MenuItemSpriteEx* defenceTab = tab(4, 1, menu_selector(SceneBattleArena::changeHistoryContentsDeffence));
    std::vector<kite::MenuItem*> items;
    if (attackTab) items.push_back(attackTab);
    if (defenceTab) items.push_back(defenceTab);
    if (RadioMenu* tabs = items.empty() ? nullptr : RadioMenu::createWithArray(items)) {
        tabs->setPosition(offset);
        window->addChild(tabs, 300, kTagHistoryTabs);
        tabs->setSelected(0);
    }

    // 4. New defences.
    if (newDefCount_ > 0) {
        // The count is capped at 1000 while still 64 bits wide, before it is narrowed to int: 5000
        // is passed on as 1000.
        if (kite::Node* badge = UtilFunc::Create_NewsCount(static_cast<int>(std::min<int64_t>(newDefCount_, 1000)))) {
            const kite::Vec2 at = table.Get_Position(2);
            // The badge hangs on the unshifted window, so 106 and -60 are measured from the raw
            // position of row 2.
            badge->setPosition(kite::Vec2(at.x + 106, at.y - 60));
            window->addChild(badge, 302, kTagHistoryDefenceBadge);
        }
    }

    // 5.
    for (int row = 1; row <= 4; ++row) layer->removeChildByTag(ArenaViewRules::layoutRowTag(table, row), true);
    // Fills the first list. It finds the window by lookup, so it has to run after replaceWindow.
    changeHistoryContentsAttack();
}

// Rebuilds the list for one side. A previous run left either the empty text or a list with perhaps
// a bar, so all three tags are cleared first. Both sides use the same record type and differ only
// in the source vector, the title and the box picture.
void SceneBattleArena::changeHistoryContents(bool attack) {
    kite::Node* window = getWindowNode(kWindowHistory);
    if (!window) return;

    // 1.
    for (int tag : {kTagEmptyList, kTagWindowScroll, kTagWindowScrollBar}) window->removeChildByTag(tag, true);
    if (kite::Node* t = window->getChildByTag(kTagHistoryTitleAttack)) t->setVisible(attack);
    if (kite::Node* t = window->getChildByTag(kTagHistoryTitleDefence)) t->setVisible(!attack);
    const std::vector<HTTP_INFO_ATTACK_HISTORIES>& rows = attack ? info_.attack_history : info_.defense_history;
    const int n = static_cast<int>(rows.size());

    // 2.
    if (n == 0) {
        const std::string none = MessageFormat::fill(r4MessageManager::Get_Message(1099), "沒有對戰記錄", {});
        if (kite::LabelTTF* l = viewLabel(none, 16, {140, 240}, {0.5f, 0.5f})) window->addChild(l, 400, kTagEmptyList);
        // With no records the window has neither list nor bar.
        return;
    }

    // 3.
    const float b = ArenaViewRules::historyContentHeight(n);
    historyViewSize_ = kite::Size(320, 320);
    historyContentSize_ = kite::Size(340, b);
    ScrollView* view = ScrollView::create(historyViewSize_, nullptr);
    if (!view) return;
    view->setPosition(kite::Vec2(0, -16));
    view->setDirection(kite::kScrollViewDirectionVertical);
    view->setContentSize(historyContentSize_);
    for (int i = 0; i < n; ++i) {
        const HTTP_INFO_ATTACK_HISTORIES& h = rows[static_cast<size_t>(i)];
        kite::Node* row = kite::Node::create();
        // Unlike the rank lists, this one runs from the top down. Each row takes 80 points and its
        // centre lies 40 below its upper edge: with a content height of 400 the rows sit at 360,
        // 280, 200 and so on.
        row->setPosition(kite::Vec2(160, b - 40 - 80.0f * static_cast<float>(i)));
        addAt(row, ResourceManager::loadSprite(kResourceCard,
                                               UtilFunc::getMasterFairyFilename(h.target_user_leader_id, 1,
                                                                                h.limit_break_count)),
              {-100, 0}, 1, 255);
        addAt(row, OrderTableDisplay::createSprite(attack ? "btl_archive_stlbox.png" : "btl_archive_stbox.png"),
              {24, -8}, 0, 255);
        // Two choices give four pictures: any nonzero result counts as a win, and rank_flag picks
        // the rank version of either outcome.
        const char* result = h.result != 0 ? (h.rank_flag ? "btl_archive_winrank.png" : "btl_archive_win.png")
                                           : (h.rank_flag ? "btl_archive_loserank.png" : "btl_archive_lose.png");
        addAt(row, OrderTableDisplay::createSprite(result), {24, 28}, 2, 255);
        const kite::Vec2 left(0, 0.5f);
        addAt(row, viewLabel(h.target_user_name, 12, {-58, 11}, left), {-58, 11}, 3, 255);
        addAt(row, viewLabel(std::to_string(h.target_user_cst), 12, {20, -7}, left), {20, -7}, 3, 255);
        // With the pattern given here, 3 wins and 2 losses read 3勝2敗.
        const std::string record = MessageFormat::fill(r4MessageManager::Get_Message(1032), "%d勝%d敗",
                                                       {Arg(h.target_user_win_count), Arg(h.target_user_lose_count)});
        addAt(row, viewLabel(record, 12, {20, -24}, left), {20, -24}, 3, 255);
        view->addChild(row);
    }
    // The first record is at the top of the content, so the list opens at its minimum offset,
    // where the top end is in view.
    view->setContentOffset(view->minContainerOffset());
    window->addChild(view, 400, kTagWindowScroll);
    if (ArenaViewRules::historyHasScrollBar(n)) {
        if (ScrollBar* bar = ScrollBar::create(308, true)) {
            bar->setPosition(kite::Vec2(268, -13));
            window->addChild(bar, 400, kTagWindowScrollBar);
        }
    }
}

// The sender is not used, so createHistory can call this without one.
void SceneBattleArena::changeHistoryContentsAttack(kite::Ref*) { changeHistoryContents(true); }

// Shows the defence list and, if there were new defences, marks them as seen and takes away both
// badges, the one on the hub's top view and the one in this window. Opening the window on the
// attack list does not do this.
void SceneBattleArena::changeHistoryContentsDeffence(kite::Ref*) {
    changeHistoryContents(false);
    if (newDefCount_ <= 0) return;
    markDefencesSeen();
    kite::Node* holder = fadeLayer(kTagFadeTop);
    // The top view may be absent; its badge is then skipped and the window's own badge is still
    // removed.
    if (kite::Node* top = holder ? holder->getChildByTag(kTagTopView) : nullptr)
        top->removeChildByTag(kTagTopDefenceBadge, true);
    if (kite::Node* window = getWindowNode(kWindowHistory)) window->removeChildByTag(kTagHistoryDefenceBadge, true);
}

}  // namespace mivet
