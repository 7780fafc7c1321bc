// Particles drawn as textured quads: one Quad command per live particle,
// centred on the particle, its size square, turned by its rotation, in
// its colour times the system's colour and opacity.
//
//   auto* fx = kite::ParticleSystemQuad::create("spark.plist");
//   layer->addChild(fx);
//
// Game thread only.
#pragma once
#include "engine/ParticleSystem.h"

namespace kite {

class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(unsigned count);

    struct QuadInfo {
        Vec2 position;
        float size = 0;
        float rotation = 0;
        Color4F color;
    };
    const std::vector<QuadInfo>& getQuads() const { return quads_; }

    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    using Node::visit;
    void draw(RenderState& rs) override;

protected:
    bool allocMemory() override;
    void setupVBO() override { ++vboBuilds_; }
    std::vector<QuadInfo> quads_;
    unsigned vboBuilds_ = 0;

public:
    unsigned vboBuilds() const { return vboBuilds_; }
};

}  // namespace kite
