/*
 * Drives the room's job screens for the tests as a player would, by touches and frames, and reads
 * back what the screen and the test server hold. SetUp fills the cache with the needed files,
 * openDeck goes from the jobs button through the offer list to the deck, and the entry and slot
 * helpers turn cards and places into points for drag. startJob then confirms the dialog, after
 * which advanceJob moves the job on in the server's world and posts lists the requests sent. The
 * deck is looked up by its tag on each use, so the helpers that need it work only while it is
 * open.
 */
#include "JobsKit.h"

#include "Scene/room/CardDragMenu.h"
#include "devserver/routes/Jobs.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "Widgets/ScrollViewMenu.h"

namespace jobs_test {

namespace {

// Flattens the tree: a file at dir/a/b.png lands as cache/b.png, so the names must differ across
// the subfolders.
void copyTree(const std::string& dir, const std::string& cache) {
    for (const std::string& name : testing_support::listDir(dir)) {
        const std::string path = dir + "/" + name;
        if (testing_support::isDirectory(path)) copyTree(path, cache);
        else testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
    }
}

}  // namespace

void JobsTest::SetUp() {
    RoomTest::SetUp();
    copyTree(kit_test::fixtures("jobs/files/assets"), cache);
    copyTree(kit_test::fixtures("jobs/files/resources/ini"), cache);
    // The decks' floating card and marker, the common backdrop.
    copyTree(kit_test::fixtures("decks/resources/ssp/image"), cache);
    copy(kit_test::fixtures("resources-assets/cmm_bg2.jpg"), "cmm_bg2.jpg");
}

// Steps the post queue until pred holds, for at most 20 seconds, so a screen that never gets there
// fails its test instead of hanging it.
bool JobsTest::until(const std::function<bool()>& pred) {
    return testing_support::PostQueue::stepUntil(pred, std::chrono::seconds(20));
}

void JobsTest::pressJobs() {
    pressButton(SceneMivvetRoom::kButtonJobs);
    until([&] { return room->getJobWait() == 0; });
    step();
}

// Null when there is no room, no child with the tag or a child of another type, since dynamic_cast
// passes a null pointer through.
mivetRoom::ArbeitDeck* JobsTest::deck() const {
    return room ? dynamic_cast<mivetRoom::ArbeitDeck*>(room->getChildByTag(SceneMivvetRoom::kTagJobDeck)) : nullptr;
}

mivetRoom::ArbeitDeck* JobsTest::openDeck(int jobId) {
    pressJobs();
    // All three are needed: the state, the list layer itself and the end of the fade, before the
    // list can be tapped.
    if (!until([&] { return room->getState() == SceneMivvetRoom::kStateJobList &&
                                room->getChildByTag(SceneMivvetRoom::kTagJobList) &&
                                !room->getChildByTag(SceneMivvetRoom::kTagFade); })) {
        ADD_FAILURE() << "no job list";
        return nullptr;
    }
    // The list shows the offers in the order of getJobOffers(), so the offer's index is also its
    // row; -1 means no such offer.
    int index = -1;
    for (size_t i = 0; i < room->getJobOffers().size(); ++i)
        if (room->getJobOffers()[i].id == jobId) index = static_cast<int>(i);
    kite::Node* layer = room->getChildByTag(SceneMivvetRoom::kTagJobList);
    auto* list = dynamic_cast<ScrollViewMenu*>(layer->getChildByTag(SceneMivvetRoom::kTagJobListView));
    if (index < 0 || !list) {
        ADD_FAILURE() << "no offer " << jobId;
        return nullptr;
    }
    // The tap goes to the middle of the row: a box at x 20 with width 100 is tapped at x 70.
    const kite::Rect box = list->getItemRect(index);
    tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    until([&] { return room->getState() == SceneMivvetRoom::kStateJobDeck; });
    step();
    return deck();
}

// The index counts the cards shown at the moment, so it has to be asked for again after the list
// changes. -1 means no deck or a card not shown.
int JobsTest::entryOf(int userFairyId) const {
    mivetRoom::ArbeitDeck* d = deck();
    if (!d) return -1;
    const std::vector<FairyCardInfo>& shown = d->getShownCards();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].userFairyId == userFairyId) return static_cast<int>(i);
    return -1;
}

