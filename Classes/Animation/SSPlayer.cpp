/*
 * Draws an animation by laying the states of one frame over a pool of child sprites. setAnimation
 * sizes the pool, resets the clock and shows frame 0; update then moves the clock, calls
 * setUserData for frames between the old and the new position, and draws where it landed with
 * setFrame. Both of those refresh the part states that getPartState reads. User-data callbacks may
 * load another animation or move the clock, so update checks the data pointer and both clock
 * values after each setUserData call.
 */
#include "Animation/SSPlayer.h"

#include <cmath>

#include "Animation/SSBinaryLoader.h"
#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPartState.h"
#include "engine/Director.h"
#include "engine/Texture2D.h"

SSPlayer* SSPlayer::create() {
    auto* p = new SSPlayer();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

SSPlayer* SSPlayer::create(const SSData* data, SSImageList* imageList) {
    SSPlayer* p = create();
    if (p) p->setAnimation(data, imageList);
    return p;
}

bool SSPlayer::init() {
    loader_ = nullptr;
    return kite::Sprite::init();
}

SSPlayer::~SSPlayer() {
    // A slot may still name this player; no later touch or command may reach it.
    SSController::forgetPlayer(this);
    endTarget_ = nullptr;
    userTarget_ = nullptr;
    unscheduleUpdate();
    // The handle goes before the loader, because the loader owns the data the handle refers to.
    clearAnimation();
    releaseParts();
    delete loader_;
    loader_ = nullptr;
}

// Takes ownership of the loader and deletes the one before; passing the current one again must not
// delete it. handle_ is left alone, so the caller has to set a new animation when the old loader
// owned its data.
void SSPlayer::setBinaryLoader(SSBinaryLoader* loader) {
    if (loader_ == loader) return;
    delete loader_;
    loader_ = loader;
}

void SSPlayer::releaseParts() {
    for (kite::Sprite* s : partSprites_) {
        removeChild(s, true);
        // This drops the pool's own reference, taken in allocParts; removeChild dropped the
        // parent's.
        s->release();
    }
    partSprites_.clear();
    for (SSPartState* s : partStates_) s->release();
    partStates_.clear();
    partVisible_.clear();
}

void SSPlayer::allocParts(int count) {
    // An equal count keeps the sprites together with their tint and the partVisible_ flags, so
    // these carry over into the next animation.
    if (count == static_cast<int>(partSprites_.size())) return;
    releaseParts();
    for (int i = 0; i < count; ++i) {
        kite::Sprite* s = kite::Sprite::create();
        s->retain();
        addChild(s);
        partSprites_.push_back(s);
        SSPartState* st = SSPartState::create();
        st->retain();
        partStates_.push_back(st);
        partVisible_.push_back(true);
    }
}

void SSPlayer::clearAnimation() { handle_.reset(); }

// The parts, the handle and the image list must all be in place before setFrame(0) draws from
// them. Step, loop and loop count go back to their defaults, so callers set those afterwards; the
// callbacks stay. Null data leaves a player without parts.
void SSPlayer::setAnimation(const SSData* data, SSImageList* imageList) {
    allocParts(data ? data->partCount() : 0);
    clearAnimation();
    if (data) handle_ = std::make_unique<SSDataHandle>(data);
    imageList_ = imageList;
    clock_ = prevClock_ = 0;
    step_ = 1.0f;
    loop_ = loopCount_ = 0;
    setFrame(0);
    scheduleUpdate();
}

// Making both clocks equal is also a signal: the loops in update stop when they see it after a
// callback.
void SSPlayer::setFrameNo(int n) { clock_ = prevClock_ = static_cast<float>(n); }

int SSPlayer::getMaxFrameNo() const {
    const SSData* d = getData();
    return d ? d->frameCount() - 1 : 0;
}

// Zero means forever; a negative count is ignored and the old one stays.
void SSPlayer::setLoop(int n) {
    if (n >= 0) loop_ = n;
}

// Gives the values last stored by setFrame or setUserData. On false, out is left untouched.
bool SSPlayer::getPartState(PartState& out, const char* partName) const {
    if (!handle_) return false;
    int i = handle_->indexOfPart(partName);
    if (i < 0 || i >= static_cast<int>(partStates_.size())) return false;
    out.x = partStates_[static_cast<size_t>(i)]->getPositionX();
    out.y = partStates_[static_cast<size_t>(i)]->getPositionY();
    out.rect = partStates_[static_cast<size_t>(i)]->getTexRect();
    return true;
}

void SSPlayer::setChildVisible(bool visible, const char* partName) {
    if (!handle_) return;
    int i = handle_->indexOfPart(partName);
    if (i < 0 || i >= static_cast<int>(partVisible_.size())) return;
    partVisible_[static_cast<size_t>(i)] = visible;
}

// Acts on the sprites and not on partVisible_, so it lasts until the next setFrame;
// setChildVisible is the setting that persists.
void SSPlayer::setChildVisibleAll(bool visible) {
    for (kite::Sprite* s : partSprites_) s->setVisible(visible);
}

void SSPlayer::setChildColorAll(const kite::Color3B& colour) {
    for (kite::Sprite* s : partSprites_) s->setColor(colour);
}

// The target is kept as a plain pointer without a retain, so it must outlive the player or be
// replaced by null first.
void SSPlayer::Set_EndCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    endTarget_ = target;
    endSelector_ = selector;
}

