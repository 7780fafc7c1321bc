// The download queue layer against the local resource server over a
// temporary cache: the queue rules and the ring's bounds, the empty queue,
// the gauge and percentage, the retry dialog with Retry and Cancel, the
// blocking mode's switch to asynchronous fetches, silent retries, cut
// bodies, and a layer deleted while its fetch is in flight.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Animation/SSPlayer.h"
#include "Http/HttpConnection.h"
#include "ResourceTestKit.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "support/HttpConnectionTestPeer.h"
#include "zephra/base/io/ZPIO.h"

using restest::served;
using restest::step;
using restest::stepUntil;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Drives one ResourcesDownloadLayer at a time and reads its progress from checkEnd(): 0 before
// create(), 1 idle or asking the player, 2 started and between files, 3 fetch in flight, 4 done, 5
// cancelled. A test makes a layer in some mode, queues names, sets faults or blocks a save, calls
// start() and steps frames until a state or dialog appears. It then compares the cache with the
// served files and counts the server's hits. The fixture holds the layer by raw pointer, and
// TearDown drops it before the base fixture's own teardown.
class DownloadLayer : public restest::ResourceTest {
protected:
    void TearDown() override {
        drop();
        restest::ResourceTest::TearDown();
    }
    // Leaves the layer created but not started, so a test can still queue names and set faults.
    // The pointer is overwritten without a look at the old one, so a second make() in one test
    // needs drop() first.
    ResourcesDownloadLayer* make(int mode) {
        layer = new ResourcesDownloadLayer();
        layer->create(mode);
        scene->addChild(layer, 10);
        return layer;
    }
    // The layer is still used after its release(), so that call does not end its life; the delete
    // does. Clearing the pointer lets TearDown call this again after a test has already dropped
    // its layer.
    void drop() {
        if (!layer) return;
        layer->release();
        layer->removeFromParentAndCleanup(true);
        delete layer;
        layer = nullptr;
    }
    // True for either end, 4 or 5, so a caller that needs to know which one checks checkEnd()
    // afterwards.
    bool waitEnd() {
        return stepUntil([this] { return layer->checkEnd() == 4 || layer->checkEnd() == 5; });
    }
    // Looked up by tag on each call; null means that no dialog is up at this moment.
    kite::Node* dialog() const { return layer->getChildByTag(ResourcesDownloadLayer::kTagDialog); }
    // Presses a dialog button through its menu item and lets the closing run.
    void press(int index) {
        kite::Node* window = dialog();
        ASSERT_NE(window, nullptr);
        window->retain();  // so a new dialog cannot take its address
        kite::Node* menu = window->getChildByTag(ResourcesDownloadLayer::kTagDialogMenu);
        ASSERT_NE(menu, nullptr);
        // Child 0 is Cancel and child 1 is Retry; the count check keeps the index below in range.
        ASSERT_EQ(menu->getChildren().size(), 2u);
        auto* item = dynamic_cast<kite::MenuItem*>(menu->getChildren()[static_cast<size_t>(index)]);
        ASSERT_NE(item, nullptr);
        item->activate();
        item->activate();  // a second tap while it closes changes nothing
        // Waits for this window to go, not for there to be none: after Retry a file that fails
        // again may already have brought up a new dialog.
        bool closed = stepUntil([&] { return dialog() != window; });
        window->release();
        ASSERT_TRUE(closed);
    }
    // A folder where the save's temporary file would go makes the save fail.
    std::string blockSave(const std::string& name) {
        std::string blocker = cached(name + ".tmp");
        ::mkdir(blocker.c_str(), 0755);
        // A folder with something in it cannot be taken away by a plain remove(), so the blocker
        // stands until a test empties it first.
        writeFile(blocker + "/x", "x");
        return blocker;
    }
    ResourcesDownloadLayer* layer = nullptr;
};

