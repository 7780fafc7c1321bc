// The presentation suites: a clean director at the fixed 1/60 s step, a
// fresh application directory (so the diagnostic log and the resource
// cache are the test's own), pictures made in memory under the names the
// widgets ask for, and the diagnostic log as text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "engine/EngineTestBase.h"
#include "engine/Image.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace presentation_test {

class PresentationTest : public engine_test::EngineTestBase {
protected:
    void SetUp() override {
        EngineTestBase::SetUp();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        documents = zephraBase::IO::Directory::getDocumentsDirectory();
        cache = zephraBase::IO::Directory::getCacheDirectory();
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
    }
    void TearDown() override {
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
        EngineTestBase::TearDown();
    }
    // A plain picture of w x h pixels known to the texture cache as `name`.
    static void picture(const char* name, int w, int h) {
        auto* image = new kite::Image();
        bool made = image->initWithColor(w, h, 255, 255, 255, 255) &&
                    kite::TextureCache::getInstance()->addUIImage(image, name) != nullptr;
        image->release();
        ASSERT_TRUE(made) << name;
    }
    std::string log() const {
        PrintMsg::closeLogFile();
        std::string path = documents + "/DebugLog.txt";
        return testing_support::exists(path) ? testing_support::readFile(path) : std::string();
    }
    static int occurrences(const std::string& text, const std::string& needle) {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
        return n;
    }

    testing_support::TempDir dir;
    std::string documents, cache;
};

}  // namespace presentation_test