void SSPlayer::setCallbackForUserdata(kite::Ref* target, kite::SEL_CallFuncND selector) {
    userTarget_ = target;
    userSelector_ = selector;
}

float SSPlayer::convert(int v) const {
    const SSData* d = getData();
    float ratio = d ? d->ratioFactor() : 1.0f;
    float scale = kite::Director::getInstance()->getContentScaleFactor();
    if (scale == 0) scale = 1;
    // Rounds toward zero: at ratio 1 and content scale 2, 25 gives 12 and -25 gives -12.
    return std::trunc(static_cast<float>(v) * ratio / scale);
}

void SSPlayer::setFrame(int n) {
    // Hiding everything first keeps sprites this frame does not use from showing an older one. A
    // frame number out of range therefore leaves the player blank.
    for (kite::Sprite* s : partSprites_) s->setVisible(false);
    const SSData* d = getData();
    if (!d || n < 0 || n >= d->frameCount()) return;
    const SSFrame& frame = d->frames[static_cast<size_t>(n)];
    for (size_t i = 0; i < frame.states.size(); ++i) {
        if (i >= partSprites_.size()) break;
        const SSState& st = frame.states[i];
        // Sprites go by position in the frame's state list, while part states and visibility go by
        // part number. A negative part number turns into a huge size_t and is skipped by the check
        // below.
        size_t p = static_cast<size_t>(st.part);
        if (p >= partStates_.size()) continue;
        kite::Texture2D* tex =
            imageList_ ? imageList_->getTexture(d->parts[p].imageIndex) : nullptr;
        if (!tex) continue;
        kite::Sprite* child = partSprites_[i];
        child->setTexture(tex);
        float w = convert(st.srcW), h = convert(st.srcH);
        child->setTextureRect(kite::Rect(convert(st.srcX), convert(st.srcY), w, h));
        child->setOpacity(static_cast<uint8_t>(st.opacity & 0xff));
        // An empty part has no extent to place a pivot in.
        float ax = w != 0 ? convert(st.anchorX) / w : 0.0f;
        float ay = h != 0 ? convert(st.anchorY) / h : 0.0f;
        child->setAnchorPoint(kite::Vec2(ax, ay));
        child->setFlipX((st.flags & 1) != 0);
        child->setFlipY((st.flags & 2) != 0);
        child->setRotation(-st.rotation);
        child->setScaleX(st.scaleX);
        child->setScaleY(st.scaleY);
        // The file's y grows downward and the player's upward, hence the sign: 40 becomes -40 at
        // ratio 1 and content scale 1.
        child->setPosition(kite::Vec2(convert(st.posX), -convert(st.posY)));
        child->setVisible(partVisible_[p]);
        kite::Rect r = child->getTextureRect();
        r.size.width *= st.scaleX;
        r.size.height *= st.scaleY;
        partStates_[p]->set(child->getPositionX(), child->getPositionY(), r);
    }
}