TEST_F(DownloadLayer, QueueRules) {
    // Neither created nor put on a scene: queueing needs neither, so the rules are tested without
    // any fetch.
    ResourcesDownloadLayer q;
    writeFile(cached("have.png"), "x");
    // 63 characters is the longest name accepted; the 64 tried after the table show the other side
    // of the limit.
    const std::string longest(63, 'n');
    // The rows run in order on one queue, so their order matters: the second a.png of type 1 is a
    // duplicate only because the first was taken. A slash is accepted for type 0 but refused for
    // type 1.
    struct Row {
        int type;
        const char* name;
        bool queued;
    } rows[] = {
        {1, nullptr, false},       {1, "", false},
        {1, "have.png", false},    // cached
        {1, "a.png", true},        {1, "a.png", false},  // same name, same type
        {2, "a.png", true},        // same name, another type
        {0, "tutorial/guide.png", true},
        {1, "../a.png", false},    {1, "a/b.png", false},
        {1, longest.c_str(), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        EXPECT_EQ(q.Add_QueueRequest(r.type, r.name), r.queued);
    }
    const std::string tooLong(64, 'n');
    EXPECT_FALSE(q.Add_QueueRequest(1, tooLong.c_str()));  // refused, not cut
    // Four of the ten rows are queued, at indices 0 to 3: a.png of type 1, a.png of type 2, the
    // type 0 path and the 63-character name. Hence entry(1) is the type 2 one and the tail stands
    // at 4.
    EXPECT_EQ(q.getQueuedCount(), 4);
    EXPECT_EQ(q.getTail(), 4);
    EXPECT_STREQ(q.entry(1).name, "a.png");
    EXPECT_EQ(q.entry(1).type, 2);
    EXPECT_TRUE(q.isDownload());
    EXPECT_EQ(q.checkEnd(), 0);  // never created
}

TEST_F(DownloadLayer, TheRingRefusesEntriesWhenFull) {
    ResourcesDownloadLayer q;
    char name[32];
    // One slot of the ring stays free, so kRingSize - 1 names fit and the next is refused. The
    // number in each name keeps the duplicate rule from refusing it earlier.
    for (int i = 0; i < ResourcesDownloadLayer::kRingSize - 1; ++i) {
        std::snprintf(name, sizeof name, "f%d.png", i);
        ASSERT_TRUE(q.Add_QueueRequest(1, name)) << i;
    }
    EXPECT_FALSE(q.Add_QueueRequest(1, "one_more.png"));
    EXPECT_TRUE(logged("queue full"));
    EXPECT_EQ(q.getHead(), 0);
    EXPECT_STREQ(q.entry(0).name, "f0.png");  // nothing queued was overrun
}

TEST_F(DownloadLayer, AnEmptyQueueIsDoneOnItsFirstUpdateAndStaysInvisible) {
    make(3);
    EXPECT_EQ(layer->checkEnd(), 1);
    EXPECT_EQ(layer->getContentSize(), kite::Size(320, 480));
    layer->start();
    EXPECT_FALSE(layer->isVisible());
    // start() moves from 1 to 2 even with nothing queued; the end is reported only by the update
    // that follows.
    EXPECT_EQ(layer->checkEnd(), 2);
    step();
    EXPECT_EQ(layer->checkEnd(), 4);
    EXPECT_FALSE(layer->isVisible());
    // 15 is the length of "/resources/ssp/", so compare() gives 0 exactly for the paths that begin
    // with it.
    for (const auto& r : server.requests())  // only the display's animations were fetched
        EXPECT_EQ(r.path.compare(0, 15, "/resources/ssp/"), 0) << r.path;
}

TEST_F(DownloadLayer, TheGaugeAndLabelFollowTheFetchedShare) {
    writeFile(cached("font22.png"), served("ssp/image/font22.png"));  // the label's atlas
    make(3);
    EXPECT_NE(layer->getChildByTag(ResourcesDownloadLayer::kTagLoading), nullptr);
    auto* gauge = dynamic_cast<SSPlayer*>(layer->getChildByTag(ResourcesDownloadLayer::kTagGauge));
    auto* label = dynamic_cast<kite::LabelAtlas*>(layer->getChildByTag(ResourcesDownloadLayer::kTagLabel));
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(layer->getChildByTag(ResourcesDownloadLayer::kTagRunner), nullptr);

    // Each row is a type, turned into a number by atoi below, and a name. The type picks the
    // served folder: type 5 is fetched from /resources/script/, which is the path the stall below
    // has to name.
    const char* files[8][2] = {{"1", "card_1001.png"}, {"2", "bg_main.jpg"},     {"7", "upper.PNG"},
                               {"9", "item_1.png"},    {"5", "tutorial_01.sc"},  {"25", "layout.ini"},
                               {"6", "bgm_title.ogg"}, {"10", "voice_1001_01.ogg"}};
    for (auto& f : files) ASSERT_TRUE(layer->Add_QueueRequest(std::atoi(f[0]), f[1]));
    devserver::Fault hold;
    hold.stall = true;
    server.fault("/resources/script/tutorial_01.sc", hold);  // the fifth stays in flight
    layer->start();
    EXPECT_TRUE(layer->isVisible());
    // The stalled fifth file holds the count at 4 of 8, so the share stays at 4 * 100 / 8 = 50
    // while it is checked. Waiting for state 3 as well makes sure the fifth request has gone out.
    ASSERT_TRUE(stepUntil([this] { return layer->getFetchedCount() == 4 && layer->checkEnd() == 3; }));
    EXPECT_EQ(gauge->getFrameNo(), 50);
    EXPECT_EQ(label->getString(), "50<");
    EXPECT_EQ(layer->gaugePercent(), 50);
}

TEST_F(DownloadLayer, RepliesAreStoredAsTheServerSentThem) {
    make(4);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->start();
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(layer->checkEnd(), 4);
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(DownloadLayer, ABatchIsFlushedOnceBeforeItReportsItsEndNotOnceAFile) {
    // A cancelled batch flushes what it stored as well.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "done");
        // Ends the first pass's layer before make() replaces the pointer; on the first pass there
        // is none and nothing happens.
        drop();
        make(4);
        // The passes need different names: the first leaves its files in the cache, and the queue
        // refuses a name that is already cached.
        const std::vector<std::string> names =
            cancel ? std::vector<std::string>{"fairy_101_0_l2.jpg", "fairy_101_0_l3.jpg", "fairy_101_0_t1.jpg"}
                   : std::vector<std::string>{"card_1001.png", "fairy_101_0_c1.png", "fairy_101_0_c2.png"};
        for (const std::string& name : names) layer->Add_QueueRequest(1, name.c_str());
        // Only the third save is blocked, so two files are stored by the time the dialog asks, and
        // the cancelled batch has something to flush.
        if (cancel) blockSave(names[2]);
        // Read after the setup and just before start(), so the differences belong to the batch
        // alone: one more for true, none for false.
        const unsigned files = ZP_io_flush_count(false), systems = ZP_io_flush_count(true);
        layer->start();
        if (cancel) {
            ASSERT_TRUE(stepUntil([this] { return dialog() != nullptr; }));
            EXPECT_EQ(ZP_io_flush_count(true), systems) << "not while the player is asked";
            press(0);  // Cancel
        }
        // Whenever the end is seen, the batch's flush has been made.
        ASSERT_TRUE(stepUntil([&] {
            // Checked inside the condition, on the very step that first shows the end; a flush
            // made a frame later would fail here but pass a check after the wait.
            const int s = layer->checkEnd();
            if (s == 4 || s == 5) { EXPECT_EQ(ZP_io_flush_count(true), systems + 1) << "flushed before the end"; }
            return s == 4 || s == 5;
        }));
        EXPECT_EQ(layer->checkEnd(), cancel ? 5 : 4);
        EXPECT_EQ(ZP_io_flush_count(false), files) << "no file flushed on its own";
        EXPECT_EQ(readFile(cached(names[1])), served("card/" + names[1]));
        drop();
        EXPECT_EQ(ZP_io_flush_count(true), systems + 1) << "and not again when the layer goes";
    }
}

TEST_F(DownloadLayer, AReplyThatCannotBeStoredAsksAndRetryFetchesTheSameFile) {
    make(4);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->Add_QueueRequest(2, "bg_main.jpg");
    const std::string blocker = blockSave("card_1001.png");
    layer->start();
    ASSERT_TRUE(stepUntil([this] { return dialog() != nullptr; }));
    EXPECT_EQ(layer->checkEnd(), 1);
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);  // the layer's own dialog, not the client's
    // The failed file is still at the head, so Retry requests it again, which gives the two hits
    // counted below.
    EXPECT_EQ(layer->getHead(), 0);

    // The folder has to be emptied before it can be removed; once it is gone the second save can
    // succeed.
    std::remove((blocker + "/x").c_str());
    std::remove(blocker.c_str());
    press(1);  // Retry
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(layer->checkEnd(), 4);
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 2u);
    EXPECT_TRUE(inCache("card_1001.png"));
    EXPECT_TRUE(inCache("bg_main.jpg"));
}

