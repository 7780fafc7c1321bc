/*
 * Works through a ring of queued requests, one per frame, to drive a balloon, a dim layer and a
 * highlight frame. create builds the balloon and the dimming hidden, the request setters fill the
 * ring, and start schedules update, which calls execRequest while the state is running. A message
 * switches the state to waiting and a lifted finger switches it back, so the queue rests in
 * between. When the ring is empty the state becomes finished, yet update stays scheduled until
 * release or a new create. Children are found again by tag rather than through stored pointers.
 */
#include "Widgets/TutorialLayer.h"

#include <algorithm>

#include "Common/FairyCardInfo.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Widgets/TutorialMessages.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {
constexpr float kScreenW = 320;
constexpr float kScreenH = 480;
constexpr float kBalloonX = 180;
constexpr float kBarThickness = 5;
constexpr float kAppearSeconds = 0.3f;
constexpr float kBlinkSeconds = 0.4f;
constexpr int kDefaultGuideNameMessage = 1013;

// Sizes below zero become 0, which showHighlight relies on: a frame at x 300, 40 wide, leaves 320
// - 300 - 40 = -20 for the right panel, and that panel becomes 0 wide.
kite::LayerColor* box(const kite::Color4B& colour, float x, float y, float w, float h) {
    kite::LayerColor* layer = kite::LayerColor::create(colour, std::max(0.0f, w), std::max(0.0f, h));
    if (layer) layer->setPosition(x, y);
    return layer;
}
}  // namespace

TutorialLayer::~TutorialLayer() = default;

bool TutorialLayer::create(int fairyId) {
    // Building again starts from an empty overlay, not a second balloon.
    unscheduleUpdate();
    removeAllChildren();
    state_ = TUTORIAL_STATE_NONE;
    if (!init()) return false;
    setTouchEnabled(true);
    setPosition(0, 0);
    setContentSize(kite::Size(kScreenW, kScreenH));

    kite::Sprite* balloonSprite = kite::Sprite::create("cmm_balloon_1.png");
    if (!balloonSprite) {
        Print_Msg(3, __FILE__, __LINE__, "tutorial balloon picture missing");
        return false;
    }
    kite::LayerColor* dim = box(kite::Color4B(0, 0, 0, 0), 0, 0, kScreenW, kScreenH);
    dim->setVisible(false);
    addChild(dim, 0, kTagDimming);

    balloonSprite->setPosition(kBalloonX, 320);
    balloonSprite->setScale(0);
    // The hidden flag is what showMessage tests to decide whether the balloon still has to grow
    // into view.
    balloonSprite->setVisible(false);
    // The portrait and the texts fade in and out with the balloon.
    balloonSprite->setCascadeOpacityEnabled(true);
    addChild(balloonSprite, 1, kTagBalloon);
    const kite::Size& bs = balloonSprite->getContentSize();

    kite::Sprite* portrait = nullptr;
    if (fairyId != 0) {
        portrait = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(fairyId, 0, 0));
        if (portrait) portrait->setScale(0.65f);
    } else {
        portrait = kite::Sprite::create("q_cd1.jpg");
    }
    if (portrait) {
        portrait->setPosition(-27, bs.height / 2 + 2);
        balloonSprite->addChild(portrait);
    }

    kite::LabelTTF* message = kite::LabelTTF::create("", "Arial", 12, kite::Size(300, 40), kite::kTextAlignmentLeft,
                                                     kite::kVerticalTextAlignmentTop);
    message->setPosition(163, 26);
    balloonSprite->addChild(message, 0, kTagMessage);

    const char* name = fairyId != 0 ? UtilFunc::Get_MivetName(UtilFunc::Get_MasterFairy(fairyId)->mivetId)
                                    : r4MessageManager::Get_Message(kDefaultGuideNameMessage);
    kite::LabelTTF* nameLabel = kite::LabelTTF::create(name ? name : "", "Arial", 11, kite::Size(300, 20),
                                                       kite::kTextAlignmentCenter, kite::kVerticalTextAlignmentTop);
    nameLabel->setVisible(true);
    nameLabel->setPosition(70, bs.height - 18);
    balloonSprite->addChild(nameLabel, 0, kTagName);

    state_ = TUTORIAL_STATE_CREATED;
    return true;
}

