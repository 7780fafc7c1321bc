// The reinforce scene against the local server with the fixture world's
// card box: a whole visit (loading, the reward popup once, the base list,
// the element costs, the material list with select all, a filter change
// that drops the materials, the warning, the execute the server checked,
// the outcome page), the execute reply without "return_url" and a download
// the player cancels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../decks/DecksKit.h"
#include "Common/JSON.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/FilterState.h"
#include "Scene/ReinforceModel.h"
#include "Scene/SceneReinforce.h"
#include "Scene/SceneRoutes.h"
#include "devserver/routes/CardBox.h"
#include "support/GoldenImage.h"
#include "engine/MenuItem.h"
#include "engine/kite.h"

using mivet::SceneReinforce;

namespace {

// Drives the scene from outside: a test presses menu items by their tags and then steps until the
// mode and step it expects come up. scene_ is a plain pointer to the layer of the scene handed to
// the director, so once another scene has replaced it, use it as an address to compare with and do
// not read through it.
class ReinforceSceneTest : public decks_test::DecksTest {
protected:
    // The base SetUp has to run first. The filters are globals that outlive a test, so they are
    // reset here; a test that wants other filters sets them after this and before open().
    void SetUp() override {
        DecksTest::SetUp();
        // The screens' pictures in the cache, as the package ships them.
        for (const char* folder : {"reinforce/resources/ssp/image", "resources-assets"}) {
            const std::string from = kit_test::fixtures(folder);
            for (const std::string& name : testing_support::listDir(from)) {
                const std::string path = from + "/" + name;
                // The cache is flat: both folders land in the same directory under the bare file
                // name, without their path. Dot files and subdirectories are passed over because
                // what follows reads and writes plain files.
                if (name[0] == '.' || testing_support::isDirectory(path)) continue;
                if (name.rfind("kyouka_", 0) == 0 || name.rfind("sort_", 0) == 0 || name == "cmm_bg2.jpg" ||
                    name == "ssi_bar_max.png" || name == "deck-focus.png" || name.rfind("cmm_", 0) == 0)
                    testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
            }
        }
        serve();
        mivet::resetStoredFilters();
    }
    // Runs the scene and waits until loading has reached the top mode. A timeout is reported with
    // the mode and step it stuck in, but does not end the test, so callers go on with a scene that
    // may still be loading. A test in which loading must not finish starts the scene itself.
    SceneReinforce* open() {
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneReinforce>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        // The cast is unchecked; it holds because the holder was made by ZPScene for this very
        // layer type.
        scene_ = static_cast<SceneReinforce*>(holder->getLayer());
        EXPECT_TRUE(stepUntil([&] { return scene_->getMode() == SceneReinforce::MODE_TOP; }))
            << "mode " << scene_->getMode() << " step " << scene_->getStep();
        return scene_;
    }
    // The menu item of that tag under the node (depth first), activated.
    static bool press(kite::Node* root, int tag) {
        // A null root gives false, so a view that is not there fails the caller's assertion
        // without a crash. True only says that an item was found: an inert button gives true as
        // well, which is why tests of inert buttons look at the mode or the requests afterwards.
        kite::MenuItem* item = find(root, tag);
        if (!item) return false;
        item->activate();
        return true;
    }
    // Checks the children and what lies below them, not the node itself, and returns the first
    // match. An item with another tag is still searched below. Callers pass the view they mean, so
    // that an equal tag elsewhere in the scene cannot be picked.
    static kite::MenuItem* find(kite::Node* node, int tag) {
        if (!node) return nullptr;
        for (kite::Node* child : node->getChildren()) {
            if (auto* item = dynamic_cast<kite::MenuItem*>(child))
                if (item->getTag() == tag) return item;
            if (kite::MenuItem* below = find(child, tag)) return below;
        }
        return nullptr;
    }
    // Mode and step must match in the same poll, since the mode alone can already be right while
    // one of its steps, such as a popup, is still under way.
    bool idleIn(int mode) {
        return stepUntil([&] { return scene_->getMode() == mode && scene_->getStep() == SceneReinforce::STEP_IDLE; });
    }
    // The bodies of the executes the server received, in order.
    std::vector<std::string> executeBodies() const {
        // Path and body are joined by one blank, as in "/compositions/7002/execute {...}", so that
        // one comparison covers the target, the body, the order and the number of executes.
        std::vector<std::string> out;
        for (const devserver::Request& rq : server->requests())
            if (rq.method == "POST" && rq.path.find("/execute") != std::string::npos) out.push_back(rq.path + " " + rq.body);
        return out;
    }
    // This is the server's figure, read under the world's lock, and not the copy in the scene's
    // model. Comparing the two sides shows whether both computed the same cost.
    int64_t money() {
        std::lock_guard<std::mutex> hold(world->lock());
        return JSON::getInteger(world->player.user, "money");
    }

