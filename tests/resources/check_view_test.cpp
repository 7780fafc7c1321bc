// The resource check layer against the local resource server, with a fake
// clock over a temporary cache: a first check, stale files fetched again,
// the 12-hour rule and a newer list version across checks, a short saved
// record, an empty timestamp reply, a download list without voices, a check
// layer that goes away while its request is out, and what the player sees
// while the types are examined and while stale files come again.
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "Common/AppDatabase.h"
#include "support/HttpConnectionTestPeer.h"
#include "ResourceTestKit.h"
#include "Resources/InfoList.h"
#include "Resources/ResourceCheckView.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "routes/ResourceCheck.h"
#include "support/GoldenImage.h"
#include "zephra/base/io/ZPDirectory.h"

using restest::served;
using restest::step;
using restest::stepUntil;
using testing_support::readFile;
using testing_support::writeFile;
namespace rc = devserver::resourcecheck;

namespace {

const long kNow = 1800000000;  // the fake clock's start; the world's files carry 1700000000
const long kServed = 1700000000;
long g_now = kNow;
long fakeNow() { return g_now; }

class Owner : public kite::Layer {
public:
    void done() { ++calls; }
    int calls = 0;
};

class ResourceCheck : public restest::ResourceTest {
protected:
    void SetUp() override {
        restest::ResourceTest::SetUp();
        g_now = kNow;
        ResourceCheckView::setClock(&fakeNow);
        InfoList::clear();
        owner = new Owner();
        owner->init();
        owner->autorelease();
        scene->addChild(owner);
    }
    void TearDown() override {
        ResourceCheckView::setClock(nullptr);
        restest::ResourceTest::TearDown();
    }
    ResourceCheckView* start() {
        ResourceCheckView* v = ResourceCheckView::create();
        scene->addChild(v, 300, 3);
        v->Start_Check(owner, callfunc_selector(Owner::done));
        return v;
    }
    // A whole check; the layer stays on the scene, as on the start scene.
    ResourceCheckView* run() {
        int before = owner->calls;
        ResourceCheckView* v = start();
        EXPECT_TRUE(stepUntil([&] { return v->getState() == ResourceCheckView::kStateDone; }));
        EXPECT_EQ(owner->calls, before + 1);
        return v;
    }
    ResourceCheckRules::Record saved() const {
        return ResourceCheckRules::readRecord(
            AppDatabase::DB_GetData(ResourceCheckRules::kRecordTable, ResourceCheckRules::kRecordColumn));
    }
    void put(const std::string& name, const std::string& bytes, long modified) {
        writeFile(cached(name), bytes);
        struct utimbuf t {modified, modified};
        ASSERT_EQ(::utime(cached(name).c_str(), &t), 0);
    }

    Owner* owner = nullptr;
};

}  // namespace

TEST_F(ResourceCheck, AFirstCheckExaminesOneTypeAFrameSavesItsRecordAndCallsBack) {
    ResourceCheckView* v = start();
    EXPECT_NE(v->getChildByTag(ResourceCheckView::kTagBusyHolder), nullptr);
    ASSERT_TRUE(stepUntil([&] { return v->getState() != ResourceCheckView::kStateExamine || v->getTypeCounter() > 0; }));
    // The busy animation runs while the types are examined, one a frame.
    kite::Node* holder = v->getChildByTag(ResourceCheckView::kTagBusyHolder);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->getChildByTag(ResourceCheckView::kTagBusy), nullptr);
    int counter = v->getTypeCounter();
    while (v->getState() == ResourceCheckView::kStateExamine) {
        step();
        EXPECT_LE(v->getTypeCounter(), counter + 1);
        counter = v->getTypeCounter();
    }
    EXPECT_EQ(counter, ResourceCheckRules::kTypeCount);
    ASSERT_TRUE(stepUntil([&] { return v->getState() == ResourceCheckView::kStateDone; }));
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(v->getChildByTag(ResourceCheckView::kTagBusyHolder), nullptr);
    EXPECT_EQ(v->getDownloadLayer(), nullptr);

    // Never checked before: every type was due, type 0 too.
    ResourceCheckRules::Record r = saved();
    for (int type = 0; type < ResourceCheckRules::kTypeCount; ++type) EXPECT_EQ(r.check[type], uint32_t(kNow)) << type;
    EXPECT_EQ(r.version, 3);
    EXPECT_TRUE(v->getDeleted().empty());
    // Listed files that are not cached are not the check's to fetch.
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 0u);
    EXPECT_FALSE(inCache("card_1001.png"));

    // The optional downloads, sounds first, wait for the scenes that queue them.
    ASSERT_EQ(InfoList::entries().size(), 3u);
    EXPECT_EQ(InfoList::entries()[0].type, RESOURCE_TYPE_SOUND);
    EXPECT_EQ(InfoList::entries()[0].name, "bgm_title.ogg");
    EXPECT_EQ(InfoList::entries()[1].name, "se_tap.ogg");
    EXPECT_EQ(InfoList::entries()[2].type, RESOURCE_TYPE_VOICE);
    EXPECT_EQ(InfoList::entries()[2].name, "voice_1001_01.ogg");
    ResourcesDownloadLayer layer;
    layer.create(4);
    ResourceCheckView::Download_Resource(&layer);
    ResourceCheckView::Download_Resource(nullptr);
    EXPECT_EQ(layer.getQueuedCount(), 3);
    EXPECT_EQ(layer.entry(2).type, RESOURCE_TYPE_VOICE);
    layer.release();

    // Nothing more happens once the check is done.
    size_t requests = server.requestCount();
    testing_support::frames(5);
    step();
    EXPECT_EQ(server.requestCount(), requests);
    EXPECT_EQ(owner->calls, 1);
}

