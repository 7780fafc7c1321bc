// A download batch killed at random points leaves only whole files: each
// round a child process starts the local resource server and a download
// layer over a fresh cache with some 150 files and reports each file the
// layer has stored; the parent kills it (SIGKILL, as the system ends an
// app) after a random number of them and a random fraction of a
// millisecond, and then finds every file of the cache under its name
// either absent or exactly the server's bytes (a temporary beside it may
// be left), every reported one among them. One child runs to the end first
// and leaves every file whole.
//
// The parent only forks, waits and reads files: no thread of the game runs
// in it, so every child starts from a clean process image.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "ResourceTestKit.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"

using restest::fixtures;
using testing_support::listDir;
using testing_support::readFile;

namespace {

struct File {
    int type;
    std::string dir;  // below resources/
    std::string name;
};

// The batch: every served card picture and layout.
std::vector<File> batch() {
    std::vector<File> files;
    const struct {
        int type;
        const char* dir;
    } kinds[] = {{RESOURCE_TYPE_CARD, "card"}, {RESOURCE_TYPE_INI, "ini"}};
    for (const auto& k : kinds)
        for (const std::string& name : listDir(fixtures() + "/resources/" + k.dir))
            if (name.size() <= static_cast<size_t>(ResourcesDownloadLayer::kMaxName)) files.push_back({k.type, k.dir, name});
    return files;
}

// The child: the batch over a fresh cache in dir; one byte on `progress`
// for each file the layer has stored, exit 0 when it is done.
[[noreturn]] void runBatch(const std::string& dir, const std::vector<File>& files, int progress) {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::PostQueue::install();
    PrintMsg::closeLogFile();
    if (!zephraBase::IO::Directory::IMP::initialize(dir.c_str())) _exit(10);
    devserver::Server server;
    devserver::World world(fixtures());
    world.install(server);
    if (!server.start()) _exit(11);
    gameData::Set_HostResUrl(server.baseUrl());
    HttpConnectionTestPeer::resetHttp();
    testing_support::resetEngine();
    kite::Scene* scene = kite::Scene::create();
    kite::Director::getInstance()->runWithScene(scene);
    testing_support::frames(1);
    r4MessageManager::Load_DB();
    auto* layer = new ResourcesDownloadLayer();
    layer->create(4);
    for (const File& f : files) layer->Add_QueueRequest(f.type, f.name.c_str());
    layer->start();
    scene->addChild(layer, 10);
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
    int told = 0;
    while (layer->checkEnd() != DownloadQueueState_Done) {
        if (layer->checkEnd() == DownloadQueueState_Cancelled || std::chrono::steady_clock::now() > deadline) _exit(13);
        testing_support::PostQueue::step();
        for (; told < layer->getFetchedCount(); ++told)
            if (::write(progress, "f", 1) != 1) _exit(12);
    }
    _exit(0);
}

struct Round {
    int exitCode = -1;  // the child's, 128 + signal when killed
    int reported = 0;   // files the child said were stored before the kill
};

// Forks a child running the batch in dir; kills it once it has reported
// killAfter files and a further delay has passed (never when negative).
Round runChild(const std::string& dir, const std::vector<File>& files, int killAfter,
               std::chrono::microseconds delay) {
    Round r;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        runBatch(dir, files, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char c = 0;
    while ((killAfter < 0 || r.reported < killAfter) && ::read(pipeFds[0], &c, 1) == 1) ++r.reported;
    if (killAfter >= 0 && r.reported == killAfter) {
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// How many files of the batch stand whole in the cache; a file that is
// there but not the server's bytes fails the test.
int wholeFiles(const std::string& cache, const std::vector<File>& files) {
    int whole = 0;
    for (const File& f : files) {
        const std::string path = cache + "/" + f.name;
        if (!testing_support::exists(path)) continue;
        const std::string got = readFile(path);
        EXPECT_EQ(got, readFile(fixtures() + "/resources/" + f.dir + "/" + f.name)) << f.name << " is not whole";
        ++whole;
    }
    // Anything else in the cache (the layer's own animations, fetched on
    // the spot) is whole as well.
    for (const std::string& name : listDir(cache)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) continue;
        bool inBatch = false;
        for (const File& f : files) inBatch = inBatch || f.name == name;
        if (inBatch) continue;
        bool served = false;
        for (const char* dir : {"ssp/data", "ssp/image", "chibi"}) {
            const std::string source = fixtures() + "/resources/" + dir + "/" + name;
            if (!testing_support::exists(source)) continue;
            served = true;
            EXPECT_EQ(readFile(cache + "/" + name), readFile(source)) << name << " is not whole";
        }
        EXPECT_TRUE(served) << "unexpected file " << name;
    }
    return whole;
}

}  // namespace

TEST(DownloadKill, ABatchKilledAtAnyPointLeavesOnlyWholeFiles) {
    const std::vector<File> files = batch();
    ASSERT_GT(files.size(), 100u);
    const int n = static_cast<int>(files.size());

    testing_support::TempDir first;
    const Round full = runChild(first.path(), files, -1, std::chrono::microseconds(0));
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_EQ(full.reported, n);
    EXPECT_EQ(wholeFiles(first.path() + "/Cache", files), n);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> after(0, n - 1);
    std::uniform_int_distribution<int> micros(0, 1000);
    for (int round = 0; round < 16; ++round) {
        testing_support::TempDir dir;
        const int k = after(random);
        const std::chrono::microseconds delay(micros(random));
        SCOPED_TRACE("killed after " + std::to_string(k) + " files and " + std::to_string(delay.count()) + " us");
        const Round r = runChild(dir.path(), files, k, delay);
        ASSERT_EQ(r.reported, k);
        const int whole = wholeFiles(dir.path() + "/Cache", files);
        EXPECT_GE(whole, k) << "a file the layer had stored is missing";
        EXPECT_TRUE(r.exitCode == 128 + SIGKILL || (r.exitCode == 0 && whole == n)) << r.exitCode;
    }
}
