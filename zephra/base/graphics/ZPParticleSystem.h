// A quad particle system whose particles pass through three colours: from
// the start colour to a middle colour over the first half of their life,
// then from the middle colour to the end colour over the second half.
// Emission, the gravity and radius modes, sizes, spin, positions, drawing
// and the buffer rebuild on return to the foreground are the engine
// system's; this class runs them over its own particle records.
//
//   auto* fx = zephraBase::ZPParticleSystem::create("glow.plist");   // null if unreadable
//   fx->setPosition({160, 240});
//   layer->addChild(fx);
//
// A particle file gives the middle colour as "middleColorRed", "...Green",
// "...Blue", "...Alpha" (0..1); its variance is read from the start colour's
// variance keys, so one file format serves both kinds of system. create()
// returns an autoreleased node owned by its parent once added. Game thread
// only.
#pragma once
#include <string>
#include <vector>

#include "engine/ParticleSystemQuad.h"

namespace zephraBase {

// The engine particle plus what the second half of life needs.
struct tZPParticle : kite::Particle {
    kite::Color4F middleColor;
    // Colour change per second once the second half of life has begun.
    kite::Color4F deltaColorSecondHalf;
    // Half the life time; 0 once the second half has begun.
    float halfLife = 0;
};

class ZPParticleSystem : public kite::ParticleSystemQuad {
public:
    static ZPParticleSystem* create(const std::string& file);

    bool initWithFile(const std::string& file) override;
    bool initWithDictionary(const kite::PropertyList& dict, const std::string& dirname = "") override;
    bool initWithTotalParticles(unsigned count) override;

    bool addParticle() override;
    void resetSystem() override;
    void startSystem() override;
    void update(float dt) override;
    void updateQuadWithParticle(kite::Particle* particle, const kite::Vec2& newPosition) override;

    void setMiddleColor(const kite::Color4F& c) { middleColor_ = c; }
    void setMiddleColorVar(const kite::Color4F& c) { middleColorVar_ = c; }
    const kite::Color4F& getMiddleColor() const { return middleColor_; }
    const kite::Color4F& getMiddleColorVar() const { return middleColorVar_; }

protected:
    bool allocMemory() override;
    void setupVBO() override;
    // The engine's reset and update walk these records.
    kite::Particle& particleAt(unsigned i) override;
    void moveParticle(unsigned to, unsigned from) override;
    // At half-life the colour becomes the middle colour and the second
    // half's rate takes over.
    void stepColor(kite::Particle& p, float dt) override;
    // The engine's birth of a particle, then its three colours.
    void initZPParticle(tZPParticle* particle);

    kite::Color4F middleColor_, middleColorVar_;
    std::vector<tZPParticle> zpParticles_;
};

}  // namespace zephraBase
