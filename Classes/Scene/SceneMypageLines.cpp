// My page's deck lines and banner carousel: the card and banner sprites,
// the line tabs and page dots, the swipes and flicks that bring the next
// line or banner, the carousel's own turning and its arrows, the taps on
// the side cards, the leader and the current banner, and the balloon that
// leaves and returns with each line. The rules are MypageGesture's.
#include <cmath>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneMypage.h"
#include "Widgets/SimpleAnimation.h"
#include "Widgets/SpriteManager.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

constexpr float kMoveSeconds = 0.2f;
// A flicked line lands column by column: column 0 after 0.2 s, column 1 after 0.3 s, column 2
// after 0.35 s. A line flick is therefore over only when the slowest card has ended. The way back
// from a failed flick uses kMoveSeconds for all columns instead.
constexpr float kColumnSeconds[3] = {0.2f, 0.3f, 0.35f};
// A line flick aims this far past the resting place, in the direction of the finger;
// flickMovingEnd then puts each card on its exact place.
constexpr float kOvershoot = 2;
constexpr float kBalloonSeconds = 0.2f;
constexpr float kBalloonFrom = 150;
// Tab i stands at x = 88 + 47 * i, so 88, 135 and 182; the current line's tab sits 2 higher than
// the others.
constexpr float kTabX = 88, kTabStep = 47, kTabYCurrent = 399, kTabY = 397;
constexpr uint8_t kSideOpacity = 125;
constexpr float kSideScale = 0.76f;
constexpr int kSeFlick = 12;
// White is the neutral tint: setting it gives a pressed picture its own colours back.
const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kPressed(166, 166, 166);

float windowWidth() { return kite::Director::getInstance()->getWinSize().width; }

}  // namespace

// ---------------------------------------------------------------- state

void SceneMypage::updateLineBaseOffset() { MypageGesture::lineOffsets(currentLine_, windowWidth(), lineOffset_); }

// Resets state only and touches no sprite, so the cards and tabs follow at the next updateLineSub.
// The offsets are computed from currentLine_, which must be set first.
void SceneMypage::resetParameter() {
    currentLine_ = 0;
    updateLineBaseOffset();
    area_ = MypageGesture::kAreaNone;
    swipeStep_ = 0;
    moved_ = false;
    balloonOut_ = false;
    // -1 means that no card is held; 0 would be the first entry of buttons_.
    gesture_.pressed = -1;
    gesture_.tapStep = 0;
    gesture_.tapEvent = MypageGesture::kEventNone;
    banner_.current = 0;
    // Step 0 makes _Check_Banner take a new start time before it turns the carousel again.
    banner_.step = 0;
    banner_.pressed = false;
}

void SceneMypage::_Reset_Point() { gesture_.resetPoints(); }

// Gives null for the -1 of a card whose picture did not load, for a tag with no child and for a
// child that is no sprite. Callers rely on this and simply skip such cards.
kite::Sprite* SceneMypage::cardSprite(int tag) const {
    return tag >= 0 ? dynamic_cast<kite::Sprite*>(getChildByTag(tag)) : nullptr;
}

// ---------------------------------------------------------------- building

