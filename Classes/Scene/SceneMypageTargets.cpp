// Where my page leads: the banner taps and their native words, the event
// banner, the deck panel and the deck organize scene, the screens and the
// pages. Every screen is reached through the navigation unit, every page
// through UtilFunc::callWebView.
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneMypage.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/MypageDeckView.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/SpriteManager.h"
#include "zephra/base/android/ZPBridges.h"

namespace mivet {

namespace {

constexpr int kSeTap = 2;
constexpr int kSeDeck = 10;
const kite::Color3B kWhite(255, 255, 255);

}  // namespace

// ---------------------------------------------------------------- banners

void SceneMypage::tapBanner() {
    // The tap sounds even when there is no banner to follow, because it comes before the check.
    AppSoundPlayer::playSE(kSeTap);
    if (!banner_.present()) return;
    const int tag = banner_.tags[static_cast<size_t>(banner_.current)];
    // The tag uses the raw position while the banner wraps round by the count, so with 2 banners
    // and position 3 the sprite is tags[3] and the data banners[1]. The copy keeps the tap's data
    // independent of the scene while go() runs.
    const HTTP_INFO_BANNER banner = info_.banners[static_cast<size_t>(banner_.current % banner_.count)];
    if (!_Check_NativeBanner(banner.native)) go(MypageRules::bannerTap(banner));
    // Once the scene is leaving, its sprites and mode are left alone; otherwise the tapped sprite
    // is set to plain white and the mode moves on.
    if (leaving_) return;
    if (sprites_) sprites_->setColor(tag, kWhite);
    _Set_MyMode(kModeBannerTapped);
}

// True means that the word names a screen, not that the change took place: leaveFor drops the
// request if the scene is already leaving. Callers use the result to skip the banner's ordinary
// target.
bool SceneMypage::_Check_NativeBanner(const std::string& word) {
    SceneId next;
    if (!MypageRules::nativeTarget(word, next)) return false;
    leaveFor(next);
    return true;
}

void SceneMypage::toEvent() {
    if (leaving_) return;
    const HTTP_INFO_BANNER banner = info_.eventBanner;
    if (!_Check_NativeBanner(banner.native)) go(MypageRules::eventTap(banner));
}

// The guard against a second departure lies in leaveFor and callWebView, so the switch has none of
// its own.
void SceneMypage::go(const MypageRules::Tap& tap) {
    switch (tap.kind) {
        case MypageRules::Tap::Scene: leaveFor(tap.scene); return;
        case MypageRules::Tap::Page: callWebView(tap.url); return;
        // The banner's address goes to the shell as it is: the store's page.
        case MypageRules::Tap::Review: zephraBase::execReview(tap.url.c_str()); return;
        case MypageRules::Tap::None: return;
    }
}

// ---------------------------------------------------------------- ways out

void SceneMypage::leaveFor(SceneId next) {
    if (leaving_) return;
    SceneRoutes::replace(next);
}

void SceneMypage::toQuest() { leaveFor(SceneId::QuestSelect); }
void SceneMypage::toBattleArena() { leaveFor(SceneId::BattleArena); }
void SceneMypage::toMivetRoom() { leaveFor(SceneId::MivvetRoom); }

void SceneMypage::callWebView(const std::string& url) {
    if (leaving_) return;
    // Without an address the scene stays as it is, and the tear-down below must not run.
    if (url.empty()) {
        Print_Msg(3, __FILE__, __LINE__, "my page: no page address to open");
        return;
    }
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
    // The page replaced this screen directly: its own tear-down is run here.
    termScene();
}

void SceneMypage::toSceneDeck(kite::Ref*) {
    if (leaving_) return;
    // Set before the scene is replaced, and after the leaving check so that a late tap cannot
    // change it.
    SceneRoutes::setDeckReturnTarget(2);
    leaveFor(SceneId::DeckOrganize);
}

// ---------------------------------------------------------------- the deck panel

void SceneMypage::deck() {
    // Runs as steps over repeated calls: 0 opens the panel, 1 waits for it to close, and the last
    // clears up.
    switch (subStep_) {
        case 0: {
            setBackAnim(false);
            AppSoundPlayer::playSE(kSeDeck);
            MypageDeckView* panel = MypageDeckView::create();
            if (!panel) {
                // No lock is held yet, so undoing the background change and going idle is enough.
                setBackAnim(true);
                _Set_MyMode(kModeIdle);
                return;
            }
            SpriteButton::Data edit;
            edit.target = this;
            edit.selector = menu_selector(SceneMypage::toSceneDeck);
            panel->createUI(edit, gameData::getInstance()->userDeck.mainDeckIndex);
            // Locked before the panel is added, so that the panel's own menus keep their touch.
            touchLock_->beginInteractionExclusiveControl(true, kTagDeckPanel, this);
            removeChildByTag(kTagDeckPanel, true);
            addChild(panel, kZPanel, kTagDeckPanel);
            panel->updateCardDetail(tappedSlot_);
            panel->selectCard(tappedSlot_);
            panel->setVisible(true);
            if (kite::Node* dark = getChildByTag(kTagDark)) dark->setVisible(true);
            subStep_ = 1;
            return;
        }
        case 1: {
            kite::Node* panel = getChildByTag(kTagDeckPanel);
            // A hidden panel and a removed one both count as closed.
            if (panel && panel->isVisible()) return;
            touchLock_->endInteractionExclusiveControl();
            setBackAnim(true);
            subStep_ = 2;
            return;
        }
        default:
            if (kite::Node* dark = getChildByTag(kTagDark)) dark->setVisible(false);
            removeChildByTag(kTagDeckPanel, true);
            _Set_MyMode(kModeIdle);
            return;
    }
}

}  // namespace mivet
