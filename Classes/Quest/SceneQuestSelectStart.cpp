// Quest select from a chosen stage to the quest map, and the entries that
// skip the lists: the stamina checks on a tapped stage (the stamina error
// window, the recovery-item dialog), the final check, the start call with
// its game state and save, the stage-start downloads, the resume of a
// stage under way, the tutorial's first stage and the too-many-cards popup.
#include <cstdio>
#include <string>

#include "Common/DarkLayer.h"
#include "Common/FairyCardInfo.h"
#include "Common/FixedText.h"
#include "Common/MessageFormat.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Common/AppDatabase.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/r4CCData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Quest/HelperListRules.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/QuestStageDownloads.h"
#include "Quest/QuestStartRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/ItemUseView.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/RarityLimitBreak.h"
#include "Widgets/ScrollView.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Screenshot.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;
namespace srules = QuestStartRules;
namespace hrules = HelperListRules;

const char* const kSource = PRINT_MSG_SOURCE("Quest/SceneQuestSelectStart");
constexpr int kDownloadMode = 4;
constexpr int kSeCancel = 3;
constexpr int kSePopup = 13;
constexpr int kSeStart = 52;
constexpr float kSlide = 0.15f, kCheckWait = 0.2f, kStartFade = 0.5f;
constexpr float kErrorSlide = 0.1f, kAskSeconds = 0.3f;
constexpr int kTagMenu = 1;  // the button menu inside a popup
constexpr int kTutorialScriptType = RESOURCE_TYPE_SCRIPT;
const char* const kTutorialScript = "area_st_3001.sc";
const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kGreen(126, 255, 0);

kite::Sprite* picture(const char* name, const kite::Vec2& anchor, const kite::Vec2& p) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(p);
    return s;
}

kite::LabelTTF* text(const std::string& t, float size, const kite::Size& box, kite::TextAlignment h,
                     const kite::Vec2& anchor, const kite::Vec2& p, const kite::Color3B& colour = kWhite) {
    kite::LabelTTF* l = kite::LabelTTF::create(t.c_str(), "Arial", size, box, h, kite::kVerticalTextAlignmentCenter);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    l->setColor(colour);
    return l;
}

void add(kite::Node* parent, kite::Node* child, int z = 1) {
    if (parent && child) parent->addChild(child, z);
}

// Falls back when the message table gives null or an empty text. The result is a copy, so callers
// can keep it in a local while a window is built from it.
std::string message(int id, const char* fallback) {
    const char* m = r4MessageManager::Get_Message(id);
    return m && *m ? m : fallback;
}

// The same picture serves as both image arguments; how the button looks when pressed is left to
// setButtonSetting.
MenuItemImageEx* button(const char* file, kite::Ref* target, kite::SEL_MenuHandler selector, const kite::Vec2& p) {
    MenuItemImageEx* item = MenuItemImageEx::create(file, file, target, selector);
    if (!item) return nullptr;
    UtilFunc::setButtonSetting(item);
    item->setPosition(p);
    return item;
}

// Finds the button menu by kTagMenu, so each popup here has to add its menu under that tag. The
// cast relies on nothing but a layer carrying it. A null popup, or one without a menu, is ignored.
void menuTouch(kite::Node* popup, bool on) {
    if (kite::Node* menu = popup ? popup->getChildByTag(kTagMenu) : nullptr) static_cast<kite::Layer*>(menu)->setTouchEnabled(on);
}

