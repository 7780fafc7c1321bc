// The owned-card strip on a test scene with the fixture world's cards: the
// long press that lifts a card (and the moves that scroll instead), taps,
// the sort that keeps each entry on its card, a picture that cannot be had,
// the layout's width and the culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DecksKit.h"
#include "Common/UtilFunc.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "engine/kite.h"

using kite::Vec2;
using mivet::DeckScrollView;

namespace {

// Entry k lies at x = 60 + 60 k and y = 70 inside the strip's content. The strip itself stands at
// y = 20, which is why entry() answers a screen y of 90.
const Vec2 kStart(60, 70), kStep(60, 0);

// Drives a strip the way its owner screen would. strip() builds the list with its floating menu
// and lays it out, touch() plays the finger, and advanceClock() moves the time a press is measured
// by. The clock alone lifts nothing: the strip acts on it in update(), so a test has to call
// ownerFrame() after moving the time. Results are read from the drag state, the floating menu, the
// sounds and the count in lifted.
class StripTest : public decks_test::DecksTest {
protected:
    void SetUp() override {
        DecksTest::SetUp();
        serve();  // a picture the cache lacks is asked for here
        scene = runScene();
        for (const FairyCardInfo& c : gameData::getInstance()->ownedCards)
            if (!UtilFunc::isSozaiCard(c)) cards.push_back(c);
        // Entry k of a fresh strip is expected to show cards[k], and several tests count on that
        // order.
        std::sort(cards.begin(), cards.end(), UtilFunc::getCompFairyFunc(0));
    }
    DeckScrollView* strip(const std::vector<FairyCardInfo>& records) {
        floating = DeckScrollView::createFloatingMenu();
        // The floating menu is a child of the scene, not of the list, and its z order of 1000
        // against 290 draws a lifted card above the strip.
        scene->addChild(floating, 1000);
        DeckScrollView* list = DeckScrollView::create(kite::Size(320, 120), records, 0, kStart, kStep, floating);
        list->setPosition(Vec2(0, 20));
        list->setDirection(kite::kScrollViewDirectionHorizontal);
        list->setDragMenuTarget(&lifted, callfunc_selector(kit_test::Calls::call));
        scene->addChild(list, 290, 1);
        // The layout happens here. Tests call it again after sorting or hiding entries, before
        // they look at positions or the content width.
        list->plugItem();
        testing_support::frames(1);
        return list;
    }
    // Entry k of the laid-out strip on the screen.
    static Vec2 entry(int k) { return Vec2(kStart.x + kStep.x * static_cast<float>(k), 90); }
    // One owner frame: the strip's update, then an engine frame.
    void ownerFrame(DeckScrollView* list) {
        list->update();
        testing_support::frames(1);
    }
    static int lifts(const std::vector<int>& heard) {
        return static_cast<int>(std::count(heard.begin(), heard.end(), DeckScrollView::kLiftSE));
    }
    std::vector<FairyCardInfo> cards;
    DragMenu* floating = nullptr;
    kit_test::Calls lifted;
};

TEST_F(StripTest, APressHeldLongerThanPointTwoSecondsLiftsTheCardOnceAndTheCardFollowsTheFinger) {
    DeckScrollView* list = strip(cards);
    touch(kite::TouchDispatcher::Began, entry(1));
    advanceClock(0.15);
    ownerFrame(list);
    EXPECT_FALSE(floating->isVisible());
    // The drag state is 1 while the press is timed, 2 once the card is lifted and 3 after the
    // finger has left the tap zone with it.
    EXPECT_EQ(list->getDragState(), 1);
    // The press is now 0.15 + 0.1 = 0.25 s old, past the limit of 0.2 s. Three frames follow so
    // that a lift repeated on each update would show up as extra sounds or calls.
    advanceClock(0.1);
    for (int i = 0; i < 3; ++i) ownerFrame(list);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(list->getDragState(), 2);
    EXPECT_FALSE(list->isSpriteEnable(1)) << "the strip's own picture hides while lifted";
    EXPECT_EQ(lifts(takeSounds()), 1);
    EXPECT_EQ(lifted.count, 1) << "the owner locks its buttons once";
    ASSERT_NE(floating->getMenuItem(), nullptr);
    EXPECT_EQ(floating->getMenuItem()->getPosition(), entry(1));
    EXPECT_EQ(floating->getMenuItem()->getChildByTag(DeckScrollView::kTagArrow)->getPosition(), Vec2(30, 90));
    // Out of the tap zone: the card follows, the strip stays.
    const Vec2 offset = list->getContentOffset();
    touch(kite::TouchDispatcher::Moved, entry(1) + Vec2(0, 30));
    // The touch began on the entry's centre, so the lifted card's position must equal the
    // finger's.
    touch(kite::TouchDispatcher::Moved, entry(1) + Vec2(0, 160));
    EXPECT_EQ(list->getDragState(), 3);
    EXPECT_EQ(floating->getMenuItem()->getPosition(), entry(1) + Vec2(0, 160));
    EXPECT_EQ(list->getContentOffset(), offset);
    touch(kite::TouchDispatcher::Ended, entry(1) + Vec2(0, 160));
    // The end of the touch is reported only until the next update(), so the owner has to read it,
    // and the selected entry, before that. The check after ownerFrame() shows it gone.
    EXPECT_TRUE(list->isTouchEnded());
    EXPECT_EQ(list->getTappedID(), -1);
    EXPECT_EQ(list->getSelectID(), 1) << "the owner reads the lifted entry at the end";
    ownerFrame(list);
    // The lift's sound was taken by the earlier call, so a count of 0 here means the release did
    // not add another.
    EXPECT_EQ(lifts(takeSounds()), 0);
    EXPECT_FALSE(list->isTouchEnded());
}

TEST_F(StripTest, MovesBeyondTheTapZoneBeforeTheLiftScrollAndNothingIsLiftedLater) {
    DeckScrollView* list = strip(cards);
    touch(kite::TouchDispatcher::Began, entry(2));
    touch(kite::TouchDispatcher::Moved, entry(2) + Vec2(-6, 0));  // within 10: still a tap
    EXPECT_EQ(list->getContentOffset().x, 0);
    touch(kite::TouchDispatcher::Moved, entry(2) + Vec2(-40, 0));
    EXPECT_LT(list->getContentOffset().x, 0) << "scrolled";
    // Five times the limit for a lift: the scroll has ended the timing for this press, even though
    // the finger is still down.
    advanceClock(1.0);
    for (int i = 0; i < 3; ++i) ownerFrame(list);
    EXPECT_FALSE(floating->isVisible());
    EXPECT_EQ(lifts(takeSounds()), 0);
    EXPECT_EQ(lifted.count, 0);
    touch(kite::TouchDispatcher::Ended, entry(2) + Vec2(-40, 0));
    EXPECT_EQ(list->getTappedID(), -1);
}

// Moves inside the zone don't scroll either, however far the finger went, so the offset is still 0
// after a move of 30 each way. The second press also shows that the entry tapped before doesn't
// linger: the answer goes from 3 back to -1.
TEST_F(StripTest, MovesThatCancelOutStayATapAndATapNamesItsEntry) {
    DeckScrollView* list = strip(cards);
    // The tap zone is the signed sum of the two offsets: +20 - 20 and -30 + 30 stay in it.
    touch(kite::TouchDispatcher::Began, entry(3));
    touch(kite::TouchDispatcher::Moved, entry(3) + Vec2(20, -20));
    touch(kite::TouchDispatcher::Moved, entry(3) + Vec2(-30, 30));
    touch(kite::TouchDispatcher::Ended, entry(3) + Vec2(-30, 30));
    EXPECT_EQ(list->getTappedID(), 3);
    EXPECT_EQ(list->getContentOffset().x, 0);
    // Equal moves of one sign add up: 6 + 6 leaves the zone, no tap.
    touch(kite::TouchDispatcher::Began, entry(3));
    touch(kite::TouchDispatcher::Moved, entry(3) + Vec2(-6, -6));
    touch(kite::TouchDispatcher::Ended, entry(3) + Vec2(-6, -6));
    EXPECT_EQ(list->getTappedID(), -1);
}

// The refused finger must leave no trace: it neither changes the selected entry when it lands nor
// replaces the tap of the first finger when it is raised last.
TEST_F(StripTest, ASecondFingerIsRefusedWhileThePressIsTimed) {
    DeckScrollView* list = strip(cards);
    touch(kite::TouchDispatcher::Began, entry(1), 1);
    touch(kite::TouchDispatcher::Began, entry(2), 2);
    EXPECT_EQ(list->getSelectID(), 1);
    touch(kite::TouchDispatcher::Ended, entry(1), 1);
    touch(kite::TouchDispatcher::Ended, entry(2), 2);
    EXPECT_EQ(list->getTappedID(), 1);
}

TEST_F(StripTest, SortingKeepsEachEntryOnItsCardRecord) {
    DeckScrollView* list = strip(cards);
    const UtilFunc::CompFairyFunc orders[] = {UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_COST_LESS),
                                              UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_RARE_BIG),
                                              UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_DATA_ADD)};
    for (UtilFunc::CompFairyFunc order : orders) {
        list->sort(order);
        // Sorting has to be followed by a new layout, or the entries would not stand in the order
        // checked below.
        list->plugItem();
        for (int i = 0; i < list->getItemNum(); ++i) {
            kite::MenuItemSprite* item = list->getSprite(i);
            ASSERT_NE(item, nullptr) << i;
            auto* picture = dynamic_cast<kite::Sprite*>(item->getNormalImage());
            const std::string want = UtilFunc::getFairyFilename(*list->getCard(i), UtilFunc::CARD_SIZE_L3);
            // The texture's key is searched for the file name of the card's picture, so the check
            // holds whatever folder stands before it. It ties the picture shown to the record at
            // the same index.
            EXPECT_NE(std::string(picture->getTexture()->getKey()).find(want), std::string::npos) << i;
            EXPECT_EQ(list->getMenu(i)->getPosition(), kStart + kStep * static_cast<float>(i));
        }
        // No entry may belong before its left neighbour. Cards that compare equal pass in either
        // order.
        for (int i = 1; i < list->getItemNum(); ++i) EXPECT_FALSE(order(*list->getCard(i), *list->getCard(i - 1))) << i;
    }
}

