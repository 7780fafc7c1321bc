// The three-colour particles: start to middle over the first half of life,
// middle to end over the second, the middle colour read from the file.
#include <gtest/gtest.h>

#include <string>

#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/graphics/ZPParticleSystem.h"

using kite::Color4F;
using zephraBase::ZPParticleSystem;

namespace {

// One particle living 2 s, no emission of its own, no variance: red, then
// green at half-life, then transparent blue.
std::string particleFile(const char* extra = "") {
    return std::string(
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>1</integer>"
               "<key>particleLifespan</key><real>2</real>"
               "<key>duration</key><real>-1</real>"
               "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>"
               "<key>middleColorGreen</key><real>1</real><key>middleColorAlpha</key><real>1</real>"
               "<key>finishColorBlue</key><real>1</real>"
               "<key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>8</real>") +
           extra + "</dict></plist>";
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        kite::ParticleSystem::setRandomSeed(11);
    }
    // A frame drains the autorelease pool: the systems made here are freed.
    void TearDown() override { testing_support::frames(1); }
    ZPParticleSystem* load(const std::string& text) {
        testing_support::writeFile(dir_.file("glow.plist"), text);
        ZPParticleSystem* fx = ZPParticleSystem::create(dir_.file("glow.plist"));
        if (fx) fx->setEmissionRate(0);  // the test adds its particle itself
        return fx;
    }
    testing_support::TempDir dir_;
};

void expectColor(const Color4F& got, const Color4F& want, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << where;
    EXPECT_NEAR(got.g, want.g, 1e-4) << where;
    EXPECT_NEAR(got.b, want.b, 1e-4) << where;
    EXPECT_NEAR(got.a, want.a, 1e-4) << where;
}

TEST_F(ParticleSystemTest, AParticlePassesThroughTheMiddleColourAtHalfLife) {
    ZPParticleSystem* fx = load(particleFile());
    ASSERT_NE(fx, nullptr);
    expectColor(fx->getMiddleColor(), Color4F(0, 1, 0, 1), "from the file");
    ASSERT_TRUE(fx->addParticle());
    // Elapsed time after each step of 0.25 s, and the colour drawn then.
    struct Case {
        float elapsed;
        Color4F color;
    };
    const Case cases[] = {
        {0.25f, Color4F(0.75f, 0.25f, 0, 1)},        // start of life: leaving red
        {0.75f, Color4F(0.25f, 0.75f, 0, 1)},
        {1.00f, Color4F(0, 1, 0, 1)},                // half-life: the middle colour
        {1.25f, Color4F(0, 0.75f, 0.25f, 0.75f)},    // second half: from green exactly
        {1.75f, Color4F(0, 0.25f, 0.75f, 0.25f)},    // end of life: toward transparent blue
    };
    float elapsed = 0;
    for (const Case& c : cases) {
        while (elapsed + 1e-6f < c.elapsed) {
            fx->update(0.25f);
            elapsed += 0.25f;
        }
        ASSERT_EQ(fx->getParticleCount(), 1u) << c.elapsed;
        expectColor(fx->getQuads()[0].color, c.color, "at " + std::to_string(c.elapsed) + " s");
    }
    fx->update(0.5f);  // past its life
    EXPECT_EQ(fx->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, TheMiddleVarianceIsTheStartVarianceAndUnreadableFilesGiveNothing) {
    ZPParticleSystem* fx = load(particleFile(
        "<key>startColorVarianceRed</key><real>0.5</real><key>startColorVarianceAlpha</key><real>0.25</real>"));
    ASSERT_NE(fx, nullptr);
    expectColor(fx->getMiddleColorVar(), Color4F(0.5f, 0, 0, 0.25f), "variance");
    // Every particle's colours stay in 0..1 whatever the variance draws.
    fx->setMiddleColorVar(Color4F(1, 1, 1, 1));
    for (int i = 0; i < 20; ++i) {
        fx->resetSystem();
        fx->update(0.01f);
        ASSERT_TRUE(fx->addParticle());
        for (int k = 0; k < 6; ++k) fx->update(0.25f);  // 1.5 s: the second half
        const Color4F& c = fx->getQuads()[0].color;
        EXPECT_TRUE(c.g >= -1e-4 && c.g <= 1 + 1e-4) << c.g;
    }
    for (const char* junk : {"not a list", "<plist><dict><key>maxParticles</key><integer>20000</integer></dict></plist>"})
        EXPECT_EQ(load(junk), nullptr) << junk;
}

}  // namespace