kite::Sprite* TutorialLayer::balloon() const { return static_cast<kite::Sprite*>(getChildByTag(kTagBalloon)); }

TutorialLayer::Request* TutorialLayer::pushRequest() {
    // count_ tells full from empty, because write_ equals read_ in both cases.
    if (count_ >= kRingSize) {
        Print_Msg(3, __FILE__, __LINE__, "tutorial request refused: %d requests already queued", count_);
        return nullptr;
    }
    // Entries are reused, so the old one is reset first; otherwise a mask request could still
    // carry an earlier request's text or target. write_ then runs from 0 to 19 and back to 0.
    Request* r = &ring_[write_];
    *r = Request();
    write_ = (write_ + 1) % kRingSize;
    ++count_;
    return r;
}

void TutorialLayer::setMesRequest(int group, int index) {
    // Checked before an entry is taken, so a bad group or index uses no place in the ring.
    const char* text = tutorialMessage(group, index);
    if (!text) {
        Print_Msg(3, __FILE__, __LINE__, "tutorial message %d/%d out of range", group, index);
        return;
    }
    Request* r = pushRequest();
    if (!r) return;
    r->kind = TUTORIAL_REQUEST_MESSAGE;
    r->group = group;
    FixedText::copy(r->text, text);  // 127 bytes, never inside a character
}

void TutorialLayer::setMaskRequest(const kite::Rect& rect) {
    Request* r = pushRequest();
    if (!r) return;
    r->kind = TUTORIAL_REQUEST_MASK;
    r->rect = rect;
}

void TutorialLayer::setFuncRequest(kite::Ref* target, kite::SEL_CallFunc selector) {
    Request* r = pushRequest();
    if (!r) return;
    r->kind = TUTORIAL_REQUEST_FUNC;
    r->target = target;
    r->selector = selector;
}

void TutorialLayer::clearMaskRequest() { removeChildByTag(kTagHighlight, true); }

void TutorialLayer::setWindowPos(int pos) {
    static const float kY[3] = {320, 240, 160};
    if (pos < 0 || pos > 2) return;
    if (kite::Sprite* b = balloon()) b->setPosition(kBalloonX, kY[pos]);
}

void TutorialLayer::setBackground(int kind) {
    kite::Node* dim = getChildByTag(kTagDimming);
    kite::Sprite* b = balloon();
    if (!dim) return;
    if (kind == 0) {
        dim->setContentSize(kite::Size(kScreenW, kScreenH));
        dim->setPosition(0, 0);
    } else if (kind == 1 && b) {
        // The band reaches 60 points either side of the balloon's position: with the balloon at y
        // 240 it covers y 180 to 300. It is worked out once, so call this again after setWindowPos
        // to move the band along.
        dim->setContentSize(kite::Size(kScreenW, 120));
        dim->setPosition(0, b->getPositionY() - 60);
    }
}

void TutorialLayer::start() {
    if (state_ == TUTORIAL_STATE_NONE) return;
    // Scheduling is needed just from the created state, because update stays scheduled through
    // running, waiting and finished. Requests queued after the finish need one more start, which
    // then merely sets the state.
    if (state_ == TUTORIAL_STATE_CREATED) scheduleUpdate();
    state_ = TUTORIAL_STATE_RUNNING;
}

void TutorialLayer::release() {
    unscheduleUpdate();
    removeAllChildren();
    write_ = read_ = count_ = 0;
    state_ = TUTORIAL_STATE_NONE;
}

void TutorialLayer::update(float) {
    if (state_ == TUTORIAL_STATE_RUNNING) execRequest();
}