TEST_F(DownloadLayer, CancelLeavesTheRestUnfetched) {
    make(3);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->Add_QueueRequest(2, "bg_main.jpg");
    blockSave("card_1001.png");
    layer->start();
    ASSERT_TRUE(stepUntil([this] { return dialog() != nullptr; }));
    press(0);  // Cancel
    EXPECT_EQ(layer->checkEnd(), 5);
    // Further updates must not leave state 5 or go on to bg_main.jpg.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(layer->checkEnd(), 5);
    EXPECT_EQ(hits("/resources/bg/bg_main.jpg"), 0u);
    EXPECT_FALSE(inCache("card_1001.png"));
}

TEST_F(DownloadLayer, BlockingModeSwitchesToAsynchronousOnceThePlaceholderIsCached) {
    make(1);
    EXPECT_EQ(layer->getChildByTag(ResourcesDownloadLayer::kTagRunner), nullptr);
    // Queued first, so that the update after its fetch finds it cached while card_1001.png is
    // still waiting. Its type 3 is served from ssp/image, as the last comparison shows.
    layer->Add_QueueRequest(3, ResourcesDownloadLayer::kPlaceholderTexture);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->start();
    step();  // blocking: fetched within the frame
    // The switch is not made in the frame that stores the placeholder: that frame ends still in
    // mode 1, with the head moved to 1 and state 2.
    EXPECT_EQ(layer->getMode(), 1);
    EXPECT_TRUE(inCache(ResourcesDownloadLayer::kPlaceholderTexture));
    EXPECT_EQ(layer->getHead(), 1);
    EXPECT_EQ(layer->checkEnd(), 2);
    step();  // the runner appears and the next file goes out asynchronously
    EXPECT_EQ(layer->getMode(), 2);
    EXPECT_NE(layer->getChildByTag(ResourcesDownloadLayer::kTagRunner), nullptr);
    EXPECT_EQ(layer->checkEnd(), 3);
    ASSERT_TRUE(waitEnd());
    // Both paths store the server's bytes alone.
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
    EXPECT_EQ(readFile(cached(ResourcesDownloadLayer::kPlaceholderTexture)),
              served("ssp/image/chibi_h_00000000_l.png"));
}

