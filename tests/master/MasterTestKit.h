// Shared by the master-data tests: a fresh application directory per test,
// a clean game state, the fixture master database in the cache, and the
// diagnostic log as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "engine/MessageBox.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace mastertest {

inline std::string fixture(const std::string& relative) {
    return std::string(MIVET_FIXTURES_DIR) + "/" + relative;
}

class MasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        cache = zephraBase::IO::Directory::getCacheDirectory();
        documents = zephraBase::IO::Directory::getDocumentsDirectory();
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
        kite::MessageBoxRecorder::getInstance()->clear();
        r4MessageManager::Load_DB();  // forget an earlier test's texts
        clearLog();
    }
    void TearDown() override {
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
    }

    // The fixture master database as the cache's master file, texts loaded.
    void installMaster() {
        testing_support::writeFile(AppDatabase::Get_MasterDBPath(),
                                   testing_support::readFile(fixture("masterdb/chibichara_mot_smile_gf_anim.ssd")));
        r4MessageManager::Load_DB();
        clearLog();
    }
    void copyToCache(const std::string& fixtureFile, const std::string& name) {
        testing_support::writeFile(cache + "/" + name, testing_support::readFile(fixture(fixtureFile)));
    }
    void clearLog() {
        PrintMsg::closeLogFile();
        std::remove((documents + "/DebugLog.txt").c_str());
    }
    std::string log() const {
        std::string path = documents + "/DebugLog.txt";
        return testing_support::exists(path) ? testing_support::readFile(path) : std::string();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    testing_support::TempDir dir;
    std::string cache, documents;
};

}  // namespace mastertest
