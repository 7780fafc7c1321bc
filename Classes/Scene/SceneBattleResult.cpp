// The result screens of a decided battle: the win and lose timelines and
// their button, the lose screen's capture, the quest reward screens, the
// arena record screens with their popups (level-up, rank-up, the bond
// message) and the ways out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/LevelUpRows.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Battle/r4BattleVoice.h"
#include "Common/DarkLayer.h"
#include "Common/MessageFormat.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBattle.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemLabelEx.h"
#include "Widgets/SpriteButton.h"
#include "engine/kite.h"

namespace {

// Handed to Print_Msg together with __LINE__ to tell where a message comes from.
const char* const kPath = SceneBattle::kSourcePath;
using Arg = MessageFormat::Arg;

// The lose screen's capture, kept across battle scenes (the continue
// screen of the next scene after the shop page stands on it).
kite::RenderTexture* g_loseCapture = nullptr;

// Default z order of the text labels, high so that they are drawn over the pictures of the layout.
constexpr int kZLabel = 10000;
// Z order inside the rank-up popup, shared by the emblem and the reward texts.
constexpr int kZRankupLabel = 300;
constexpr int kLevelupSlot = 2;
constexpr int kLevelupAnimation = 24;  // SS_EVENT_LVUP
constexpr int kRankupAnimation = 124;  // SS_BTLARENA_POPUP_ANIM
constexpr int kWinImageAnimation = 336;  // BATTLE_RESULT_WINIMG_IN_ANIM
constexpr float kItemScale = 0.7285714f;
// The first argument of ResourceManager::loadSprite, chosen by what the picture shows: a card, an
// item or a gift.
constexpr int kResourceCard = 1;
constexpr int kResourceItem = 9;
constexpr int kResourceGift = 21;
constexpr int kLineKindWin = 12;

const kite::Color3B kBlack(0, 0, 0);

// A message without text becomes an empty string, since a std::string must not be built from null.
// Callers can then test empty() to choose a fallback.
std::string message(int id) {
    const char* m = r4MessageManager::Get_Message(id);
    return m ? m : "";
}

std::string filled(int id, const char* fallback, std::initializer_list<Arg> args) {
    return MessageFormat::fill(r4MessageManager::Get_Message(id), fallback, args);
}

// The anchor decides which point of the text sits at x and y; the alignment matters between the
// lines of a text with breaks, such as the card name. Returns null when the label can't be made,
// so callers that go on to colour it test the result.
kite::LabelTTF* addLabel(kite::Node* layer, const std::string& text, float size, float x, float y,
                         const kite::Vec2& anchor, kite::TextAlignment align, int z = kZLabel) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setHorizontalAlignment(align);
    l->setPosition(x, y);
    layer->addChild(l, z);
    return l;
}

kite::LabelTTF* addCentred(kite::Node* layer, const std::string& text, float size, float x, float y) {
    return addLabel(layer, text, size, x, y, kite::Vec2(0.5f, 0.5f), kite::kTextAlignmentCenter);
}

// For texts that carry colour marks such as the <col=5> of resultPointsText. Like addLabel it
// returns null on failure.
ColorLabelTTF* addColorLabel(kite::Node* layer, const std::string& text, float size, float x, float y,
                             const kite::Vec2& anchor, int z = kZLabel) {
    ColorLabelTTF* l = ColorLabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(x, y);
    layer->addChild(l, z);
    return l;
}

// A tag that the layout doesn't have is passed over, so callers needn't know whether the node
// exists.
void setShown(kite::Node* layer, int tag, bool shown) {
    if (kite::Node* n = layer->getChildByTag(tag)) n->setVisible(shown);
}

// The node at the tag replaced by the picture (in its place, z order and
// tag, at the scale). A missing picture still takes the placeholder away;
// a missing node is skipped. True when the picture was placed.
bool replaceByPicture(kite::Node* layer, int tag, kite::Node* picture, float scale) {
    kite::Node* old = layer->getChildByTag(tag);
    if (!old) return false;
    if (!picture) {
        old->removeFromParentAndCleanup(true);
        return false;
    }
    // Position and z order are read while the old node is still in the layer, because removing it
    // may destroy it.
    picture->setPosition(old->getPosition());
    picture->setScale(scale);
    const int z = old->getZOrder();
    old->removeFromParentAndCleanup(true);
    layer->addChild(picture, z, tag);
    return true;
}