// Null when nothing is selected or the index lies past the list's count; callers read that as
// playing without a supporter. The pointer leads into the list's own records, so it is good only
// while the list stays as it is.
const HelperCell* chosen(const HelperList& list) {
    return list.selectedIndex >= 0 && list.selectedIndex < list.count ? &list.records[list.selectedIndex] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- stamina

void SceneQuestSelect::checkStageStart(const AreaCell& stage) {
    // Sorts a tapped stage three ways: enough stamina moves on to the supporter list, a cost above
    // the maximum opens the error window, and anything else offers recovery items. Items are not
    // offered for a cost above the maximum, since a full bar would still fall short.
    const UserProfile& profile = gameData::getInstance()->userProfile;
    switch (srules::staminaCheck(profile.stamina, profile.maxStamina, stage.cost)) {
        case srules::Stamina::Enough:
            areaBackLock_ = true;
            mapTransition(QuestSelectRules::kSupporters, areaList_, -1, callfunc_selector(SceneQuestSelect::_Select_Helper));
            return;
        case srules::Stamina::OverMaximum:
            maxStaminaError();
            return;
        case srules::Stamina::Recover:
            break;
    }
    // A dialog left from an earlier tap is removed first, so the tag never names two views.
    removeChildByTag(kTagItemUse, true);
    ItemUseView* view = ItemUseView::create();
    if (!view) return;
    // The cost is set and the view is in the tree before start is called, so the dialog begins
    // with the amount it has to cover.
    view->needStamina = stage.cost;
    addChild(view, kZItemUse, kTagItemUse);
    view->start(ItemUseView::ITEM_USE_TYPE_STAMINA, this, header_);
}

// Opens at most once, which also keeps the dark layer and the touch lock from being taken twice.
// maxStaErrorClose gives back the dark layer, and maxStaErrorCloseEnd the lock.
void SceneQuestSelect::maxStaminaError() {
    if (getChildByTag(kTagStaminaError)) return;
    if (dark_) dark_->start();
    touchLock_->beginInteractionExclusiveControl(true, kTagStaminaError, this);
    // Both texts stay in locals because the descriptor receives only their c_str(); they have to
    // live until the window has been made.
    const std::string title = message(1067, "體力不足");
    const std::string body = message(1068, "此關卡所需的體力超過體力上限。");
    UtilFunc::BundleCommonWindowDesc d;
    d.windowTag = kTagStaminaError;
    d.titleType = 3;
    d.title = title.c_str();
    d.message = body.c_str();
    d.alignment = 0;
    d.margin = 15;
    d.hasCloseButton = 1;
    d.closeTarget = this;
    d.closeSelector = menu_selector(SceneQuestSelect::maxStaErrorClose);
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    // Without a window there is no close button to release the screen, so the lock and the dark
    // layer are given back at once. Removing the tagged child inside maxStaErrorCloseEnd finds
    // nothing in this case.
    if (!window) {
        maxStaErrorCloseEnd();
        if (dark_) dark_->end();
        return;
    }
    const kite::Size s = window->getContentSize();
    // Begins one 320 wide screen to the right of the centred place: a window 280 wide starts at x
    // 340 and slides to x 20. Closing runs the same way back.
    window->setPosition({(320 - s.width) / 2 + 320, (480 - s.height) / 2});
    addChild(window, kZQueue, kTagStaminaError);
    window->setVisible(true);
    window->runAction(kite::MoveTo::create(kErrorSlide, {(320 - s.width) / 2, (480 - s.height) / 2}));
}

void SceneQuestSelect::maxStaErrorClose(kite::Ref* sender) {
    kite::Node* window = getChildByTag(kTagStaminaError);
    // Once: the closing slide counts as a running action.
    if (!window || !window->isVisible() || window->numberOfRunningActions() > 0) return;
    // The dark layer ends as the slide begins, but the touch lock is held until the window is
    // gone, so nothing underneath can be tapped during the 0.1 s slide.
    if (dark_) dark_->end();
    const kite::Size s = window->getContentSize();
    window->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::FadeOut::create(kErrorSlide),
                            kite::MoveTo::create(kErrorSlide, {(320 - s.width) / 2 + 320, (480 - s.height) / 2}), nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::maxStaErrorCloseEnd)), nullptr));
    WidgetSound::playSE(kSeCancel);
}

// Also the way out when the window could not be made, so it must work with no window present. Each
// call ends one exclusive control and needs the matching begin from maxStaminaError.
void SceneQuestSelect::maxStaErrorCloseEnd() {
    removeChildByTag(kTagStaminaError, true);
    touchLock_->endInteractionExclusiveControl();
}

// ---------------------------------------------------------------- too many cards

void SceneQuestSelect::setDeckOverPopup() { initAskDialog(); }

void SceneQuestSelect::initAskDialog() {
    // A second request replaces the popup instead of stacking another one, and menuSelClose finds
    // just one window under the tag.
    removeChildByTag(kTagDeckOver, true);
    kite::Layer* pop = UtilFunc::makeWindow(134, UtilFunc::COMMON_WINDOW_FRAME_ALERT);
    if (!pop) return;
    add(pop, picture("btlresult_messcast2.png", {0.5f, 0.5f}, {62.75f, 142}));
    add(pop, picture("al_baloon.png", {0.5f, 0.5f}, {168.6667f, 134}));
    add(pop, picture("fulloflist_txt.png", {0.5f, 0.5f}, {180.6667f, 134}), 2);
    add(pop, text(message(1007, "持有的卡片已超過上限。請強化或賣出卡片。"), 14, {283, 100}, kite::kTextAlignmentCenter,
                  {0.5f, 0.5f}, {141.5f, 44}));
    if (MenuEx* menu = MenuEx::create()) {
        if (MenuItemImageEx* b = button("al_compobtn.png", this, menu_selector(SceneQuestSelect::clickCancel), {84.3333f, 28}))
            menu->addChild(b);
        if (MenuItemImageEx* b = button("al_byebtn.png", this, menu_selector(SceneQuestSelect::clickRetry), {198.6667f, 28}))
            menu->addChild(b);
        menu->setPosition({0, 0});
        pop->addChild(menu, 5, kTagMenu);
    }
    // Grows from a point at the screen's centre. The offsets 141.5 and 67 are half of 283 by 134,
    // so on a 320 by 480 screen the popup moves from (160, 240) to (18.5, 173), where at full size
    // it stands centred.
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    pop->setPosition({win.width / 2, win.height / 2});
    pop->setScale(0);
    pop->setOpacity(0);
    addChild(pop, kZQueue, kTagDeckOver);
    pop->runAction(kite::Spawn::create(kite::FadeIn::create(kAskSeconds), kite::ScaleTo::create(kAskSeconds, 1),
                                       kite::MoveTo::create(kAskSeconds, {win.width / 2 - 141.5f, win.height / 2 - 67}),
                                       nullptr));
}

