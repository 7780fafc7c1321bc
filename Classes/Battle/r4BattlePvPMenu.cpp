// The panel's buttons, touches and slides; the build and the filling are in
// r4BattlePvPMenuPages.cpp.
#include "Battle/r4BattlePvPMenu.h"

#include <cmath>

#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/UserDeckRules.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/TouchDispatcher.h"
#include "engine/kite.h"

namespace {

int wrapDeck(int deck) { return ((deck % UserDeck::kDecks) + UserDeck::kDecks) % UserDeck::kDecks; }

constexpr int kSeSlide = 18;

}  // namespace

r4BattlePvPMenu* r4BattlePvPMenu::create() { return kite::createNode<r4BattlePvPMenu>(); }

r4BattlePvPMenu::~r4BattlePvPMenu() { unscheduleUpdate(); }

kite::Node* r4BattlePvPMenu::getPage(int deck) const {
    return UserDeck::validDeck(deck) ? getChildByTag(deck) : nullptr;
}

SpriteButton* r4BattlePvPMenu::button(int tag) const { return dynamic_cast<SpriteButton*>(getChildByTag(tag)); }

// ---- the buttons

void r4BattlePvPMenu::startBattle(kite::Ref*) { startRequested_ = true; }

void r4BattlePvPMenu::change(kite::Ref*) { changeRequested_ = info_.change_count > 0; }

bool r4BattlePvPMenu::isChange() {
    if (!changeRequested_) return false;
    changeRequested_ = false;
    // Only a press on the button's own item asks for another opponent.
    SpriteButton* b = button(kTagChange);
    kite::MenuItem* item = b && b->getMenu() ? b->getMenu()->getSelectedItem() : nullptr;
    return item && item->getTag() == 0;
}

bool r4BattlePvPMenu::isSpriteButtonSelected() const {
    for (int tag : {kTagStart, kTagChange}) {
        SpriteButton* b = button(tag);
        if (b && b->getMenu() && b->getMenu()->m_isTouchHold) return true;
    }
    return false;
}

bool r4BattlePvPMenu::isStartEnabled() const {
    SpriteButton* b = button(kTagStart);
    return b && b->getMenu() ? b->getMenu()->isEnabled() : startEnabled_;
}

bool r4BattlePvPMenu::isChangeEnabled() const {
    SpriteButton* b = button(kTagChange);
    return b && b->getMenu() ? b->getMenu()->isEnabled() : changeEnabled_;
}

void r4BattlePvPMenu::startButtonEnable(bool enable) {
    if (isSpriteButtonSelected()) return;
    startEnabled_ = enable;
    if (SpriteButton* b = button(kTagStart)) {
        b->setTouchEnable(enable, true);
        b->setAlpha(enable ? 255 : 100);
    }
}

void r4BattlePvPMenu::startButtonEnable() {
    const bool complete = UtilFunc::isEnableDeck(*gameData::getInstance()->getUserDeck(), currentDeck_);
    // A slide that arrives while a finger holds a button would leave the
    // start button as the slide set it: the check is made again once the
    // button is let go.
    startCheckPending_ = isSpriteButtonSelected();
    startButtonEnable(complete);
    deckComplete_ = complete;
}

void r4BattlePvPMenu::changeButtonEnable(bool enable) {
    if (isSpriteButtonSelected()) return;
    changeEnabled_ = enable;
    if (SpriteButton* b = button(kTagChange)) b->setTouchEnable(enable, true);
}

// While a finger is on the panel both buttons are off; when it lifts the
// change button comes back only while changes are left, the start button
// only for a complete deck. Colours stay (the press is short), except the
// change button's grey once no change is left.
void r4BattlePvPMenu::setEnableSpriteButton(bool enable) {
    SpriteButton* change = button(kTagChange);
    if (info_.change_count > 0) {
        changeEnabled_ = enable;
        if (change) change->setTouchEnable(enable, false);
    } else {
        changeEnabled_ = false;
        if (change) change->setTouchEnable(false, true);
    }
    SpriteButton* start = button(kTagStart);
    if (!enable || deckComplete_) {
        startEnabled_ = enable;
        if (start) start->setTouchEnable(enable, false);
    }
    if (!enable) return;
    for (SpriteButton* b : {change, start})
        if (b && b->getMenuItemSprite()) b->getMenuItemSprite()->unselected();
}

// ---- pages and slides

void r4BattlePvPMenu::updateDeckPos(bool animated) { updateDeckPosSub(animated, currentDeck_); }

void r4BattlePvPMenu::updateDeckPosSub(bool animated, int centre) {
    const std::array<float, UserDeck::kDecks> x = UserDeckRules::pagePositions(centre);
    for (int p = 0; p < UserDeck::kDecks; ++p) {
        if (animated) {
            slides_[p].targetX = x[p];
        } else {
            slides_[p].restX = x[p];
            if (kite::Node* page = getPage(p)) page->setPositionX(x[p]);
        }
    }
    for (int d = 0; d < UserDeck::kDecks; ++d)
        if (kite::Node* n = getChildByTag(kTagIndicatorFirst - d)) n->setVisible(d == currentDeck_);
    kite::Node* right = getChildByTag(kTagArrowRight);
    kite::Node* left = getChildByTag(kTagArrowLeft);
    if (right) right->setVisible(currentDeck_ != UserDeck::kDecks - 1);
    if (left) left->setVisible(currentDeck_ != 0);
}