void SceneMypage::createLines() {
    // The columns take place and z-order from the layout's nodes where these exist, and from the
    // table otherwise. Every later card position is columnBase_ plus a line offset, so this must
    // run before any card is placed.
    const int rows[3] = {kRowColumn0, kRowColumn1, kRowColumn2};
    for (int c = 0; c < 3; ++c) {
        kite::Node* node = getChildByTag(rows[c]);
        columnBase_[c] = node ? node->getPosition() : table_.Get_Position(rows[c]);
        columnZ_[c] = node ? node->getZOrder() : table_.Get_ZOrder(rows[c]);
    }
    const UserDeck& decks = gameData::getInstance()->userDeck;
    // An invalid main deck index falls back to deck 0, so the array below is not read out of
    // range.
    const int deck = UserDeck::validDeck(decks.mainDeckIndex) ? decks.mainDeckIndex : 0;
    buttons_.clear();
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            const int tag = nextTag_++;
            // Stays -1 if the picture fails to load below. The move loops test for a negative tag,
            // and cardSprite turns it into null.
            cardTags_[k][c] = -1;
            const UserDeckSub& slot = decks.decks[deck][k][c];
            const bool filled = UtilFunc::isEnableDeckSub(slot);
            // The middle column's element picks the line's tab picture in updateLineSub; -1 stands
            // for an empty slot.
            if (c == 1) cardElement_[k] = filled ? slot.element : -1;
            const std::string name =
                filled ? UtilFunc::getFairyFilename(slot.userFairyId,
                                                    c == 1 ? UtilFunc::CARD_SIZE_C1 : UtilFunc::CARD_SIZE_W)
                       : kUnknownCard;
            kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, name.c_str());
            if (!s) continue;
            // All three lines start stacked on the same column places; placeLineCards spreads them
            // by their offsets.
            s->setPosition(columnBase_[c]);
            addChild(s, columnZ_[c], tag);
            cardTags_[k][c] = tag;
            if (c != 1) buttons_.push_back({tag, MypageGesture::kEventDeckPanel, k * 3 + c});
        }
    }
}

// Each banner gets two sprites, j and j + n. With 3 banners there are sprites 0 to 5, and sprite 4
// shows banner 1. banner_.current counts sprites, not banners, and has to be reduced modulo the
// count wherever a banner is meant. The count is set first because getBaseBannerPos reads it while
// the sprites are being placed.
void SceneMypage::createBanners() {
    const int n = static_cast<int>(info_.banners.size());
    banner_.count = n;
    banner_.spriteCount = 2 * n;
    banner_.tags.clear();
    for (int j = 0; j < 2 * n; ++j) {
        const int tag = nextTag_++;
        // The tag is stored even if the picture then fails to load, so that banner_.tags[j] keeps
        // belonging to sprite j.
        banner_.tags.push_back(tag);
        const HTTP_INFO_BANNER& b = info_.banners[static_cast<size_t>(j < n ? j : j - n)];
        if (kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_BANNER, b.image_file.c_str())) {
            s->setPosition(getBaseBannerPos(j));
            addChild(s, kZBanner, tag);
        }
    }
    for (int row : {kRowCurrentDot, 7, 6, kRowDot, 10, 9})
        if (kite::Node* template_ = getChildByTag(row)) template_->setVisible(false);
    // The hidden template rows still serve as the source of height and z-order for the dots made
    // here.
    kite::Node* currentRow = getChildByTag(kRowCurrentDot);
    kite::Node* dotRow = getChildByTag(kRowDot);
    currentDot_ = OrderTableDisplay::createSprite(table_.Data[kRowCurrentDot].Filename);
    if (currentDot_) {
        currentDot_->setVisible(n > 0);
        addChild(currentDot_, currentRow ? currentRow->getZOrder() : table_.Get_ZOrder(kRowCurrentDot));
    }
    const float dotY = dotRow ? dotRow->getPositionY() : table_.Get_Position(kRowDot).y;
    // Banners beyond kMaxDots get no dot, though they still take their turn in the carousel.
    dotCount_ = n < kMaxDots ? n : kMaxDots;
    for (int i = 0; i < dotCount_; ++i) {
        dots_[i] = OrderTableDisplay::createSprite(table_.Data[kRowDot].Filename);
        if (!dots_[i]) continue;
        dots_[i]->setPosition(kite::Vec2(MypageGesture::dotX(i, n), dotY));
        addChild(dots_[i], dotRow ? dotRow->getZOrder() : table_.Get_ZOrder(kRowDot));
    }
}

// ---------------------------------------------------------------- lines

void SceneMypage::placeLineCards(int line, float dx) {
    // dx is the finger's drag, or 0 at rest. The place is always worked out from the column base
    // and the line offset, never from where the card is now, so repeated calls do not add up.
    for (int c = 0; c < 3; ++c)
        if (kite::Sprite* s = cardSprite(cardTags_[line][c]))
            s->setPosition(columnBase_[c] + kite::Vec2(lineOffset_[line] + dx, 0));
}