// The layout into the layer, its button row made a button.
bool loadLayout(kite::Node* layer, const char* file, int buttonRow, kite::Ref* target, kite::SEL_MenuHandler action,
                int se = 2) {
    OrderTable table;
    // A layout that can't be read leaves the layer without pictures and button. The screens ignore
    // this result and still add their texts.
    if (!table.Load_IniFile(file)) return false;
    OrderTableDisplay::Display(table, layer);
    // buttonRow is an index into the table's rows, not a tag. The tag comes from the row itself,
    // and a row past the end of the table simply gives no button.
    if (buttonRow < table.NumData) {
        const OT_INFO& row = table.Data[buttonRow];
        // The plain node that Display made for this row goes first, so that it doesn't stay beside
        // the button built from the same row.
        layer->removeChildByTag(row.Tag, true);
        SpriteButton* b = SpriteButton::createUI(layer, row, SpriteButton::Data{target, action});
        b->setSE(se);
    }
    return true;
}

// For the file and rarity names of UtilFunc, which come as C strings: null turns into an empty
// string.
std::string stringOf(const char* text) { return text ? text : ""; }

}  // namespace

// ---- the result timeline and its button

bool SceneBattle::resultBtn() { return pendingResult_ != nullptr; }

void SceneBattle::resultWinBtn() {
    // The first tap counts and later ones are dropped without a sound. The tap itself changes no
    // mode: _Result calls the stored method in its step 4, once the timeline has ended or when
    // there is none.
    if (pendingResult_) return;
    pendingResult_ = &SceneBattle::resultToNext;
    AppSoundPlayer::playSE(2);
}

// Takes the same path as a tap on the timeline's button, so _Result needs no special case for the
// fallback.
void SceneBattle::resultFallbackButton(kite::Ref*) { resultWinBtn(); }

// A quest left for the stage boss and the tutorial have no reward screen and go straight to the
// quest scene. Everything else moves on to MODE_RESULT_ITEM, where _Result_Item builds the screen.
void SceneBattle::resultToNext() {
    const gameData* gd = gameData::getInstance();
    if ((isQuest() && gd->questResume.leaveReason == QUEST_LEAVE_STAGE_BOSS) || Is_Tutorial()) _To_SceneQuest();
    else Next_Mode(MODE_RESULT_ITEM);
}

void SceneBattle::buildResultTimeline(bool won) {
    // A timeline already in the slot is kept. Failure is not returned: the slot stays null, and
    // _Result reads it after the call, counts the failure and tries again on a later frame.
    if (timelines_[TIMELINE_RESULT]) return;
    SSTimelineManager* tl =
        _Create_TimeLine(TIMELINE_RESULT, won ? "SS_battle_result_win" : "SS_battle_result_lose_2");
    if (!tl) return;
    if (won) {
        TouchCollisionInfo area{4, "ui_battle_result_btn", this, callfunc_selector(SceneBattle::resultWinBtn)};
        tl->setTouchCollisionInfo(&area, 1);
        FuncData funcs[] = {
            {this, timeline_selector(SceneBattle::resultBtn), "Tap_btn1"},
            {voice_, timeline_selector(r4BattleVoice::resultWinVoice), "vo_btlWin"},
        };
        // The count has to match the entries of the table above: two for a win with its voice, one
        // for a defeat.
        tl->setFuncTable(funcs, 2);
        // The deck's leader, large.
        if (SB_CARD_INFO* leader = _Get_PlayerCardInfo(1)) {
            SSPlayer* big = _TimeLine_ChangeBigFairyTex("battleResultWinimg_IN", TIMELINE_RESULT, kWinImageAnimation,
                                                        leader->card().fairyId, leader->card().limitBreakCount);
            const int list = MivetMessage::listOfKind(kLineKindWin);
            // Three things can be missing: the large picture, a list for this kind, or any line in
            // it. The test for an empty list also keeps the modulo below from dividing by zero.
            if (big && list >= 0 && !leader->mivetMessage.lists[list].empty()) {
                const std::vector<std::string>& lines = leader->mivetMessage.lists[list];
                // Picks one line at random: with 3 lines a random value of 7 gives index 1. The
                // text is stored before the callback is registered, so it is there when user data
                // arrives.
                SSUserDataManager::setWorkData(1, lines[static_cast<size_t>(lrand48()) % lines.size()].c_str());
                big->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
            }
        }
    } else {
        // _Result sends a lost quest battle to the continue screen before it would call this, so
        // this timeline is for the other defeats.
        TouchCollisionInfo area{3, "ui_battle_result_lose_resu", this, callfunc_selector(SceneBattle::resultWinBtn)};
        tl->setTouchCollisionInfo(&area, 1);
        FuncData funcs[] = {{this, timeline_selector(SceneBattle::resultBtn), "Tap_btn3"}};
        tl->setFuncTable(funcs, 1);
    }
    // Starts deaf to taps. _Result turns touch on right after the build, or in the tutorial once
    // the tutorial texts are finished.
    tl->setTouchEnabled(false);
    tl->setVisible(true);
    tl->start();
    addChild(tl, kZResultTimeline);
}

