/*
 * Shows the field and carries a collected cell from the touch to the counter. touchProcedure asks
 * RoomGrid which collectable cells were touched, setAnimation marks them taken and starts the
 * burst, changeImage sends off a particle, and spriteMoveFinished2 hands over to land, which
 * counts the amount. taken_ covers the time between touch and landing, while grid_ is a private
 * copy of the scene's cells. createUI has to run before setData and setCounter, because they fill
 * the tiles and the counter it makes.
 */
#include "Scene/room/TakeData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Manager/AppSoundPlayer.h"
#include "Widgets/MoveToX.h"
#include "Widgets/MoveToY.h"
#include "Widgets/r4Counter.h"
#include "engine/ActionCamera.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"

namespace {

constexpr int kBatchCapacity = 29;
constexpr int kTextureParticle = 6;
// The index is the cell's level for textureOfLevel, with the blank tile of a locked cell at 0. The
// particle comes last and must stay at kTextureParticle.
const char* const kTextureFiles[7] = {"dh_grid_blank.png", "dh_grid_1.png", "dh_grid_2.png", "dh_grid_3.png",
                                      "dh_grid_4.png",     "dh_grid_red.png", TakeData::kParticle};
constexpr int kCounterDigits = 6;
const int kCounterColour[3] = {126, 255, 0};
constexpr float kTileLeft = 90.5f;
constexpr float kTileBottom = 44.0f;
constexpr uint8_t kPulseLow = 160;

}  // namespace