TEST_F(ResourceCheck, OlderCachedFilesAreDeletedAndFetchedAgainOthersStay) {
    put("card_1001.png", "old picture", kServed - 1);
    put("bg_main.jpg", "same age", kServed);
    put("tutorial_01.sc", "newer", kServed + 3600);
    put("unlisted.bin", "not on the list", 1);
    ResourceCheckView* v = run();
    ASSERT_EQ(v->getDeleted().size(), 1u);
    EXPECT_EQ(v->getDeleted()[0].name, "card_1001.png");
    EXPECT_EQ(v->getDeleted()[0].type, RESOURCE_TYPE_CARD);
    // Fetched again through the download layer.
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 1u);
    EXPECT_EQ(readFile(cached("bg_main.jpg")), "same age");
    EXPECT_EQ(readFile(cached("tutorial_01.sc")), "newer");
    EXPECT_EQ(readFile(cached("unlisted.bin")), "not on the list");
    EXPECT_EQ(hits("/resources/chibi/chibi_h_00000000_l.png"), 0u);
    std::string log = diagnostics();
    EXPECT_NE(log.find("[LOG] check res card -> 500000 "), std::string::npos) << log;
    EXPECT_NE(log.find("[LOG] resource del::card_1001.png ["), std::string::npos);
    EXPECT_NE(log.find("[LOG] Delete count = 1 "), std::string::npos);
    EXPECT_NE(log.find("[LOG] dl = card_1001.png "), std::string::npos);
}

TEST_F(ResourceCheck, ATypeWaitsThirteenHoursUnlessTheListVersionGrows) {
    run();
    // The server replaces every card; the cached one is now older.
    put("card_1001.png", "old picture", kServed + 10);
    rc::setDirectoryTime(world, "card", kServed + 20);

    g_now = kNow + 12 * 3600 + 59 * 60;
    ResourceCheckView* v = run();
    EXPECT_TRUE(v->getDeleted().empty());
    EXPECT_EQ(readFile(cached("card_1001.png")), "old picture");
    EXPECT_EQ(saved().check[RESOURCE_TYPE_CARD], uint32_t(kNow));

    g_now = kNow + 13 * 3600;
    v = run();
    ASSERT_EQ(v->getDeleted().size(), 1u);
    EXPECT_EQ(saved().check[RESOURCE_TYPE_CARD], uint32_t(g_now));
    EXPECT_EQ(saved().check[0], uint32_t(g_now));

    // A newer list makes types 1 to 25 due at once; type 0 keeps its time.
    long type0 = g_now;
    g_now += 3600;
    rc::setListVersion(world, 4);
    v = run();
    ResourceCheckRules::Record r = saved();
    EXPECT_EQ(r.version, 4);
    EXPECT_EQ(r.check[0], uint32_t(type0));
    for (int type = 1; type < ResourceCheckRules::kTypeCount; ++type) EXPECT_EQ(r.check[type], uint32_t(g_now)) << type;
    EXPECT_TRUE(logged("[LOG] ResourceCheck -> Old = 3.000000  New = 4.000000 "));
}