TEST_F(DownloadLayer, BlockingModeAsksWhenAFileStaysMissing) {
    make(1);
    layer->Add_QueueRequest(1, "missing.png");
    layer->start();
    // One step is enough, because the blocking fetch fails within the frame and the dialog is up
    // when it ends.
    step();
    EXPECT_EQ(layer->checkEnd(), 1);
    ASSERT_NE(dialog(), nullptr);
    press(1);  // Retry: fetched again, still missing, asked again
    ASSERT_TRUE(stepUntil([this] { return dialog() != nullptr && layer->checkEnd() == 1; }));
    EXPECT_EQ(hits("/resources/card/missing.png"), 2u);
}

TEST_F(DownloadLayer, SilentModeRetriesWithoutAnyDialog) {
    make(5);
    devserver::Fault fail;
    fail.status = 500;
    // Two requests fail and the third is answered normally, hence the three hits below.
    fail.times = 2;
    server.fault("/resources/card/card_1001.png", fail);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->start();
    bool dialogSeen = false;
    ASSERT_TRUE(stepUntil([&] {
        // Looks on every step, and at the client's dialog as well as the layer's, since one that
        // came and went would escape a check at the end.
        dialogSeen = dialogSeen || dialog() != nullptr || HttpConnectionTestPeer::getDialog() != nullptr;
        return layer->checkEnd() == 4;
    }));
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 3u);
    EXPECT_TRUE(inCache("card_1001.png"));
}

TEST_F(DownloadLayer, ACutBodyNeverBecomesACachedFile) {
    make(5);
    devserver::Fault cut;
    cut.cutAfter = 10;
    // Only the first reply breaks off after 10 bytes. Had that piece been kept as the file, there
    // would be no second hit and the bytes would differ.
    cut.times = 1;
    server.fault("/resources/card/card_1001.png", cut);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->start();
    ASSERT_TRUE(waitEnd());  // the silent retry fetches it whole
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 2u);
}

TEST_F(DownloadLayer, DeletingTheLayerMidFetchDropsItsCallback) {
    make(4);
    devserver::Fault slow;
    // Long enough for the request to be still out after one step, which the check for state 3
    // confirms before the layer goes.
    slow.delay = std::chrono::milliseconds(200);
    server.fault("/resources/card/card_1001.png", slow);
    layer->Add_QueueRequest(1, "card_1001.png");
    layer->start();
    step();
    ASSERT_EQ(layer->checkEnd(), 3);
    drop();
    ASSERT_TRUE(server.waitForRequests(server.requestCount(), testing_support::kPatience));
    // The reply arrives for nobody.
    ASSERT_TRUE(stepUntil([] {
        // No busy slot means the client has finished with the reply; looking in the cache earlier
        // would prove nothing.
        for (int i = 0; i < HttpConnection::kSlotCount; ++i)
            if (HttpConnectionTestPeer::slot(i).busy) return false;
        return true;
    }));
    EXPECT_FALSE(inCache("card_1001.png"));
}

}  // namespace
