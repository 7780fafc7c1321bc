/*
 * Runs the bath screen inside a test: it fills the cache with fixture files, starts sound, master
 * data, database and the local server, then enters the screen and steps it frame by frame. The
 * waiting helpers all go through framesUntil, which moves the clock with each frame and does not
 * count frames spent waiting on the server. They compare the running screen with the stored bath
 * pointer to notice that the bath has been left. The remaining helpers read the balloon's texts
 * and the server's recorded requests, or change the bath's configuration on the server.
 */
#include "BathKit.h"

#include <chrono>
#include <functional>

#include "Common/AppDatabase.h"
#include "Common/MasterData.h"
#include "Manager/AppSoundPlayer.h"
#include "android/AudioTesting.h"
#include "engine/LabelTTF.h"
#include "engine/kite.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace bath_test {

using mivet::SceneBathRoom;

namespace {

// The tree is flattened: subfolders are walked but every file lands directly in the cache under
// its bare name, so two files of the same name end up at one path.
void copyTree(const std::string& dir, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache);
        else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

}  // namespace

// The base set-up has to come first. When one of the assertions here fails, the rest is skipped
// and the test body does not run, though TearDown still does.
void BathTest::SetUp() {
    KitTest::SetUp();
    // What the package ships and the layout the start-up downloads; the
    // script's pictures and voices come from the server.
    copyTree(kit_test::fixtures("bath/files/assets"), cache);
    copyTree(kit_test::fixtures("bath/files/resources/ini"), cache);
    copyTree(kit_test::fixtures("room/files/assets"), cache);
    copyTree(kit_test::fixtures("room/files/resources/ini"), cache);
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("ssd")))
        if (name[0] != '.' && !testing_support::isDirectory(kit_test::fixtures("ssd/" + name)))
            copy(kit_test::fixtures("ssd/" + name), name);
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    android_audio::testing::clearFailures();
    android_audio::testing::setDefaultDurationMs(600000);  // voices end when the test says
    // Ended before it is started, so each test begins with a fresh player.
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    ASSERT_GT(MasterData::Set_MasterTable(), 0);
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    serve();
    // A fixed seed makes the drand48 family give the same numbers in every run.
    srand48(7);
}

// The bath pointer does not own the screen, so it is dropped before the base class takes things
// down.
void BathTest::TearDown() {
    bath = nullptr;
    AppSoundPlayer::term();
    KitTest::TearDown();
}

// Null when there is no running scene or when it holds some other screen, which lets callers
// compare the result with the stored pointer.
mivet::SceneBathRoom* BathTest::running() const {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? dynamic_cast<mivet::SceneBathRoom*>(holder->getLayer()) : nullptr;
}

bool BathTest::on(SceneId id) const {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return SceneRoutes::isScreen(id, holder ? holder->getLayer() : nullptr);
}

mivet::SceneBathRoom* BathTest::enter() {
    kite::Director* director = kite::Director::getInstance();
    // As the room leaves for it: the running screen ends (its termScene) and the bath replaces it.
    if (director->getRunningScene())
        SceneRoutes::replace(SceneId::BathRoom);
    else
        director->runWithScene(zephraBase::ZPScene<mivet::SceneBathRoom>::scene());
    // The running screen is asked for only after a step, once the change of scene has had a frame
    // to happen.
    step();
    bath = running();
    return bath;
}

mivet::SceneBathRoom* BathTest::enterStage() {
    mivet::SceneBathRoom* b = enter();
    if (!b) return nullptr;
    const bool built = stepUntil([&] { return b->getMode() == mivet::SceneBathRoom::kModeMain; });
    // A failure is recorded and null returned, because a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(built) << "the stage was never built (mode " << b->getMode() << ")";
    return built ? b : nullptr;
}

void BathTest::frame() {
    // The clock moves before the step, so the frame already sees the new time.
    advanceClock(1.0 / 60);
    step();
}

bool BathTest::waitingOnServer() const {
    if (!bath || running() != bath) return false;
    // The phase counts only in the main mode; in any other mode the screen is taken to be loading.
    const int phase = bath->getPhase();
    return bath->getMode() != SceneBathRoom::kModeMain || phase == 7 || phase == 8;
}

bool BathTest::framesUntil(const std::function<bool()>& pred, int limit) {
    // Frames spent waiting on the server's replies and files do not count
    // (a loaded machine answers late), up to a minute of them.
    const auto start = std::chrono::steady_clock::now();
    // The condition is tested before each frame and once more after the last. Whether a frame
    // counts is decided before it runs. The minute is real time since the call began, looked at
    // only on waiting frames, so a limit of 600 is 10 seconds of clock time plus the waiting.
    for (int counted = 0; counted < limit;) {
        if (pred()) return true;
        const bool waiting = waitingOnServer();
        frame();
        if (!waiting) ++counted;
        else if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
    }
    return pred();
}

bool BathTest::untilPhase(int phase, int limit) {
    // The screen is compared first, so a bath that has been replaced is not asked for its phase.
    return framesUntil([&] { return running() == bath && bath->getPhase() == phase; }, limit);
}

bool BathTest::untilBoxOpened() {
    return framesUntil([&] { return bath->isBoxOpened(); }, 600);
}

void BathTest::touchAnywhere() {
    tap({160, 300});
    frame();
}

// Any missing link, from the bath down to the label, gives "", so an empty result does not tell an
// empty text from a missing balloon.
static std::string labelIn(const mivet::SceneBathRoom* bath, int tag) {
    kite::Node* layer = bath ? bath->getMessageLayer() : nullptr;
    kite::Node* balloon = layer ? layer->getChildByTag(mivet::SceneBathRoom::kTagBalloon) : nullptr;
    auto* label = balloon ? dynamic_cast<kite::LabelTTF*>(balloon->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : "";
}

std::string BathTest::balloonText() const { return labelIn(bath, mivet::SceneBathRoom::kTagText); }
std::string BathTest::balloonName() const { return labelIn(bath, mivet::SceneBathRoom::kTagName); }

// Leaving the bath also ends the wait, and the check after it turns that into false. The phase is
// tested before the tap, so no further tap is sent once it is reached.
bool BathTest::touchThrough(int phase, int limit) {
    return framesUntil(
        [&] {
            if (running() != bath) return true;
            if (bath->getPhase() == phase) return true;
            if (bath->isBoxOpened() || bath->getPhase() >= 12) tap({160, 300});
            return false;
        },
        limit) && running() == bath && bath->getPhase() == phase;
}

std::vector<picojson::object> BathTest::finishes() const {
    std::vector<picojson::object> out;
    for (const devserver::Request& r : server->requests())
        if (r.method == "POST" && r.path == "/baths/finish") out.push_back(JSON::JSONParse(r.body.c_str()));
    return out;
}

size_t BathTest::requestsFor(const std::string& path) const {
    size_t n = 0;
    for (const devserver::Request& r : server->requests())
        if (r.path == path) ++n;
    return n;
}

void BathTest::setSection(const std::string& key, const std::string& json) {
    picojson::value v;
    // The parser returns an error text, empty on success. Bad JSON leaves here before the server's
    // configuration is touched.
    ASSERT_TRUE(picojson::parse(v, json).empty()) << json;
    withBath([&](devserver::World::BathState& b) { b.config[key] = v; });
}

}  // namespace bath_test