// Brings tabs, cards and message in line with currentLine_. It also ends a flick: the line hidden
// by checkFlick becomes visible again here, once it stands at its new place.
void SceneMypage::updateLineSub() {
    for (int i = 0; i < 3; ++i) {
        const int tag = kRowTabLine1 - i;
        kite::Node* old = getChildByTag(tag);
        // Read before the old tab is removed, so that the new one takes over its depth.
        const int z = old ? old->getZOrder() : table_.Get_ZOrder(tag);
        const bool current = i == currentLine_;
        // The old tab goes only after the new picture exists; if that fails to load, the line
        // keeps the tab it had.
        if (kite::Sprite* tab = kite::Sprite::create(MypageRules::lineTabImage(i, current, cardElement_[i]))) {
            if (old) removeChild(old, true);
            tab->setPosition(kite::Vec2(kTabX + kTabStep * i, current ? kTabYCurrent : kTabY));
            addChild(tab, z, tag);
        }
        placeLineCards(i, 0);
        for (int c = 0; c < 3; ++c)
            if (kite::Sprite* s = cardSprite(cardTags_[i][c])) s->setVisible(true);
    }
    if (auto* message = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagMessage)))
        message->setString(info_.leaderMessage[currentLine_].c_str());
}

// ---------------------------------------------------------------- the carousel's look

kite::Vec2 SceneMypage::getBaseBannerPos(int sprite) const {
    return MypageGesture::bannerBasePos(sprite, banner_.current, banner_.count);
}

// Sets the look at rest: the current sprite full size and opaque, all others smaller and half
// transparent. It also shows again the sprite that bannerInvisible hid for a move, so it has to
// follow each finished turn.
void SceneMypage::_Update_Banner() {
    if (!banner_.present()) return;
    for (int j = 0; j < banner_.spriteCount; ++j) {
        kite::Node* s = getChildByTag(banner_.tags[static_cast<size_t>(j)]);
        if (!s) continue;
        // Compares sprite numbers, so the second sprite of the same banner keeps the side look.
        const bool current = j == banner_.current;
        s->setVisible(true);
        s->setOpacity(current ? 255 : kSideOpacity);
        s->setScale(current ? 1.0f : kSideScale);
    }
    if (!currentDot_) return;
    // Past the tenth banner there is no dot to stand on: the current dot
    // hides rather than point at another banner.
    const int dot = banner_.current % banner_.count;
    // With 3 banners and current sprite 4, the dot is 4 % 3 = 1. A dot whose picture did not load
    // counts as missing.
    if (dot < dotCount_ && dots_[dot]) {
        currentDot_->setPosition(dots_[dot]->getPosition());
        currentDot_->setVisible(true);
    } else {
        currentDot_->setVisible(false);
    }
}

// Hides the one sprite that changes ends of the strip, which would otherwise be seen sliding
// across the whole screen. Call it before banner_.current changes, since the choice depends on the
// old value; _Update_Banner shows the sprite again.
void SceneMypage::bannerInvisible(bool backward) {
    if (!banner_.present()) return;
    const int j = MypageGesture::jumpingSprite(banner_.current, banner_.count, backward);
    if (kite::Node* s = getChildByTag(banner_.tags[static_cast<size_t>(j)])) s->setVisible(false);
}

// Sends each sprite from wherever it is to its base place for the present banner_.current. The
// same call thus completes a turn if current was changed first, and undoes a drag if it was not.
void SceneMypage::bannerMoveStart() {
    for (int j = 0; j < banner_.spriteCount; ++j)
        anim_->manageMove(banner_.tags[static_cast<size_t>(j)], kMoveSeconds, getBaseBannerPos(j));
}

// All sprites start together with the same duration, so the first one answers for the rest.
// Without banners there is nothing to wait for.
bool SceneMypage::bannerMoveEnd() const { return !banner_.present() || anim_->isEnd(banner_.tags[0]); }

// ---------------------------------------------------------------- taps on the cards and the leader