kite::Vec2 JobsTest::entryPoint(int entry) const {
    kite::MenuItemSprite* item = deck() ? deck()->getListItem(entry) : nullptr;
    // A point off the screen stands for a missing entry, so a touch there meets nothing.
    if (!item || !item->getParent()) return {-100, -100};
    return item->getParent()->convertToWorldSpace(item->getPosition());
}

kite::Vec2 JobsTest::slotPoint(int slot) const {
    mivetRoom::CardDragMenu* m = deck() ? deck()->getDeckMenu(slot) : nullptr;
    kite::MenuItem* hit = m ? m->getItem(mivetRoom::CardDragMenu::ITEM_TYPE_HIT) : nullptr;
    if (!hit) return {-100, -100};
    // The item's position is relative to the menu, so the menu does the conversion to world
    // coordinates.
    return m->convertToWorldSpace(hit->getPosition());
}

void JobsTest::drag(const kite::Vec2& from, const kite::Vec2& to, int holdFrames) {
    touch(kite::TouchDispatcher::Began, from);
    // The finger rests before it moves, which lets a test choose between a short touch and a long
    // press.
    for (int i = 0; i < holdFrames; ++i) step();
    const int moves = 8;
    for (int k = 1; k <= moves; ++k) {
        // Eight equal steps with a frame after each: from x 0 to x 80 the finger passes 10, 20 and
        // so on, and the last move already lies on the target.
        touch(kite::TouchDispatcher::Moved, from + (to - from) * (static_cast<float>(k) / moves));
        step();
    }
    touch(kite::TouchDispatcher::Ended, to);
    step();
    step();
}

void JobsTest::tapItem(kite::Node* item) {
    ASSERT_NE(item, nullptr);
    tap(item->getParent()->convertToWorldSpace(item->getPosition()));
    step();
}

void JobsTest::startJob() {
    ASSERT_NE(deck(), nullptr);
    tapItem(deck()->getDecideButton());
    until([&] { return room->getChildByTag(mivetRoom::CardDragLayer::kTagMessageDim) != nullptr; });
    for (int i = 0; i < 20; ++i) step();  // the dialog slides in
    kite::Node* dim = room->getChildByTag(mivetRoom::CardDragLayer::kTagMessageDim);
    kite::Node* content = dim ? dim->getChildByTag(mivetRoom::CardDragLayer::kTagDialog) : nullptr;
    // Stays null if the dialog or its start button does not appear, and tapItem then reports the
    // failure.
    kite::Node* start = nullptr;
    if (content)
        for (kite::Node* c : content->getChildren())
            if (c && c->isMenu() && c->getChildByTag(mivetRoom::ArbeitDeck::kTagStart))
                start = c->getChildByTag(mivetRoom::ArbeitDeck::kTagStart);
    tapItem(start);
}

void JobsTest::advanceJob(long long seconds) {
    // The world is shared with the server, so its lock is held for as long as the job is being
    // changed.
    std::lock_guard<std::mutex> hold(world->lock());
    devserver::advanceJob(*world, seconds);
}

std::vector<std::string> JobsTest::posts(const std::string& prefix) const {
    std::vector<std::string> out;
    // Only the beginning of the path has to match. Each result is the path, a space and the body,
    // in the order in which the server lists them.
    for (const devserver::Request& r : server->requests())
        if (r.method == "POST" && r.path.compare(0, prefix.size(), prefix) == 0) out.push_back(r.path + " " + r.body);
    return out;
}

}  // namespace jobs_test