// The handlers' names do not tell where they lead: this one belongs to al_compobtn.png and goes on
// to the Reinforce scene, while clickRetry belongs to al_byebtn.png and opens the selling page.
// Neither returns to the list.
void SceneQuestSelect::clickCancel(kite::Ref* sender) { menuSelClose(false); }
void SceneQuestSelect::clickRetry(kite::Ref* sender) { menuSelClose(true); }

void SceneQuestSelect::menuSelClose(bool sell) {
    kite::Node* pop = getChildByTag(kTagDeckOver);
    if (!pop) return;
    // Turned off before the closing animation, as another tap in those 0.3 s would start a second
    // sequence and leave the scene twice.
    menuTouch(pop, false);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Plays the opening backwards, then calls the end function picked by sell. The scene changes
    // only after the animation, when the popup is no longer on screen.
    pop->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::FadeOut::create(kAskSeconds), kite::ScaleTo::create(kAskSeconds, 0),
                            kite::MoveTo::create(kAskSeconds, {win.width / 2, win.height / 2}), nullptr),
        kite::CallFunc::create(this, sell ? callfunc_selector(SceneQuestSelect::menuSelCloseEnd2)
                                          : callfunc_selector(SceneQuestSelect::menuSelCloseEnd1)),
        nullptr));
}

void SceneQuestSelect::menuSelCloseEnd1() {
    removeChildByTag(kTagDeckOver, true);
    SceneRoutes::replace(SceneId::Reinforce);
}

void SceneQuestSelect::menuSelCloseEnd2() {
    removeChildByTag(kTagDeckOver, true);
    // This scene is shut down before the web page opens; _Finish_Tutorial keeps the same order.
    termScene();
    UtilFunc::callWebView((gameData::Get_HostUrl() + "user_fairies/sell_index").c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL,
                          false);
}

// ---------------------------------------------------------------- the final check