void SceneMypage::_Check_Touch() {
    // Returns an index into buttons_, not a tag, or -1 for no hit. Hidden cards do not count, and
    // the first match wins.
    auto cardAt = [this](const kite::Vec2& p) {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            kite::Sprite* s = cardSprite(buttons_[i].tag);
            if (s && s->isVisible() && s->boundingBox().containsPoint(p)) return static_cast<int>(i);
        }
        return -1;
    };
    auto tint = [this](int i, bool pressed) {
        if (kite::Sprite* s = cardSprite(buttons_[static_cast<size_t>(i)].tag)) s->setColor(pressed ? kPressed : kWhite);
    };
    gesture_.checkTouch(buttons_, cardAt, currentLine_, tint);
}

// ---------------------------------------------------------------- swipes

void SceneMypage::checkFlickEff() {
    // One step per call. 0 waits for a touch, 1 follows the finger, 2 starts the way back and 3
    // waits for it, 4 waits for a flick to land, and 6 falls to the default branch, which tidies
    // up and returns to 0. area_ is fixed in step 0 and must hold until the end, because the move
    // and balloon methods all choose by it.
    switch (swipeStep_) {
        case 0: {
            if (!gesture_.down) return;
            const int place = touchPlace(gesture_.begin);
            // The arrows are taps of their own (the carousel's turning reads
            // them); a finger that begins there does not drag the strip,
            // or no arrow tap would ever reach it.
            const bool onArrow = MypageGesture::inside(MypageGesture::kLeftArrow, gesture_.begin) ||
                                 MypageGesture::inside(MypageGesture::kRightArrow, gesture_.begin);
            if (place == MypageGesture::kAreaLines) {
                area_ = MypageGesture::kAreaLines;
                swipeStep_ = 1;
            } else if (place == MypageGesture::kAreaBanners && banner_.present() && !onArrow) {
                area_ = MypageGesture::kAreaBanners;
                swipeStep_ = 1;
            }
            return;
        }
        case 1:
            messageOut();
            checkTouchMoving();
            if (gesture_.down) return;
            // checkFlick has already switched the current line or banner when it returns true, and
            // flickMoving only animates towards that new state; the order cannot be swapped.
            if (checkFlick()) {
                flickMoving();
                AppSoundPlayer::playSE(kSeFlick);
                swipeStep_ = 4;
            } else {
                swipeStep_ = 2;
            }
            return;
        case 2:
            flickMovingBack();
            swipeStep_ = 3;
            return;
        case 3:
            if (!flickMovingEnd()) return;
            messageIn();
            swipeStep_ = 6;
            return;
        case 4:
            if (!flickMovingEnd()) return;
            messageIn();
            // Comes after the cards have landed, since it sets them to their resting places and
            // would cut the move short.
            updateLineSub();
            swipeStep_ = 6;
            return;
        default:
            _Update_Banner();
            // Releasing the area lets _Check_Banner run again; until then it keeps its step at 0,
            // so the waiting time starts afresh after a banner swipe.
            area_ = MypageGesture::kAreaNone;
            swipeStep_ = 0;
            return;
    }
}

void SceneMypage::checkTouchMoving() {
    const float dx = gesture_.drag();
    // Once the finger has gone kMoveDistance either way, the touch is a drag: the held card loses
    // its tint and its press, so lifting the finger no longer counts as a tap on it.
    if (std::fabs(dx) >= MypageGesture::kMoveDistance && gesture_.pressed >= 0) {
        if (kite::Sprite* s = cardSprite(buttons_[static_cast<size_t>(gesture_.pressed)].tag)) s->setColor(kWhite);
        if (banner_.present()) sprites_->setColor(banner_.tags[static_cast<size_t>(banner_.current)], kWhite);
        gesture_.pressed = -1;
    }
    if (area_ == MypageGesture::kAreaBanners) {
        for (int j = 0; j < banner_.spriteCount; ++j)
            sprites_->setPosition(banner_.tags[static_cast<size_t>(j)], getBaseBannerPos(j) + kite::Vec2(dx, 0));
    } else if (area_ == MypageGesture::kAreaLines) {
        for (int line = 0; line < 3; ++line) placeLineCards(line, dx);
    }
}