    SceneReinforce* scene_ = nullptr;
};

TEST_F(ReinforceSceneTest, LoadingReachesTheTopScreenWithTheRewardPopup) {
    open();
    EXPECT_EQ(requests("/compositions"), 1u);
    EXPECT_FALSE(scene_->model().baseCandidates.empty());
    // Zero or less stands for "no base chosen".
    EXPECT_LE(scene_->model().base.userFairyId, 0);
    // Either sign will do: the step may be polled before the popup node exists, or the node may
    // already be there.
    EXPECT_TRUE(stepUntil([&] { return scene_->getStep() == SceneReinforce::STEP_REWARD_POPUP ||
                                       scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }))
        << "step " << scene_->getStep();
}

// The stages build on each other, so moves between screens use ASSERT: after a failed one the next
// press would work on the wrong view. Details of a screen use EXPECT and let the visit go on.
TEST_F(ReinforceSceneTest, AWholeVisitComposesThroughTheWarningAndOpensTheOutcomePage) {
    // A later visit keeps the stored filters: every rarity in the material list.
    mivet::filter_init = false;
    // Needed for the warning further down, which takes a material of a rarity above 2 in the
    // selection.
    mivet::filter_sozai.rarityChoice = mivet::FilterState::kRarityAll;
    open();
    ASSERT_TRUE(stepUntil([&] { return scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }));
    EXPECT_FALSE(scene_->model().rewardsPending);  // once a visit
    ASSERT_TRUE(press(scene_->getChildByTag(SceneReinforce::kTagPopup), SceneReinforce::kTagPopupFrameButton));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    EXPECT_EQ(scene_->getChildByTag(SceneReinforce::kTagPopup), nullptr);
    // The compose button does nothing without a base.
    press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonCompose);
    // There is no event to wait for when nothing should happen, so a few steps give a wrong mode
    // change time to show.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(scene_->getMode(), SceneReinforce::MODE_TOP);

    // The base list: the third card shown becomes the base.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonBase));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_BASE));
    ASSERT_GE(scene_->model().shown.size(), 3u);
    // The id is copied because the material list fills the same shown list with other cards.
    const int32_t base = scene_->model().shown[2].userFairyId;
    // (The grid's tap is played by the touch script in the host.)
    scene_->model().chosenBase = scene_->model().shown[2];
    // Until this button is pressed the card is only chosenBase; deciding makes it the base and
    // asks the server for the costs that belong to it.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagBaseView), SceneReinforce::kButtonBaseDecide));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    EXPECT_EQ(scene_->model().base.userFairyId, base);
    // The path starts with two slashes because the base URL ends in one and this request's path
    // brings its own.
    EXPECT_EQ(requests("//compositions/" + std::to_string(base) + "/elements"), 1u);