void SceneQuestSelect::_Display_FinalCheck(AreaList& list, HelperList& supporters) {
    gameData* gd = gameData::getInstance();
    // Closes the supporter list and the map to touch and takes the exclusive control before
    // anything is built. _Callback_FinalCheckClose is the counterpart that undoes all of it, so a
    // step added here needs its reverse there.
    setHelperTouch(false);
    touchEnabled_ = false;
    touchLock_->beginInteractionExclusiveControl(true, kTagFinalCheck, this);
    if (dark_) dark_->start();
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    kite::Sprite* window = kite::Sprite::create("qst_check_popbg.png");
    // With no window the close callback is run directly, which returns the player to the supporter
    // list with touch restored.
    if (!window) {
        _Callback_FinalCheckClose();
        return;
    }
    const kite::Size ws = window->getContentSize();
    // Starts just outside the right edge: with a 320 wide screen and a 300 wide window the centre
    // is at 470, so the left edge lies at 320. The action is set up here, though the window joins
    // the scene only at the end.
    window->setPosition({win.width + ws.width / 2, win.height / 2});
    window->runAction(kite::Sequence::create(kite::DelayTime::create(kCheckWait),
                                             kite::MoveTo::create(kSlide, {win.width / 2, win.height / 2}), nullptr));
    add(window, picture("qst_check_title.png", {0.5f, 0.5f}, {ws.width / 2, ws.height - 20}));

    // The stage line.
    if (kite::Sprite* line = picture("qst_check_epiline.png", {0.5f, 0.5f}, {ws.width / 2, ws.height - 45})) {
        const float lw = line->getContentSize().width;
        const int area = srules::areaNumber(gd->stageId, eventId_ != 0);
        const int stage = srules::stageNumber(gd->stageId);
        // One shift moves the number and the area name together. The number ends at 66 + shift and
        // the name begins at 70 + shift, which keeps a gap of 4 however many digits the number
        // has.
        const float shift = srules::lineShift(area, stage);
        char number[32];
        std::snprintf(number, sizeof number, "%d-%d", area, stage);
        add(line, text(number, 12, {72, 15}, kite::kTextAlignmentRight, {1, 0.5f}, {66 + shift, 9}, {255, 228, 0}));
        add(line, text(gd->questAreaName, 12, {283, 15}, kite::kTextAlignmentLeft, {0, 0.5f}, {70 + shift, 9}));
        add(line, text(gd->stageName, 11, {283, 15}, kite::kTextAlignmentCenter, {0.5f, 0.5f}, {lw / 2, -9}));
        add(line, text(MessageFormat::fill(r4MessageManager::Get_Message(1233), "體力%d", {MessageFormat::Arg(gd->questCost)}), 11, {50, 15},
                       kite::kTextAlignmentCenter, {0.5f, 0.5f}, {lw - 25, -9}, {255, 102, 153}));
        window->addChild(line);
    }

    // The supporter.
    const HelperCell* c = chosen(supporters);
    if (kite::Sprite* box = picture("qst_check_supportbg.png", {0.5f, 0.5f}, {ws.width / 2, 93})) {
        // Without a chosen supporter the box is still drawn, only empty; the stage can be started
        // that way, and the request then carries user id 0.
        if (c) {
            const kite::Size bs = box->getContentSize();
            if (kite::Sprite* card = ResourceManager::loadSprite(
                    RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(c->leaderCardId, 0, c->limitBreaks))) {
                card->setScale(0.8f);
                const kite::Size cs = card->getContentSize();
                // The position is the card's centre, so half of the scaled size is counted in. In
                // a box 150 high, a card 100 high is 80 after scaling and lands at y 90, with its
                // top 20 below the box's top and its left edge at x 1.
                card->setPosition({cs.width * 0.8f / 2 + 1, bs.height - 20 - cs.height * 0.8f / 2});
                box->addChild(card);
            }
            // Filled by hand from the supporter's record, because this card belongs to another
            // player; the deck's own cards further down are looked up with getFairyParam instead.
            FairyCardInfo info;
            info.fairyId = c->leaderCardId;
            info.rarity = c->rarity;
            info.limitBreakCount = c->limitBreaks;
            info.maxLimitBreakCount = c->maxLimitBreaks;
            add(box, RarityLimitBreak::create(info, {253, 14}, RarityLimitBreak::LAYOUT_ROW));
            if (const char* icon = hrules::elementIcon(c->element)) add(box, picture(icon, {0.5f, 0.5f}, {79.5f, 34}));
            if (FairyNameLabel* name = FairyNameLabel::create()) {
                name->setCardInfo(c->cardName, c->cardSubName, FairyNameLabel::kOneLine, 11, 1, 0);
                name->setPosition({70, 59});
                box->addChild(name);
            }
            char level[32];
            std::snprintf(level, sizeof level, "%d/%d", static_cast<int>(c->cardLevel), static_cast<int>(c->cardMaxLevel));
            add(box, text(level, 11, {50, 15}, kite::kTextAlignmentCenter, {0.5f, 0.5f}, {264, 30}));
            add(box, text(std::to_string(c->hp), 12, {130, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {190, 14}));
            add(box, text(std::to_string(c->attack), 12, {130, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {190, 32}));
            // The relation is a set of bits, so friendship is tested with a mask. A friend's
            // leader skill is shown by name in green; for anyone else the line says in white
            // either that only friends can trigger it or, when the card has none, that there is no
            // skill.
            const bool isFriend = (c->relation & HelperCell::kFriend) != 0;
            const std::string skill = isFriend ? std::string(c->leaderSkillName)
                                      : c->leaderSkillName[0] ? message(1149, "僅限好友可發動")
                                                              : message(1058, "無");
            add(box, text(skill, 11, {200, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {180, 77}, isFriend ? kGreen : kWhite));
        }
        window->addChild(box);
    }

    // The main deck of the copy.
    if (kite::Sprite* box = picture("qst_check_deckbg.png", {0.5f, 0.5f}, {ws.width / 2, 265})) {
        const kite::Size bs = box->getContentSize();
        // The index may name no valid deck. Each use of it below is guarded by validDeck, because
        // it goes straight into the decks array; with an invalid one the box shows neither cards
        // nor totals.
        const int m = deck_.mainDeckIndex;
        struct Mark {
            std::string file;
            float x;
            bool shown;
        };
        // Deck pictures are numbered from 1, so index 0 loads cmm_name1.png. The main mark is
        // always shown, since this is the main deck by definition; the attack and HP marks appear
        // only if the same deck also fills that role.
        const Mark marks[] = {{"cmm_name" + std::to_string(m + 1) + ".png", 40, UserDeck::validDeck(m)},
                              {"cmm_onmk_main.png", 78, true},
                              {"cmm_onmk_atk.png", 100, m == deck_.offensiveDeckIndex},
                              {"cmm_onmk_hp.png", 122, m == deck_.defensiveDeckIndex}};
        for (const Mark& k : marks) {
            if (!k.shown) continue;
            if (kite::Sprite* s = kite::Sprite::create(k.file.c_str())) {
                s->setPosition({k.x, bs.height - s->getContentSize().height / 2 - 2});
                box->addChild(s, 2);
            }
        }
        // One pass per line of the deck, each 61 lower than the one before, with columns 56 apart
        // from x 71. The three totals start at zero in each pass, so every line shows its own
        // sums.
        for (int line = 0; UserDeck::validDeck(m) && line < UserDeck::kLines; ++line) {
            const float dy = 61.0f * line;
            int hp = 0, attack = 0, cost = 0;
            for (int col = 0; col < UserDeck::kColumns; ++col) {
                const float x = 71.0f + 56 * col;
                const UserDeckSub& slot = deck_.decks[m][line][col];
                if (slot.userFairyId > 0) {
                    // Picture and values are looked up separately: a card whose picture does not
                    // load still counts towards HP, attack and cost. A slot with id 0 or less adds
                    // nothing.
                    if (kite::Sprite* card = ResourceManager::loadSprite(RESOURCE_TYPE_CARD,
                                                                         UtilFunc::getFairyFilename(slot.userFairyId, 0))) {
                        card->setScale(0.66f);
                        card->setPosition({x - 12, bs.height - 53 - dy});
                        box->addChild(card, 1);
                    }
                    if (const FairyCardInfo* info = UtilFunc::getFairyParam(slot.userFairyId)) {
                        hp += info->hp;
                        attack += info->attack;
                        cost += info->cost;
                    }
                }
                // The second column holds the line's leader. Its mark is drawn even over an empty
                // slot: the leader mark on the first line, the sub leader mark on the others.
                if (col == 1)
                    add(box, picture(line == 0 ? "cmm_leader_thum.png" : "cmm_leader_sub_thum.png", {0.5f, 0.5f},
                                     {x, bs.height - 43 - dy}), 2);
            }
            char costs[32];
            std::snprintf(costs, sizeof costs, "%d/%d", cost, UtilFunc::Get_LineCost(line));
            add(box, text(std::to_string(hp), 12, {100, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {bs.width - 16, bs.height - 71 - dy}), 2);
            add(box, text(std::to_string(attack), 12, {100, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {bs.width - 16, bs.height - 54 - dy}), 2);
            add(box, text(costs, 12, {100, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {bs.width - 16, bs.height - 37 - dy}), 2);
        }
        if (UserDeck::validDeck(m))
            if (const FairyCardInfo* leader = UtilFunc::getFairyParam(deck_.decks[m][0][1].userFairyId))
                add(box, text(UtilFunc::Get_FairySkillName(*leader, UtilFunc::SKILL_TYPE_LEADER, false), 11, {170, 15},
                              kite::kTextAlignmentLeft, {0.5f, 0.5f}, {200, 20}, kGreen), 2);
        window->addChild(box);
    }

    if (MenuEx* menu = MenuEx::create()) {
        if (MenuItemImageEx* b = button("qst_check_button_start.png", this, menu_selector(SceneQuestSelect::_Click_FinalCheckOK), {90, 25}))
            menu->addChild(b);
        if (MenuItemImageEx* b = button("cmm_cancelbtn.png", this, menu_selector(SceneQuestSelect::_Click_FinalCheckClose), {230, 25}))
            menu->addChild(b);
        menu->setPosition({0, 0});
        window->addChild(menu, 5, kTagMenu);
    }
    WidgetSound::playSE(kSePopup);
    // Added under the tag both button handlers look for; without it they would return without
    // doing anything.
    addChild(window, kZQueue, kTagFinalCheck);
}

void SceneQuestSelect::_Click_FinalCheckClose(kite::Ref* sender) {
    kite::Node* window = getChildByTag(kTagFinalCheck);
    if (!window) return;
    WidgetSound::playSE(kSeCancel);
    // Buttons go dead first, so neither another cancel nor a start can come in while the window
    // slides out.
    menuTouch(window, false);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    window->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlide, {win.width + window->getContentSize().width / 2, win.height / 2}),
        kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Callback_FinalCheckClose)), nullptr));
}

// Releases everything _Display_FinalCheck took. It runs after the closing slide, or directly when
// the window could not be made, so it must not count on a window being there.
void SceneQuestSelect::_Callback_FinalCheckClose() {
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagFinalCheck, true);
    setHelperTouch(true);
    touchEnabled_ = true;
    showHelperButtons(true);
    if (dark_) dark_->end();
}

