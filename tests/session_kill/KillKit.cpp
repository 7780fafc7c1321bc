/*
 * Plays touch scripts in a separate device process and gathers what each run left behind. Both
 * ways of running go through launch(), which makes the script's control calls, builds the
 * arguments and notes how long the server's log is; the process then runs, and finish() reads its
 * pictures and cuts its own requests out of the log. The data folder, the server and its world
 * carry over from one run to the next, so a second run meets what the first one saved.
 */
#include "KillKit.h"

#include <algorithm>
#include <cstring>

#include "Common/gameData.h"
#include "support/TouchRun.h"
#include "zephra/base/io/ZPDirectory.h"

namespace session_kill {

namespace {

std::string touchesFile(const std::string& script) {
    return std::string(MIVET_FIXTURES_DIR) + "/touches/" + script + ".touches";
}

// "003-mivet.SceneQuest.png" -> "mivet.SceneQuest"
std::vector<std::string> screensIn(const std::string& dir) {
    std::vector<std::string> names = testing_support::listDir(dir);
    // The zero-padded number in front makes name order the order in which the screens were
    // reached.
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (const std::string& n : names) {
        // Nine is the shortest name that fits: three digits, a dash, one character and ".png". The
        // size is tested first because n[3] and the size arithmetic rely on it.
        if (n.size() < 9 || n[3] != '-' || n.compare(n.size() - 4, 4, ".png") != 0 ||
            !std::all_of(n.begin(), n.begin() + 3, ::isdigit))
            continue;
        out.push_back(n.substr(4, n.size() - 8));
    }
    return out;
}

}  // namespace

bool DeviceRun::reached(const std::string& sceneClass) const {
    return std::find(screens.begin(), screens.end(), sceneClass) != screens.end();
}

std::vector<std::string> DeviceRun::calls(const std::string& part) const {
    std::vector<std::string> out;
    for (const devserver::Request& q : requests)
        if (q.path.find(part) != std::string::npos)
            out.push_back(q.method + " " + q.path + " " + std::to_string(q.replyStatus));
    return out;
}

void KillTest::SetUp() {
    world.install(server);
    ASSERT_TRUE(server.start());
}

void KillTest::TearDown() { server.stop(); }

KillTest::Launch KillTest::launch(const std::string& script) {
    Launch l;
    // A new number for each run keeps a killed run's pictures and log apart from those of the
    // restart.
    const std::string n = std::to_string(++runs_);
    l.screens = tmp.file("screens" + n);
    log_ = tmp.file("run" + n + ".log");
    const testing_support::TouchRun run = testing_support::readTouchRun(touchesFile(script));
    EXPECT_TRUE(run.found) << "no script " << script;
    for (const std::string& path : run.controls) EXPECT_TRUE(testing_support::getControl(server, path)) << path;
    l.args = {MIVET_HOST_BIN, "--data", device, "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
              "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches", touchesFile(script),
              "--frames", "400000", "--screenshots", l.screens};
    l.args.insert(l.args.end(), run.hostArgs.begin(), run.hostArgs.end());
    // Read after the control calls, so that whatever they add to the log is not counted as the
    // device's.
    l.firstRequest = server.requestCount();
    return l;
}

DeviceRun KillTest::finish(const Launch& l, const std::string& output) const {
    DeviceRun r;
    r.output = output;
    r.screens = screensIn(l.screens);
    const std::vector<devserver::Request> all = server.requests();
    // With 12 requests logged at launch and 20 now, the run gets entries 12 to 19. The min keeps
    // the start within the log.
    r.requests.assign(all.begin() + static_cast<long>(std::min(l.firstRequest, all.size())), all.end());
    return r;
}

DeviceRun KillTest::killWhen(const std::string& script, const std::function<bool()>& point) {
    const Launch l = launch(script);
    const testing_support::KilledRun k = testing_support::runProgramKilled(l.args, log_, point, testing_support::kPatience);
    DeviceRun r = finish(l, k.output);
    r.killed = k.killed;
    return r;
}

DeviceRun KillTest::play(const std::string& script) {
    const Launch l = launch(script);
    const testing_support::ProgramRun p = testing_support::runProgram(l.args, log_);
    DeviceRun r = finish(l, p.output);
    r.status = p.status;
    return r;
}

std::string KillTest::outputSoFar() const { return log_.empty() ? std::string() : testing_support::readFile(log_); }

int KillTest::restoreState() const {
    const std::string bytes = testing_support::readFile(device + "/Documents/" + gameData::kRestoreStateFile);
    int32_t state = 0;
    // A file shorter than four bytes counts as state 0, so a poll that meets one just goes on
    // waiting.
    if (bytes.size() >= sizeof state) std::memcpy(&state, bytes.data(), sizeof state);
    return state;
}

QuestRecord KillTest::questRecord() const {
    QuestRecord r;
    zephraBase::IO::Directory::IMP::initialize(device.c_str());
    gameData* gd = gameData::getInstance();
    // gameData is one object for the whole test process, unlike a restarted device's, so the flag
    // is cleared before each load.
    gd->resumeStored = false;
    if (!gd->Load_QuestData()) return r;
    const QuestInfo_& q = gd->questResume;
    r.read = true;
    r.stage = q.stageId;
    r.routes = q.routeCount;
    // The count comes from the file, so reading stops at the array's size; routes still keeps the
    // count as stored.
    for (int i = 0; i < q.routeCount && i < QuestInfo_::kMaxRoutes; ++i) r.chips.push_back(q.routeA[i]);
    if (q.routeCount > 0 && q.routeCount <= QuestInfo_::kMaxRoutes) {
        r.x = q.routeB[q.routeCount - 1];
        r.y = q.routeC[q.routeCount - 1];
    }
    return r;
}

}  // namespace session_kill