// Used after kResultTimelineTries failed builds. With no timeline in the slot, step 4 of _Result
// waits for pendingResult_ alone, and this button is what sets it.
void SceneBattle::buildResultFallback() {
    Print_Msg(3, kPath, __LINE__, "result timeline refused %d times: the result shows its button only",
              resultTimelineFailures_);
    removeChildByTag(kTagResultFallback, true);
    std::string text = message(13);
    // Keeps the button visible and large enough to tap when message 13 has no text.
    if (text.empty()) text = "OK";
    MenuItemLabelEx* item = MenuItemLabelEx::create(kite::LabelTTF::create(text.c_str(), "Arial", 16), this,
                                                    menu_selector(SceneBattle::resultFallbackButton));
    if (!item) return;
    item->m_SE = 0;  // resultWinBtn plays the tap
    item->setPosition(160, 120);
    MenuEx* menu = MenuEx::create(item, nullptr);
    // With the menu at the origin, the item's position counts in scene coordinates.
    menu->setPosition(0, 0);
    // The tag lets _Result_Item take the button away when the reward or record screen comes up.
    addChild(menu, kZResultTimeline, kTagResultFallback);
}

// ---- the lose screen's capture

kite::RenderTexture* SceneBattle::Get_LoseCapture() { return g_loseCapture; }

// Undoes the retain made in takeLoseCapture. That reference keeps the texture alive while it is
// taken from its parent, so release has to come last. The pointer is cleared first, and a second
// call does nothing.
void SceneBattle::_Release_LoseCapture() {
    if (!g_loseCapture) return;
    kite::RenderTexture* rt = g_loseCapture;
    g_loseCapture = nullptr;
    rt->removeFromParentAndCleanup(true);
    rt->release();
}

void SceneBattle::takeLoseCapture() {
    // A capture left by an earlier battle scene (one left without a
    // continue) shows that scene, and on no screen: this defeat gets its own.
    if (g_loseCapture && g_loseCapture->getParent() != this) _Release_LoseCapture();
    if (!g_loseCapture) {
        kite::RenderTexture* rt = kite::RenderTexture::create(320, 480);
        // Without a texture the pointer stays null and the defeat goes on without a capture.
        if (!rt) return;
        rt->setPosition(160, 240);
        // Between begin and end, visit draws the whole scene into the texture. The texture joins
        // the scene only afterwards, so the picture doesn't contain itself.
        rt->begin();
        visit();
        rt->end();
        addChild(rt, 10000);
        // The scene's own reference ends with the scene. This extra one lets the capture outlive
        // it, until _Release_LoseCapture gives it back.
        rt->retain();
        g_loseCapture = rt;
    }
    DarkLayer* dark = DarkLayer::create();
    dark->start();
    // Child positions count from the texture, which stands at (160, 240): 160 - 160 and 240 - 240
    // put the dark layer at the scene's origin.
    dark->setPosition(-160, -240);
    g_loseCapture->addChild(dark, 10000);
}

// ---- music and the ways out

void SceneBattle::_Play_BGMResult() {
    // _Result also calls this from an action delayed by 5 seconds. By then the scene may be
    // leaving or in another mode, so both are tested again here. A defeat gets no music.
    if (leaving_ || (mode_ != MODE_RESULT && mode_ != MODE_RESULT_ITEM) || !_Is_Win()) return;
    if (isQuest()) {
        const std::string& music = gameData::getInstance()->questResume.questTexts[2];
        // A quest that names no music stays silent.
        if (!music.empty()) AppSoundPlayer::playBGM(music.c_str());
    } else {
        AppSoundPlayer::playBGM(12);
    }
}