void SceneQuestSelect::_Click_FinalCheckOK(kite::Ref* sender) {
    kite::Node* window = getChildByTag(kTagFinalCheck);
    // The fade layer's tag doubles as the sign that a start is under way, so a second tap cannot
    // send a second start call.
    if (!window || getChildByTag(kTagStartFade)) return;
    WidgetSound::playSE(kSeStart);
    menuTouch(window, false);
    kite::LayerColor* black = kite::LayerColor::create({0, 0, 0, 0});
    // The black layer only dresses up the change; if it cannot be made, the start goes ahead at
    // once.
    if (!black) {
        _Callback_FinalCheckOK();
        return;
    }
    addChild(black, kZCover, kTagStartFade);
    black->runAction(kite::Sequence::create(kite::FadeIn::create(kStartFade),
                                            kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Callback_FinalCheckOK)),
                                            nullptr));
}

// Ends the dark layer alone. The check window, the black cover and the touch lock stay while the
// start call is sent, so the player cannot act on the lists in the meantime.
void SceneQuestSelect::_Callback_FinalCheckOK() {
    if (dark_) dark_->end();
    _Get_HttpStage();
}

// ---------------------------------------------------------------- the start call

void SceneQuestSelect::_Get_HttpStage() {
    // Path and body come from the stage, the event and the chosen supporter, and
    // _Callback_HttpStage builds them again from the same values. The selection must therefore not
    // change before the reply, or a resend would differ from the first request.
    const HelperCell* c = chosen(helperList_);
    const std::string path = srules::startPath(gameData::getInstance()->stageId, eventId_);
    const std::string body = srules::startBody(c ? hrules::userIdOf(*c) : 0);
    HttpConnection::connect(this, WebRequest::kPOST, gameData::Get_HostUrl().c_str(), path.c_str(), body.c_str(), this,
                            callfuncO_selector(SceneQuestSelect::_Callback_HttpStage), HttpResultKind_Data, true, false,
                            true, -1);
}