    // The material list: select all, then a filter change drops the selection.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonMaterials));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_SOZAI));
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSelectAll));
    EXPECT_GT(scene_->model().materialCount, 0);
    // This goes over the whole list and not just the selected cards: the base, leaders and deck
    // cards must not even be offered.
    for (const FairyCardInfo& c : scene_->model().shown) {
        EXPECT_NE(c.userFairyId, base);
        EXPECT_FALSE(scene_->model().isLeaderCard(c)) << c.userFairyId;
        EXPECT_FALSE(scene_->model().isDeckCard(c)) << c.userFairyId;  // hidden by default
    }
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSozaiSort));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_FILTER));
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagFilterWindow), SceneReinforce::kButtonLevelOne));
    // The level switch takes effect through OK, which also empties the selection, because chosen
    // cards may no longer be in the filtered list.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagFilterWindow), SceneReinforce::kButtonFilterOk));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_SOZAI));
    EXPECT_EQ(scene_->model().materialCount, 0);
    EXPECT_TRUE(mivet::filter_sozai.levelOneOnly);  // written back
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSelectAll));
    for (const FairyCardInfo& c : scene_->model().shown) EXPECT_LE(c.level, 1) << c.userFairyId;
    // Ids and cost are taken here, once the selection is final. They are compared much later with
    // the body the server received and with the money it took.
    const std::vector<int32_t> ids = scene_->model().executeIds();
    ASSERT_FALSE(ids.empty());
    const int64_t cost = scene_->model().cost;
    EXPECT_EQ(scene_->checkConfirm(), mivet::ReinforceModel::WARN);  // rarities above 2 among them
    // The frames let the changed view be drawn before its picture is compared.
    testing_support::frames(2);
    kite::Rasterizer::View view;
    view.width = 160;
    view.height = 240;
    EXPECT_TRUE(testing_support::matchesGolden("reinforce_material_list", view, {8, 40}));
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSozaiDecide));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    testing_support::frames(2);
    // The top screen's arrow bobs 3 points: a few pixels of it may differ.
    EXPECT_TRUE(testing_support::matchesGolden("reinforce_top_screen", view, {8, 80}));

    // Compose: the warning; cancel rebuilds the top screen, OK executes.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonCompose));
    ASSERT_TRUE(stepUntil([&] { return scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }));
    ASSERT_TRUE(press(scene_->getChildByTag(SceneReinforce::kTagPopup), SceneReinforce::kPopupCancel));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    // The cancelled warning must not have sent anything; this also makes the later check for
    // exactly one execute meaningful.
    EXPECT_TRUE(executeBodies().empty());
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonCompose));
    ASSERT_TRUE(stepUntil([&] { return scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }));
    const int64_t before = money();
    ASSERT_TRUE(press(scene_->getChildByTag(SceneReinforce::kTagPopup), SceneReinforce::kPopupOk));
    // Both are needed: the first says that the server got the request, the second that its reply
    // has reached the scene.
    ASSERT_TRUE(stepUntil([&] { return !executeBodies().empty() && scene_->isResultReceived(); }));
    std::string body = "{\"element_ids\":[";
    // A comma goes before each id but the first, so 7012 and 7013 give
    // {"element_ids":[7012,7013]}. The comparison is of text, so the order of the ids and the
    // absence of blanks count.
    for (size_t i = 0; i < ids.size(); ++i) body += (i ? "," : "") + std::to_string(ids[i]);
    body += "]}";
    EXPECT_EQ(executeBodies(), (std::vector<std::string>{"/compositions/" + std::to_string(base) + "/execute " + body}));
    EXPECT_EQ(money(), before - cost);
    // The number is 1 because this is the first execute of a fresh world.
    EXPECT_EQ(scene_->model().returnUrl, "compositions/results/1");
    zephraBase::ZPSceneBaseLayer* next = nullptr;
    // next stays null while the running scene is not of the expected kind, and is the old layer
    // until the change is done. The wait ends only with a layer that is there and is another one.
    ASSERT_TRUE(stepUntil([&] {
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        next = holder ? holder->getLayer() : nullptr;
        return next && next != scene_;
    }));
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::WebView, next));
}

// Going back must bring back the selection as it was when the list was opened, neither the changed
// one nor an empty one. That is why the list is opened twice: first to keep one card, then to
// change the selection and leave.
TEST_F(ReinforceSceneTest, TheMaterialListsBackButtonRestoresTheMaterialsItOpenedWith) {
    open();
    ASSERT_TRUE(stepUntil([&] { return scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }));
    press(scene_->getChildByTag(SceneReinforce::kTagPopup), SceneReinforce::kTagPopupFrameButton);
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonBase));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_BASE));
    scene_->model().chosenBase = scene_->model().shown[0];
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagBaseView), SceneReinforce::kButtonBaseDecide));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    // One material chosen and kept: the top screen again.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonMaterials));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_SOZAI));
    ASSERT_FALSE(scene_->model().shown.empty());
    const int32_t kept = scene_->model().shown[0].userFairyId;
    // Stands in for the tap on the grid, as setting chosenBase does in the base list.
    scene_->setSozai(scene_->model().shown[0]);
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSozaiDecide));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    // Select all, then back: only the kept one.
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonMaterials));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_SOZAI));
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSelectAll));
    // With just one material selected, the restored list could not be told from the changed one.
    EXPECT_GT(scene_->model().materialCount, 1);
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagSozaiView), SceneReinforce::kButtonSozaiBack));
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    EXPECT_EQ(scene_->model().executeIds(), (std::vector<int32_t>{kept}));
    EXPECT_EQ(scene_->model().materialCount, 1);
}