void r4BattlePvPMenu::slideDeck() {
    if (slideState_ == SLIDE_START) {
        for (int p = 0; p < UserDeck::kDecks; ++p) {
            kite::Node* page = getPage(p);
            slides_[p].frames = 0;
            slides_[p].step = (slides_[p].targetX - (page ? page->getPositionX() : slides_[p].restX)) / kSlideFrames;
        }
        slideState_ = SLIDE_MOVING;
        const std::array<bool, UserDeck::kDecks> shown = UserDeckRules::pagesShownInSlide(currentDeck_, targetDeck_);
        for (int p = 0; p < UserDeck::kDecks; ++p)
            if (kite::Node* page = getPage(p)) page->setVisible(shown[static_cast<size_t>(p)]);
        if (targetDeck_ != currentDeck_) startButtonEnable(false);
    }
    if (slideState_ == SLIDE_MOVING) {
        for (int p = 0; p < UserDeck::kDecks; ++p) {
            Slide& s = slides_[p];
            ++s.frames;
            if (kite::Node* page = getPage(p)) page->setPositionX(page->getPositionX() + s.step);
            if (s.frames > kSlideFrames - 1) slideState_ = SLIDE_ARRIVED;
        }
    }
    if (slideState_ == SLIDE_ARRIVED) {
        for (int p = 0; p < UserDeck::kDecks; ++p)
            if (kite::Node* page = getPage(p)) page->setVisible(true);
        currentDeck_ = targetDeck_;
        updateDeckPos(false);
        slideState_ = SLIDE_IDLE;
        recheckStart();
    }
}

// While the scene waits for another opponent it has switched the panel's
// touches and the start button off; a slide that ends meanwhile must not
// switch the start button back on against an opponent not yet shown (the
// scene checks the deck itself when the reply is in).
void r4BattlePvPMenu::recheckStart() {
    if (isTouchEnabled()) {
        startButtonEnable();
        return;
    }
    startCheckPending_ = false;
    deckComplete_ = UtilFunc::isEnableDeck(*gameData::getInstance()->getUserDeck(), currentDeck_);
}

void r4BattlePvPMenu::update(float) {
    if (startCheckPending_ && !isSpriteButtonSelected()) recheckStart();
    slideDeck();
    updateComboTimer();
}

// ---- touches

void r4BattlePvPMenu::registerWithTouchDispatcher() {
    kite::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true, this);
}

// A touch refused here never ends here either: the buttons are switched
// off only for a touch the panel keeps, or they would stay off.
bool r4BattlePvPMenu::touchBegan(kite::Touch* touch) {
    if (isSpriteButtonSelected() || slideState_ >= SLIDE_START) return false;
    setEnableSpriteButton(false);
    touchStart_ = touchLast_ = touch->getLocation();
    moveDistance_ = 0;
    dragBlocked_ = false;
    return true;
}

void r4BattlePvPMenu::touchMoved(kite::Touch* touch) {
    if (isSpriteButtonSelected() || slideState_ >= SLIDE_START) return;
    const kite::Vec2 at = touch->getLocation();
    moveDistance_ = at.x - touchLast_.x;
    touchLast_ = at;
    const float d = touchLast_.x - touchStart_.x;
    if ((currentDeck_ == UserDeck::kDecks - 1 && d < 0) || (currentDeck_ == 0 && d >= 0)) {
        dragBlocked_ = true;
        return;
    }
    dragBlocked_ = false;
    for (int p = 0; p < UserDeck::kDecks; ++p)
        if (kite::Node* page = getPage(p)) page->setPositionX(slides_[p].restX + d);
}

void r4BattlePvPMenu::touchEnded(kite::Touch*) {
    setEnableSpriteButton(true);
    if (isSpriteButtonSelected() || slideState_ >= SLIDE_START) return;
    if (dragBlocked_) {
        // A drag that went the wrong way at an edge after moving the pages
        // would leave them where the finger left them.
        dragBlocked_ = false;
        updateDeckPos(false);
        return;
    }
    const float m = moveDistance_;
    const float d = touchLast_.x - touchStart_.x;
    int target = currentDeck_;
    if (std::fabs(m) >= kFlickMove) {
        if (d >= 0.1f && m >= 0.1f) target = currentDeck_ - 1;
        else if (d <= -0.1f && m <= -0.1f) target = currentDeck_ + 1;
    } else if (d >= kDragTurn) {
        target = currentDeck_ - 1;
    } else if (d <= -kDragTurn) {
        target = currentDeck_ + 1;
    }
    targetDeck_ = wrapDeck(target);
    updateDeckPosSub(true, targetDeck_);
    if (targetDeck_ != currentDeck_) AppSoundPlayer::playSE(kSeSlide);
    slideState_ = SLIDE_START;
}

// A touch taken away (a popup's touch lock) turns no page.
void r4BattlePvPMenu::touchCancelled(kite::Touch*) {
    setEnableSpriteButton(true);
    if (slideState_ >= SLIDE_START) return;
    dragBlocked_ = false;
    updateDeckPos(false);
}