// Accepts the reply as raw bytes or as a string and fills stage only when it reads as stage data.
// On false the caller must stop without touching game state; apart from a null reply, the request
// has then been handed to refuseReply with the callback that will take the next answer.
bool SceneQuestSelect::takeStageReply(kite::Ref* data, const char* path, const char* body, kite::SEL_CallFuncO again,
                                      picojson::object& stage) {
    bool ok = false;
    if (auto* bytes = dynamic_cast<r4CCData*>(data)) {
        // The status is tested first, so the body of an answer other than 200 is never parsed.
        ok = bytes->tag == 200 && srules::readStageData(reinterpret_cast<const char*>(bytes->data), bytes->length, stage);
        // The byte reply is given back here, whatever the outcome, so callers must not use data
        // afterwards. The string form is not released.
        bytes->release();
    } else if (auto* s = dynamic_cast<kite::String*>(data)) {
        ok = srules::readStageData(s->getCString(), s->length(), stage);
    } else if (!data) {
        // A null reply leaves quietly, with no log line and no offer to resend. An object of some
        // other type matches no branch, keeps ok false and is refused below.
        return false;
    }
    if (ok) return true;
    // Not the stage: nothing is taken or saved; the player may send it again.
    Print_Msg(2, kSource, __LINE__, "%s: the reply is no stage", path);
    HttpConnection::refuseReply(this, WebRequest::kPOST, (gameData::Get_HostUrl() + path).c_str(), body, this, again);
    return false;
}

void SceneQuestSelect::_Callback_HttpStage(kite::Ref* data) {
    gameData* gd = gameData::getInstance();
    const HelperCell* c = chosen(helperList_);
    const int32_t supporter = c ? hrules::userIdOf(*c) : 0;
    const std::string path = srules::startPath(gd->stageId, eventId_);
    const std::string body = srules::startBody(supporter);
    picojson::object stage;
    if (!takeStageReply(data, path.c_str(), body.c_str(), callfuncO_selector(SceneQuestSelect::_Callback_HttpStage), stage))
        return;
    // Nothing is written before this point, so a refused reply leaves the former state whole. All
    // fields are set before Save_QuestData, and the save comes before the downloads, which may
    // take long or be broken off.
    gd->Set_QuestJson(0, stage);
    gd->questDeckIndex = deck_.mainDeckIndex;
    gd->supporterUserId = supporter;
    // The resume record carries the supporter through a restart at state 1.
    gd->questResume.supporterUserId = supporter;
    gd->questStartLevel = gd->userProfile.level;
    // Slot 1 holds the supporter's data only for someone who is not a friend. For a friend, or
    // with no supporter, an empty object is stored so that data from an earlier quest does not
    // linger.
    gd->Set_QuestJson(1, c && !(c->relation & HelperCell::kFriend) ? _Get_SupportData(*c) : picojson::object());
    // The cost is taken off the local profile only once the stage has been accepted; a refused or
    // missing reply costs nothing here.
    gd->userProfile.stamina -= gd->questCost;
    // A new stage starts from its first square, not from an old stage's record.
    gd->resumeStored = false;
    // A failed save is logged and the start goes on: the server has already answered with the
    // stage, so the player can still play it.
    if (!gd->Save_QuestData(RESTORE_STAGE_STARTED))
        Print_Msg(2, kSource, __LINE__, "stage %d: the quest could not be saved", static_cast<int>(gd->stageId));
    kite::markMoment("quest-start-saved");  // from here a killed game resumes the stage
    _Download_Data();
}