bool SceneMypage::checkFlick() {
    const MypageGesture::Flick flick = gesture_.checkFlick();
    if (flick == MypageGesture::kNoFlick) return false;
    const bool forward = flick == MypageGesture::kFlickForward;
    // Kept for flickMoving, which needs the sign of the finger's last movement for its overshoot.
    flickDirection_ = gesture_.lastMoveX;
    if (area_ == MypageGesture::kAreaLines) {
        // The returned line is the one that changes ends. Its cards are hidden during the move,
        // and updateLineSub shows them again.
        const int jumping = MypageGesture::flickLines(lineOffset_, currentLine_, forward);
        for (int c = 0; c < 3; ++c)
            if (kite::Sprite* s = cardSprite(cardTags_[jumping][c])) s->setVisible(false);
    } else if (area_ == MypageGesture::kAreaBanners && banner_.present()) {
        // Must precede the change of banner_.current on the next line, as bannerInvisible works
        // from the old position.
        bannerInvisible(!forward);
        // Wraps over the sprites, twice the number of banners: with 3 banners, one step back from
        // sprite 0 leads to sprite 5, which shows banner 2.
        banner_.current = MypageGesture::wrap(banner_.current + (forward ? 1 : -1), banner_.spriteCount);
    }
    return true;
}

void SceneMypage::flickMoving() {
    if (area_ == MypageGesture::kAreaBanners) {
        bannerMoveStart();
        return;
    }
    // A leftward flick aims at offset - 2, any other at offset + 2.
    const float over = flickDirection_ < 0 ? -kOvershoot : kOvershoot;
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 3; ++c)
            if (cardTags_[line][c] >= 0)
                anim_->manageMove(cardTags_[line][c], kColumnSeconds[c],
                                  columnBase_[c] + kite::Vec2(lineOffset_[line] + over, 0));
}

void SceneMypage::flickMovingBack() {
    if (area_ == MypageGesture::kAreaBanners) {
        bannerMoveStart();
        return;
    }
    // No flick was recognised, so lineOffset_ is unchanged and the cards return to where the drag
    // began, all at one speed and without overshoot.
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 3; ++c)
            if (cardTags_[line][c] >= 0)
                anim_->manageMove(cardTags_[line][c], kMoveSeconds, columnBase_[c] + kite::Vec2(lineOffset_[line], 0));
}

bool SceneMypage::flickMovingEnd() {
    if (area_ == MypageGesture::kAreaBanners) return bannerMoveEnd();
    // Does not stop at the first moving card: every card that has ended is set on its exact place
    // at once, removing the overshoot, while slower columns are still on their way.
    bool all = true;
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 3; ++c) {
            const int tag = cardTags_[line][c];
            if (tag < 0) continue;
            if (!anim_->isEnd(tag)) {
                all = false;
                continue;
            }
            if (kite::Sprite* s = cardSprite(tag)) s->setPosition(columnBase_[c] + kite::Vec2(lineOffset_[line], 0));
        }
    return all;
}

// ---------------------------------------------------------------- the balloon

void SceneMypage::messageOut() {
    if (area_ != MypageGesture::kAreaLines) return;
    // moved_ latches: a finger that moves and then comes back has still sent the balloon away.
    if (!moved_ && isMoveTouch()) moved_ = true;
    // Step 1 calls this repeatedly; balloonOut_ keeps the fade from being started anew each time.
    if (!moved_ || balloonOut_) return;
    for (int tag : {static_cast<int>(kRowBalloon), static_cast<int>(kTagMessage)})
        if (kite::Node* n = getChildByTag(tag)) n->runAction(kite::FadeOut::create(kBalloonSeconds));
    balloonOut_ = true;
}