void SceneBattle::_To_ArenaTopResult() {
    if (leaving_) return;
    const std::string& next = result_.next_url;
    // The server may name a page to show after the battle. Without one the way out is the normal
    // arena top.
    if (next.empty()) {
        _To_ArenaTop();
        return;
    }
    const std::string url = gameData::Get_HostUrl() + next;
    // size() doesn't count the closing zero, so an address of exactly kNextUrlBytes characters is
    // refused as well.
    if (url.size() >= static_cast<size_t>(kNextUrlBytes)) {
        // Cut to its buffer the address would name another page.
        Print_Msg(3, kPath, __LINE__, "next_url of %zu bytes does not fit: to the arena instead", next.size());
        _To_ArenaTop();
        return;
    }
    // Set before the scene is shut down. From here a second press returns at the top of this
    // method, and a late _Play_BGMResult does nothing.
    leaving_ = true;
    // The web page scene takes over without running this scene's
    // termScene: run it here, so pending calls are cancelled first.
    termScene();
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

// The three handlers below only adapt the menu's signature to the methods that do the work.
void SceneBattle::resultQuestButton(kite::Ref*) { _To_SceneQuest(); }

void SceneBattle::resultArenaButton(kite::Ref*) { _To_ArenaTopResult(); }

void SceneBattle::resultRankupButton(kite::Ref*) { _Invisible_Rankup(); }

// ---- the header and footer of the result

void SceneBattle::ensureResultBars() {
    // Creates just what is missing, so it can be called again at no cost. If a bar can't be
    // created its tag stays empty, and the other methods allow for that by testing their casts.
    kite::Node* bars = getChildByTag(kTagHeaderFooter);
    if (!bars) return;
    if (!bars->getChildByTag(kTagFooter)) {
        if (GlobalFotter* footer = GlobalFotter::create(this)) {
            footer->Create_UI();
            bars->addChild(footer, 10, kTagFooter);
        }
    }
    if (!bars->getChildByTag(kTagHeader)) {
        if (r4StatusBar* header = r4StatusBar::create(this)) {
            header->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
            bars->addChild(header, 10, kTagHeader);
        }
    }
}

// Switches both bars together. They are ways out of the result too, so they must be off while a
// popup is open or when the server has named the next page.
void SceneBattle::resultBarsTouch(bool on) {
    kite::Node* bars = getChildByTag(kTagHeaderFooter);
    if (!bars) return;
    if (auto* footer = dynamic_cast<GlobalFotter*>(bars->getChildByTag(kTagFooter))) footer->setTouchEnabled(on ? 1 : 0);
    if (auto* header = dynamic_cast<r4StatusBar*>(bars->getChildByTag(kTagHeader))) header->setTouchEnabled(on ? 1 : 0);
}

// ---- the reward and record screens

void SceneBattle::_Create_Result() {
    // Empties the layer but keeps it: the screens below look it up by its tag and add to it.
    if (kite::Node* layer = getChildByTag(kTagResultLayer)) layer->removeAllChildrenWithCleanup(true);
    // Arena battles end here. They deliver the bond message through _Check_ArenaResultPopup, after
    // their popups, and so must not reach the call at the bottom.
    if (!isQuest()) {
        if (_Is_Win()) _Create_ResultArenaWin();
        else _Create_ResultArenaLose();
        return;
    }
    const QuestInfo_& quest = gameData::getInstance()->questResume;
    const bool kagami = quest.leaveReason == QUEST_LEAVE_KAGAMI_BATTLE;
    const bool rivalFlag = quest.badgeChance;
    bool itemScreen = false;
    ItemInfo item;
    FairyCardInfo card;
    // Just the first drop is shown. Without drops both flags keep their defaults and the card
    // screen is used, which then prints its text for no drop.
    if (quest.battleCount > 0) {
        const char* kind = quest.battleContentType(0);
        // The kind may be null; anything other than "Fairy" is looked up as an item.
        if (kind && std::string(kind) == "Fairy") {
            // Copies the master record, so the screen works on its own card.
            card = *UtilFunc::Get_MasterFairy(quest.battleValues[0]);
        } else {
            item = UtilFunc::getItemInfo(quest.battleValues[0]);
            // The drop's own name where it has one, else the master's.
            if (const char* name = quest.battleDropName(0)) item.name = name;
            itemScreen = true;
        }
    }
    if (itemScreen) {
        if (kagami) createResultKagamiWinItem(item);
        else createResultRivalWinItem(item, rivalFlag);
    } else {
        if (kagami) createResultKagamiWinCard(card);
        else createResultRivalWinCard(card, rivalFlag);
    }
    setHeaderKizunaMessage();
}

namespace {

// The rival screens' badge node: shown with the flag; otherwise, without
// a pending event, the no-rival tip in its place.
void rivalBadge(kite::Node* layer, bool flag, int eventId) {
    // Without the flag the badge is not hidden here; its visibility is whatever the layout gave
    // it, and its place and z order are used for the tip.
    kite::Node* badge = layer->getChildByTag(4);
    if (!badge) return;
    if (flag) {
        badge->setVisible(true);
        return;
    }
    if (eventId != 0) return;
    if (kite::Sprite* tip = OrderTableDisplay::createSprite("btlresult_norvltip.png")) {
        tip->setPosition(badge->getPosition());
        layer->addChild(tip, badge->getZOrder());
    }
}

}  // namespace

void SceneBattle::createResultRivalWinCard(FairyCardInfo card, bool flag) {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    loadLayout(layer, "result_rival_card_win.ini", 1, this, menu_selector(SceneBattle::resultQuestButton));
    // With no drop the card passed in is an empty default, so its picture and names must not be
    // used.
    const bool drop = gameData::getInstance()->questResume.battleCount > 0;
    if (drop) {
        const std::string file = stringOf(UtilFunc::getFairyFilename(card, UtilFunc::CARD_SIZE_L3));
        replaceByPicture(layer, 0, ResourceManager::loadSprite(kResourceCard, file.c_str()), 1.0f);
    }
    if (kite::LabelTTF* l = addLabel(layer, message(1070), 11, 94, 310, kite::Vec2(0, 0.5f), kite::kTextAlignmentLeft))
        l->setColor(kBlack);
    if (drop) {
        // Two lines: rarity and sub name, then the name. For a rarity text R, sub name S and name
        // N it reads "R S", a line break, "N".
        const std::string text =
            stringOf(UtilFunc::getCardRarityName(card.rarity)) + " " + card.subName + "\n" + card.name;
        addLabel(layer, text, 12, 105, 177, kite::Vec2(0, 0.5f), kite::kTextAlignmentLeft);
    } else {
        addCentred(layer, message(1087), 12, 160, 190);
        setShown(layer, 3, false);
    }
    rivalBadge(layer, flag, _Get_EventID());
}

void SceneBattle::createResultRivalWinItem(ItemInfo item, bool flag) {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    loadLayout(layer, "result_rival_item_win.ini", 1, this, menu_selector(SceneBattle::resultQuestButton));
    // Whether the picture could be placed decides the rest: the item's name goes with a picture,
    // the message 1087 stands without one.
    const bool placed =
        replaceByPicture(layer, 0, ResourceManager::loadSprite(kResourceItem, item.thumbImage.c_str()), kItemScale);
    if (kite::LabelTTF* l = addLabel(layer, message(1070), 11, 94, 310, kite::Vec2(0, 0.5f), kite::kTextAlignmentLeft))
        l->setColor(kBlack);
    if (placed) {
        addCentred(layer, item.name, 12, 180, 180);
    } else {
        addCentred(layer, message(1087), 12, 160, 200);
        setShown(layer, 3, false);
    }
    rivalBadge(layer, flag, _Get_EventID());
}

void SceneBattle::createResultKagamiWinCard(FairyCardInfo card) {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    loadLayout(layer, "result_kagami_card_win.ini", 2, this, menu_selector(SceneBattle::resultQuestButton));
    const bool drop = gameData::getInstance()->questResume.battleCount > 0;
    // Shows a card icon by rarity and not the card itself: rarity 3 gives the gold icon, rarity 2
    // the silver one.
    if (drop)
        replaceByPicture(layer, 0,
                         OrderTableDisplay::createSprite(card.rarity > 2 ? "cardicon_gold.png" : "cardicon_silver.png"),
                         2.0f);
    // The server's own text has priority; message 1069 stands in when it sent none.
    addColorLabel(layer, result_.result_message.empty() ? message(1069) : result_.result_message, 11, 93, 310,
                  kite::Vec2(0, 0));
    if (drop) {
        addCentred(layer, message(1086), 12, 180, 180);
    } else {
        addCentred(layer, message(1087), 12, 160, 190);
        setShown(layer, 4, false);
    }
    // A pending event hides the node at tag 1, here and on the item screen.
    if (_Get_EventID() != 0) setShown(layer, 1, false);
}

void SceneBattle::createResultKagamiWinItem(ItemInfo item) {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    loadLayout(layer, "result_kagami_item_win.ini", 2, this, menu_selector(SceneBattle::resultQuestButton));
    const bool placed =
        replaceByPicture(layer, 0, ResourceManager::loadSprite(kResourceItem, item.thumbImage.c_str()), kItemScale);
    addColorLabel(layer, result_.result_message.empty() ? message(1069) : result_.result_message, 11, 93, 305,
                  kite::Vec2(0, 0));
    // As on the rival item screen the picture decides, but here the text without one is message
    // 1085 and no further node is hidden.
    if (placed) addCentred(layer, item.name, 12, 180, 180);
    else addCentred(layer, message(1085), 12, 160, 190);
    if (_Get_EventID() != 0) setShown(layer, 1, false);
}

namespace {

// One record row: the coloured title, then "%d勝%d敗" beside it.
void recordRow(kite::Node* layer, int title, const kite::Color3B& colour, int wins, int losses, float y) {
    // Title and score share y but are separate labels, so the colour touches the title alone.
    if (kite::LabelTTF* l = addLabel(layer, message(title), 12, 65, y, kite::Vec2(0, 0.5f), kite::kTextAlignmentLeft))
        l->setColor(colour);
    addLabel(layer, filled(1032, "%d勝%d敗", {Arg(wins), Arg(losses)}), 12, 80, y, kite::Vec2(0, 0.5f),
             kite::kTextAlignmentLeft);
}

// The record rows both arena screens show; the lose screen has them dy
// higher and its own rank-down message.
void recordRows(kite::Node* layer, const HTTP_BATTLE_RESULT& r, float dy, int rankDownMessage) {
    // The second argument is the message id of the title. With dy 0 this row stands at 185 on the
    // win screen, with dy 5 at 190 on the lose screen.
    recordRow(layer, 1031, kite::Color3B(0, 202, 158), r.total_win, r.total_lose, 185 + dy);
    recordRow(layer, 1033, kite::Color3B(236, 58, 150), r.attack_win, r.attack_lose, 170 + dy);
    // The note on rank-ups stands 6 above the attack row. last_rank selects one of two messages,
    // both filled with the same count. Unlike the rank-down note below, it is printed for a count
    // of 0 too.
    addColorLabel(layer, filled(r.last_rank ? 1035 : 1036, "%d", {Arg(r.rank_up_count)}), 10.5f, 160, 176 + dy,
                  kite::Vec2(0, 0.5f));
    recordRow(layer, 1037, kite::Color3B(22, 173, 245), r.defense_win, r.defense_lose, 155 + dy);
    if (r.rank_down_count > 0)
        addColorLabel(layer, filled(rankDownMessage, "%d", {Arg(r.rank_down_count)}), 10.5f, 160, 161 + dy,
                      kite::Vec2(0, 0.5f));
}

}  // namespace

std::string SceneBattle::resultPointsText(int before, int after) {
    char text[64];
    // The gain is set between two colour marks and never goes below 0: from 1200 to 1215 the text
    // is "1215(<col=5>+15<col=1>)", from 1200 to 1190 it is "1190(<col=5>+0<col=1>)".
    std::snprintf(text, sizeof text, "%d(<col=5>+%d<col=1>)", after, std::max(0, after - before));
    return text;
}

void SceneBattle::_Create_ResultArenaWin() {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    loadLayout(layer, "result_win.ini", 0, this, menu_selector(SceneBattle::resultArenaButton));
    const HTTP_BATTLE_RESULT& r = result_;
    addColorLabel(layer, r.result_message.empty() ? message(1029) : r.result_message, 11, 94, 310, kite::Vec2(0, 0));
    addCentred(layer, filled(1030, "獲得經驗值 %d", {Arg(r.add_exp)}), 12, 160, 245);
    // The old points end at x 170 and the new ones begin at 200, so the gap between them holds
    // however many digits they have.
    if (kite::LabelTTF* l = addLabel(layer, std::to_string(r.before_point), 12, 170, 215, kite::Vec2(1, 0.5f),
                                     kite::kTextAlignmentRight))
        l->setColor(kite::Color3B(185, 185, 185));
    addColorLabel(layer, resultPointsText(r.before_point, r.after_point), 12, 200, 215, kite::Vec2(0, 0.5f));
    recordRows(layer, r, 0, 1038);
    // Comes last because a popup locks the result button, which loadLayout has to have made by
    // then.
    _Check_ArenaResultPopup();
}

void SceneBattle::_Create_ResultArenaLose() {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return;
    // The button is row 4 in this layout and row 0 in the one for a win.
    loadLayout(layer, "result_lose.ini", 4, this, menu_selector(SceneBattle::resultArenaButton));
    for (int tag : {3, 5, 6}) setShown(layer, tag, true);
    const HTTP_BATTLE_RESULT& r = result_;
    addColorLabel(layer, r.result_message.empty() ? message(1083) : r.result_message, 11, 114, 326, kite::Vec2(0, 0));
    addCentred(layer, filled(1030, "獲得經驗值 %d", {Arg(r.add_exp)}), 12, 160, 227);
    recordRows(layer, r, 5, 1084);
    _Check_ArenaResultPopup();
}

// ---- the arena popups

bool SceneBattle::_Check_ArenaResultPopup() {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (!layer) return false;
    // The popups come one at a time, level-up before rank-up. Each flag is cleared as its popup
    // opens, so the next call moves on. With both set, the first call shows the level-up,
    // levelupEffectEnd calls again and gets the rank-up, and both calls return true.
    if (result_.level_up) {
        result_.level_up = 0;
        const UserDeckSub& leader = userDeck_.slot(userDeckNo_, 1);
        const std::string picture = stringOf(UtilFunc::getFairyFilename(leader.userFairyId, UtilFunc::CARD_SIZE_C1));
        // The three steps share one temporary image list: copy the animation's images, swap the
        // placeholder for the leader's picture, then load with the result. Another use of the list
        // in between would spoil it.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kLevelupAnimation));
        SSimageListTemp::Replace_Name("fairy_00000000_c1.png", picture.c_str());
        SSPlayer* p = SSController::load(kLevelupSlot, kLevelupAnimation, SSimageListTemp::Get_ImageList());
        if (p) {
            p->setPosition(160, 240);
            p->setLoop(1);
            const HTTP_BATTLE_RESULT::Level& before = result_.levelBefore;
            const HTTP_BATTLE_RESULT::Level& after = result_.levelAfter;
            // Both lists need the same order: stamina, line cost, fellows, level.
            LevelUpRows::show(kLevelupSlot, {before.maxStamina, before.maxLineCost, before.maxFellow, before.level},
                              {after.maxStamina, after.maxLineCost, after.maxFellow, after.level});
            p->Set_EndCallback(this, callfunc_selector(SceneBattle::levelupEffectEnd));
            p->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
            // load may hand back the player already held here, and that one must not be removed
            // just before it is added.
            if (levelupPlayer_ && levelupPlayer_ != p) levelupPlayer_->removeFromParentAndCleanup(true);
            levelupPlayer_ = p;
            addChild(p, layer->getZOrder() + 1);
        } else {
            Print_Msg(3, kPath, __LINE__, "no level-up animation");
        }
        // Locks before the direct call below. If there is no animation, that call either unlocks
        // the button again or opens the rank-up popup, and its state has to be the last one set.
        _Arena_ResultButtonEnable(false);
        // Without its animation nothing would ever end the popup.
        if (!p) levelupEffectEnd();
        return true;
    }
    if (result_.rank_up) {
        result_.rank_up = 0;
        _Create_ArenaResultRankup();
        _Arena_ResultButtonEnable(false);
        return true;
    }
    // No popup is left, so the bond message can show now. When a popup did open, this is reached
    // later or _Invisible_Rankup does it.
    setHeaderKizunaMessage();
    return false;
}

void SceneBattle::levelupEffectEnd() {
    // The button comes back only when no rank-up follows; otherwise the lock passes on to that
    // popup.
    if (!_Check_ArenaResultPopup()) _Arena_ResultButtonEnable(true);
    // The player is hidden and stays a child of the scene. The next level-up removes it if it gets
    // a different player.
    if (levelupPlayer_) levelupPlayer_->setVisible(false);
    SSUserDataManager::Clear_AllTag(this);
}

void SceneBattle::_Create_ArenaResultRankup() {
    // _Invisible_Rankup merely hides the popup, so an earlier one may still be here under the tag.
    removeChildByTag(kTagRankupLayer, true);
    kite::Layer* popup = kite::Layer::create();
    addChild(popup, kTagRankupLayer, kTagRankupLayer);
    // The layout has to be in place before the rewards and the emblem, which take their positions
    // from its nodes. The last argument gives this button sound 3 in place of the usual 2.
    loadLayout(popup, "battle_arena_result_rankup.ini", 0, this, menu_selector(SceneBattle::resultRankupButton), 3);
    if (kite::Node* band = popup->getChildByTag(7)) band->setScaleY(0.7f);
    placeRankupRewards(popup);
    const int rank = result_.current_rank_id;
    SSPlayer* emblem = nullptr;
    // Ranks up to 15 have their own emblem picture, with the number padded to two digits: rank 3
    // gives "cmm_emblem_03.png". Higher ranks load the animation without a replaced image list.
    if (rank <= 15) {
        char name[32];
        std::snprintf(name, sizeof name, "cmm_emblem_%02d.png", rank);
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kRankupAnimation));
        SSimageListTemp::Replace_Name("cmm_emblem_00.png", name);
        emblem = SSController::load(kRankupAnimation, kRankupAnimation, SSimageListTemp::Get_ImageList());
    } else {
        emblem = SSController::load(kRankupAnimation, kRankupAnimation, nullptr);
    }
    if (emblem) {
        if (kite::Node* at = popup->getChildByTag(5)) emblem->setPosition(at->getPosition());
        popup->addChild(emblem, kZRankupLabel);
    }
    _Arena_ResultButtonEnable(false);
}

