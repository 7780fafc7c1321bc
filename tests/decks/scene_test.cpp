// The deck organize scene against the local server with the fixture
// world's card box: its entry (the event id kept aside, the main deck
// shown), the strip of organize mode (the shown deck's cards hidden, a
// card lifted and dropped on a filled slot or between slots), the save,
// the auto deck and every way out, each posting once with its mode, the
// return targets, and the deck tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DecksKit.h"
#include "Common/UtilFunc.h"
#include "Graphic/GlobalFotter.h"
#include "Quest/SceneQuestSelect.h"
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "Widgets/DeckDragMenu.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "Widgets/UserDeckView.h"
#include "devserver/routes/CardBox.h"
#include "engine/kite.h"

using kite::Vec2;
using mivet::SceneDeckOrganize;

namespace {

// Slot centres with the panel at y 0, as in organize mode. In confirm mode the whole panel is
// moved by kConfirmY, which the caller has to add.
Vec2 slotAt(int slot) {
    return Vec2(60 + 60.0f * static_cast<float>(slot % 3), 350 - 61.0f * static_cast<float>(slot / 3));
}
// Centre of the k-th card shown in the strip, counting visible cards only. Entry 4 is at x 300 and
// entry 5 would be at 360, past the 320 points of a page, so touches can reach entries 0 to 4
// only.
Vec2 stripAt(int k) { return Vec2(60 + 60.0f * static_cast<float>(k), 90); }

// Runs the real scene against the local server. open() has to come before panel(), strip() and the
// helpers built on them, since they all go through deckScene. posts() and waitPosts() look at the
// server's side, so they still work after the scene has been left.
class DeckSceneTest : public decks_test::DecksTest {
protected:
    void SetUp() override {
        DecksTest::SetUp();
        serve();
    }
    SceneDeckOrganize* open(int returnTarget) {
        // The return target is set before the scene is made, so it is already in place whenever
        // the scene looks it up.
        SceneRoutes::setDeckReturnTarget(returnTarget);
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneDeckOrganize>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        deckScene = static_cast<SceneDeckOrganize*>(holder->getLayer());
        EXPECT_TRUE(stepUntil([&] { return deckScene->getState() == SceneDeckOrganize::STATE_IDLE; }))
            << "the scene never reached its state 9 (at " << deckScene->getState() << ")";
        // Sounds made during entry are thrown away here, so a test's next takeSounds() returns
        // only what its own actions caused.
        step();
        takeSounds();
        return deckScene;
    }
    UserDeckView* panel() const { return deckScene->getUserDeckView(); }
    mivet::DeckScrollView* strip() const { return deckScene->getDeckScroll(); }
    // The posts the server received so far.
    std::vector<devserver::CardBox::Post> posts() {
        // The list is shared with the server and guarded by its mutex. It is returned as a copy
        // made under the lock, so callers can read it without holding anything.
        std::lock_guard<std::mutex> hold(world->lock());
        return world->cardBox->posts;
    }
    bool waitPosts(size_t n) {
        // More than n posts satisfy this too. A test that wants exactly n has to run some further
        // frames and then compare the size.
        return stepUntil([&] { return posts().size() >= n; });
    }
    // The running screen a few frames on.
    zephraBase::ZPSceneBaseLayer* running() {
        // A scene change takes effect in a later frame, so asking at once could still give the old
        // screen. The result is null when the running scene is not a ZPSceneBaseScene.
        for (int i = 0; i < 3; ++i) step();
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder ? holder->getLayer() : nullptr;
    }
    // The user card ids the strip shows.
    std::vector<int> shown() const {
        // Hidden cards stay in the strip's list and are merely disabled, so getItemNum() counts
        // them too and isSpriteEnable() decides what is seen.
        std::vector<int> ids;
        for (int i = 0; i < strip()->getItemNum(); ++i)
            if (strip()->isSpriteEnable(i)) ids.push_back(strip()->getCard(i)->userFairyId);
        return ids;
    }
    static bool has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    // The strip's entry showing that card, as laid out (-1: not shown).
    int shownAt(int uid) const {
        // Counts enabled entries only, because the layout closes up over hidden ones. If items 0
        // and 1 are hidden, item 2 is shown at place 0, and that is the number stripAt() needs.
        int k = 0;
        for (int i = 0; i < strip()->getItemNum(); ++i) {
            if (!strip()->isSpriteEnable(i)) continue;
            if (strip()->getCard(i)->userFairyId == uid) return k;
            ++k;
        }
        return -1;
    }
    // A strip card held until it lifts, carried to `to` and let go, then the
    // frames that place it.
    void liftAndDrop(int entry, const Vec2& to) {
        // The entry must be on the screen, 0 to 4. The -1 that shownAt() gives for a hidden card
        // would put the touch at x 0, so callers check first.
        const Vec2 from = stripAt(entry);
        touch(kite::TouchDispatcher::Began, from);
        // The lift depends on the time the finger rests, not on movement: the clock goes on 0.3
        // seconds and the frames after it let the scene notice. Moving before that would not be a
        // hold.
        advanceClock(0.3);
        for (int i = 0; i < 3; ++i) step();
        for (int k = 1; k <= 10; ++k) touch(kite::TouchDispatcher::Moved, from + (to - from) * (k / 10.0f));
        step();
        touch(kite::TouchDispatcher::Ended, to);
        for (int i = 0; i < 3; ++i) step();
    }