TakeData* TakeData::create() {
    TakeData* layer = new TakeData();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TakeData::init() {
    if (!Layer::init()) return false;
    for (auto& m : mono_) m = MONO_TAKE_DATA();
    return true;
}

kite::Node* TakeData::getPlane() const { return getChildByTag(kTagPlane); }

kite::Sprite* TakeData::getTile(int position) const {
    kite::Node* plane = getPlane();
    return plane ? dynamic_cast<kite::Sprite*>(plane->getChildByTag(position)) : nullptr;
}

kite::Node* TakeData::getZone(int position) const { return getChildByTag(kTagZoneBase + position); }

// A locked cell (-1) gives the blank tile and levels from 1 up their own picture. Level 0 has
// none, and the cap keeps a high level from reaching the particle's slot.
kite::Texture2D* TakeData::textureOfLevel(int level) const {
    if (level < 0) return textures_[0];
    if (level == 0) return nullptr;
    return textures_[std::min(level, RoomGrid::kTopGrade)];
}

// ---------------------------------------------------------------- building

void TakeData::createUI(kite::Node* owner) {
    (void)owner;
    total_ = 0;
    lastPoint_ = kite::Vec2(0, 0);
    for (int i = 0; i < 7; ++i) {
        kite::SpriteBatchNode* batch = kite::SpriteBatchNode::create(kTextureFiles[i], kBatchCapacity);
        // A missing picture leaves its texture null; the tiles are then made without a texture and
        // changeImage sends no particle.
        if (!batch) continue;
        textures_[i] = batch->getTexture();
        addChild(batch);
    }

    counter_ = r4Counter::create();
    if (counter_) {
        counter_->Initial(0, kCounterDigits, 12, kCounterColour, "font22.png", 9, 9, 42);
        counter_->setPosition({260, 400});
        addChild(counter_, 100);
    }

    kite::Layer* plane = kite::Layer::create();
    if (!plane) return;
    addChild(plane, 0, kTagPlane);
    kite::Size cell(0, 0);
    if (textures_[0]) {
        const kite::Size s = textures_[0]->getContentSize();
        cell = kite::Size(std::floor(s.width), std::floor(s.height));
    }
    for (int column = 0; column < RoomGrid::kColumns; ++column) {
        for (int row = 0; row < RoomGrid::kRows; ++row) {
            // Positions count up inside one column before going on to the next. The same number is
            // the tile's tag, so getTile and changeImage can go from one to the other.
            const int p = column * RoomGrid::kRows + row;
            kite::Sprite* tile =
                textures_[0] ? kite::Sprite::createWithTexture(textures_[0]) : kite::Sprite::create();
            if (!tile) continue;
            // reset takes a hidden tile as one not yet shown and starts its pulse, so the tiles
            // must begin invisible.
            tile->setVisible(false);
            tile->setOpacity(0);
            // The position is the tile's centre: with a cell 40 wide, column 1 lies at 90.5 + 40 +
            // 20 = 150.5.
            tile->setPosition({kTileLeft + cell.width * column + cell.width / 2,
                               kTileBottom + cell.height * row + cell.height / 2});
            plane->addChild(tile, 10 + p, p);
        }
    }

    for (int p = 0; p < RoomGrid::kCells; ++p) {
        // These transparent nodes mirror the zones for getZone. The swipe itself is tested by
        // RoomGrid on coordinates and does not read them.
        const RoomGrid::Zone z = RoomGrid::hitZone(p);
        kite::LayerColor* zone = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), z.w, z.h);
        if (!zone) continue;
        zone->setPosition({z.x, z.y});
        zone->setVisible(false);
        addChild(zone, 10 + p, kTagZoneBase + p);
    }

    float bg1Height = 0;
    if (kite::Sprite* bg1 = kite::Sprite::create("dh_grid_bg1.jpg")) {
        bg1->setAnchorPoint({0, 0});
        bg1->setPosition({0, 0});
        bg1Height = bg1->getContentSize().height;
        plane->addChild(bg1, 0);
    }
    if (kite::Sprite* bg2 = kite::Sprite::create("dh_grid_bg2.png")) {
        const kite::Size s = bg2->getContentSize();
        // Stacked on top of the first background; if that one failed to load, its height is still
        // 0 and this one starts at the bottom.
        bg2->setPosition({s.width / 2, bg1Height + s.height / 2});
        plane->addChild(bg2, 0);
    }
    kite::Vec2 frameCentre(0, 0);
    if (kite::Sprite* frame = kite::Sprite::create("dh_grid_waku.png")) {
        frame->setAnchorPoint({0, 0});
        frame->setPosition({0, 0});
        frame->setOpacity(0);
        frame->runAction(kite::FadeIn::create(0.8f));
        const kite::Size s = frame->getContentSize();
        frameCentre = kite::Vec2(s.width / 2, s.height / 2);
        plane->addChild(frame, 0);
    }
    if (SSPlayer* backdrop = SSController::load(kSlotBackdrop, kAnimBackdrop, nullptr)) {
        backdrop->setPosition(frameCentre);
        backdrop->setLoop(10000);
        plane->addChild(backdrop, 0);
    }

    // A window of exactly 480 points takes the second set. Position, scale and depth belong
    // together, since the tilted plane must line up with the untilted hit zones.
    if (kite::Director::getInstance()->getWinSize().height > 480) {
        plane->setPosition({-92, -48});
        plane->setScaleX(1.07f);
        plane->setScaleY(0.81f);
        plane->setVertexZ(-234);
    } else {
        plane->setPosition({-100, -4});
        plane->setScaleX(1.15f);
        plane->setScaleY(1.0f);
        plane->setVertexZ(-227);
    }
    // Hidden until the zero-length camera action has tilted it; startLayer then shows it, so the
    // flat plane does not flash up first.
    plane->setVisible(false);
    plane->runAction(kite::Sequence::create(kite::MoveBy::create(0, kite::Vec2(0, 0)),
                                            kite::OrbitCamera::create(0, 1, 0, 0, 50, -90, 0),
                                            kite::CallFuncN::create(this, callfuncN_selector(TakeData::startLayer)),
                                            nullptr));
    setTouchEnabled(true);
}

void TakeData::startLayer(kite::Node* plane) {
    if (plane) plane->setVisible(true);
}

// ---------------------------------------------------------------- data

void TakeData::setData(GRID_DATA* grid) {
    sceneGrid_ = grid;
    for (int p = 0; p < RoomGrid::kCells; ++p) {
        // A null grid gives default cells, and land then has no scene grid to write to.
        grid_[p] = grid ? grid[p] : GRID_DATA();
        grid_[p].level = RoomGrid::clampLevel(grid_[p].level);
        mono_[p].level = grid_[p].level;
        // Also makes land ignore a particle still flying from the former data, so its amount is
        // not mixed into the new grid.
        taken_[p] = false;
    }
    reset();
}

void TakeData::runPulse(kite::Sprite* tile) {
    tile->stopAllActions();
    tile->setOpacity(0);
    // getRandom gives 1 to 100, so the wait is 0.01 to 1 second and tiles shown by the same reset
    // do not start in step.
    const float wait = static_cast<float>(getRandom(1, 100)) / 100.0f;
    kite::ActionInterval* pulse = kite::Sequence::create(kite::FadeTo::create(1.0f, kPulseLow), kite::DelayTime::create(0.5f),
                                                         kite::FadeTo::create(1.0f, 255), kite::DelayTime::create(0.1f),
                                                         nullptr);
    tile->runAction(kite::Sequence::create(kite::FadeIn::create(0.3f), kite::DelayTime::create(wait),
                                           kite::RepeatForever::create(pulse), nullptr));
}