TEST_F(ReinforceSceneTest, AnExecuteReplyWithoutReturnUrlLeavesTheTopScreenInert) {
    int length = 0, status = 0;
    // The switches must be set before open(), because the scene takes its base from the
    // compositions it loads. The reply's buffer belongs to the caller and is released with free;
    // only the status matters.
    char* reply = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET,
                                            (server->baseUrl() + "_devserver/reinforce?no_return_url=1&base=7002").c_str(),
                                            nullptr, &length, &status, true, false);
    std::free(reply);
    ASSERT_EQ(status, 200);
    open();
    EXPECT_EQ(scene_->model().base.userFairyId, 7002);
    ASSERT_TRUE(stepUntil([&] { return scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }));
    press(scene_->getChildByTag(SceneReinforce::kTagPopup), SceneReinforce::kTagPopupFrameButton);
    ASSERT_TRUE(idleIn(SceneReinforce::MODE_TOP));
    // Materials of rarity 2 and less: composing starts at once.
    mivet::ReinforceModel& m = scene_->model();
    // Changes the model's copy only, so that a lack of money cannot decide checkConfirm(). The
    // server still checks against its own figure.
    m.money = 100000;
    for (const FairyCardInfo& c : m.materialCandidates)
        if (c.userFairyId == 7012) m.setSozai(c);
    ASSERT_EQ(m.checkConfirm(), mivet::ReinforceModel::READY);
    // The view was built before the material was set behind its back. The old one goes first, so
    // that getView() cannot find two views under one tag.
    scene_->removeChildByTag(SceneReinforce::kTagTopView, true);
    scene_->createComfirm();
    ASSERT_TRUE(press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonCompose));
    ASSERT_TRUE(stepUntil([&] { return scene_->isResultReceived(); }));
    // The wait above ended with the reply, so these steps are the time in which a wrong change of
    // scene would show.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(scene_->getMode(), SceneReinforce::MODE_EXECUTE);
    EXPECT_NE(scene_->getView(SceneReinforce::kTagTopView), nullptr);  // still shown, its buttons inert
    EXPECT_EQ(executeBodies().size(), 1u);
    // The second press must not send anything: the count stays at 1, and the mode is still the one
    // for executing.
    press(scene_->getView(SceneReinforce::kTagTopView), SceneReinforce::kButtonCompose);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(executeBodies().size(), 1u);
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    EXPECT_EQ(holder ? holder->getLayer() : nullptr, scene_);
}

TEST_F(ReinforceSceneTest, ACancelledDownloadReplacesTheSceneByMyPage) {
    // The event button's banner arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/kyouka_ev_banner_l.png.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneReinforce>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    scene_ = static_cast<SceneReinforce*>(holder->getLayer());
    // The layer exists before its dialog does, so both are awaited; the && also keeps a null layer
    // from being used.
    ASSERT_TRUE(stepUntil([&] {
        return scene_->getDownloadLayer() &&
               scene_->getDownloadLayer()->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    EXPECT_EQ(scene_->getMode(), SceneReinforce::MODE_LOAD);
    scene_->getDownloadLayer()->clickCancel(nullptr);
    kite::Director* director = kite::Director::getInstance();
    EXPECT_TRUE(stepUntil([&] {
        auto* running = dynamic_cast<zephraBase::ZPSceneBaseScene*>(director->getRunningScene());
        return running && SceneRoutes::isScreen(SceneId::Mypage, running->getLayer());
    }));
    EXPECT_EQ(director->sceneStackSize(), 1u);  // replaced, not pushed over
}

}  // namespace