    // Borrowed from the running scene. After leaving the screen the tests go on with the server's
    // posts or the next layer and no longer touch this pointer.
    SceneDeckOrganize* deckScene = nullptr;
};

TEST_F(DeckSceneTest, EntryKeepsTheEventIdAsideShowsTheMainDeckAndPostsNothing) {
    // Set before open(), because entry moves the id into the scene and zeroes the shared one.
    gameData::getInstance()->eventId = 77;
    open(mivet::DECK_RETURN_QUEST_SELECT);
    EXPECT_EQ(gameData::getInstance()->eventId, 0);
    EXPECT_EQ(deckScene->getSavedEventId(), 77);
    EXPECT_EQ(panel()->getMode(), 0);
    EXPECT_EQ(panel()->getCurrentDeck(), 1);  // the main deck
    EXPECT_EQ(panel()->getPositionY(), SceneDeckOrganize::kConfirmY);
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(requests("/user_cards"), 1u);
    // The way back to quest select hands the event id back: quest select
    // takes it on entry.
    deckScene->toSceneArena();
    // The id is back as soon as toSceneArena() returns, before the next screen has run a frame.
    // Restoring it any later could let quest select start with 0.
    EXPECT_EQ(gameData::getInstance()->eventId, 77);
    zephraBase::ZPSceneBaseLayer* next = running();
    ASSERT_TRUE(SceneRoutes::isScreen(SceneId::QuestSelect, next));
    auto* questSelect = static_cast<SceneQuestSelect*>(next);
    // Having the right screen is not enough: quest select picks up the id during its own entry, so
    // this waits for it.
    EXPECT_TRUE(stepUntil([&] { return questSelect->getEventId() == 77; }));
}

TEST_F(DeckSceneTest, TheStripHidesTheShownDecksCardsOnlyAndHoldsNoMaterials) {
    open(mivet::DECK_RETURN_ARENA);
    // A tap on an empty slot of the main deck (slot 0) opens organize mode.
    tap(slotAt(0) + Vec2(0, SceneDeckOrganize::kConfirmY));
    for (int i = 0; i < 3; ++i) step();
    ASSERT_EQ(panel()->getMode(), 1);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(panel()->getPositionY(), 0);
    std::vector<int> ids = shown();
    // These three are in the main deck, deck 1. 6004 is in deck 2 and must still be listed, since
    // only the shown deck hides its cards.
    for (int id : {6001, 6005, 6008}) EXPECT_FALSE(has(ids, id)) << id;
    for (int id : {6002, 6004, 7011, 7014}) EXPECT_TRUE(has(ids, id)) << id;
    for (int i = 0; i < strip()->getItemNum(); ++i)
        EXPECT_FALSE(UtilFunc::isSozaiCard(*strip()->getCard(i))) << strip()->getCard(i)->userFairyId;
    // Deck 2 (6004, 6001): the main deck's 6005 is listed there.
    deckScene->stopOrganize();
    // The deck is changed between leaving and entering organize mode, so the strip is filled for
    // deck 2 on the way in. 6001 is in both decks and stays hidden, while 6005 comes back.
    panel()->deckChangeSub(2, false);
    deckScene->toDeckOrganize();
    ids = shown();
    EXPECT_TRUE(has(ids, 6005));
    EXPECT_FALSE(has(ids, 6004));
    EXPECT_FALSE(has(ids, 6001));
    // The tabs: power, speed, technique.
    const int elements[4] = {-1, 0, 2, 1};
    for (int tab = 1; tab < 4; ++tab) {
        deckScene->listChangeSub(tab, true);
        for (int id : shown()) EXPECT_EQ(UtilFunc::getFairyParam(id)->element, elements[tab]) << tab << " " << id;
        // With an empty list the element check above would pass without testing anything, so every
        // tab must show at least one card.
        EXPECT_FALSE(shown().empty()) << tab;
    }
    deckScene->listChangeAll();
    EXPECT_TRUE(posts().empty()) << "organizing alone posts nothing";
}

TEST_F(DeckSceneTest, ADropOnAFilledSlotReturnsItsCardAndADropBetweenSlotsShowsTheCardAgain) {
    open(mivet::DECK_RETURN_ARENA);
    deckScene->toDeckOrganize();
    // The place is worked out from what is shown now. It shifts whenever a drop hides or returns a
    // card, so it is looked up again before the next lift.
    const int entry = shownAt(7010);
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry, 5) << "on the screen";
    liftAndDrop(entry, slotAt(1));  // slot 1 holds 6001
    // The panel's deck data and the slot's own menu each hold the card. Both must follow the drop,
    // or the picture and the deck to be saved would differ.
    EXPECT_EQ(panel()->getCurrentDeckSub(1).userFairyId, 7010);
    EXPECT_EQ(deckScene->getDeckMenu(1)->getUserDeckSub().userFairyId, 7010);
    std::vector<int> ids = shown();
    EXPECT_TRUE(has(ids, 6001)) << "the card that was there is back in the strip";
    EXPECT_FALSE(has(ids, 7010));
    const std::vector<int> heard = takeSounds();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), mivet::DeckScrollView::kLiftSE), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), SceneDeckOrganize::kSeDrop), 1);
    // The lock has to end with the drop, as the save button stays off while a card is lifted. The
    // menu that carried the card under the finger must vanish as well.
    EXPECT_FALSE(deckScene->isDragLocked());
    EXPECT_FALSE(deckScene->getFloatingMenu()->isVisible());

    const int other = shownAt(7009);
    // The point is 40 points left of and 90 above the centre of slot 0. The lifted card was never
    // in the deck, so a miss sends it back to the strip and changes no slot.
    liftAndDrop(other, Vec2(20, 440));  // no slot there
    ids = shown();
    EXPECT_TRUE(has(ids, 7009));
    for (int s = 0; s < 9; ++s) EXPECT_NE(panel()->getCurrentDeckSub(s).userFairyId, 7009) << s;
    EXPECT_FALSE(deckScene->isDragLocked());
    // The drop changed only the panel's copy; nothing is posted until save or leaving.
    EXPECT_EQ(gameData::getInstance()->getUserDeck()->slot(1, 1).userFairyId, 6001);
    EXPECT_TRUE(posts().empty());
}