picojson::object SceneQuestSelect::_Get_SupportData(const HelperCell& record) { return hrules::supportData(record); }

// ---------------------------------------------------------------- the stage's files

void SceneQuestSelect::_Download_Data() {
    // Shared by a normal start, a resumed stage and the tutorial. The file list is made from the
    // stage data, deck_ and questDeckIndex, so these must be set before the call. It only starts
    // the queue; moving on to the quest happens where takeFinished is polled.
    gameData* gd = gameData::getInstance();
    // Drops a queue from an earlier attempt before the pointer is overwritten, since the member is
    // the only handle kept on it here.
    dropQueue(stageQueue_);
    stageQueue_ = new ResourcesDownloadLayer();
    stageQueue_->create(kDownloadMode);
    for (const QuestStageDownloads::File& f :
         QuestStageDownloads::list(gd->questJson[0], deck_, gd->questDeckIndex, gd->tutorialInProgress))
        stageQueue_->Add_QueueRequest(f.type, f.name.c_str());
    // All requests are added before start, so the queue begins with its complete list.
    stageQueue_->start();
    addChild(stageQueue_, kZQueue, kTagQueue);
}

// ---------------------------------------------------------------- resume

void SceneQuestSelect::_Resume_Stage(float dt) {
    gameData* gd = gameData::getInstance();
    if (!srules::isStageData(gd->questJson[0])) {
        // Nothing to resume: the record goes, the player enters as usual.
        Print_Msg(2, kSource, __LINE__, "the resumed stage %d has no stage data: dropped", static_cast<int>(gd->stageId));
        // The emptied record is saved before the normal entry begins; otherwise the next launch
        // would find the same unusable record and come here again.
        gd->resumeStored = false;
        gd->Save_QuestData(RESTORE_NONE);
        enterWithoutResume();
        return;
    }
    _Download_Data();
    // Scheduled after _Download_Data, since the callback polls the queue created there.
    schedule(schedule_selector(SceneQuestSelect::_Callback_ResumeStage));
}

void SceneQuestSelect::_Callback_ResumeStage(float dt) {
    // Polled until the queue reports an end; other states fall through and wait for the next call.
    // Both endings unschedule first, so the scene change is asked for once.
    switch (takeFinished(stageQueue_, false)) {
        case DownloadQueueState_Done:
            unschedule(schedule_selector(SceneQuestSelect::_Callback_ResumeStage));
            SceneRoutes::replace(SceneId::Quest);
            return;
        case DownloadQueueState_Cancelled:
            unschedule(schedule_selector(SceneQuestSelect::_Callback_ResumeStage));
            _Goto_Title();
            return;
    }
}

// ---------------------------------------------------------------- the tutorial

void SceneQuestSelect::Init_Tutorial(kite::Ref* reply) {
    auto* textReply = dynamic_cast<kite::String*>(reply);
    // A reply of any other type, null included, is passed over and the tutorial goes on with the
    // user data already held.
    if (textReply) UtilFunc::Set_UserData(textReply->getCString(), true);
    if (!getChildByTag(kTagSupporterBg))
        if (kite::Sprite* bg = picture("cmm_bg2.jpg", {0, 0}, {0, 0})) addChild(bg, kZBackground, kTagSupporterBg);
    AppDatabase::Set_MasterTable();
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneQuestSelect::_Init_Tutorial));
    // Runs from here to the end of the tutorial, even before there is a script layer or a download
    // queue. The card data arrives separately and continues in _Init_Tutorial.
    schedule(schedule_selector(SceneQuestSelect::_Update_Tutorial));
}

void SceneQuestSelect::_Init_Tutorial() {
    // Taken when the card data call has come back, so the download list built later from deck_
    // uses the deck of the current game state.
    deck_ = gameData::getInstance()->userDeck;
    // The player record once more, without blocking the game thread: the
    // script starts from the header's refresh.
    removeChildByTag(kTagTutorialBar, true);
    r4StatusBar* bar = r4StatusBar::create(this);
    // If the bar cannot be made there will be no refresh to wait for, so the next step is called
    // directly and the tutorial does not stall.
    if (!bar) {
        _Callback_TutorialUserInfo();
        return;
    }
    // The bar is here only for its user info request, so it is never shown.
    bar->setVisible(false);
    bar->setRefreshCallback(this, callfunc_selector(SceneQuestSelect::_Callback_TutorialUserInfo));
    addChild(bar, kZBackground, kTagTutorialBar);
    bar->Get_HttpUserInfo(true);
}