void SceneBattle::placeRankupRewards(kite::Node* popup) {
    // Tags of the picture nodes in reward order: the first reward goes to node 2, the second to
    // node 3, the third to node 1.
    static const int kPictureTags[3] = {2, 3, 1};
    const std::vector<HTTP_BATTLE_RESULT_RANKUP_REWARD>& rewards = result_.rank_up_rewards;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const HTTP_BATTLE_RESULT_RANKUP_REWARD& r = rewards[i];
        const bool content = r.content_type == "ContentItem";
        // The layout has three picture places. A fourth reward would get its texts but no picture,
        // and the index must not run past the tag table.
        if (i < 3) {
            kite::Sprite* picture = nullptr;
            if (r.content_type == "Item") {
                picture = ResourceManager::loadSprite(kResourceItem, UtilFunc::getItemInfo(r.content_id).thumbImage.c_str());
            } else if (content) {
                const std::string file = stringOf(UtilFunc::getGiftFilename(r.content_id));
                picture = ResourceManager::loadSprite(kResourceGift, file.c_str());
            } else {
                // Any type other than the two above is taken as a card id.
                const std::string file =
                    stringOf(UtilFunc::getMasterFairyFilename(r.content_id, UtilFunc::CARD_SIZE_T1, 0));
                picture = ResourceManager::loadSprite(kResourceCard, file.c_str());
            }
            replaceByPicture(popup, kPictureTags[i], picture, 0.6f);
        }
        // Rows go down in steps of 57: 271, 214, 157.
        const float y = 271.0f - 57.0f * static_cast<float>(i);
        addLabel(popup, r.name, 12, 100, y, kite::Vec2(0, 0), kite::kTextAlignmentLeft, kZRankupLabel);
        const std::string quantity = "x" + std::to_string(r.quantity);
        // The quantity of a "ContentItem" ends at x 240, while that of the others begins at x 255.
        if (content)
            addLabel(popup, quantity, 12, 240, y, kite::Vec2(1, 0), kite::kTextAlignmentRight, kZRankupLabel);
        else
            addLabel(popup, quantity, 12, 255, y, kite::Vec2(0, 0), kite::kTextAlignmentLeft, kZRankupLabel);
    }
}

