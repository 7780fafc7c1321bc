// Shared by the resource tests: a temporary device (files, cache, save
// database), the local resource server speaking the fixture tree, the
// packaged assets of the fixtures, a running scene, and the game thread's
// side of asynchronous requests (posted results drained on the test thread,
// then one engine frame).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/kite.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"

namespace restest {

// The posted results, then one frame; stepping until a condition holds (20 s).
using testing_support::PostQueue::step;
using testing_support::PostQueue::stepUntil;

const std::string& fixtures();  // MIVET_FIXTURES_DIR
// Bytes of a file of the served tree ("card/card_1001.png").
std::string served(const std::string& path);

class ResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::string cached(const std::string& name) const { return cache + "/" + name; }
    bool inCache(const std::string& name) const { return testing_support::exists(cached(name)); }
    // Requests the server logged for this path.
    size_t hits(const std::string& path) const;
    // The diagnostic log of this test's device ("DebugLog.txt"), and whether it holds text.
    std::string diagnostics() const;
    bool logged(const std::string& text) const { return diagnostics().find(text) != std::string::npos; }

    testing_support::TempDir device;
    std::string cache;
    devserver::Server server;
    devserver::World world{fixtures()};
    kite::Scene* scene = nullptr;
};

}  // namespace restest
