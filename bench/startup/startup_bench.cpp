// Launch to my page for a returning player with an empty cache, in-process
// against the local server on loopback, frames stepped as fast as they run
// (fixed step, the game thread draining the posted replies between
// frames): the session, the update check, the resource check, the title's
// Start, both download batches, the owned cards. Against it, the same
// resource files fetched by a bare libcurl easy handle in a loop over one
// connection: bare; storing each file durably on its own (a temporary file
// flushed to the disk, then renamed, the folder flushed); and storing each
// file whole without its flush, the batch flushed once at its end (one
// syncfs), as the cache's download batches store theirs. Counters: the
// files and bytes moved, the flushes of one launch (single files, whole
// file systems), and the process's peak resident size after the start-ups.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Animation/BusyIndicator.h"
#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/StartScene.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "android/AssetManager.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/FileUtils.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPIO.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/scene/ZPScene.h"

namespace {

const std::string kFixtures = MIVET_FIXTURES_DIR;

struct Run {
    std::vector<std::string> files;  // resource paths fetched with 200
    size_t bytes = 0;
    unsigned fileFlushes = 0;        // single files flushed to the disk
    unsigned fileSystemFlushes = 0;  // whole file systems flushed (a batch each)
};

devserver::Server* g_server = nullptr;
devserver::World* g_world = nullptr;
Run g_last;

bool isResourceFile(const std::string& path) {
    return path.compare(0, 11, "/resources/") == 0 && path.find(".json") == std::string::npos;
}

long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

void setUpProcess() {
    if (g_server) return;
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    ZP_android_install_file_lookup();
    testing_support::PostQueue::install();
    static android_asset::Manager* const package = android_asset::forFolder(kFixtures + "/resources-assets");
    ZP_android_io_set_asset_manager(package);
    kite::FileUtils::getInstance()->setAssetManagerProvider([] { return package; });
    g_server = new devserver::Server();
    g_world = new devserver::World(kFixtures);
    g_world->install(*g_server);
    g_server->start();
    gameData::Set_HostUrl(g_server->baseUrl());
    gameData::Set_HostResUrl(g_server->baseUrl());
}

zephraBase::ZPSceneBaseLayer* runningLayer() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

bool stepUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        testing_support::PostQueue::step();
    }
    return pred();
}

// One launch over a fresh device; false when it did not reach my page.
bool launchToMyPage(const std::string& dir) {
    zephraBase::IO::Directory::IMP::initialize(dir.c_str());
    HttpConnectionTestPeer::resetHttp();
    testing_support::PostQueue::drain();
    mivet::StartScene::resetStatics();
    testing_support::resetEngine();
    SSController::release();
    PrintMsg::closeLogFile();
    gameData::deleteInstance();
    g_server->clearRequests();

    HttpConnection::registerLogSender();
    BusyIndicator::install();
    AppDatabase::DB_SaveData();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::init();
    const unsigned fileFlushes = ZP_io_flush_count(false), fileSystemFlushes = ZP_io_flush_count(true);
    zephraBase::runFirstScene(zephraBase::ZPScene<mivet::StartScene>::scene());
    if (!stepUntil([] { return mivet::StartScene::_menu && mivet::StartScene::_menu->isVisible(); })) return false;
    static_cast<kite::MenuItem*>(mivet::StartScene::_menu->getChildren().front())->activate();
    const bool done = stepUntil([] { return runningLayer() && runningLayer()->describe() == "mivet::SceneMypage"; });

    g_last = Run();
    g_last.fileFlushes = ZP_io_flush_count(false) - fileFlushes;
    g_last.fileSystemFlushes = ZP_io_flush_count(true) - fileSystemFlushes;
    for (const devserver::Request& r : g_server->requests()) {
        if (!isResourceFile(r.path) || r.replyStatus != 200) continue;
        std::string file;
        g_last.files.push_back(r.path);
        if (g_world->resourceFile(r.path, file)) g_last.bytes += static_cast<size_t>(fileSize(file));
        else if (r.path.find("/resources/db/") == 0) g_last.bytes += static_cast<size_t>(fileSize(kFixtures + "/masterdb/" + devserver::World::kMasterDBName));
    }
    return done;
}

