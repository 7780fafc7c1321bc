// The animation slot table over a temporary cache, with a downloader that
// copies from the generated fixtures: loads by number and by name, fetching
// what is missing, keeping or refilling textures, replacement lists, skip
// frames, players that go away, and cache removal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Animation/SSBinaryLoader.h"
#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Resources/ResourceManager.h"
#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using testing_support::TempDir;

namespace {

// Level-2 diagnostics show the native message box, which records them.
bool reported(const std::string& needle) {
    for (const auto& r : kite::MessageBoxRecorder::getInstance()->records())
        if (r.text.find(needle) != std::string::npos) return true;
    return false;
}

const std::string kFixtures = std::string(MIVET_FIXTURES_DIR) + "/ssd/";

class Slots : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        cache = zephraBase::IO::Directory::getCacheDirectory();
        ResourceManager::setFetchHook([this](int type, const char* name) {
            fetched.emplace_back(type, name);
            std::string from = kFixtures + name;
            if (!testing_support::exists(from)) return false;
            testing_support::writeFile(cache + "/" + name, testing_support::readFile(from));
            return true;
        });
        SSController::release();
        kite::MessageBoxRecorder::getInstance()->clear();
    }
    void TearDown() override {
        for (SSPlayer* p : kept) p->release();
        SSController::release();
        ResourceManager::setFetchHook(nullptr);
        testing_support::resetEngine();
    }
    SSPlayer* keep(SSPlayer* p) {
        if (p) {
            p->retain();
            kept.push_back(p);
        }
        return p;
    }
    bool fetchedName(int type, const std::string& name) const {
        for (const auto& f : fetched)
            if (f.first == type && f.second == name) return true;
        return false;
    }
    TempDir dir;
    std::string cache;
    std::vector<std::pair<int, std::string>> fetched;
    std::vector<SSPlayer*> kept;
};

}  // namespace

TEST_F(Slots, TheTablesHoldTheirEntries) {
    // Number 0 is no animation; every other names an animation file and an id.
    EXPECT_EQ(SSController::fileList[0], nullptr);
    EXPECT_EQ(SSController::nameList[0], nullptr);
    for (int n = 1; n <= SSController::kFileCount; ++n) {
        ASSERT_NE(SSController::fileList[n], nullptr) << n;
        ASSERT_NE(SSController::nameList[n], nullptr) << n;
        const std::string file = SSController::fileList[n];
        EXPECT_TRUE(file.size() > 4 && file.compare(file.size() - 4, 4, ".ssd") == 0) << n << " " << file;
        EXPECT_STRNE(SSController::nameList[n], "") << n;
    }
    // Timelines name files by id. Ids that several numbers share resolve to
    // the last of them, and the shifted ids resolve where they stand, not
    // where the files they describe are: a timeline naming the first
    // tutorial id loads number 69, a stage-select file.
    const struct {
        const char* id;
        int number;
        const char* file;
    } byId[] = {
        {"SS_LOADING", 1, "cmm_nowloading_anim.ssd"},
        {"SS_BT_DEAD_ENEMY", 205, "battle_card_dead_enemy_anim.ssd"},
        {"SS_RESULT_CARD_OPEN", 44, "masu_get_item_tutorial_anim.ssd"},
        {"SS_MASU_GET_TUTORIAL_ITEMS", 69, "qst_select_limited_stage_press_anim.ssd"},
        {"SS_EVENT_MOVE_SUCCESS_TUTORIAL", 71, "qst_select_badgecomp_anim.ssd"},
        {"target_card_battle_enemy_damaged_05_anim", 412, "target_card_battle_enemy_damaged_05_anim.ssd"},
        {"nothing", 0, nullptr},
    };
    for (const auto& c : byId) {
        const int n = SSController::getSSDataNo(c.id);
        EXPECT_EQ(n, c.number) << c.id;
        if (c.file) {
            EXPECT_STREQ(SSController::fileList[n], c.file) << c.id;
        }
    }
    EXPECT_EQ(SSController::getSSDataNo(nullptr), 0);
}