TEST_F(DeckSceneTest, SaveAndTheAutoDeckPostOnceWithTheirModeAndLeavingPostsModeZero) {
    open(mivet::DECK_RETURN_ARENA);
    deckScene->toDeckOrganize();
    ASSERT_LT(shownAt(7010), 5) << "on the screen";
    liftAndDrop(shownAt(7010), slotAt(0));  // 4 + 10: line 0 at its limit of 14
    ASSERT_TRUE(deckScene->saveButtonCheckSub());
    deckScene->pushSaveBtn();
    ASSERT_TRUE(waitPosts(1));
    // A recorded post only shows that the request arrived. The scene goes back to confirm mode
    // when it has handled the reply, and only then does the game state hold the saved decks
    // checked below.
    ASSERT_TRUE(stepUntil([&] { return panel()->getMode() == 0; })) << "back in confirm mode after the reply";
    std::vector<devserver::CardBox::Post> p = posts();
    EXPECT_EQ(p[0].mode, 1);
    EXPECT_EQ(p[0].status, 200);
    EXPECT_EQ(p[0].decks, (std::vector<int>{0, 1, 3}));  // 2 and 4 are incomplete
    EXPECT_EQ(gameData::getInstance()->getUserDeck()->slot(1, 0).userFairyId, 7010);

    // The auto deck takes two steps: the first call only opens a window and the second, its
    // confirmation, sends the post. The window closes after the reply, which is the sign to wait
    // for.
    deckScene->autoDeckCopy();
    ASSERT_NE(deckScene->getOpenWindow(), nullptr);
    deckScene->autoDeckCopySub();
    ASSERT_TRUE(waitPosts(2));
    ASSERT_TRUE(stepUntil([&] { return deckScene->getOpenWindow() == nullptr; }));
    p = posts();
    EXPECT_EQ(p[1].mode, 2);
    EXPECT_EQ(p[1].status, 200);
    // The auto deck sends only the shown deck, 1, whereas saving and leaving send every complete
    // one.
    EXPECT_EQ(p[1].decks, (std::vector<int>{1}));
    EXPECT_EQ(gameData::getInstance()->getUserDeck()->slot(1, 1).userFairyId, 7011) << "the auto deck is stored";

    deckScene->toSceneArena();
    ASSERT_TRUE(waitPosts(3));
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::BattleArena, running()));
    // The extra frames give a mistaken second post time to arrive. Without them the size check
    // could pass too early.
    for (int i = 0; i < 10; ++i) step();
    p = posts();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].mode, 0);
    EXPECT_EQ(p[2].status, 200);
    EXPECT_EQ(p[2].decks, (std::vector<int>{0, 1, 3}));
}