void BM_StartupToMyPage(benchmark::State& state) {
    setUpProcess();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = "/tmp/mivet-bench-startup-" + std::to_string(::getpid()) + "-" + std::to_string(n++);
        ::mkdir(dir.c_str(), 0755);
        state.ResumeTiming();
        if (!launchToMyPage(dir)) state.SkipWithError("my page not reached");
        state.PauseTiming();
        std::system(("rm -rf '" + dir + "'").c_str());
        state.ResumeTiming();
    }
    rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    state.counters["files"] = static_cast<double>(g_last.files.size());
    state.counters["bytes"] = static_cast<double>(g_last.bytes);
    state.counters["peak_rss_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    state.counters["file_flushes"] = static_cast<double>(g_last.fileFlushes);
    state.counters["fs_flushes"] = static_cast<double>(g_last.fileSystemFlushes);
}

size_t sink(char*, size_t size, size_t n, void* total) {
    *static_cast<size_t*>(total) += size * n;
    return size * n;
}

size_t keep(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// How the loop stores each file: not at all, durably on its own, or whole
// but flushed with the batch.
enum class Storing { None, FlushEach, FlushBatch };

// A temporary file, written (and flushed to the disk), renamed over the
// name (and the folder flushed).
void store(const std::string& dir, const std::string& name, const std::string& bytes, bool flush) {
    const std::string path = dir + "/" + name, tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && flush) ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), path.c_str());
    if (!flush) return;
    const int d = ::open(dir.c_str(), O_RDONLY);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
}

// Every file into a fresh folder, stored as asked.
void bareLoop(benchmark::State& state, Storing how) {
    const bool storing = how != Storing::None;
    setUpProcess();
    if (g_last.files.empty()) {
        state.SkipWithError("run BM_StartupToMyPage first (it names the files)");
        return;
    }
    const std::string base = g_server->baseUrl();
    size_t bytes = 0;
    int n = 0;
    for (auto _ : state) {
        const std::string dir = "/tmp/mivet-bench-curl-" + std::to_string(::getpid()) + "-" + std::to_string(n++);
        if (storing) ::mkdir(dir.c_str(), 0755);
        CURL* h = curl_easy_init();  // one handle: one connection, kept alive
        bytes = 0;
        std::string body;
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, storing ? &keep : &sink);
        if (storing) curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        else curl_easy_setopt(h, CURLOPT_WRITEDATA, &bytes);
        int i = 0;
        for (const std::string& path : g_last.files) {
            const std::string url = base + path.substr(1);
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            body.clear();
            curl_easy_perform(h);
            if (storing) {
                bytes += body.size();
                store(dir, std::to_string(i++), body, how == Storing::FlushEach);
            }
        }
        curl_easy_cleanup(h);
        if (how == Storing::FlushBatch) {
            const int d = ::open(dir.c_str(), O_RDONLY);
            if (d >= 0) {
                ::syncfs(d);
                ::close(d);
            }
        }
        if (storing) {
            state.PauseTiming();
            std::system(("rm -rf '" + dir + "'").c_str());
            state.ResumeTiming();
        }
    }
    state.counters["files"] = static_cast<double>(g_last.files.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_BareCurlLoop(benchmark::State& state) { bareLoop(state, Storing::None); }
void BM_BareCurlLoopStoringFiles(benchmark::State& state) { bareLoop(state, Storing::FlushEach); }
void BM_BareCurlLoopStoringFilesFlushedOnce(benchmark::State& state) { bareLoop(state, Storing::FlushBatch); }

}  // namespace

BENCHMARK(BM_StartupToMyPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareCurlLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareCurlLoopStoringFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareCurlLoopStoringFilesFlushedOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
