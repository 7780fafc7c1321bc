// The common start of the engine's test suites: a clean director at the
// fixed 1/60 s step and content scale 2, an empty texture cache, no cache
// folder or assets unless a test sets them, and the fixed font metric.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/kite.h"
#include "support/TestSupport.h"

namespace engine_test {

class EngineTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([] { return std::string(); });
        kite::FileUtils::getInstance()->setAssetManagerProvider([] { return static_cast<android_asset::Manager*>(nullptr); });
        kite::TextureCache::getInstance()->removeAllTextures();
        kite::FontMetrics::getInstance()->useFixedMetric();
    }
    void TearDown() override {
        testing_support::resetEngine();
        kite::TextureCache::getInstance()->removeAllTextures();
        kite::FontMetrics::getInstance()->useFixedMetric();
    }
    // A running scene, entered.
    kite::Scene* runScene() {
        kite::Scene* s = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(s);
        testing_support::frames(1);
        return s;
    }
    static std::string image(const char* name) { return std::string(MIVET_FIXTURES_DIR) + "/images/" + name; }
    static kite::TouchDispatcher* touches() { return kite::Director::getInstance()->getTouchDispatcher(); }
    static const kite::DrawList& drawn() { return kite::Director::getInstance()->getDrawList(); }
};

}  // namespace engine_test
