/*
 * Keeps one record of position, size, rotation and colour per particle slot and turns the live
 * ones into draw commands. allocMemory sizes the records to the system's capacity,
 * updateQuadWithParticle fills the one at the current particle index, and draw reads the records
 * without going back to the particles. A change to a particle therefore shows once its record has
 * been updated again.
 */
#include "engine/ParticleSystemQuad.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Texture2D.h"

namespace kite {

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithFile(plistFile)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned count) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithTotalParticles(count)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

bool ParticleSystemQuad::allocMemory() {
    if (!ParticleSystem::allocMemory()) return false;
    // Assigning replaces old records as well, so after a reallocation every slot has size 0 and
    // draw skips it until it is updated.
    quads_.assign(totalParticles_, QuadInfo());
    setupVBO();
    return true;
}

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition) {
    if (particleIdx_ >= quads_.size()) return;
    QuadInfo& q = quads_[particleIdx_];
    q.position = newPosition;
    q.size = particle->size;
    q.rotation = particle->rotation;
    q.color = particle->color;
}

void ParticleSystemQuad::draw(RenderState& rs) {
    const Rect texRect = texture_ ? Rect(0, 0, static_cast<float>(texture_->getPixelsWide()),
                                         static_cast<float>(texture_->getPixelsHigh()))
                                  : Rect();
    const Color3B tint = getDisplayedColor();
    const uint8_t alpha = getDisplayedOpacity();
    auto channel = [](float v, uint8_t k) {
        // Particle colours are floats that may leave 0..1, so they are clamped before the cast to
        // a byte: 1.5 with a tint of 200 gives 200, and 0.5 with 255 rounds to 128.
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(std::lround(v * k));
    };
    for (unsigned i = 0; i < particleCount_ && i < quads_.size(); ++i) {
        const QuadInfo& q = quads_[i];
        if (q.size <= 0) continue;
        // Centred on the particle, turned clockwise by its rotation.
        float rad = -q.rotation * static_cast<float>(M_PI) / 180;
        float c = std::cos(rad), s = std::sin(rad), h = q.size / 2;
        AffineTransform local;
        local.a = c;
        local.b = s;
        local.c = -s;
        local.d = c;
        // Shifts the square so that its middle (h, h), once turned, lands on the particle. With
        // size 10, no rotation and position (50, 50) the corner goes to (45, 45).
        local.tx = q.position.x - c * h + s * h;
        local.ty = q.position.y - s * h - c * h;
        DrawCommand cmd = makeDrawCommand(rs, texture_ ? DrawCommand::Quad : DrawCommand::Rect, local, Size(q.size, q.size));
        if (texture_) {
            cmd.texture = texture_->getKey();
            cmd.textureRect = texRect;
        }
        cmd.color = Color3B(channel(q.color.r, tint.r), channel(q.color.g, tint.g), channel(q.color.b, tint.b));
        cmd.opacity = channel(q.color.a, alpha);
        rs.list->add(std::move(cmd));
    }
}

}  // namespace kite