TEST_F(DeckSceneTest, EveryWayOutPostsTheDecksOnceWithModeZero) {
    // The footer and reinforce cases keep the arena as return target but end elsewhere, which
    // shows that only the back way follows the target.
    const struct {
        const char* way;
        int target;
        SceneId screen;
    } cases[] = {
        {"back", mivet::DECK_RETURN_ARENA, SceneId::BattleArena},
        {"back", mivet::DECK_RETURN_MYPAGE, SceneId::Mypage},
        {"footer", mivet::DECK_RETURN_ARENA, SceneId::QuestSelect},
        {"reinforce", mivet::DECK_RETURN_ARENA, SceneId::Reinforce},
    };
    for (const auto& c : cases) {
        {
            // The inner block frees the mutex before the scene opens. posts() takes the same lock
            // and a std::mutex cannot be taken twice by one thread, so holding it through the case
            // would hang in waitPosts().
            std::lock_guard<std::mutex> hold(world->lock());
            world->cardBox->posts.clear();
            world->cardBox->lastBody.clear();
        }
        open(c.target);
        const std::string way = c.way;
        if (way == "back") {
            deckScene->toSceneArena();
        } else if (way == "footer") {
            testing_support::frames(40);  // the footer's buttons are live after 0.5 s
            auto* footer = dynamic_cast<GlobalFotter*>(deckScene->getLayer(SceneDeckOrganize::kTagFooter));
            ASSERT_NE(footer, nullptr);
            footer->_CallBack(footer->getButtonMenu()->getChildByTag(1));
        } else {
            // Opens the detail of the main deck's slot 1, which holds 6001, and leaves through its
            // reinforce button. The chosen card travels to the next screen in the shared
            // reinforceCardId.
            panel()->toCardDetail(panel()->getCurrentDeckSub(1), UserDeckView::DECK_PLACE_DECK_LEADER);
            ASSERT_NE(panel()->getCardDetail(), nullptr);
            panel()->getCardDetail()->toReinforce();
            EXPECT_EQ(gameData::getInstance()->reinforceCardId, 6001);
        }
        ASSERT_TRUE(waitPosts(1)) << way;
        EXPECT_TRUE(SceneRoutes::isScreen(c.screen, running())) << way << " " << c.target;
        for (int i = 0; i < 10; ++i) step();
        const std::vector<devserver::CardBox::Post> p = posts();
        ASSERT_EQ(p.size(), 1u) << way;
        EXPECT_EQ(p[0].mode, 0) << way;
        EXPECT_EQ(p[0].status, 200) << way;
        // Each case needs a fresh start, so requests and screens of the last one are dropped
        // before the next open(). The game state is not rebuilt between cases, hence the reset of
        // reinforceCardId by hand.
        HttpConnectionTestPeer::resetHttp();
        testing_support::resetEngine();
        step();
        gameData::getInstance()->reinforceCardId = 0;
    }
}

TEST_F(DeckSceneTest, TheDeckTutorialPlaysOnceThenTellsTheServer) {
    // The flag has to be set before the scene starts, as entry decides on the tutorial. open()
    // cannot be used here: it waits for the idle state, which is reached only after the taps
    // below.
    gameData::getInstance()->userProfile.tutorialDemo[UserProfile::DEMO_DECK_ORGANIZE] = true;
    SceneRoutes::setDeckReturnTarget(mivet::DECK_RETURN_ARENA);
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneDeckOrganize>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    deckScene = static_cast<SceneDeckOrganize*>(holder->getLayer());
    ASSERT_TRUE(stepUntil([&] { return deckScene->getState() == SceneDeckOrganize::STATE_TUTORIAL; }));
    // The flag is cleared as the tutorial starts, while the server is told only at its end, so at
    // this point the request count is still 0.
    EXPECT_FALSE(gameData::getInstance()->userProfile.tutorialDemo[UserProfile::DEMO_DECK_ORGANIZE]);
    EXPECT_EQ(requests("/tutorials/read_demo"), 0u);
    // Taps its way through the pages, with 20 frames after each tap for the next one to be ready.
    // The limit of 200 keeps a stuck tutorial from looping forever, and the state check that
    // follows then fails.
    for (int i = 0; i < 200 && deckScene->getState() != SceneDeckOrganize::STATE_IDLE; ++i) {
        tap(Vec2(160, 240));
        for (int f = 0; f < 20; ++f) step();
    }
    ASSERT_EQ(deckScene->getState(), SceneDeckOrganize::STATE_IDLE);
    EXPECT_EQ(requests("/tutorials/read_demo"), 1u);
    for (const devserver::Request& r : server->requests())
        if (r.path == "/tutorials/read_demo") { EXPECT_EQ(r.query, "tutorial_demo_id=2"); }
}

}  // namespace
