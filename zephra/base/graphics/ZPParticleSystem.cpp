#include "zephra/base/graphics/ZPParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace zephraBase {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A colour plus its variance times the random factor, each channel in 0..1.
// The draws go in channel order so a seeded system is repeatable.
kite::Color4F vary(const kite::Color4F& c, const kite::Color4F& v) {
    float r = clamp01(c.r + v.r * kite::ParticleSystem::randomMinus1To1());
    float g = clamp01(c.g + v.g * kite::ParticleSystem::randomMinus1To1());
    float b = clamp01(c.b + v.b * kite::ParticleSystem::randomMinus1To1());
    float a = clamp01(c.a + v.a * kite::ParticleSystem::randomMinus1To1());
    return kite::Color4F(r, g, b, a);
}

kite::Color4F perSecond(const kite::Color4F& from, const kite::Color4F& to, float seconds) {
    // A particle born without life dies at its first update; no division by zero.
    if (!(seconds > 0)) return kite::Color4F(0, 0, 0, 0);
    return kite::Color4F((to.r - from.r) / seconds, (to.g - from.g) / seconds, (to.b - from.b) / seconds,
                         (to.a - from.a) / seconds);
}

}  // namespace

ZPParticleSystem* ZPParticleSystem::create(const std::string& file) {
    auto* p = new ZPParticleSystem();
    if (p->initWithFile(file)) return static_cast<ZPParticleSystem*>(p->autorelease());
    delete p;
    return nullptr;
}

bool ZPParticleSystem::initWithFile(const std::string& file) { return ParticleSystemQuad::initWithFile(file); }

bool ZPParticleSystem::initWithDictionary(const kite::PropertyList& d, const std::string& dirname) {
    if (!ParticleSystemQuad::initWithDictionary(d, dirname)) return false;
    middleColor_ = kite::Color4F(d["middleColorRed"].asFloat(), d["middleColorGreen"].asFloat(),
                                 d["middleColorBlue"].asFloat(), d["middleColorAlpha"].asFloat());
    middleColorVar_ = kite::Color4F(d["startColorVarianceRed"].asFloat(), d["startColorVarianceGreen"].asFloat(),
                                    d["startColorVarianceBlue"].asFloat(), d["startColorVarianceAlpha"].asFloat());
    return true;
}

bool ZPParticleSystem::initWithTotalParticles(unsigned count) {
    return ParticleSystemQuad::initWithTotalParticles(count);
}

bool ZPParticleSystem::allocMemory() {
    if (!ParticleSystemQuad::allocMemory()) return false;
    // The engine's own records stay unused: ours replace them.
    particles_.clear();
    particles_.shrink_to_fit();
    zpParticles_.assign(totalParticles_, tZPParticle());
    return true;
}

void ZPParticleSystem::setupVBO() { ParticleSystemQuad::setupVBO(); }

bool ZPParticleSystem::addParticle() {
    if (isFull() || particleCount_ >= zpParticles_.size()) return false;
    initZPParticle(&zpParticles_[particleCount_]);
    ++particleCount_;
    return true;
}

void ZPParticleSystem::initZPParticle(tZPParticle* p) {
    ParticleSystem::initParticle(p);
    const float half = p->timeToLive * 0.5f;
    kite::Color4F start = vary(startColor_, startColorVar_);
    kite::Color4F middle = vary(middleColor_, middleColorVar_);
    kite::Color4F end = vary(endColor_, endColorVar_);
    p->color = start;
    p->middleColor = middle;
    p->halfLife = half;
    p->deltaColor = perSecond(start, middle, half);
    p->deltaColorSecondHalf = perSecond(middle, end, half);
}

void ZPParticleSystem::resetSystem() {
    // The engine's reset walks its own records, which this class leaves empty.
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    for (unsigned i = 0; i < particleCount_ && i < zpParticles_.size(); ++i) zpParticles_[i].timeToLive = 0;
}

void ZPParticleSystem::startSystem() { ParticleSystemQuad::startSystem(); }

void ZPParticleSystem::updateQuadWithParticle(kite::Particle* particle, const kite::Vec2& newPosition) {
    ParticleSystemQuad::updateQuadWithParticle(particle, newPosition);
}

void ZPParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float rate = 1.0f / emissionRate_;
        if (particleCount_ < totalParticles_) emitCounter_ += dt;
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kite::kParticleDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    kite::Vec2 current;
    if (positionType_ == kite::kParticlePositionTypeFree) current = convertToWorldSpace(kite::Vec2());
    else if (positionType_ == kite::kParticlePositionTypeRelative) current = position_;
    particleIdx_ = 0;
    while (particleIdx_ < particleCount_) {
        tZPParticle& p = zpParticles_[particleIdx_];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            if (emitterMode_ == kite::kParticleModeGravity) {
                kite::Vec2 radial = p.pos.normalized();
                kite::Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
                kite::Vec2 accel = radial * p.radialAccel + tangential + gravity_;
                p.dir += accel * dt;
                p.pos += p.dir * dt;
            } else {
                p.angle += p.degreesPerSecond * dt;
                p.radius += p.deltaRadius * dt;
                p.pos = kite::Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
            }
            // Into the second half: from the middle colour exactly, so the
            // first half's rounding does not carry over.
            if (p.halfLife != 0 && p.timeToLive < p.halfLife) {
                p.color = p.middleColor;
                p.deltaColor = p.deltaColorSecondHalf;
                p.halfLife = 0;
            }
            p.color.r += p.deltaColor.r * dt;
            p.color.g += p.deltaColor.g * dt;
            p.color.b += p.deltaColor.b * dt;
            p.color.a += p.deltaColor.a * dt;
            p.size = std::max(0.0f, p.size + p.deltaSize * dt);
            p.rotation += p.deltaRotation * dt;
            kite::Vec2 drawn = p.pos;
            if (positionType_ != kite::kParticlePositionTypeGrouped) drawn = p.pos - (current - p.startPos);
            updateQuadWithParticle(&p, drawn);
            ++particleIdx_;
        } else {
            if (particleIdx_ != particleCount_ - 1) zpParticles_[particleIdx_] = zpParticles_[particleCount_ - 1];
            --particleCount_;
            if (particleCount_ == 0 && autoRemoveOnFinish_ && !active_) {
                unscheduleUpdate();
                if (parent_) parent_->removeChild(this, true);  // may free this system
                return;
            }
        }
    }
    postStep();
}

}  // namespace zephraBase