TEST_F(StripTest, ACardWithoutAPictureGetsNoEntryAndTheTagsStayConsecutive) {
    std::vector<FairyCardInfo> records(cards.begin(), cards.begin() + 4);
    FairyCardInfo lost = records[1];
    lost.fairyId = 990;  // the server has no "fairy_990_..." picture
    // The record is a copy of records[1], so it needs a user card id of its own to be told apart
    // in the loop below.
    lost.userFairyId = 424242;
    records.insert(records.begin() + 2, lost);
    DeckScrollView* list = strip(records);
    ASSERT_EQ(list->getItemNum(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(list->getMenu(i), nullptr) << i;
        EXPECT_NE(list->getCard(i)->userFairyId, lost.userFairyId);
    }
    EXPECT_EQ(list->getMenu(4), nullptr);
    // The lost record stood at index 2 and pushed cards[2] to index 3. With no entry made for it,
    // cards[2] is back at 2.
    EXPECT_EQ(list->getCard(2)->userFairyId, cards[2].userFairyId);
}

TEST_F(StripTest, TheLayoutPacksShownEntriesAndIsAtLeastTheWindowWide) {
    DeckScrollView* list = strip(cards);
    const int n = list->getItemNum();
    // One step per shown entry plus the start: ten entries would give 10 * 60 + 60 = 660. With
    // none shown the sum is 60, and the window's 320 wins.
    EXPECT_EQ(list->getContentSize().width, std::max(320.0f, n * kStep.x + kStart.x));
    list->eraseItem(cards[0]);
    list->eraseItem(cards[2]);
    list->plugItem();
    EXPECT_EQ(list->getVisibleItemNum(), n - 2);
    // A hidden entry keeps its index but takes no room. With entry 0 erased, entry 1 moves up to
    // the first place.
    EXPECT_EQ(list->getMenu(1)->getPosition(), kStart);  // the first shown entry
    EXPECT_FALSE(list->getMenu(0)->isEnabled());
    for (int i = 0; i < n; ++i) list->visibleItemSprite(i, false);
    list->plugItem();
    EXPECT_EQ(list->getVisibleItemNum(), 0);
    EXPECT_EQ(list->getContentSize().width, 320);
    // Brings back the entries hidden by eraseItem() as well as those hidden by
    // visibleItemSprite().
    list->restoreItem();
    EXPECT_EQ(list->getVisibleItemNum(), n);
}

TEST_F(StripTest, OnlyEntriesNearTheWindowAreDrawn) {
    DeckScrollView* list = strip(cards);
    ownerFrame(list);
    // Entry k's screen x is 60 + 60 k: strictly between -60 and 420.
    for (int i = 0; i < list->getItemNum(); ++i) EXPECT_EQ(list->getMenu(i)->isVisible(), i < 6) << i;
    list->setContentOffset(Vec2(-300, 0));
    // The new offset takes effect on the culling with the next owner frame. Entry 3 then lies at
    // -60 and entry 11 at 420, both on a bound and hidden, so entries 4 to 10 are the ones that
    // may be drawn.
    ownerFrame(list);
    for (int i = 0; i < list->getItemNum(); ++i) {
        const float x = 60 + 60.0f * i - 300;
        EXPECT_EQ(list->getMenu(i)->isVisible(), x > -60 && x < 420) << i;
    }
}

}  // namespace