void TutorialLayer::execRequest() {
    if (count_ == 0) {
        kite::Sprite* b = balloon();
        // When the queue runs dry, the balloon and the dimming disappear at once, without a fade.
        // The highlight frame is not touched here: it stays until, for example, clearMaskRequest
        // or release removes it.
        if (b && b->isVisible()) {
            if (kite::Node* dim = getChildByTag(kTagDimming)) dim->setVisible(false);
            if (auto* message = static_cast<kite::LabelTTF*>(b->getChildByTag(kTagMessage))) message->setString("");
            b->setVisible(false);
        }
        state_ = TUTORIAL_STATE_FINISHED;
        return;
    }
    // Taken out of the ring before it runs: a callback may queue a full
    // ring of new requests, or release this overlay.
    Request r = ring_[read_];
    read_ = (read_ + 1) % kRingSize;
    --count_;
    switch (r.kind) {
        case TUTORIAL_REQUEST_MESSAGE:
            showMessage(r);
            break;
        case TUTORIAL_REQUEST_MASK:
            showHighlight(r.rect);
            break;
        case TUTORIAL_REQUEST_FUNC:
            if (r.target && r.selector) (r.target->*r.selector)();
            break;
        default:
            break;
    }
}

void TutorialLayer::showMessage(const Request& r) {
    kite::Sprite* b = balloon();
    if (!b) return;
    if (auto* message = static_cast<kite::LabelTTF*>(b->getChildByTag(kTagMessage))) message->setString(r.text);
    // A balloon already on screen just gets the new text. After a finished queue it is hidden
    // again, so the next message replays the 0.3 second entrance from scale 0.
    if (!b->isVisible()) {
        if (kite::Node* dim = getChildByTag(kTagDimming)) {
            dim->setVisible(true);
            dim->setOpacity(0);
            dim->runAction(kite::FadeTo::create(kAppearSeconds, 64));
        }
        b->setScale(0);
        b->setOpacity(0);
        b->setVisible(true);
        b->runAction(kite::Spawn::create(kite::FadeIn::create(kAppearSeconds),
                                         kite::ScaleTo::create(kAppearSeconds, 1), nullptr));
    }
    // Waiting starts together with the entrance, so a finger lifted during those 0.3 seconds
    // already moves the queue on.
    state_ = TUTORIAL_STATE_WAIT_TOUCH;
}

void TutorialLayer::showHighlight(const kite::Rect& rect) {
    removeChildByTag(kTagHighlight, true);
    kite::Node* frame = kite::Node::create();
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const kite::Color4B gold(255, 215, 0, 200);
    const kite::Color4B shade(0, 0, 0, 128);
    // For the frame (20, 300, 80, 40) the bottom bar is at y 300, the top one at y 335, and the
    // side bars run from y 305 for 30 points. Shortening them by both thicknesses keeps the
    // translucent bars from overlapping at the corners.
    kite::LayerColor* bars[4] = {
        box(gold, x, y, w, kBarThickness),                                      // bottom
        box(gold, x, y + h - kBarThickness, w, kBarThickness),                  // top
        box(gold, x, y + kBarThickness, kBarThickness, h - 2 * kBarThickness),  // left
        box(gold, x + w - kBarThickness, y + kBarThickness, kBarThickness, h - 2 * kBarThickness),  // right
    };
    // The same frame leaves panels of 20 x 480 at the left, 80 x 300 below, 80 x 140 above and 220
    // x 480 at the right, so the shades do not overlap and the framed control stays undimmed.
    kite::LayerColor* panels[4] = {
        box(shade, 0, 0, x, kScreenH),                   // left of it
        box(shade, x, 0, w, y),                          // below it
        box(shade, x, y + h, w, kScreenH - y - h),       // above it
        box(shade, x + w, 0, kScreenW - x - w, kScreenH),  // right of it
    };
    for (kite::LayerColor* panel : panels)
        if (panel) frame->addChild(panel);
    for (kite::LayerColor* bar : bars) {
        if (!bar) continue;
        frame->addChild(bar);
        bar->runAction(kite::RepeatForever::create(kite::Sequence::create(
            kite::FadeTo::create(kBlinkSeconds, 255), kite::FadeTo::create(kBlinkSeconds, 128), nullptr)));
    }
    addChild(frame, 0, kTagHighlight);
}

void TutorialLayer::touchesBegan(const kite::TouchSet&) {}

void TutorialLayer::touchesMoved(const kite::TouchSet&) {}

void TutorialLayer::touchesEnded(const kite::TouchSet&) {
    // A lift in another state is ignored, so tapping ahead skips no message.
    if (state_ == TUTORIAL_STATE_WAIT_TOUCH) state_ = TUTORIAL_STATE_RUNNING;
}