TEST_F(ResourceCheck, ARecordWithoutTwentySixTimesMakesEveryTypeDue) {
    std::string times;
    for (int i = 0; i < 25; ++i) times += (i ? "," : "") + std::to_string(kNow);
    ASSERT_TRUE(AppDatabase::DB_SaveData("{\"check\":[" + times + "],\"version\":3}", ResourceCheckRules::kRecordTable,
                                         ResourceCheckRules::kRecordColumn));
    put("card_1001.png", "old picture", kServed - 1);
    g_now = kNow + 60;
    ResourceCheckView* v = run();
    EXPECT_EQ(v->getDeleted().size(), 1u);
    for (int type = 0; type < ResourceCheckRules::kTypeCount; ++type) EXPECT_EQ(saved().check[type], uint32_t(g_now)) << type;
}

TEST_F(ResourceCheck, AnEmptyTimestampReplyDeletesNothingButStillSavesAndCallsBack) {
    server.route("GET", rc::kTimestampPattern, [](const devserver::Request&) { return devserver::Reply::json(200, ""); });
    put("card_1001.png", "old picture", 1);
    ResourceCheckView* v = run();
    EXPECT_TRUE(v->getEntries().empty());
    EXPECT_EQ(readFile(cached("card_1001.png")), "old picture");
    std::string text = AppDatabase::DB_GetData(ResourceCheckRules::kRecordTable, ResourceCheckRules::kRecordColumn);
    ResourceCheckRules::Record r = saved();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(r.check[RESOURCE_TYPE_CARD], 0u);  // nothing was examined
    EXPECT_EQ(InfoList::entries().size(), 3u);
}

TEST_F(ResourceCheck, ADownloadListWithoutVoicesGivesOnlyTheSounds) {
    rc::eraseDownloads(world, "voice");
    run();
    ASSERT_EQ(InfoList::entries().size(), 2u);
    for (const DownloadInfo& d : InfoList::entries()) EXPECT_EQ(d.type, RESOURCE_TYPE_SOUND) << d.name;
}

TEST_F(ResourceCheck, ACheckLayerGoneBeforeItsReplyIsNotCalled) {
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    server.fault("/resources/timestamp.json", slow);
    ResourceCheckView* v = start();
    v->removeFromParentAndCleanup(true);  // the last reference: deleted here
    ASSERT_TRUE(server.waitForRequests(1, testing_support::kPatience));
    ASSERT_TRUE(stepUntil([] { return !HttpConnectionTestPeer::slot(0).busy; }));
    testing_support::frames(3);
    EXPECT_EQ(owner->calls, 0);
    EXPECT_EQ(hits("/resources/download.json"), 0u);
}

TEST_F(ResourceCheck, ThePlayerSeesTheBusyAnimationThenTheDownloadGauge) {
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    ResourceCheckView* v = start();
    ASSERT_TRUE(stepUntil([&] { return v->getTypeCounter() > 0; }));
    ASSERT_EQ(v->getState(), ResourceCheckView::kStateExamine);
    EXPECT_TRUE(testing_support::matchesGolden("resource_check_examining", view, {4, 40}));
    ASSERT_TRUE(stepUntil([&] { return v->getState() == ResourceCheckView::kStateDone; }));

    // A second check finds one stale file; its fetch is held a moment.
    put("card_1001.png", "old picture", kServed - 1);
    rc::setListVersion(world, 4);
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(1500);
    server.fault("/resources/card/card_1001.png", slow);
    v = start();
    ASSERT_TRUE(stepUntil([&] { return v->getState() == ResourceCheckView::kStateRedownload; }));
    ASSERT_NE(v->getDownloadLayer(), nullptr);
    EXPECT_TRUE(v->getDownloadLayer()->isVisible());
    testing_support::frames(2);
    EXPECT_TRUE(testing_support::matchesGolden("resource_check_downloading", view, {4, 40}));
    ASSERT_TRUE(stepUntil([&] { return v->getState() == ResourceCheckView::kStateDone; }));
}
