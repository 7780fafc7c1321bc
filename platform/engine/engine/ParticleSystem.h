// The particle system base: emits particles over time, moves them (gravity
// mode: speed, gravity, radial and tangential acceleration; radius mode:
// spiralling around the emitter) and changes their colour, size and spin
// from start to end values, each with a variance.
//
//   auto* fx = kite::ParticleSystemQuad::create("spark.plist");   // property list
//   fx->setPosition({160, 240});
//   layer->addChild(fx);
//
// Subclasses with their own particle records override the operations below
// (initWithTotalParticles, allocMemory, setupVBO, resetSystem, startSystem,
// addParticle, initParticle, update, updateQuadWithParticle) and use the
// protected state; randomMinus1To1 gives the variances' random factor in
// [-1, 1) from the engine's own seedable generator. The system updates
// while running (scheduled on enter). Game thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/PropertyList.h"

namespace kite {

class Texture2D;

constexpr float kParticleDurationInfinity = -1;
constexpr float kParticleStartSizeEqualToEndSize = -1;
constexpr float kParticleStartRadiusEqualToEndRadius = -1;

enum ParticleEmitterMode { kParticleModeGravity = 0, kParticleModeRadius = 1 };
enum ParticlePositionType {
    // Particles stay where they were emitted when the emitter moves.
    kParticlePositionTypeFree = 0,
    // They follow the emitter's parent, not the emitter.
    kParticlePositionTypeRelative = 1,
    // They move with the emitter.
    kParticlePositionTypeGrouped = 2,
};

struct Particle {
    Vec2 pos;
    Vec2 startPos;
    Color4F color;
    Color4F deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode.
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

class ParticleSystem : public Node {
public:
    ~ParticleSystem() override;
    // Loads a property-list particle file.
    virtual bool initWithFile(const std::string& plistFile);
    // The most particles a file may ask for. The count sizes the particle
    // and quad arrays up front, so a file is refused above this (a screen
    // effect uses tens to a few thousand) instead of allocating gigabytes.
    static constexpr int kMaxParticlesInFile = 10000;

    // The dictionary's keys as the particle file format names them;
    // dirname is where its texture is looked for first. False (one log
    // line) when "maxParticles" is above kMaxParticlesInFile.
    virtual bool initWithDictionary(const PropertyList& dict, const std::string& dirname = "");
    virtual bool initWithTotalParticles(unsigned count);

    virtual bool addParticle();
    virtual void initParticle(Particle* particle);
    virtual void stopSystem();
    virtual void resetSystem();
    // Emits again from now on (without removing live particles).
    virtual void startSystem();
    bool isFull() const { return particleCount_ == totalParticles_; }
    bool isActive() const { return active_; }
    unsigned getParticleCount() const { return particleCount_; }
    unsigned getTotalParticles() const { return totalParticles_; }
    void setTotalParticles(unsigned n);

    void update(float dt) override;
    // Called for each live particle with where it is drawn this frame (in
    // the system's space); the particle index is particleIdx_.
    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) {}
    virtual void postStep() {}
    void onEnter() override;
    void onExit() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setPositionType(ParticlePositionType t) { positionType_ = t; }
    ParticlePositionType getPositionType() const { return positionType_; }
    void setEmitterMode(ParticleEmitterMode m) { emitterMode_ = m; }
    ParticleEmitterMode getEmitterMode() const { return emitterMode_; }

    // ---- Emitter settings ----
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setLife(float v) { life_ = v; }
    void setLifeVar(float v) { lifeVar_ = v; }
    void setEmissionRate(float v) { emissionRate_ = v; }
    float getEmissionRate() const { return emissionRate_; }
    void setAngle(float v) { angle_ = v; }
    void setAngleVar(float v) { angleVar_ = v; }
    void setSpeed(float v) { speed_ = v; }
    void setSpeedVar(float v) { speedVar_ = v; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    void setStartSize(float v) { startSize_ = v; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float v) { endSize_ = v; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    const Color4F& getEndColor() const { return endColor_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    void setPosVar(const Vec2& p) { posVar_ = p; }
    void setBlendFunc(int src, int dst) { blendSrc_ = src; blendDst_ = dst; }

    // The particles' random factor, [-1, 1).
    static float randomMinus1To1();
    static void setRandomSeed(uint32_t seed);

protected:
    virtual bool allocMemory();
    // The live particle records: a subclass that keeps larger records of its
    // own serves them here, so reset and update walk its records.
    virtual Particle& particleAt(unsigned i) { return particles_[i]; }
    virtual void moveParticle(unsigned to, unsigned from) { particles_[to] = particles_[from]; }
    // One step of a live particle's colour, after its position moved.
    virtual void stepColor(Particle& p, float dt);
    virtual void setupVBO() {}
    // Rebuilds the drawing buffers when the app comes back (the foreground notification).
    void listenBackToForeground(Ref* obj);

    std::vector<Particle> particles_;
    unsigned totalParticles_ = 0;
    unsigned particleCount_ = 0;
    unsigned particleIdx_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    float duration_ = kParticleDurationInfinity;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    ParticleEmitterMode emitterMode_ = kParticleModeGravity;
    ParticlePositionType positionType_ = kParticlePositionTypeFree;
    Vec2 sourcePosition_, posVar_;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    // Gravity mode.
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    // Radius mode.
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    int blendSrc_ = 1, blendDst_ = 0x0303;  // one, one minus source alpha
    Texture2D* texture_ = nullptr;
    std::string plistFile_;
};

}  // namespace kite
