// The arena hub's top view, its rank balloon and combo digits, the windows'
// zoom in and out of their top-view buttons, the dimming and the windows'
// show and hide forms. The windows themselves are built in
// SceneBattleArenaWindows.cpp.
//
// Positions are in the 320 x 480 design frame, origin bottom left. Every
// text of the message table goes through MessageFormat (never a printf
// format); reply texts are only ever arguments.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Common/MessageFormat.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBattleArena.h"
#include "Scene/SceneBattleArenaViewRules.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SpriteButton.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/MenuItemLabel.h"
#include "engine/Scale9Sprite.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

typedef MessageFormat::Arg Arg;

namespace mivet {

namespace {

constexpr const char* kFont = "Arial";
constexpr int kResourceCard = 1;
constexpr int kResourceImage = 3;
constexpr int kResourceItem = 9;
constexpr int kResourceEntryButton = 19;
constexpr int kResourceGift = 21;
constexpr int kEntryAnimation = 123;       // "ui_btlarena_entry_anim.ssd", also its slot
constexpr int kTagEntryAnimation = 1000000;
constexpr int kTagComboNumber = 1000;
constexpr int kTagComboMark = 1001;
constexpr int kTagComboUnits = 1002;
// These two tags belong to children of the balloon sprite, so they do not collide with the top
// view's own nodes, which also use 1 for the next emblem.
constexpr int kTagBalloonCount = 2;
constexpr int kTagBalloonText = 1;
constexpr int kTopNodeComboFrame = 5;
constexpr int kTopNodeComboBonus = 6;
constexpr int kTopNodeComboTimer = 7;
constexpr int kTopNodeCurrentEmblem = 10;
constexpr int kTopNodeNextEmblem = 1;
constexpr int kTopRowLeader = 14;
constexpr int kSeLeader = 10;
constexpr int kSeCancel = 3;
constexpr const char* kLastRankButton = "btl_toprankbtn_toprank.png";

std::string number(int value) { return std::to_string(value); }

// A record "N wins M losses" in the message table's words.
std::string record(int wins, int losses) {
    return MessageFormat::fill(r4MessageManager::Get_Message(1032), "%d勝%d敗", {Arg(wins), Arg(losses)});
}

// The layout row carrying a tag, or -1.
int rowOfTag(const OrderTable& table, int tag) {
    // Both bounds are needed: NumData comes from the loaded table, while MAX_ORDER is the limit of
    // the array. Rows of type 0 are passed over, and the first match wins if a tag occurs twice.
    for (int i = 0; i < table.NumData && i < OrderTable::MAX_ORDER; ++i)
        if (table.Data[i].Type != 0 && table.Data[i].Tag == tag) return i;
    return -1;
}

// The balloon's pulse: four times to 1.08 and back, then the callback.
kite::FiniteTimeAction* pulses(kite::Ref* target, kite::SEL_CallFunc then) {
    // One pulse takes a second, half up and half down, so the callback comes after about four
    // seconds. ScaleTo sets absolute scales, so the balloon ends at exactly 1.0 whatever scale it
    // began with.
    kite::FiniteTimeAction* pulse =
        kite::Sequence::create(kite::ScaleTo::create(0.5f, 1.08f), kite::ScaleTo::create(0.5f, 1.0f), nullptr);
    return kite::Sequence::create(kite::Repeat::create(pulse, 4), kite::CallFunc::create(target, then), nullptr);
}

}  // namespace

// ---------------------------------------------------------------- top view

kite::LabelTTF* SceneBattleArena::viewLabel(const std::string& text, float size, const kite::Vec2& at,
                                            const kite::Vec2& anchor, const kite::Color3B& colour) {
    // Returns null when the label cannot be created, so callers test the result or hand it to a
    // helper that skips null.
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

void SceneBattleArena::createBattleArenaTop() {
    kite::Node* holder = fadeLayer(kTagFadeTop);
    if (!holder) return;
    // Every call rebuilds the view from nothing, so the old one goes first; otherwise two views
    // would share the tag and lookups could find the stale one.
    holder->removeChildByTag(kTagTopView, true);
    // The timer label was a child of the view just removed, so the pointer is cleared at once. It
    // stays null unless step 9 finds a combo to show.
    comboTimerLabel_ = nullptr;

    // 1. The layout.
    kite::Layer* top = kite::Layer::create();
    // The table is kept as a member because transitionWindowZoom later looks up the rows the
    // windows zoom from.
    topTable_.Load_IniFile("battle_arena_top.ini");
    OrderTableDisplay::Display(topTable_, top);
    holder->addChild(top, 0, kTagTopView);

    // 2. The offensive deck's leader, a button to the deck panel.
    gameData* gd = gameData::getInstance();
    const UserDeck* decks = gd->getUserDeck();
    const int leaderRow = rowOfTag(topTable_, kTopRowLeader);
    // The order of the tests matters: the index is validated before it is used to reach slot 1,
    // which holds the leader. If any test fails, the layout's own picture stays in place.
    if (decks && UserDeck::validDeck(decks->offensiveDeckIndex) &&
        UtilFunc::isEnableDeckSub(decks->slot(decks->offensiveDeckIndex, 1)) && leaderRow >= 0) {
        const int card = decks->slot(decks->offensiveDeckIndex, 1).userFairyId;
        if (kite::Sprite* leader = ResourceManager::loadSprite(kResourceCard, UtilFunc::getFairyFilename(card, 7))) {
            leader->setScale(0.76f);
            leader->setPosition(topTable_.Get_Position(leaderRow));
            // The layout's picture is removed only once the card sprite has loaded, so a failed
            // load does not leave a hole. The new sprite takes over the same tag, by which
            // setButtonOnLayer is then called.
            top->removeChildByTag(kTopRowLeader, true);
            top->addChild(leader, 10000, kTopRowLeader);
            if (MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(top, 10000, kTopRowLeader, kTopRowLeader)) {
                item->setScale(0.76f);
                item->setTarget(this, menu_selector(SceneBattleArena::toMyDeck));
                item->m_SE = kSeLeader;
            }
        }
    }

    // 3. The texts.
    auto add = [top](kite::Node* n) {
        // Labels that could not be created are dropped here, which lets the calls below pass the
        // result of viewLabel straight in.
        if (n) top->addChild(n, 300);
    };
    const kite::Vec2 centre(0.5f, 0.5f), corner(0, 0);
    add(viewLabel(number(gd->getAttackDeckTotalHP()), 18, {260, 352}, centre));
    add(viewLabel(number(gd->getAttackDeckTotalATK()), 18, {170, 352}, centre));
    // The rank name is added twice: first in black, one point to the right and one lower, then in
    // the default colour, so the first copy reads as a shadow.
    add(viewLabel(info_.current_rank_name, 14, {118, 389}, centre, kite::Color3B(0, 0, 0)));
    add(viewLabel(info_.current_rank_name, 14, {117, 390}, centre));
    add(viewLabel(record(info_.total_win, info_.total_lose), 13, {190, 314}, corner));
    add(viewLabel(record(info_.attack_win, info_.attack_lose), 12, {173, 286}, centre));
    add(viewLabel(record(info_.defense_win, info_.defense_lose), 12, {258, 286}, centre));
    add(viewLabel(number(info_.point), 12, {282, 249}, centre));
    const std::string cost =
        MessageFormat::fill(r4MessageManager::Get_Message(1034), "消耗 %d AP", {Arg(info_.require_ap)});
    if (ColorLabelTTF* c = ColorLabelTTF::create(cost.c_str(), kFont, 11)) {
        c->setPosition(kite::Vec2(160, 159));
        add(c);
    }
    add(viewLabel(info_.next_rank_name, 10, {108, 102}, centre));
    add(viewLabel(number(info_.next_rank_atk_ave), 13, {100, 82}, corner));
    add(viewLabel(number(info_.next_rank_hp_ave), 13, {100, 68}, corner));

    // 4. The balloon.
    rankUpAnimSet(top);

    // 5. The buttons, in the layout's place of their rows.
    struct Button {
        int tag;
        kite::SEL_MenuHandler action;
    };
    // Both entry buttons are built here with the same action, and step 7 decides which one is
    // seen. The table pairs each layout tag with its handler, so a new button needs a row in the
    // layout as well as an entry here.
    const Button buttons[] = {
        {kButtonDeck, menu_selector(SceneBattleArena::toDeck)},
        {kButtonExchange, menu_selector(SceneBattleArena::selectVchip)},
        {kButtonHelp, menu_selector(SceneBattleArena::selectHelp)},
        {kButtonEntry, menu_selector(SceneBattleArena::selectChallenge)},
        {kButtonEntryRankUp, menu_selector(SceneBattleArena::selectChallenge)},
        {kButtonHistory, menu_selector(SceneBattleArena::toHistory)},
        {kButtonReward, menu_selector(SceneBattleArena::toReward)},
        {kButtonRank, menu_selector(SceneBattleArena::toRank)},
    };
    const std::string entryImage = entryButtonImage();
    for (const Button& b : buttons) {
        const int row = rowOfTag(topTable_, b.tag);
        // A tag without a row in the layout is skipped, so that button is simply absent; the later
        // steps therefore test for null when they look buttons up.
        if (row < 0) continue;
        // The layout has already drawn a plain node under this tag. It must go before the button
        // is added with the same tag, or getChildByTag could return the picture instead of the
        // button.
        top->removeChildByTag(b.tag, true);
        const OT_INFO& info = topTable_.Data[row];
        SpriteButton::Data data{this, b.action};
        SpriteButton* button = nullptr;
        // Two buttons can swap their picture: the rank button at the last rank, and the normal
        // entry button when entryButtonImage names one. The rank-up entry button keeps the
        // layout's picture in either case.
        if (b.tag == kButtonRank && info_.last_rank) {
            button = SpriteButton::createUIFromExcel(kLastRankButton, info, data);
        } else if (b.tag == kButtonEntry && !entryImage.empty()) {
            button = SpriteButton::createUIFromExcelRM(entryImage.c_str(), info, data, kResourceEntryButton);
            if (button) button->setSE(0);
        } else {
            button = SpriteButton::createUI(info, data);
        }
        if (button) top->addChild(button, topTable_.Get_ZOrder(row), info.Tag);
    }

    // 6. New defences since the player last looked.
    if (newDefCount_ > 0) {
        // The count is 64 bits wide, so it is limited to 1000 before the cast to int; 5000 new
        // defences are passed on as 1000.
        if (kite::Node* badge = UtilFunc::Create_NewsCount(static_cast<int>(std::min<int64_t>(newDefCount_, 1000)))) {
            badge->setPosition(kite::Vec2(304, 115));
            top->addChild(badge, 301, kTagTopDefenceBadge);
        }
    }

    // 7. One of the two entry buttons; the rank-up battle's with its animation.
    kite::Node* entry = top->getChildByTag(kButtonEntry);
    // This has to follow step 5, since the nodes found here are the buttons that replaced the
    // layout's pictures. Both are hidden first and one is shown again, so they cannot appear
    // together.
    kite::Node* rankUpEntry = top->getChildByTag(kButtonEntryRankUp);
    if (entry) entry->setVisible(false);
    if (rankUpEntry) rankUpEntry->setVisible(false);
    if (info_.rank_up_battle) {
        if (rankUpEntry) {
            rankUpEntry->setVisible(true);
            if (SSPlayer* anim = SSController::load(kEntryAnimation, kEntryAnimation, nullptr)) {
                anim->setLoop(0);
                anim->setPosition(kite::Vec2(0, 0));
                rankUpEntry->addChild(anim, 300, kTagEntryAnimation);
            }
        }
        // The combo frame moves for a rank-up battle even when the button itself is missing. The
        // timer label in step 9 picks its position by the same flag, so the two must be changed
        // together.
        if (kite::Node* frame = top->getChildByTag(kTopNodeComboFrame)) frame->setPosition(kite::Vec2(251, 206));
    } else if (entry) {
        entry->setVisible(true);
    }

    // 8. The emblems of the current and the next rank.
    auto emblem = [top](int nodeTag, int rankId) {
        kite::Node* old = top->getChildByTag(nodeTag);
        if (!old) return;
        // Position and depth are read before the old node is removed, because the new emblem
        // inherits them and the node may be gone afterwards.
        const kite::Vec2 at = old->getPosition();
        const int z = old->getZOrder();
        top->removeChild(old, true);
        if (rankId < 1) return;  // no such rank (the last rank has no next one)
        char name[32];
        // Rank 3 gives cmm_emblem_03.png. Even a ten-digit id makes only 25 characters, which fits
        // the buffer with its terminator.
        std::snprintf(name, sizeof name, "cmm_emblem_%02d.png", rankId);
        if (kite::Sprite* s = ResourceManager::loadSprite(kResourceImage, name)) {
            s->setPosition(at);
            // The emblem keeps the tag of the node it replaces, which is how tintNextRankEmblem
            // finds the next rank's emblem later.
            top->addChild(s, z, nodeTag);
        }
    };
    emblem(kTopNodeCurrentEmblem, info_.current_rank_id);
    emblem(kTopNodeNextEmblem, info_.next_rank_id);

    // 9. The combo and its timer, or the free attack message.
    const long now = UtilFunc::getCurrentTime(false);
    const ArenaViewRules::ComboDigits digits = ArenaViewRules::comboDigits(info_.combo, info_.combo_end_at, now);
    if (digits.shown) {
        kite::Node* mark = nullptr;
        // A combo of 42 puts 4 at x 130 and 2 at x 148, both in the small font. A single digit
        // uses the large font at x 139, midway between those two places.
        if (digits.twoDigits) {
            kite::Node* tens = createNumber(digits.tens, 1);
            kite::Node* units = createNumber(digits.units, 1);
            if (tens) {
                tens->setPosition(kite::Vec2(130, 213));
                top->addChild(tens, 1000, kTagComboNumber);
            }
            if (units) {
                units->setPosition(kite::Vec2(148, 213));
                top->addChild(units, 1002, kTagComboUnits);
            }
            mark = OrderTableDisplay::createSprite("btl_rensyoutyu2.png");
            if (mark) mark->setPosition(kite::Vec2(200, 213));
        } else {
            if (kite::Node* one = createNumber(digits.units, 0)) {
                one->setPosition(kite::Vec2(139, 213));
                top->addChild(one, 1000, kTagComboNumber);
            }
            mark = OrderTableDisplay::createSprite("btl_rensyoutyu1.png");
            if (mark) mark->setPosition(kite::Vec2(193, 212));
        }
        if (mark) {
            // Anchored at its right edge, the mark keeps that edge at the x set above, and its
            // width extends to the left towards the digits.
            mark->setAnchorPoint(kite::Vec2(1, 0.5f));
            top->addChild(mark, 1001, kTagComboMark);
        }
        // The label starts out empty, and its place follows the combo frame, which step 7 moves
        // for a rank-up battle.
        comboTimerLabel_ = viewLabel("", 11, info_.rank_up_battle ? kite::Vec2(237, 197) : kite::Vec2(226, 188), corner);
        if (comboTimerLabel_) top->addChild(comboTimerLabel_, 1000);
    } else {
        // Without a combo to show, the frame, the bonus mark and the timer picture from the layout
        // are all hidden, which clears the area where the free attack message may go.
        for (int tag : {kTopNodeComboFrame, kTopNodeComboBonus, kTopNodeComboTimer})
            if (kite::Node* n = top->getChildByTag(tag)) n->setVisible(false);
        if (!info_.free_attack_message.empty()) {
            if (ColorLabelTTF* m = ColorLabelTTF::create(info_.free_attack_message.c_str(), kFont, 11)) {
                m->setPosition(kite::Vec2(160, 212));
                top->addChild(m, 1000);
            }
        }
    }

    // 10. The combo bonus mark only with a bonus.
    if (info_.combo_battle_arena_bonus_point <= 0)
        if (kite::Node* n = top->getChildByTag(kTopNodeComboBonus)) n->setVisible(false);
}

void SceneBattleArena::visibleBattleArenaTop(bool visible) {
    kite::Node* holder = fadeLayer(kTagFadeTop);
    if (kite::Node* top = holder ? holder->getChildByTag(kTagTopView) : nullptr) top->setVisible(visible);
}

kite::Node* SceneBattleArena::createNumber(int value, int font) {
    const std::string text = number(value);
    // Font 0 is the full-size digit picture for a single digit; any other value selects the second
    // picture at 0.8 scale, used when two digits stand side by side.
    kite::LabelAtlas* digits =
        kite::LabelAtlas::create(text.c_str(), font == 0 ? "font44_btl1.png" : "font44_btl2.png", 22, 22, 42);
    if (!digits) return nullptr;
    digits->setScale(font == 0 ? 1.0f : 0.8f);
    digits->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    return digits;
}

// ---------------------------------------------------------------- rank balloon

namespace {

// The balloon node (tag 0) of a top view, replaced by a fresh picture in
// its place; null when the top view has none or the picture is missing.
kite::Sprite* freshBalloon(kite::Node* top, const char* picture) {
    kite::Node* old = top ? top->getChildByTag(SceneBattleArena::kTagBalloon) : nullptr;
    if (!old) return nullptr;
    // The old balloon's pulse ends with a callback that would start another balloon, so it is
    // stopped before the node is replaced or hidden.
    old->stopAllActions();
    kite::Sprite* balloon = OrderTableDisplay::createSprite(picture);
    if (!balloon) {
        // The old node is hidden rather than removed, so a later call can still find it and take
        // its place and depth.
        old->setVisible(false);
        return nullptr;
    }
    balloon->setPosition(old->getPosition());
    balloon->setScaleX(old->getScaleX());
    balloon->setScaleY(old->getScaleY());
    const int z = old->getZOrder();
    top->removeChild(old, true);
    // The fresh picture takes over the tag, so the next swap finds it in turn and the cycle of
    // balloons can go on.
    top->addChild(balloon, z, SceneBattleArena::kTagBalloon);
    return balloon;
}

}  // namespace

// Starts or continues the balloon cycle. A null node means the current top view, looked up afresh,
// as the callbacks ask for. It asks balloonAfter with None, so rank-up wins if it applies. With
// both counts above 0 below the last rank, the two balloons then take turns of about four seconds
// each; with only one applying, that balloon restarts itself after its pulses.
void SceneBattleArena::rankUpAnimSet(kite::Node* node) {
    kite::Node* top = node;
    if (!top) {
        kite::Node* holder = fadeLayer(kTagFadeTop);
        top = holder ? holder->getChildByTag(kTagTopView) : nullptr;
    }
    if (!top) return;
    switch (ArenaViewRules::balloonAfter(ArenaViewRules::Balloon::None, info_.rank_up_count, info_.rank_down_count,
                                         info_.last_rank)) {
        case ArenaViewRules::Balloon::RankUp:
            break;
        case ArenaViewRules::Balloon::RankDown:
            rankDownAnimSet(top);
            return;
        case ArenaViewRules::Balloon::None:
            if (kite::Node* b = top->getChildByTag(kTagBalloon)) {
                // Stopping the actions also drops a pending end callback, so the cycle rests here
                // until the view is built again or this method is called anew.
                b->stopAllActions();
                b->setVisible(false);
            }
            return;
    }
    kite::Sprite* balloon = freshBalloon(top, "btl_balloon1.png");
    if (!balloon) return;
    const kite::Size s = balloon->getContentSize();
    // The count is a label of its own, laid five points to the right of the text's centre, where
    // the wording given below leaves a gap of two wide blanks for it.
    if (kite::LabelTTF* count = viewLabel(number(info_.rank_up_count), 12, {s.width / 2 - 28, s.height / 2 - 2}, {0.5f, 0.5f}))
        balloon->addChild(count, 1000, kTagBalloonCount);
    if (kite::LabelTTF* text = viewLabel(MessageFormat::fill(r4MessageManager::Get_Message(1090), "還需贏　　勝升級", {}), 11,
                                     {s.width / 2 - 33, s.height / 2 - 2}, {0.5f, 0.5f}))
        balloon->addChild(text, 1000, kTagBalloonText);
    balloon->runAction(pulses(this, callfunc_selector(SceneBattleArena::rankUpAnimEnd)));
}

// Shows the rank-down half of the cycle. It is reached from rankUpAnimSet when rank-up does not
// apply, and from rankUpAnimEnd when both do; its own end callback hands control back to
// rankUpAnimSet.
void SceneBattleArena::rankDownAnimSet(kite::Node* node) {
    kite::Node* top = node;
    if (!top) {
        kite::Node* holder = fadeLayer(kTagFadeTop);
        top = holder ? holder->getChildByTag(kTagTopView) : nullptr;
    }
    if (!top) return;
    // Only a balloon that applies is shown (never a rank-down warning of 0).
    if (info_.rank_down_count < 1) {
        // The two methods cannot call each other without end: with a rank-down count below 1,
        // balloonAfter does not answer RankDown, so rankUpAnimSet does not come back here.
        rankUpAnimSet(top);
        return;
    }
    kite::Sprite* balloon = freshBalloon(top, "btl_balloon1b.png");
    if (!balloon) return;
    const kite::Size s = balloon->getContentSize();
    const std::string text =
        MessageFormat::fill(r4MessageManager::Get_Message(1091), "再%d敗降級（%d）",
                            {Arg(info_.rank_down_count), Arg(info_.lose_reset_count)});
    if (ColorLabelTTF* l = ColorLabelTTF::create(text.c_str(), kFont, 12, 1, 1)) {
        l->setAnchorPoint(kite::Vec2(0, 0.5f));
        l->setPosition(kite::Vec2(s.width / 2 + 5, s.height / 2 + 2));
        balloon->addChild(l, 1000, kTagBalloonText);
    }
    balloon->runAction(pulses(this, callfunc_selector(SceneBattleArena::rankDownAnimEnd)));
}

void SceneBattleArena::rankUpAnimEnd() {
    // Passing RankUp as the previous balloon is what gives rank-down its turn. With no rank-down
    // count the else branch runs, and the rank-up balloon starts over if it still applies.
    if (ArenaViewRules::balloonAfter(ArenaViewRules::Balloon::RankUp, info_.rank_up_count, info_.rank_down_count,
                                     info_.last_rank) == ArenaViewRules::Balloon::RankDown)
        rankDownAnimSet(nullptr);
    else
        rankUpAnimSet(nullptr);
}

void SceneBattleArena::rankDownAnimEnd() { rankUpAnimSet(nullptr); }

// ---------------------------------------------------------------- rewards

kite::Sprite* SceneBattleArena::getSpriteByContentIdAndType(int contentId, const std::string& type) {
    // Types 1, 2 and 4 give a card, an item thumbnail and a gift picture. Any other type gives
    // null, and a failed load may too, so callers must test the result.
    switch (UtilFunc::getContentTypeEnum(type)) {
        case 1:
            return ResourceManager::loadSprite(kResourceCard, UtilFunc::getMasterFairyFilename(contentId, 0, 0));
        case 2: {
            // The item is held in a local so that the string behind c_str() lives through the
            // load.
            const ItemInfo item = UtilFunc::getItemInfo(contentId);
            return ResourceManager::loadSprite(kResourceItem, item.thumbImage.c_str());
        }
        case 4:
            return ResourceManager::loadSprite(kResourceGift, UtilFunc::getGiftFilename(contentId));
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- going to and from the windows

void SceneBattleArena::toRank(kite::Ref*) {
    layerBaseDark(true);
    // The zoom call builds the window, so it has to come before visibleRank, which looks up the
    // window and its list and would find neither.
    transitionWindowZoom(true, kWindowRank);
    visibleRank(true);
}

void SceneBattleArena::toReward(kite::Ref*) {
    layerBaseDark(true);
    transitionWindowZoom(true, kWindowReward);
    visibleReward(true);
}

void SceneBattleArena::toHistory(kite::Ref*) {
    layerBaseDark(true);
    transitionWindowZoom(true, kWindowHistory);
    visibleHistory(true);
}

// The detail window is swapped in without a zoom, so windowType_ keeps the value the last zoom
// gave it. After reaching the detail through toReward, a later close therefore still shrinks the
// reward window towards its own button.
void SceneBattleArena::toRewardDetail(kite::Ref*) {
    createRewardDetail();
    layerBaseDark(true);
    visibleRewardDetail(true);
    invisibleReward();
}

// The reverse swap of toRewardDetail. Hiding the detail window also switches off the touches of
// the scene and of the detail list, which visibleRewardDetail had switched on.
void SceneBattleArena::backReward(kite::Ref*) {
    layerBaseDark(true);
    visibleReward(true);
    invisibleRewardDetail();
}

void SceneBattleArena::backArenaTopSub(kite::Ref*) {
    // The top view is made visible before the zoom begins, so it is already there behind the
    // window as it shrinks towards its button.
    visibleBattleArenaTop(true);
    transitionWindowZoom(false, windowType_);
    setBackFunc(0);
}

void SceneBattleArena::backArenaTop(kite::Ref*) {
    visibleBattleArenaTop(true);
    transitionWindowZoom(false, windowType_);
    setBackFunc(0);
}

void SceneBattleArena::visibleRank(bool visible) {
    if (kite::Node* w = getWindowNode(kWindowRank)) w->setVisible(visible);
    // The list's touches are switched explicitly along with the window, so that a hidden list does
    // not go on taking drags.
    if (ScrollView* view = getRankScrollView()) view->setTouchEnabled(visible);
}

void SceneBattleArena::visibleReward(bool visible) {
    if (kite::Node* w = getWindowNode(kWindowReward)) w->setVisible(visible);
}

void SceneBattleArena::visibleRewardDetail(bool visible) {
    if (kite::Node* w = getWindowNode(kWindowRewardDetail)) w->setVisible(visible);
    // The scene itself takes touches only as long as the detail window is up as far as this method
    // decides, so each show needs its matching hide.
    setTouchEnabled(visible);
    if (ScrollView* view = getRewardDetailView()) view->setTouchEnabled(visible);
}

void SceneBattleArena::visibleHistory(bool visible) {
    if (kite::Node* w = getWindowNode(kWindowHistory)) w->setVisible(visible);
}

void SceneBattleArena::invisibleRank() { visibleRank(false); }
void SceneBattleArena::invisibleReward() { visibleReward(false); }
void SceneBattleArena::invisibleRewardDetail() { visibleRewardDetail(false); }
void SceneBattleArena::invisibleHistory() { visibleHistory(false); }

kite::Node* SceneBattleArena::getWindowNode(int type) {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    const int tag = ArenaViewRules::windowNodeTag(type);
    // A tag of 0 stands for an unknown window type, and it is refused here rather than looked up,
    // since a child could carry tag 0. Null also covers a window that has not been built yet.
    return windows && tag ? windows->getChildByTag(tag) : nullptr;
}

ScrollView* SceneBattleArena::getRankScrollView() {
    kite::Node* w = getWindowNode(kWindowRank);
    return w ? dynamic_cast<ScrollView*>(w->getChildByTag(kTagWindowScroll)) : nullptr;
}

ScrollView* SceneBattleArena::getRewardDetailView() {
    kite::Node* w = getWindowNode(kWindowRewardDetail);
    // The detail list sits one level deeper than the other two, inside a holder node, so both
    // steps have to succeed.
    kite::Node* holder = w ? w->getChildByTag(kTagDetailHolder) : nullptr;
    return holder ? dynamic_cast<ScrollView*>(holder->getChildByTag(kTagDetailScroll)) : nullptr;
}

ScrollView* SceneBattleArena::getHistoryView() {
    kite::Node* w = getWindowNode(kWindowHistory);
    return w ? dynamic_cast<ScrollView*>(w->getChildByTag(kTagWindowScroll)) : nullptr;
}

void SceneBattleArena::layerBaseDark(bool dark) {
    auto* layer = dynamic_cast<kite::LayerColor*>(fadeLayer(kTagFadeDark));
    if (!layer) return;
    // The layer is left visible in both cases and only its opacity changes: 128 of 255 is about
    // half dark, and 0 lets the view below show through fully.
    layer->setVisible(true);
    if (dark) {
        layer->setColor(kite::Color3B(0, 0, 0));
        layer->setOpacity(128);
    } else {
        layer->setOpacity(0);
    }
}

void SceneBattleArena::createWindowClose(kite::Node* layer, kite::SEL_MenuHandler callback) {
    if (!layer) return;
    const std::string text = MessageFormat::fill(r4MessageManager::Get_Message(1109), "關閉", {});
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, 30);
    // Each object is created only if the one before it exists, so a single test of the menu below
    // covers a failure at any stage, and nothing half-built is added.
    kite::MenuItemLabel* item = l ? kite::MenuItemLabel::create(l, this, callback) : nullptr;
    kite::Menu* menu = item ? kite::Menu::create(item, nullptr) : nullptr;
    if (!menu) return;
    item->setPosition(kite::Vec2(141.5f, -20));
    // With the menu at the origin, the item's position counts from the layer's own origin; the y
    // of -20 puts it below that origin.
    menu->setPosition(kite::Vec2(0, 0));
    layer->addChild(menu);
}

// ---------------------------------------------------------------- zoom

void SceneBattleArena::transitionWindowZoom(bool open, int type) {
    const int windowTag = ArenaViewRules::windowNodeTag(type);
    // An unknown type leaves before anything has been started: no touch lock, no window and no
    // change to windowType_.
    if (!windowTag) return;
    if (open) {
        // The window is built after the lock is begun, so its own buttons
        // and lists are the only ones left taking touches.
        if (touchLock_) touchLock_->beginInteractionExclusiveControl(true, windowTag, this);
        switch (type) {
            case kWindowHistory: createHistory(); break;
            case kWindowReward: createReward(); break;
            case kWindowRank: createRank(); break;
            case kWindowRewardDetail: createRewardDetail(); break;
        }
    }
    kite::Node* window = getWindowNode(type);
    if (!window) return;
    // A second close while one runs would restart it from full size.
    if (!open && window->numberOfRunningActions() > 0) return;
    // Remembered for backArenaTop and backArenaTopSub, which close whichever window was zoomed
    // last.
    windowType_ = type;
    window->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    // The bounding box includes the scale, so the window is put back to full size before it is
    // measured. Measured at 0.25, a 280-point width would count as 70 and the start point would be
    // wrong.
    window->setScale(1);
    const kite::Rect box = window->boundingBox();
    kite::Vec2 button;
    kite::Node* holder = fadeLayer(kTagFadeTop);
    kite::Node* top = holder ? holder->getChildByTag(kTagTopView) : nullptr;
    const int row = ArenaViewRules::openingRow(type);
    // A missing layout row gives kNoRow, which matches no node, so button keeps its initial value
    // instead of taking the position of an unrelated node with tag 0.
    if (kite::Node* n = top ? top->getChildByTag(ArenaViewRules::layoutRowTag(topTable_, row)) : nullptr) button = n->getPosition();
    const kite::Vec2 start = ArenaViewRules::zoomStart(type, button, box.size);
    const kite::Vec2 end(ArenaViewRules::kWindowX, ArenaViewRules::kWindowY);

    if (open) {
        // Position and scale are set to the small end first; the two actions then run side by
        // side, so the window grows and travels within the same 0.2 seconds.
        window->setPosition(start);
        window->setScale(ArenaViewRules::kZoomScale);
        window->runAction(kite::Spawn::create(kite::ScaleTo::create(ArenaViewRules::kZoomSeconds, 1.0f),
                                              kite::MoveTo::create(ArenaViewRules::kZoomSeconds, end), nullptr));
        return;
    }
    // Stays null for the reward detail window, whose closing sequence then has no hide step and
    // goes straight from the zoom to the final callback.
    kite::SEL_CallFunc hide = nullptr;
    switch (type) {
        case kWindowHistory: hide = callfunc_selector(SceneBattleArena::invisibleHistory); break;
        case kWindowReward: hide = callfunc_selector(SceneBattleArena::invisibleReward); break;
        case kWindowRank: hide = callfunc_selector(SceneBattleArena::invisibleRank); break;
        default: break;
    }
    std::vector<kite::FiniteTimeAction*> steps;
    steps.push_back(kite::Spawn::create(kite::ScaleTo::create(ArenaViewRules::kZoomSeconds, ArenaViewRules::kZoomScale),
                                        kite::MoveTo::create(ArenaViewRules::kZoomSeconds, start), nullptr));
    // The hide step follows the zoom, so the window stays visible while it shrinks, and it
    // precedes the final callback, so touches are released only after the window is gone.
    if (hide) steps.push_back(kite::CallFunc::create(this, hide));
    steps.push_back(kite::CallFunc::create(this, callfunc_selector(SceneBattleArena::transitionWindowZoomCallback)));
    window->runAction(kite::Sequence::create(steps));
}

void SceneBattleArena::transitionWindowZoomCallback() {
    // Undoes what opening set up, the darkened layer and the exclusive touch control. It is the
    // last step of the closing sequence, so the control begun in transitionWindowZoom is held
    // until the zoom has finished.
    layerBaseDark(false);
    if (touchLock_) touchLock_->endInteractionExclusiveControl();
}

// ---------------------------------------------------------------- state 3's upkeep

void SceneBattleArena::fitRankScrollView() {
    kite::Node* window = getWindowNode(kWindowRank);
    ScrollView* view = getRankScrollView();
    if (!window || !view) return;
    const float sx = window->getScaleX(), sy = window->getScaleY();
    // Both sizes are worked out from the stored full sizes each time, so repeated calls do not
    // compound the scale. At a window scale of 0.25, a view 280 wide becomes 70, and at scale 1 it
    // is 280 again.
    view->setContentSize(kite::Size(rankContentSize_.width * sx, rankContentSize_.height * sy));
    view->setViewSize(kite::Size(rankViewSize_.width * sx, rankViewSize_.height * sy));
}

void SceneBattleArena::updateWindowScrollBars() {
    auto follow = [](kite::Node* window, ScrollView* view) {
        // A window without a bar, or one not built yet, is skipped without harm. The bar is looked
        // up directly in the window even for the reward detail, whose list lies inside a holder.
        auto* bar = window ? dynamic_cast<ScrollBar*>(window->getChildByTag(kTagWindowScrollBar)) : nullptr;
        if (bar && view) bar->updateCursor(view->getScrollPersent());
    };
    follow(getWindowNode(kWindowRank), getRankScrollView());
    follow(getWindowNode(kWindowRewardDetail), getRewardDetailView());
    follow(getWindowNode(kWindowHistory), getHistoryView());
}

void SceneBattleArena::tintNextRankEmblem() {
    kite::Node* holder = fadeLayer(kTagFadeTop);
    kite::Node* top = holder ? holder->getChildByTag(kTagTopView) : nullptr;
    if (!top) return;
    kite::Node* emblem = top->getChildByTag(kTopNodeNextEmblem);
    // The cast succeeds only when step 5 of createBattleArenaTop has put a SpriteButton under this
    // tag; a plain layout node gives null and the emblem is left as it is.
    auto* rank = dynamic_cast<SpriteButton*>(top->getChildByTag(kButtonRank));
    kite::MenuItemSprite* item = rank ? rank->getMenuItemSprite() : nullptr;
    if (!emblem || !item) return;
    // The emblem is a node beside the button, not part of it, so it does not follow the pressed
    // look by itself. White restores the normal colours, which is why this has to run again after
    // the button is released.
    emblem->setColor(item->isSelected() ? kite::Color3B(166, 166, 166) : kite::Color3B(255, 255, 255));
}

}  // namespace mivet