void SceneBattle::_Invisible_Rankup() {
    if (kite::Node* popup = getChildByTag(kTagRankupLayer)) popup->setVisible(false);
    _Arena_ResultButtonEnable(true);
    // The rank-up branch of _Check_ArenaResultPopup returned before its own bond message, so it is
    // shown here, when the last popup closes.
    setHeaderKizunaMessage();
}

// Locks or frees the result screen as a whole: its button, the dark layer and the bars. Calling it
// twice with false is harmless for the layer count, since the dark layer is found by its tag and
// used again.
void SceneBattle::_Arena_ResultButtonEnable(bool on) {
    kite::Node* layer = getChildByTag(kTagResultLayer);
    if (layer)
        if (auto* button = dynamic_cast<SpriteButton*>(layer->getChildByTag(0))) button->setTouchEnable(on, false);
    auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagResultPopupDark));
    if (on) {
        if (dark) dark->end();
    } else {
        if (!dark) {
            dark = DarkLayer::create();
            // Same z order as the result layer but added later, so it is drawn over it. The
            // level-up animation stands one higher and stays bright.
            addChild(dark, layer ? layer->getZOrder() : 11, kTagResultPopupDark);
        }
        dark->start();
    }
    // Freeing the button doesn't always free the bars: with a next_url the result button stays the
    // one way on, so that the page isn't skipped.
    resultBarsTouch(on && result_.next_url.empty());
}

void SceneBattle::setHeaderKizunaMessage() {
    // The text is not cleared after showing, so each path through the result has to call this just
    // once.
    if (result_.kizuna_message.empty()) return;
    kite::Node* bars = getChildByTag(kTagHeaderFooter);
    if (auto* header = bars ? dynamic_cast<r4StatusBar*>(bars->getChildByTag(kTagHeader)) : nullptr)
        header->kizunaUp(result_.kizuna_message.c_str(), 1, 3);
}