// Stores each state's placement before firing its callback, so the callback can ask getPartState
// about a frame that is passed but not drawn.
void SSPlayer::setUserData(int n) {
    const SSData* d = getData();
    if (!d || n < 0 || n >= d->frameCount()) return;
    const SSFrame& frame = d->frames[static_cast<size_t>(n)];
    for (const SSState& st : frame.states) {
        float w = convert(st.srcW), h = convert(st.srcH);
        if (w < 0 || h < 0) continue;
        size_t p = static_cast<size_t>(st.part);
        if (p < partStates_.size())
            partStates_[p]->set(convert(st.posX), -convert(st.posY),
                                kite::Rect(convert(st.srcX), convert(st.srcY), w * st.scaleX, h * st.scaleY));
        if (st.userData && userTarget_ && userSelector_)
            (userTarget_->*userSelector_)(this, st.userData.get());
        // The callback may have loaded another animation into this player.
        if (getData() != d) return;
    }
}

void SSPlayer::update(float dt) {
    const SSData* d = getData();
    if (!d) return;
    const int frames = d->frameCount();
    if (frames <= 0) return;
    // A command fired below may remove this player from its parent.
    retain();
    // A limited play stays stopped once loopCount_ reaches loop_, until the count is cleared or
    // the limit raised.
    bool playing = loop_ == 0 || loopCount_ < loop_;
    bool drawn = true;
    if (playing) {
        prevClock_ = clock_;
        float fps = static_cast<float>(d->fps);
        // At 30 frames per second and step 1, a dt of 0.1 moves the clock by 3 frames; a negative
        // step runs it backwards.
        clock_ = clock_ + (dt / (1.0f / fps)) * step_;
        // An infinite or NaN clock could not be converted to int below, so the last good value is
        // kept.
        if (!std::isfinite(clock_)) clock_ = prevClock_;
        int c = static_cast<int>(clock_);
        bool ended = false;
        if (step_ >= 0) {
            if (c >= frames) {
                // One long dt can span several loops: with 10 frames, c = 23 adds 2 and goes on at
                // frame 3.
                loopCount_ += c / frames;
                if (loop_ != 0 && loopCount_ >= loop_) {
                    ended = true;
                    clock_ = static_cast<float>(frames - 1);
                    for (int k = static_cast<int>(prevClock_) + 1; k <= frames - 1; ++k) {
                        setUserData(k);
                        if (prevClock_ == clock_ || getData() != d) break;
                    }
                } else {
                    clock_ = static_cast<float>(c % frames);
                }
            }
        } else if (c < 0) {
            // With 10 frames, c = -3 counts one loop and goes on at frame 7, since -3 % 10 is -3
            // and 10 is added.
            loopCount_ += 1 - c / frames;
            if (loop_ != 0 && loopCount_ >= loop_) {
                ended = true;
                clock_ = 0;
                for (int k = static_cast<int>(prevClock_) - 1; k >= 0; --k) {
                    setUserData(k);
                    if (prevClock_ == clock_ || getData() != d) break;
                }
            } else {
                int m = c % frames;
                if (m < 0) m += frames;
                clock_ = static_cast<float>(m);
            }
        }
        if (ended) {
            if (endTarget_ && endSelector_ && getData() == d) {
                (endTarget_->*endSelector_)();
                // Nothing is drawn in the update that fires the end callback; while the play stays
                // ended, later updates draw the held frame.
                drawn = false;
            }
        } else if (step_ >= 0) {
            for (int k = static_cast<int>(prevClock_) + 1; k <= static_cast<int>(clock_); ++k) {
                setUserData(k);
                if (prevClock_ == clock_ || getData() != d) break;
            }
        } else {
            for (int k = static_cast<int>(prevClock_) - 1; k >= static_cast<int>(clock_); --k) {
                setUserData(k);
                if (prevClock_ == clock_ || getData() != d) break;
            }
        }
    }
    if (drawn) setFrame(getFrameNo());
    // Must stay last: this may free the player if a callback let go of it.
    release();
}