void TakeData::reset() {
    for (int p = 0; p < RoomGrid::kCells; ++p) {
        mono_[p].collectable = false;
        const int level = grid_[p].level;
        kite::Sprite* tile = getTile(p);
        // An empty cell's tile is left as it is; after a collection setAnimation has already
        // hidden it.
        if (level == 0 || !tile) continue;
        kite::Texture2D* texture = textureOfLevel(level);
        if (texture && tile->getTexture() != texture) {
            tile->setTexture(texture);
            const kite::Size s = texture->getContentSize();
            // A new texture does not bring its own size along, so the rectangle is set to show the
            // whole picture.
            tile->setTextureRect(kite::Rect(0, 0, s.width, s.height));
        }
        // Undoes the growth to 1.4 that a collection leaves on the tile.
        tile->setScale(1);
        // A locked cell stands still at full opacity and stays uncollectable.
        if (level < 0) {
            tile->stopAllActions();
            tile->setOpacity(255);
            tile->setVisible(true);
            continue;
        }
        // A tile already on show keeps its running pulse instead of starting again from opacity 0.
        if (!tile->isVisible()) runPulse(tile);
        tile->setVisible(true);
        if (kite::Node* zone = getZone(p)) zone->setVisible(true);
        mono_[p].collectable = true;
    }
}

void TakeData::setCounter(int segment, int64_t total) {
    if (counter_) {
        counter_->targetValue = segment;
        // With segment 120 a counter at 0 is put at 119 and has one step to roll; a counter that
        // already shows a value keeps it.
        if (counter_->currentValue == 0) counter_->currentValue = segment - 1;
    }
    total_ = total;
}

int TakeData::getDataCount() const { return counter_ ? counter_->targetValue : 0; }

int TakeData::getSumSegment() const {
    int sum = 0;
    for (int p = 0; p < RoomGrid::kCells; ++p)
        if (mono_[p].collectable) sum += std::max(0, grid_[p].amount);
    return sum;
}

int TakeData::getRandom(int a, int b) { return RoomGrid::scaledRandom(lrand48(), a, b); }

// ---------------------------------------------------------------- the swipe

void TakeData::touchesBegan(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        lastPoint_ = touch->getLocation();
        touchProcedure(lastPoint_, false);
    }
}

void TakeData::touchesMoved(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches)
        if (touch) touchProcedure(touch->getLocation(), true);
}

void TakeData::touchesEnded(const kite::TouchSet& touches) { (void)touches; }

void TakeData::touchProcedure(const kite::Vec2& point, bool moving) {
    // While a report is pending nothing is collected, but the last point is still followed.
    if (!reportPending_) {
        bool collectable[RoomGrid::kCells];
        // The flags are copied out first, so setAnimation can clear them while the result is being
        // walked.
        for (int p = 0; p < RoomGrid::kCells; ++p) collectable[p] = mono_[p].collectable;
        for (int p : RoomGrid::touchedCells(collectable, point.x, point.y, moving)) setAnimation(p);
    }
    lastPoint_ = point;
}

void TakeData::setAnimation(int position) {
    if (position < 0 || position >= RoomGrid::kCells) return;
    mono_[position].collectable = false;
    taken_[position] = true;
    const int level = grid_[position].level;
    AppSoundPlayer::playSE(level < 4 ? kSeTake : kSeTakeHigh);
    kite::Sprite* tile = getTile(position);
    kite::Node* plane = getPlane();
    // The cell is already marked by now. Without a tile or plane no particle will follow, and its
    // amount waits for landParticles.
    if (!tile || !plane) return;
    tile->stopAllActions();
    // changeImage comes after 0.01 + 0.01 + 0.03 = 0.05 s. The particle's delay and flight add
    // 0.49 s, which makes the 0.54 s until the amount counts.
    tile->runAction(kite::Sequence::create(kite::FadeIn::create(0.01f), kite::TintTo::create(0.01f, 255, 255, 255),
                                           kite::ScaleTo::create(0.03f, 1.4f),
                                           kite::CallFuncN::create(this, callfuncN_selector(TakeData::changeImage)),
                                           kite::FadeOut::create(0.02f), nullptr));
    // Hidden at once, yet the sequence goes on and serves as the timer that leads to changeImage.
    tile->setVisible(false);
    // Level 1 gives grade 0 and animation 104, level 5 gives grade 4 and animation 108.
    const int grade = std::max(0, std::min(level - 1, 4));
    plane->removeChildByTag(kTagAnimationBase + position, true);
    if (SSPlayer* burst = SSController::load(kSlotCellBase + position, kAnimTakeFirst + grade, nullptr)) {
        burst->setPosition(tile->getPosition());
        burst->setLoop(1);
        plane->addChild(burst, 100, kTagAnimationBase + position);
    }
}