void SceneQuestSelect::_Callback_TutorialUserInfo() {
    if (kite::Node* bar = getChildByTag(kTagTutorialBar)) {
        // Not from inside the bar's own callback: it goes on the next frame.
        bar->setTag(kite::kNodeTagInvalid);
        bar->runAction(kite::RemoveSelf::create());
    }
    if (tutorialLayer_) return;  // the header refreshes more than once
    AppSoundPlayer::stopBGM();
    dropScript(tutorialLayer_);
    tutorialLayer_ = new ScriptLayer();
    tutorialLayer_->create();
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Centres the layer vertically: on a 480 high screen a layer 400 high is placed at y 40.
    tutorialLayer_->setPosition({0, (win.height - tutorialLayer_->getContentSize().height) / 2});
    addChild(tutorialLayer_, kZStory, kTagTutorialLayer);
    // The script is loaded only if check finds the file, and Start is called whether or not it
    // was. _Update_Tutorial waits for Check_End in either case.
    if (ResourceManager::check(kTutorialScriptType, kTutorialScript)) {
        int size = 0;
        if (unsigned char* bytes = ResourceManager::load(kTutorialScriptType, kTutorialScript, size))
            tutorialLayer_->Load_Script(bytes, size);
    }
    tutorialLayer_->Start();
}

void SceneQuestSelect::_Update_Tutorial(float dt) {
    // Carries the tutorial through two waits in one function: first for the script's end, then for
    // the downloads. The layer is dropped in the same pass that sees its end, before the stage is
    // requested, so the request belongs to that one moment.
    if (tutorialLayer_ && tutorialLayer_->Check_End()) {
        dropScript(tutorialLayer_);
        _Get_HttpTutorialStage();
    }
    switch (takeFinished(stageQueue_, false)) {
        case DownloadQueueState_Done:
            unschedule(schedule_selector(SceneQuestSelect::_Update_Tutorial));
            SceneRoutes::replace(SceneId::Quest);
            return;
        case DownloadQueueState_Cancelled:
            unschedule(schedule_selector(SceneQuestSelect::_Update_Tutorial));
            _Goto_Title();
            return;
    }
}

void SceneQuestSelect::_Get_HttpTutorialStage() {
    // Uses the fixed tutorial stage with event 0 and no body, as no supporter can be chosen. The
    // callback rebuilds the same path and passes a null body, so a resend matches this request.
    const std::string path = srules::startPath(srules::kTutorialStage, 0);
    HttpConnection::connect(this, WebRequest::kPOST, gameData::Get_HostUrl().c_str(), path.c_str(), nullptr, this,
                            callfuncO_selector(SceneQuestSelect::_Callback_HttpTutorialStage), HttpResultKind_Data, true,
                            false, true, -1);
}

void SceneQuestSelect::_Callback_HttpTutorialStage(kite::Ref* data) {
    // Adds a log line for the case that takeStageReply would turn away silently.
    if (!data) {
        Print_Msg(2, kSource, __LINE__, "_Callback_HttpTutorialStage res == null");
        return;
    }
    picojson::object stage;
    const std::string path = srules::startPath(srules::kTutorialStage, 0);
    if (!takeStageReply(data, path.c_str(), nullptr, callfuncO_selector(SceneQuestSelect::_Callback_HttpTutorialStage), stage))
        return;
    gameData* gd = gameData::getInstance();
    // Sets by hand what the lists would have chosen: area, stage, first deck and no supporter,
    // with slot 1 emptied. Unlike _Callback_HttpStage it takes no stamina and saves no quest
    // record, so a tutorial that is broken off here leaves no stage to resume.
    gd->Set_QuestJson(0, stage);
    gd->smallAreaId = srules::kTutorialArea;
    gd->stageId = srules::kTutorialStage;
    gd->questDeckIndex = 0;
    gd->supporterUserId = 0;
    gd->Set_QuestJson(1, picojson::object());
    gd->questStartLevel = gd->userProfile.level;
    FixedText::copy(gd->stageName, message(1019, ""));
    // Needs no schedule of its own: _Update_Tutorial is still running and picks up the queue on
    // its next pass.
    _Download_Data();
}

void SceneQuestSelect::_Finish_Tutorial() {
    // Leaves for the finishing page with no web menu, whereas the selling page opens with all of
    // it.
    termScene();
    UtilFunc::callWebView((gameData::Get_HostUrl() + "tutorials/finish").c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
}
