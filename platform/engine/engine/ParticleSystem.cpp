/*
 * Loads emitter settings from a property list, then emits, moves and retires particles frame by
 * frame. Live particles fill the front of a fixed-size pool, indices 0 up to particleCount_, and a
 * dead one is overwritten by the last live one. initParticle draws a particle's start values and
 * per-second changes once, and update only adds those changes multiplied by dt. Initialisation has
 * to come first: it sizes the pool and resets the state that the settings are then written over.
 * The random generator is shared by all systems, so their draws interleave.
 */
#include "engine/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

namespace {

// Must never become zero: the shifts and xors in randomMinus1To1 would then yield zero for good.
uint32_t g_seed = 0x2545f491u;

float degToRad(float d) { return d * static_cast<float>(M_PI) / 180; }

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Cuts at either kind of slash, so "art\fx/spark.png" gives "spark.png".
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Collects six bits per character and emits a byte whenever eight are ready. "TQ==" gives 19 and
// 16, so acc is 1232 with 12 bits held; shifting right by 4 yields 77, the letter M, and the 4
// spare bits are dropped. Whitespace is skipped, the first '=' ends the data, and any other
// character fails, leaving the bytes decoded so far in out.
bool base64Decode(const std::string& in, std::vector<uint8_t>* out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=' ) break;
        int v = value(c);
        if (v < 0) {
            if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
            return false;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return true;
}

// Inflates gzip or zlib data, at most `limit` bytes out.
bool inflateAll(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, size_t limit) {
    z_stream z{};
    // 15 is the largest window size; adding 32 makes zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out->insert(out->end(), buf, buf + (sizeof buf - z.avail_out));
        if (out->size() > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    // Only a completed stream counts. Truncated input ends the loop with an error code once
    // inflate can make no progress, although out already holds part of the data.
    return rc == Z_STREAM_END;
}

Color4F colorFrom(const PropertyList& d, const char* prefix) {
    std::string p = prefix;
    return Color4F(d[p + "Red"].asFloat(), d[p + "Green"].asFloat(), d[p + "Blue"].asFloat(), d[p + "Alpha"].asFloat());
}

}  // namespace

float ParticleSystem::randomMinus1To1() {
    // xorshift32: fast, deterministic for a given seed.
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 17;
    g_seed ^= g_seed << 5;
    // The top 24 bits give 0 to 16777215, which a float holds exactly. Dividing by 8388608 gives 0
    // up to just under 2, so the result can be -1 but never 1.
    return static_cast<float>(g_seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

void ParticleSystem::setRandomSeed(uint32_t seed) { g_seed = seed ? seed : 0x2545f491u; }

// The notification center keeps a plain pointer to this system, so the registration has to go
// before the object does.
ParticleSystem::~ParticleSystem() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils::Location where = FileUtils::getInstance()->locate(plistFile);
    std::vector<uint8_t> bytes;
    if (!where.found() || !FileUtils::getInstance()->getFileData(where, &bytes)) {
        engineLog("particle file %s not found", plistFile.c_str());
        return false;
    }
    PropertyList dict = PropertyList::parse(std::string(bytes.begin(), bytes.end()));
    if (!dict.isDict()) {
        engineLog("particle file %s is not a property list", plistFile.c_str());
        return false;
    }
    // Set before the dictionary is read, which uses it to name an embedded texture and in its log
    // line.
    plistFile_ = plistFile;
    size_t slash = where.path.find_last_of('/');
    // Keeps the trailing slash so a file name can be appended directly: "fx/spark.plist" gives
    // "fx/".
    std::string dir = slash == std::string::npos ? std::string() : where.path.substr(0, slash + 1);
    return initWithDictionary(dict, dir);
}

bool ParticleSystem::initWithDictionary(const PropertyList& d, const std::string& dirname) {
    const int asked = d["maxParticles"].asInt();
    if (asked > kMaxParticlesInFile) {
        engineLog("particle file asks for %d particles, more than %d", asked, kMaxParticlesInFile);
        return false;
    }
    unsigned count = static_cast<unsigned>(std::max(0, asked));
    // Runs before the settings are read because it resets some of them, such as the emitter mode.
    // A negative count has become 0 by now, which gives a system that is always full and emits
    // nothing.
    if (!initWithTotalParticles(count)) return false;
    angle_ = d["angle"].asFloat();
    angleVar_ = d["angleVariance"].asFloat();
    duration_ = d["duration"].asFloat();
    // Blend factors missing from the file keep their current values.
    blendSrc_ = d.has("blendFuncSource") ? d["blendFuncSource"].asInt() : blendSrc_;
    blendDst_ = d.has("blendFuncDestination") ? d["blendFuncDestination"].asInt() : blendDst_;
    startColor_ = colorFrom(d, "startColor");
    startColorVar_ = colorFrom(d, "startColorVariance");
    endColor_ = colorFrom(d, "finishColor");
    endColorVar_ = colorFrom(d, "finishColorVariance");
    startSize_ = d["startParticleSize"].asFloat();
    startSizeVar_ = d["startParticleSizeVariance"].asFloat();
    endSize_ = d["finishParticleSize"].asFloat();
    endSizeVar_ = d["finishParticleSizeVariance"].asFloat();
    sourcePosition_ = Vec2(d["sourcePositionx"].asFloat(), d["sourcePositiony"].asFloat());
    posVar_ = Vec2(d["sourcePositionVariancex"].asFloat(), d["sourcePositionVariancey"].asFloat());
    startSpin_ = d["rotationStart"].asFloat();
    startSpinVar_ = d["rotationStartVariance"].asFloat();
    endSpin_ = d["rotationEnd"].asFloat();
    endSpinVar_ = d["rotationEndVariance"].asFloat();
    // Any value other than 1 selects gravity mode.
    emitterMode_ = d["emitterType"].asInt() == 1 ? kParticleModeRadius : kParticleModeGravity;
    gravity_ = Vec2(d["gravityx"].asFloat(), d["gravityy"].asFloat());
    speed_ = d["speed"].asFloat();
    speedVar_ = d["speedVariance"].asFloat();
    radialAccel_ = d["radialAcceleration"].asFloat();
    radialAccelVar_ = d["radialAccelVariance"].asFloat();
    tangentialAccel_ = d["tangentialAcceleration"].asFloat();
    tangentialAccelVar_ = d["tangentialAccelVariance"].asFloat();
    rotationIsDir_ = d["rotationIsDir"].asBool();
    // Radius mode runs from the file's maximum radius to its minimum, so particles move inwards
    // when the maximum is the larger.
    startRadius_ = d["maxRadius"].asFloat();
    startRadiusVar_ = d["maxRadiusVariance"].asFloat();
    endRadius_ = d["minRadius"].asFloat();
    endRadiusVar_ = d.has("minRadiusVariance") ? d["minRadiusVariance"].asFloat() : 0;
    rotatePerSecond_ = d["rotatePerSecond"].asFloat();
    rotatePerSecondVar_ = d["rotatePerSecondVariance"].asFloat();
    life_ = d["particleLifespan"].asFloat();
    lifeVar_ = d["particleLifespanVariance"].asFloat();
    // Fills the pool in one average lifespan: 100 particles living 2 seconds give 50 per second. A
    // lifespan of zero gives rate 0, which update treats as no emission.
    emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0;

    // The texture: by its bare name beside the file, then anywhere the
    // engine looks; else the picture embedded in the file.
    std::string tex = baseName(d["textureFileName"].asString());
    Texture2D* t = nullptr;
    if (!tex.empty()) {
        if (!dirname.empty() && FileUtils::getInstance()->isFileExist(dirname + tex))
            t = TextureCache::getInstance()->addImage(dirname + tex);
        if (!t) t = TextureCache::getInstance()->addImage(tex);
    }
    if (!t && !d["textureImageData"].asString().empty()) {
        std::vector<uint8_t> packed, raw;
        Image* img = new Image();
        if (base64Decode(d["textureImageData"].asString(), &packed) &&
            inflateAll(packed, &raw, FileUtils::kMaxFileBytes) && img->initWithImageData(raw.data(), raw.size()))
            t = TextureCache::getInstance()->addUIImage(img, tex.empty() ? plistFile_ + "#texture" : tex);
        else
            engineLog("particle texture data of %s could not be read", plistFile_.c_str());
        // Drops the reference from new, whether or not the picture could be decoded.
        img->release();
    }
    // May be null: a missing texture does not make initialisation fail.
    setTexture(t);
    return true;
}

bool ParticleSystem::initWithTotalParticles(unsigned count) {
    totalParticles_ = count;
    if (!allocMemory()) return false;
    particleCount_ = 0;
    active_ = true;
    emitCounter_ = 0;
    elapsed_ = 0;
    autoRemoveOnFinish_ = false;
    positionType_ = kParticlePositionTypeFree;
    emitterMode_ = kParticleModeGravity;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Clearing first leaves a single live registration when a system is initialised again. It
    // drops every observer this object has, so a subclass has to add its own after this call.
    NotificationCenter::getInstance()->removeAllObservers(this);
    NotificationCenter::getInstance()->addObserver(
        this, callfuncO_selector(ParticleSystem::listenBackToForeground), "event_come_to_foreground", nullptr);
    return true;
}

bool ParticleSystem::allocMemory() {
    // Replaces every record with a blank one, including those of live particles.
    particles_.assign(totalParticles_, Particle());
    return true;
}

void ParticleSystem::setTotalParticles(unsigned n) {
    totalParticles_ = n;
    allocMemory();
    // Keeps the live count within the new pool: 50 live particles and a new size of 20 leave 20.
    particleCount_ = std::min(particleCount_, n);
}

void ParticleSystem::listenBackToForeground(Ref*) { setupVBO(); }

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // The new texture is retained before the old one is released, so it cannot be freed in between
    // if the old one held its last reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

bool ParticleSystem::addParticle() {
    if (isFull()) return false;
    // The first slot after the live ones. The count rises only afterwards, so during initParticle
    // the new particle is not yet counted.
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

// Each value is its setting plus the variance times a fresh random factor. Adding, removing or
// moving a draw changes what a given seed produces from there on.
void ParticleSystem::initParticle(Particle* p) {
    p->timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
    p->pos = Vec2(sourcePosition_.x + posVar_.x * randomMinus1To1(), sourcePosition_.y + posVar_.y * randomMinus1To1());
    auto vary = [](const Color4F& c, const Color4F& v) {
        return Color4F(clamp01(c.r + v.r * randomMinus1To1()), clamp01(c.g + v.g * randomMinus1To1()),
                       clamp01(c.b + v.b * randomMinus1To1()), clamp01(c.a + v.a * randomMinus1To1()));
    };
    Color4F start = vary(startColor_, startColorVar_);
    Color4F end = vary(endColor_, endColorVar_);
    p->color = start;
    const float ttl = p->timeToLive;
    // Turns a total change into a change per second: size 30 to 10 over 2 seconds gives -10. A
    // zero lifetime gives 0 instead of a division by zero.
    auto per = [ttl](float d) { return ttl > 0 ? d / ttl : 0.0f; };
    p->deltaColor = Color4F(per(end.r - start.r), per(end.g - start.g), per(end.b - start.b), per(end.a - start.a));
    float startS = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    p->size = startS;
    // The marker value is compared with the setting itself, before any variance is applied.
    if (endSize_ == kParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0;
    } else {
        float endS = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
        p->deltaSize = per(endS - startS);
    }
    float startA = startSpin_ + startSpinVar_ * randomMinus1To1();
    float endA = endSpin_ + endSpinVar_ * randomMinus1To1();
    p->rotation = startA;
    p->deltaRotation = per(endA - startA);
    // Remembers where the emitter was at birth, in the space that matches the position type;
    // update compares it with the emitter's current place.
    if (positionType_ == kParticlePositionTypeFree) p->startPos = convertToWorldSpace(Vec2());
    else if (positionType_ == kParticlePositionTypeRelative) p->startPos = position_;
    else p->startPos = Vec2();
    float a = degToRad(angle_ + angleVar_ * randomMinus1To1());
    if (emitterMode_ == kParticleModeGravity) {
        float s = speed_ + speedVar_ * randomMinus1To1();
        p->dir = Vec2(std::cos(a), std::sin(a)) * s;
        p->radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        p->tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
        // Replaces the start spin with the negated direction of travel in degrees: moving straight
        // up, (0, 1), gives -90. It is set once here, and deltaRotation still turns the particle
        // afterwards.
        if (rotationIsDir_) p->rotation = -std::atan2(p->dir.y, p->dir.x) * 180 / static_cast<float>(M_PI);
    } else {
        float startR = startRadius_ + startRadiusVar_ * randomMinus1To1();
        float endR = endRadius_ + endRadiusVar_ * randomMinus1To1();
        p->radius = startR;
        p->deltaRadius = endRadius_ == kParticleStartRadiusEqualToEndRadius ? 0 : per(endR - startR);
        p->angle = a;
        // Held in radians per second despite the field's name, as update adds it to an angle in
        // radians.
        p->degreesPerSecond = degToRad(rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1());
    }
}

// Ends emission only; live particles play out their remaining time in update.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    // Zero lifetime makes the next update retire these particles; until then they still count as
    // live. Going through particleAt reaches a subclass's own records too.
    for (unsigned i = 0; i < particleCount_; ++i) particleAt(i).timeToLive = 0;
}

void ParticleSystem::startSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::stepColor(Particle& p, float dt) {
    // No clamping is needed: both end colours were clamped at birth, and a particle is stepped
    // only while its lifetime lasts, so apart from rounding each channel stays between them.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float rate = 1.0f / emissionRate_;
        // Time is not saved up while the pool is full, so a freed slot does not release a burst of
        // overdue particles.
        if (particleCount_ < totalParticles_) emitCounter_ += dt;
        // At 50 per second, rate is 0.02: a 0.05 second frame emits two particles and carries 0.01
        // over to the next. New particles are also moved by this frame's full dt below.
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kParticleDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    Vec2 current;
    if (positionType_ == kParticlePositionTypeFree) current = convertToWorldSpace(Vec2());
    else if (positionType_ == kParticlePositionTypeRelative) current = position_;
    // A member, not a local, because updateQuadWithParticle reads it to know which particle it is
    // given.
    particleIdx_ = 0;
    while (particleIdx_ < particleCount_) {
        Particle& p = particleAt(particleIdx_);
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            if (emitterMode_ == kParticleModeGravity) {
                // The outward direction from the origin of the particle's own coordinates. The
                // tangential direction is this one turned 90 degrees: (1, 0) becomes (0, 1).
                Vec2 radial = p.pos.normalized();
                Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
                Vec2 accel = radial * p.radialAccel + tangential + gravity_;
                // Velocity changes first, so the position step already uses the new speed.
                p.dir += accel * dt;
                p.pos += p.dir * dt;
            } else {
                p.angle += p.degreesPerSecond * dt;
                p.radius += p.deltaRadius * dt;
                p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
            }
            stepColor(p, dt);
            p.size = std::max(0.0f, p.size + p.deltaSize * dt);
            p.rotation += p.deltaRotation * dt;
            Vec2 drawn = p.pos;
            // Takes back the emitter's movement since birth. If the emitter went from (0, 0) to
            // (10, 0), unrotated and unscaled, a particle at (3, 0) is drawn at (-7, 0) in the
            // system's space and so stays put in the world. Grouped particles skip this and move
            // along.
            if (positionType_ != kParticlePositionTypeGrouped) drawn = p.pos - (current - p.startPos);
            updateQuadWithParticle(&p, drawn);
            ++particleIdx_;
        } else {
            // The last live particle fills the gap, and the index stays put so that the moved one
            // is still updated this frame. This changes the order of the particles.
            if (particleIdx_ != particleCount_ - 1) moveParticle(particleIdx_, particleCount_ - 1);
            --particleCount_;
            // Requires that emission has ended, so an active system that is briefly empty between
            // two particles is not removed.
            if (particleCount_ == 0 && autoRemoveOnFinish_ && !active_) {
                unscheduleUpdate();
                if (parent_) parent_->removeChild(this, true);  // may free this system
                // No member may be touched after the removal, so this leaves at once and postStep
                // is not called.
                return;
            }
        }
    }
    // Runs once per update after all live particles are placed, even when none are left.
    postStep();
}

}  // namespace kite
