/*
 * Gives each particle a colour that fades from start to middle over the first half of its life and
 * from middle to end over the second. initZPParticle draws the three colours and works out both
 * rates at birth, and stepColor switches from the first rate to the second once. The records live
 * in zpParticles_, sized by allocMemory, and addParticle fills the slot at particleCount_ before
 * counting it.
 */
#include "zephra/base/graphics/ZPParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace zephraBase {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A colour plus its variance times the random factor, each channel in 0..1.
// The draws go in channel order so a seeded system is repeatable.
kite::Color4F vary(const kite::Color4F& c, const kite::Color4F& v) {
    // Separate statements fix the order of the draws, which C++ leaves open for function
    // arguments. A base of 0.9 with variance 0.3 and a draw of 0.5 gives 1.05, cut to 1.
    float r = clamp01(c.r + v.r * kite::ParticleSystem::randomMinus1To1());
    float g = clamp01(c.g + v.g * kite::ParticleSystem::randomMinus1To1());
    float b = clamp01(c.b + v.b * kite::ParticleSystem::randomMinus1To1());
    float a = clamp01(c.a + v.a * kite::ParticleSystem::randomMinus1To1());
    return kite::Color4F(r, g, b, a);
}

// Red going from 0.2 to 0.8 in 1.5 seconds gives 0.4 per second. The negated test also catches
// NaN.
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
    // The object has not been handed to autorelease yet, so a failed load is deleted here.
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
    // The size check also refuses particles before allocMemory has made records for them.
    if (isFull() || particleCount_ >= zpParticles_.size()) return false;
    initZPParticle(&zpParticles_[particleCount_]);
    ++particleCount_;
    return true;
}

void ZPParticleSystem::initZPParticle(tZPParticle* p) {
    // The base class runs first, because half of timeToLive sets both rates. With a life of 2
    // seconds and red values 1, 0.5 and 0.8, the rates are -0.5 and then 0.3 per second.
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

void ZPParticleSystem::resetSystem() { ParticleSystemQuad::resetSystem(); }

void ZPParticleSystem::startSystem() { ParticleSystemQuad::startSystem(); }

void ZPParticleSystem::updateQuadWithParticle(kite::Particle* particle, const kite::Vec2& newPosition) {
    ParticleSystemQuad::updateQuadWithParticle(particle, newPosition);
}

void ZPParticleSystem::update(float dt) { ParticleSystemQuad::update(dt); }

kite::Particle& ZPParticleSystem::particleAt(unsigned i) { return zpParticles_[i]; }

// Copies the whole extended record; copying only the kite::Particle part would leave the slot with
// another particle's middle colour and second rate.
void ZPParticleSystem::moveParticle(unsigned to, unsigned from) { zpParticles_[to] = zpParticles_[from]; }

void ZPParticleSystem::stepColor(kite::Particle& particle, float dt) {
    // The cast holds for records from zpParticles_; a plain kite::Particle must not be passed.
    auto& p = static_cast<tZPParticle&>(particle);
    // Into the second half: from the middle colour exactly, so the first
    // half's rounding does not carry over.
    if (p.halfLife != 0 && p.timeToLive < p.halfLife) {
        p.color = p.middleColor;
        p.deltaColor = p.deltaColorSecondHalf;
        // Zero marks the switch as done, so later steps do not set the colour back to the middle.
        p.halfLife = 0;
    }
    ParticleSystemQuad::stepColor(p, dt);
}

}  // namespace zephraBase