void TakeData::changeImage(kite::Node* tile) {
    if (!tile) return;
    const int position = tile->getTag();
    if (position < 0 || position >= RoomGrid::kCells) return;
    kite::Sprite* particle =
        textures_[kTextureParticle] ? kite::Sprite::createWithTexture(textures_[kTextureParticle]) : nullptr;
    if (!particle) return;
    // The particle is a child of the untilted layer, so it starts from the screen zone's centre
    // and not from the tile's place on the plane.
    const RoomGrid::Zone z = RoomGrid::hitZone(position);
    particle->setPosition({z.x + z.w / 2, z.y + z.h / 2});
    particle->setScale(3);
    particle->setOpacity(0);
    // Keeps one particle per position, since landParticles finds it by this tag.
    removeChildByTag(kTagParticleBase + position, true);
    addChild(particle, 100, kTagParticleBase + position);
    particle->runAction(kite::Sequence::create(
        kite::DelayTime::create(0.15f), kite::FadeIn::create(0.01f), kite::ScaleTo::create(0.03f, 3),
        kite::Spawn::create(kite::EaseIn::create(MoveToX::create(0.3f, {kParticleToX, 0}), 2),
                            kite::EaseOut::create(MoveToY::create(0.3f, {0, kParticleToY}), 2), nullptr),
        kite::CallFuncN::create(this, callfuncN_selector(TakeData::spriteMoveFinished2)), nullptr));
}

void TakeData::spriteMoveFinished2(kite::Node* particle) {
    if (!particle) return;
    land(particle->getTag() - kTagParticleBase);
    particle->stopAllActions();
    particle->removeFromParentAndCleanup(true);
}

void TakeData::land(int position) {
    // The taken flag lets an amount count once, whether the particle arrives by itself or
    // landParticles brings it in early.
    if (position < 0 || position >= RoomGrid::kCells || !taken_[position]) return;
    taken_[position] = false;
    AppSoundPlayer::playSE(kSeLanded);
    const int amount = grid_[position].amount;
    if (counter_) {
        // Added in 64 bits before it is held to the counter's range: 999990 plus 20 shows 999999,
        // while the running total gets the full 20.
        const int64_t target = static_cast<int64_t>(counter_->targetValue) + amount;
        counter_->targetValue = RoomGrid::clampSegment(target);
        counter_->Animation();
    }
    total_ += amount;
    mono_[position].level = 0;
    grid_[position].level = 0;
    if (sceneGrid_) {
        sceneGrid_[position].level = 0;
        sceneGrid_[position].amount = 0;
    }
}

void TakeData::landParticles() {
    for (int p = 0; p < RoomGrid::kCells; ++p) {
        if (kite::Node* particle = getChildByTag(kTagParticleBase + p)) {
            // Called directly, this also stops the particle's actions, so its own arrival does not
            // follow later.
            spriteMoveFinished2(particle);
        } else if (taken_[p]) {
            // Taken this instant: its burst runs, its particle will not.
            if (kite::Sprite* tile = getTile(p)) tile->stopAllActions();
            land(p);
        }
    }
}

// ---------------------------------------------------------------- a new rank's cell

void TakeData::unlockDataField(int position) {
    // Only a locked cell can open. The level stays at -1 here, so the cell becomes collectable
    // through a later setData and not through this animation.
    if (position < 0 || position >= RoomGrid::kCells || grid_[position].level >= 0) return;
    kite::Sprite* tile = getTile(position);
    kite::Node* plane = getPlane();
    // A tile hidden by an earlier call ends here, so the opening is not played twice.
    if (!tile || !plane || !tile->isVisible()) return;
    AppSoundPlayer::playSE(kSeUnlock);
    tile->setVisible(false);
    plane->removeChildByTag(kTagAnimationBase + position, true);
    if (SSPlayer* open = SSController::load(kSlotCellBase + position, kAnimUnlock, nullptr)) {
        open->setPosition(tile->getPosition());
        open->setLoop(1);
        plane->addChild(open, 100, kTagAnimationBase + position);
    }
}