TEST_F(Slots, LoadByNumberFetchesWhatIsMissingAndKeepsTexturesOnReload) {
    SSPlayer* a = keep(SSController::load(4, 10, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(fetchedName(4, "cmm_touch_anim.ssd"));
    EXPECT_TRUE(fetchedName(3, "ssd_common_tex.png"));
    EXPECT_EQ(SSController::Get_Player(4), a);
    EXPECT_EQ(SSController::getPlayeNo(4), 10);
    EXPECT_EQ(SSController::getSSControllerNo(a), 4);
    EXPECT_EQ(SSController::getSSBinary(4), a->getBinaryLoader());
    kite::Texture2D* tex = SSController::getImageList(4)->getTexture(0);
    ASSERT_NE(tex, nullptr);

    // Cached now: the same number again while the first player lives keeps the textures.
    fetched.clear();
    SSPlayer* b = keep(SSController::load(4, 10, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(SSController::getImageList(4)->getTexture(0), tex);

    // Another number refills them.
    SSPlayer* c = keep(SSController::load(4, 11, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SSController::getPlayeNo(4), 11);
    EXPECT_NE(SSController::getImageList(4)->getTexture(0), nullptr);
    EXPECT_EQ(SSController::getSSControllerNo(a), 0);  // in no slot any more
}

TEST_F(Slots, LoadByNameAndRefusals) {
    SSPlayer* p = keep(SSController::load(9, "test_userdata_anim.ssd", nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SSController::getPlayeNo(9), -1);
    EXPECT_EQ(SSController::getImageList(9)->count(), 2);
    const char* const* names = SSController::getPlayerSSimageND(9);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "test_tex_a.png");
    EXPECT_STREQ(names[1], "test_tex_b.png");
    EXPECT_FALSE(fetchedName(3, "test_unused_tex.png"));  // packed away, never fetched

    fetched.clear();
    EXPECT_EQ(SSController::load(9, "../outside.ssd", nullptr), nullptr);
    EXPECT_EQ(SSController::load(9, "sub/dir.ssd", nullptr), nullptr);
    EXPECT_TRUE(fetched.empty());  // a path is never fetched or opened
    EXPECT_EQ(SSController::Get_Player(9), nullptr);
    EXPECT_EQ(SSController::load(9, "not_on_server.ssd", nullptr), nullptr);
    EXPECT_TRUE(fetchedName(4, "not_on_server.ssd"));

    testing_support::writeFile(cache + "/tiny.ssd", "SSD1");
    EXPECT_EQ(SSController::load(9, "tiny.ssd", nullptr), nullptr);
    EXPECT_EQ(SSController::load(9, 0, nullptr), nullptr);
    EXPECT_EQ(SSController::getPlayerSSimage(0), nullptr);
    EXPECT_EQ(SSController::getPlayerSSimageND(9), nullptr);
    EXPECT_TRUE(reported("Get SSPlayer image error id=9 "));

    // From the resource server (a closed port here) nothing missing can be loaded.
    ResourceManager::setFetchHook(nullptr);
    EXPECT_EQ(SSController::load(2, 125, nullptr), nullptr);
}

TEST_F(Slots, ReplacementListSwapsAPlaceholderTexture) {
    testing_support::writeFile(cache + "/test_card_anim.ssd", testing_support::readFile(kFixtures + "test_card_anim.ssd"));
    SSPlayer* probe = keep(SSController::load(3, "test_card_anim.ssd", nullptr));
    ASSERT_NE(probe, nullptr);
    SSimageListTemp::Copy_List(SSController::getPlayerSSimageND(3));
    ASSERT_EQ(SSimageListTemp::Get_NumImage(), 2);
    SSimageListTemp::Replace_Name("fairy_00000000", "test_tex_b.png");
    EXPECT_STREQ(SSimageListTemp::Get_NameIndex(0), "test_tex_b.png");
    EXPECT_STREQ(SSimageListTemp::Get_NameIndex(1), "test_frame_tex.png");

    fetched.clear();
    SSPlayer* p = keep(SSController::load(3, "test_card_anim.ssd", SSimageListTemp::Get_ImageList()));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(fetchedName(3, "test_tex_b.png"));
    kite::Texture2D* t = SSController::getImageList(3)->getTexture(0);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(std::string(t->getKey()).find("test_tex_b.png"), std::string::npos);
    auto* card = static_cast<kite::Sprite*>(p->getChildren().at(0));
    EXPECT_EQ(card->getTexture(), t);
}

TEST_F(Slots, TheWorkingListKeeps63NamesAndChecksIndices) {
    std::vector<std::string> names;
    std::vector<const char*> list;
    for (int i = 0; i < 70; ++i) names.push_back("n" + std::to_string(i) + ".png");
    for (const auto& n : names) list.push_back(n.c_str());
    list.push_back(nullptr);
    SSimageListTemp::Copy_List(list.data());
    EXPECT_EQ(SSimageListTemp::Get_NumImage(), 63);
    EXPECT_EQ(SSimageListTemp::Get_ImageList()[63], nullptr);
    EXPECT_TRUE(reported("NumImage > SSIMGLIST_MAX"));

    SSimageListTemp::Set_NameIndex(64, "x");
    EXPECT_EQ(SSimageListTemp::Get_NameIndex(-1), nullptr);
    EXPECT_TRUE(reported("Set_NameIndex index = 64 error"));
    EXPECT_TRUE(reported("Get_NameIndex index = -1 error"));
    SSimageListTemp::Set_NameIndex(2, std::string(200, 'a').c_str());
    EXPECT_EQ(std::string(SSimageListTemp::Get_NameIndex(2)).size(), 127u);
}

TEST_F(Slots, TouchEndedJumpsToPendingSkipFrames) {
    SSPlayer* p = keep(SSController::load(7, "test_userdata_anim.ssd", nullptr));
    SSPlayer* q = keep(SSController::load(8, "test_userdata_anim.ssd", nullptr));
    ASSERT_TRUE(p && q);
    p->setFrameNo(3);
    SSController::setSkipFrame(7, 12);
    q->setFrameNo(15);
    SSController::setSkipFrame(8, 12);  // already passed: stays set
    SSController::touchEnded();
    EXPECT_EQ(p->getFrameNo(), 12);
    EXPECT_EQ(SSController::getSkipFrame(7), -1);
    EXPECT_EQ(q->getFrameNo(), 15);
    EXPECT_EQ(SSController::getSkipFrame(8), 12);
}

TEST_F(Slots, APlayerThatGoesAwayLeavesItsSlot) {
    SSPlayer* p = SSController::load(5, 1, nullptr);
    ASSERT_NE(p, nullptr);
    SSController::setSkipFrame(5, 4);
    kite::AutoreleasePool::instance()->drain();  // nothing holds it: freed
    EXPECT_EQ(SSController::Get_Player(5), nullptr);
    EXPECT_EQ(SSController::getSSBinary(5), nullptr);
    SSController::touchEnded();  // reaches no freed player
    EXPECT_EQ(SSController::getSSControllerNo(nullptr), 0);
}

TEST_F(Slots, AReplayedAnimationKeepsItsDecodedTextures) {
    // An animation replaced by itself each time it ends (the bath's water
    // drop): the slot's player is gone, its pictures are not.
    SSPlayer* p = SSController::load(5, 87, nullptr);
    ASSERT_NE(p, nullptr);
    kite::Texture2D* tex = SSController::getImageList(5)->getTexture(0);
    ASSERT_NE(tex, nullptr);
    tex->retain();  // a new texture could not take the old one's address
    kite::AutoreleasePool::instance()->drain();
    ASSERT_EQ(SSController::Get_Player(5), nullptr);
    ASSERT_NE(keep(SSController::load(5, 87, nullptr)), nullptr);
    EXPECT_EQ(SSController::getImageList(5)->getTexture(0), tex);
    EXPECT_EQ(kite::TextureCache::getInstance()->textureForKey(std::string(tex->getKey())), tex);

    // Other pictures in the slot: the old ones leave the cache.
    ASSERT_NE(keep(SSController::load(5, 10, nullptr)), nullptr);
    ASSERT_NE(SSController::getImageList(5)->getTexture(0), tex);
    EXPECT_EQ(kite::TextureCache::getInstance()->textureForKey(std::string(tex->getKey())), nullptr);
    tex->release();
}

TEST_F(Slots, DeleteCachesRemovesTheFileAndItsTextures) {
    SSController::download(125);
    EXPECT_TRUE(testing_support::exists(cache + "/title_logo_anim.ssd"));
    EXPECT_TRUE(testing_support::exists(cache + "/title_ui_tex.png"));
    SSController::deleteCaches(125);
    EXPECT_FALSE(testing_support::exists(cache + "/title_logo_anim.ssd"));
    EXPECT_FALSE(testing_support::exists(cache + "/title_ui_tex.png"));

    std::vector<std::pair<int, std::string>> queued;
    SSController::downloadSSD([&](int t, const char* n) { queued.emplace_back(t, n); });
    EXPECT_EQ(queued.size(), 412u);
    EXPECT_EQ(queued[0], (std::pair<int, std::string>(4, "cmm_nowloading_anim.ssd")));
}
