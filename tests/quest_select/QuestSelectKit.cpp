/*
 * Drives quest select for the fixture's tests. SetUp fills the cache and starts the server before
 * a test enters the screen. Entering puts the scene on the director and keeps its layer in qs,
 * which the story helper reads, so a test enters first. The request helpers read the server's log,
 * which shows what the screen asked for.
 */
#include "QuestSelectKit.h"

#include "Common/AppDatabase.h"
#include "Graphic/ScriptLayer.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "engine/kite.h"

namespace quest_select {

void QuestSelectTest::SetUp() {
    KitTest::SetUp();
    for (const std::string& name : testing_support::listDir(kit_test::fixtures("quest_select/assets")))
        copy(kit_test::fixtures("quest_select/assets/" + name), name);
    serve();
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    gameData::getInstance()->userProfile.id = 1001;
}

void QuestSelectTest::TearDown() {
    qs = nullptr;
    KitTest::TearDown();
}

zephraBase::ZPSceneBaseLayer* QuestSelectTest::running() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}

SceneQuestSelect* QuestSelectTest::enter(int event) {
    if (!start(event)) return nullptr;
    EXPECT_TRUE(settle(qs)) << "no list was laid out";
    return qs;
}

// A negative event leaves eventId as it stands, so an earlier enter(5) still counts. Null comes
// back if another layer runs after the step.
SceneQuestSelect* QuestSelectTest::start(int event) {
    if (event >= 0) gameData::getInstance()->eventId = event;
    kite::Director* director = kite::Director::getInstance();
    // As the navigation unit replaces a screen: its calls are detached first.
    if (auto* old = dynamic_cast<SceneQuestSelect*>(running())) old->termScene();
    if (director->getRunningScene())
        director->replaceScene(zephraBase::ZPScene<SceneQuestSelect>::scene());
    else
        director->runWithScene(zephraBase::ZPScene<SceneQuestSelect>::scene());
    step();
    qs = dynamic_cast<SceneQuestSelect*>(running());
    EXPECT_NE(qs, nullptr);
    return qs;
}

// Needs a row 0, so an empty list never settles.
bool QuestSelectTest::settle(SceneQuestSelect* scene) {
    // A move clears the touch flag; the layout's end sets it again.
    if (!stepUntil([&] { return !scene->getListQueue() && scene->acceptsTouches() && scene->getRow(0); }))
        return false;
    frames(40);  // rows slide in for at most 0.2 + 0.02 x 5 seconds
    return true;
}

bool QuestSelectTest::playThroughStory(std::vector<std::string>* read) {
    for (int i = 0; i < 60 && qs->getStoryLayer(); ++i) {
        const std::string& text = qs->getStoryLayer()->messageText();
        // Only the last entry is compared: a message still up after a tap is added once, while A,
        // B, A gives three entries.
        if (read && !text.empty() && (read->empty() || read->back() != text)) read->push_back(text);
        tapAt(160, 240);
        frames(10);
    }
    return qs->getStoryLayer() == nullptr;
}

void QuestSelectTest::frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

size_t QuestSelectTest::requests(const std::string& path, const std::string& query) const {
    size_t n = 0;
    // An empty query matches only requests without one; "?event_id=1" is not counted.
    for (const devserver::Request& r : server->requests())
        if (r.path == path && r.query == query) ++n;
    return n;
}

std::vector<std::string> QuestSelectTest::listRequests() const {
    std::vector<std::string> out;
    // 13 and 12 are the prefixes' lengths. "/stages" must match whole, which keeps out
    // "/stages/100101/start.json".
    for (const devserver::Request& r : server->requests())
        if (r.path == "/stages" || r.path.compare(0, 13, "/middle_areas") == 0 || r.path.compare(0, 12, "/small_areas") == 0)
            out.push_back(r.target);
    return out;
}

}  // namespace quest_select
