// The widgets' suites: a clean director at the fixed step, the fixed font
// metric, the widget pictures as the cache folder, and every button sound
// written into the same log as the callbacks so their order shows.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Widgets/WidgetSound.h"
#include "engine/EngineTestBase.h"

namespace widgets_test {

inline std::string fixtureDir() { return std::string(MIVET_FIXTURES_DIR) + "/widgets"; }

class WidgetTestBase : public engine_test::EngineTestBase {
protected:
    void SetUp() override {
        EngineTestBase::SetUp();
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([] { return fixtureDir(); });
        WidgetSound::setPlayer([this](int id) { log.push_back("se " + std::to_string(id)); });
    }
    void TearDown() override {
        WidgetSound::setPlayer(nullptr);
        EngineTestBase::TearDown();
    }
    void tap(int id, kite::Vec2 at) {
        touches()->touch(kite::TouchDispatcher::Began, id, at);
        touches()->touch(kite::TouchDispatcher::Ended, id, at);
    }
    std::vector<std::string> log;
};

// A callback target that writes its calls into the log.
class Recorder : public kite::Ref {
public:
    explicit Recorder(std::vector<std::string>* out, std::string name = "hit") : out_(out), name_(std::move(name)) {}
    void hit(kite::Ref* sender) {
        out_->push_back(name_);
        last = sender;
    }
    void call() { out_->push_back(name_); }
    kite::Ref* last = nullptr;

private:
    std::vector<std::string>* out_;
    std::string name_;
};

}  // namespace widgets_test