void SceneMypage::messageIn() {
    // If the balloon never left, nothing returns, so a mere touch on the lines does not replay the
    // voice.
    if (area_ != MypageGesture::kAreaLines || !balloonOut_) return;
    kite::Node* balloon = getChildByTag(kRowBalloon);
    if (kite::Node* message = getChildByTag(kTagMessage)) {
        // A fade still running would go on lowering the opacity. The text stays hidden until
        // messageInEnd, so it does not show without its balloon.
        message->stopAllActions();
        message->setVisible(false);
    }
    // Without a balloon no action can carry the callback, so the ending is called directly;
    // otherwise the text would stay hidden and balloonOut_ set.
    if (!balloon) {
        messageInEnd();
        return;
    }
    balloon->stopAllActions();
    balloon->setScale(0);
    balloon->setPosition(balloonBase_ + kite::Vec2(kBalloonFrom, 0));
    // The fade left the balloon transparent, so opacity is restored before it grows in from the
    // right.
    balloon->setOpacity(255);
    balloon->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(kBalloonSeconds, 1.0f), kite::MoveTo::create(kBalloonSeconds, balloonBase_),
                            nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneMypage::messageInEnd)), nullptr));
}

void SceneMypage::messageInEnd() {
    if (auto* message = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagMessage))) {
        message->setString(info_.leaderMessage[currentLine_].c_str());
        message->setOpacity(255);
        message->setVisible(true);
    }
    // Text and voice both follow currentLine_, which after a flick is already the new line.
    // Clearing the two flags afterwards lets the next swipe send the balloon off again.
    playLineVoice(currentLine_);
    moved_ = false;
    balloonOut_ = false;
}

// ---------------------------------------------------------------- the carousel turning

void SceneMypage::_Check_Banner() {
    // The arrow taps are read further down, so with autoRotate off this method ignores them too.
    if (!banner_.autoRotate || !banner_.present() || !anim_) return;
    // A swipe on the banners has priority. Going back to step 0 discards the elapsed time, so no
    // turn follows straight after the swipe.
    if (area_ == MypageGesture::kAreaBanners) {
        banner_.step = 0;
        return;
    }
    const double now = kite::Director::getInstance()->getTotalTime();
    switch (banner_.step) {
        case 0:
            banner_.lastChange = static_cast<int>(now);
            banner_.step = 1;
            [[fallthrough]];
        case 1: {
            // The right arrow and the elapsed time share one path; only the tap makes a sound.
            const bool right = gesture_.tappedIn(MypageGesture::kRightArrow);
            if (right || MypageGesture::rotationDue(banner_.lastChange, now)) {
                if (right) AppSoundPlayer::playSE(kSeFlick);
                bannerInvisible(false);
                banner_.current = MypageGesture::wrap(banner_.current + 1, banner_.spriteCount);
                banner_.step = 2;
                // The move starts in this frame.
            } else if (gesture_.tappedIn(MypageGesture::kLeftArrow)) {
                AppSoundPlayer::playSE(kSeFlick);
                bannerInvisible(true);
                banner_.current = MypageGesture::wrap(banner_.current - 1, banner_.spriteCount);
                banner_.step = 2;
                return;  // its move starts on the next frame
            } else {
                return;
            }
            [[fallthrough]];
        }
        case 2:
            bannerMoveStart();
            banner_.step = 3;
            return;
        default:
            // Until the move has ended no arrow tap is looked at. Then the new current banner gets
            // its full look, and step 0 restarts the waiting time.
            if (!bannerMoveEnd()) return;
            _Update_Banner();
            banner_.step = 0;
            return;
    }
}

void SceneMypage::checkTapBanner() {
    if (!banner_.present()) return;
    const int tag = banner_.tags[static_cast<size_t>(banner_.current)];
    kite::Node* s = getChildByTag(tag);
    if (!s) return;
    const kite::Rect box = s->boundingBox();
    // A moving finger is a swipe, not a tap, so the tint is taken off and the tap test below is
    // not reached.
    if (isMoveTouch()) {
        banner_.pressed = true;
        s->setColor(kWhite);
    } else if (box.containsPoint(gesture_.begin)) {
        s->setColor(kPressed);
        // A tap needs both ends of the touch inside the banner; pressing on it and lifting
        // elsewhere opens nothing.
        if (!gesture_.down && box.containsPoint(gesture_.end)) tapBanner();
    } else if (!gesture_.down) {
        s->setColor(kWhite);
        banner_.pressed = false;
    }
}

}  // namespace mivet
