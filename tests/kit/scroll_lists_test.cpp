// The scroll lists: what stays a tap, the scroll fraction and its bar, the
// tappable list's press and lift, the exchange list's arrows and tick, and
// the draggable list's long press, swipe, refusals and cancels (which must
// give their stopwatch back).
#include <gtest/gtest.h>

#include "KitTestBase.h"
#include "Resources/ResourceManager.h"
#include "Widgets/DragMenu.h"
#include "Widgets/DragScrollView.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollViewMenu.h"
#include "engine/kite.h"

using namespace kite;
using kit_test::Calls;
using Phase = kite::TouchDispatcher::Phase;

namespace {

// Both builders add their list to the scene and place it so that screen points can be worked out
// by hand, and the tests feed touches at those points. Tests of the draggable list move the clock
// and call update() themselves, which lets them check the state before and after a long press.
class ScrollListsTest : public kit_test::KitTest {
protected:
    // Eight rows 50 apart in a 240 x 200 view at (40, 100), top in view:
    // row i's centre is at (160, 275 - 50 i) on the screen.
    ScrollViewMenu* rows() {
        std::vector<ScrollViewMenu::SpriteSetting> names(8, {"list_row.png"});
        ScrollViewMenu* list = ScrollViewMenu::create(names.data(), Vec2(120, 375), Vec2(0, -50), 8, Size(240, 200));
        list->setDirection(kScrollViewDirectionVertical);
        list->setContentSize(Size(240, 400));
        // With 400 of content in a view of 200 the smallest offset is -200, which puts row 0 at
        // 375 - 200 + 100 = 275 on the screen.
        list->setContentOffset(list->minContainerOffset());
        list->setPosition(Vec2(40, 100));
        scene->addChild(list);
        return list;
    }
    // Six cards 60 apart in a 200 x 80 view at the origin: card i spans x
    // 5 + 60 i .. 55 + 60 i on the screen, centre y 40.
    DragScrollView* cards() {
        // The list is handed this menu on creation and lifts the dragged card into it. It lies at
        // z order 10, above the list, so a lifted card is drawn over the others. It is null in
        // tests that do not call cards().
        floating = DragMenu::create(nullptr);
        scene->addChild(floating, 10);
        DragScrollView* list = DragScrollView::create(Size(200, 80), floating);
        list->setDirection(kScrollViewDirectionHorizontal);
        for (int i = 0; i < 6; ++i) list->addChildSelf("list_card.png", Vec2(30, 40), Vec2(60, 0), i);
        // Six cards of 60 make 360, which in a view of 200 leaves offsets from -160 to 0.
        list->setContentSize(Size(360, 80));
        scene->addChild(list);
        return list;
    }
    void SetUp() override {
        KitTest::SetUp();
        scene = runScene();
    }
    // The tint of a card held long enough. It sits on the normal image and not on the item, so
    // that is where it is read.
    static bool grey(DragScrollView* list, int i) {
        return list->getSprite(i)->getNormalImage()->getColor() == Color3B(166, 166, 166);
    }
    // Takes stopwatches until none is left, counts them and gives all of them back. The result
    // equals kStopwatches only while no list holds one, which is how a leaked one is noticed.
    static int freeStopwatches() {
        int n = 0;
        std::vector<int> taken;
        // A negative number means that the pool is empty. The comma keeps the push and the count
        // together as the body of the loop.
        for (int s; (s = UtilFunc::startMeasureSecond()) >= 0;) taken.push_back(s), ++n;
        for (int s : taken) UtilFunc::endMeasureSecond(s);
        return n;
    }
    kit_test::KitScene* scene = nullptr;
    DragMenu* floating = nullptr;
};

}  // namespace

// The two moves are added with their signs, and a sum from -10 to 10 is a tap. So (12, -12) gives
// 0 and stays a tap however long the path, while (-6, -5) gives -11 and (40, -29) gives 11, and
// both are scrolls.
TEST(ScrollRules, TheTapZoneIsTheSignedSumOfBothMoves) {
    struct Case {
        Vec2 move;
        bool tap;
    } cases[] = {
        {{0, 0}, true},     {{10, 0}, true},   {{11, 0}, false},  {{0, -11}, false}, {{12, -12}, true},
        {{30, -30}, true},  {{-6, -5}, false}, {{6, 4}, true},    {{-5, -5}, true},  {{40, -29}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(::ScrollView::isTap(Vec2(100, 100), Vec2(100, 100) + c.move), c.tap) << c.move.x << "," << c.move.y;
}

// The fraction is the offset over the hidden length. Horizontally -100 of 300 - 100 gives 0.5,
// running from 0 to 1 and held there during a bounce. Vertically -150 of 400 - 100 gives -0.5,
// running from -1 at the top to 0 at the bottom. Content that fits counts as being at its start, 0
// or -1, and a list that scrolls both ways gives 0.
TEST(ScrollRules, FractionRunsFromStartToEndAndAZeroRangeNeedsNoDivision) {
    const Size view(100, 100);
    struct Case {
        ScrollViewDirection direction;
        Vec2 offset;
        Size content;
        float fraction;
    } cases[] = {
        {kScrollViewDirectionHorizontal, {0, 0}, {300, 100}, 0},
        {kScrollViewDirectionHorizontal, {-100, 0}, {300, 100}, 0.5f},
        {kScrollViewDirectionHorizontal, {-200, 0}, {300, 100}, 1},
        {kScrollViewDirectionHorizontal, {-260, 0}, {300, 100}, 1},    // bounced past the end
        {kScrollViewDirectionHorizontal, {30, 0}, {300, 100}, 0},      // bounced past the start
        {kScrollViewDirectionHorizontal, {0, 0}, {100, 100}, 0},       // nothing to scroll
        {kScrollViewDirectionHorizontal, {0, 0}, {60, 100}, 0},
        {kScrollViewDirectionVertical, {0, -300}, {100, 400}, -1},     // top in view
        {kScrollViewDirectionVertical, {0, -150}, {100, 400}, -0.5f},
        {kScrollViewDirectionVertical, {0, 0}, {100, 400}, 0},         // bottom in view
        {kScrollViewDirectionVertical, {0, 0}, {100, 100}, -1},        // nothing to scroll
        {kScrollViewDirectionVertical, {0, 40}, {100, 60}, -1},
        {kScrollViewDirectionBoth, {-50, -50}, {300, 300}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(::ScrollView::scrollFraction(c.direction, c.offset, c.content, view), c.fraction)
            << c.direction << " " << c.offset.x << "," << c.offset.y << " " << c.content.width << "x"
            << c.content.height;
}

TEST_F(ScrollListsTest, APressHeldInTheTapZoneActivatesTheEntryUnderTheLift) {
    ScrollViewMenu* list = rows();
    Calls tapped, picked;
    list->setTappedCallback(&tapped, callfunc_selector(Calls::call));
    // The target is put on row 3 and not on row 2, where the press begins, so a call proves that
    // the entry under the lift is the one activated.
    list->getItem(3)->setTarget(&picked, menu_selector(Calls::item));
    const Vec2 offset = list->getContentOffset();

    touch(Phase::Began, Vec2(150, 175));  // row 2
    EXPECT_TRUE(list->getItem(2)->isSelected());
    EXPECT_EQ(list->getPressedIndex(), 2);
    // 45 right and 45 down cancel out: still a tap, and the list holds still.
    touch(Phase::Moved, Vec2(195, 130));
    EXPECT_EQ(list->getContentOffset(), offset);
    EXPECT_TRUE(list->getItem(2)->isSelected());
    // Row 3 has its centre at y 275 - 150 = 125, so the lift at 130 is 5 above it.
    touch(Phase::Ended, Vec2(195, 130));  // over row 3

    EXPECT_EQ(picked.count, 1);
    EXPECT_EQ(picked.last, list->getItem(3));
    EXPECT_EQ(tapped.count, 1);
    EXPECT_EQ(list->getSelectedID(), 3);
    // Row 2 was the one highlighted and row 3 the one activated, and neither may stay lit after
    // the lift.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(list->getItem(i)->isSelected()) << i;
    EXPECT_TRUE(sounds.empty());  // entries play nothing of their own
}

TEST_F(ScrollListsTest, LeavingTheTapZoneDropsThePressAndScrolls) {
    ScrollViewMenu* list = rows();
    Calls tapped;
    list->setTappedCallback(&tapped, callfunc_selector(Calls::call));
    const float top = list->getContentOffset().y;

    touch(Phase::Began, Vec2(160, 225));
    // The sum of the moves is 11, one more than the tap zone allows.
    touch(Phase::Moved, Vec2(160, 236));  // 11 up: a scroll
    EXPECT_EQ(list->getPressedIndex(), -1);
    EXPECT_FALSE(list->getItem(1)->isSelected());
    // The scroll covers the whole way from the press, 11 and not just the 1 beyond the zone. The
    // next move agrees: 266 - 225 = 41.
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top + 11);
    touch(Phase::Moved, Vec2(160, 266));
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top + 41);
    touch(Phase::Ended, Vec2(160, 266));
    EXPECT_EQ(tapped.count, 0);
    EXPECT_EQ(list->getSelectedID(), -1);

    // Outside the view the list refuses the touch and nothing stays pressed.
    testing_support::frames(60);
    // The view's lower edge is at y 100, so this point is 20 below it, although the content
    // reaches further down.
    touch(Phase::Began, Vec2(160, 80));  // row 4 lies there, clipped away
    EXPECT_EQ(list->getPressedIndex(), -1);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(list->getItem(i)->isSelected()) << i;
    touch(Phase::Ended, Vec2(160, 80));
    EXPECT_EQ(tapped.count, 0);
}

TEST_F(ScrollListsTest, TextRowsAreLabelItemsCallingTheirOwnTargets) {
    Calls hit;
    // Each entry carries its own target and selector, and an entry may have neither. Only the
    // first is tapped here.
    ScrollViewMenu::TextSetting texts[2] = {{"第一", "Arial", Color3B(255, 0, 0), 14, &hit, menu_selector(Calls::item)},
                                            {"第二", "Arial", Color3B(0, 0, 255), 14, nullptr, nullptr}};
    ScrollViewMenu* list = ScrollViewMenu::create(texts, Vec2(60, 150), Vec2(0, -40), 2, Size(120, 200));
    ASSERT_NE(list, nullptr);
    scene->addChild(list);
    ASSERT_NE(list->getItem(1), nullptr);
    // The second row is one step of -40 below the first: 150 - 40 = 110. An index past the last
    // row gives null rather than a neighbour.
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(60, 110));
    EXPECT_EQ(list->getItemPos(1), Vec2(60, 110));
    EXPECT_EQ(list->getItem(2), nullptr);
    tap(Vec2(60, 150));
    EXPECT_EQ(hit.count, 1);
    EXPECT_EQ(list->getSelectedID(), 0);
}

// The slider stands at minus the fraction times the bar's length. For a bar of 160, the fraction
// -1 gives 160 at the top, -0.5 gives 80 and 0 gives 0.
TEST_F(ScrollListsTest, TheBarFollowsTheFractionFromTopToBottom) {
    ScrollViewMenu* list = rows();
    ScrollBar* bar = ScrollBar::create(160, true);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    Node* slider = bar->getTrack()->getChildByTag(0);
    ASSERT_NE(slider, nullptr);

    bar->updateCursor(list->getScrollPersent());
    EXPECT_FLOAT_EQ(list->getScrollPersent(), -1);
    EXPECT_FLOAT_EQ(slider->getPosition().y, 160);
    // Half of the 200 that can be scrolled, so the fraction is -0.5.
    list->setContentOffset(Vec2(0, -100));
    bar->updateCursor(list->getScrollPersent());
    EXPECT_FLOAT_EQ(slider->getPosition().y, 80);
    list->setContentOffset(Vec2(0, 0));
    bar->updateCursor(list->getScrollPersent());
    EXPECT_FLOAT_EQ(slider->getPosition().y, 0);
}

TEST_F(ScrollListsTest, ExchangeArrowsShowWhatLiesBeyondAndTheScrollTicksEverySixtyPoints) {
    // Every entry carries the step to the next one. From x 35 the sixth lies at 35 + 5 * 60 = 335.
    std::vector<ScrollViewMenu::SpriteSetting2> names(6, {"list_card.png", Vec2(60, 0), RESOURCE_TYPE_OTHER});
    ExchangeScrollViewMenu* list =
        ExchangeScrollViewMenu::createWithSpriteUsingResourceManager(names.data(), Vec2(35, 50), 6, Size(200, 100));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getItem(5), nullptr);
    EXPECT_EQ(list->getItem(5)->getPosition(), Vec2(35 + 5 * 60, 50));
    list->setDirection(kScrollViewDirectionHorizontal);
    list->setContentSize(Size(360, 100));
    scene->addChild(list);
    // Plain nodes do for the two arrows and the two marks, since only their visibility is read.
    Node* arrows[4] = {Node::create(), Node::create(), Node::create(), Node::create()};
    for (Node* a : arrows) scene->addChild(a);
    auto shown = [&] {
        std::string s;
        for (Node* a : arrows) s += a->isVisible() ? '1' : '0';
        return s;
    };
    // Sets the tick distance of 60 while the list is still at offset 0, before the first step is
    // measured.
    UtilFunc::scrollSeUpdate(list, 60, true);

    struct Step {
        float offset;
        const char* shown;  // start arrow, end arrow, start mark, end mark
        int ticks;
    } steps[] = {{0, "0101", 0}, {-61, "1111", 1}, {-100, "1111", 1}, {-130, "1111", 2}, {-160, "1010", 2}};
    for (const Step& s : steps) {
        list->setContentOffset(Vec2(s.offset, 0));
        list->scrollProc(200, 6, arrows[0], arrows[1], arrows[2], arrows[3]);
        EXPECT_EQ(shown(), s.shown) << s.offset;
        // Sound 12 is the tick. The list of sounds is not cleared between steps, which is why
        // totals are compared.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 12), s.ticks) << s.offset;
    }
    // A view as wide as the content hides all four, even though the offset still stands at -160.
    list->scrollProc(360, 6, arrows[0], arrows[1], arrows[2], arrows[3]);  // everything fits
    EXPECT_EQ(shown(), "0000");
    // The list moves back by 80, more than a tick's distance, yet with no entries nothing is shown
    // and the total stays at 2.
    list->setContentOffset(Vec2(-80, 0));
    list->scrollProc(200, 0, arrows[0], arrows[1], arrows[2], arrows[3]);  // no entries
    EXPECT_EQ(shown(), "0000");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 12), 2);
}

// The long press takes two parts: update() notices that the time is over and greys the card, and
// the next move lifts it into the floating menu. Without the clock step the same move would scroll
// the list.
TEST_F(ScrollListsTest, AnEntryHeldPastTheLongPressIsDraggedOutAndTheListStaysStill) {
    DragScrollView* list = cards();
    touch(Phase::Began, Vec2(90, 40));  // card 1
    EXPECT_EQ(list->getSelectID(), 1);
    EXPECT_EQ(list->getDragState(), 1);
    EXPECT_TRUE(list->getSprite(1)->isSelected());
    list->update();
    EXPECT_FALSE(grey(list, 1));  // not yet held long enough

    // Moves the test clock past the long press. The list notices only when update() is called.
    advanceClock(0.3);
    list->update();
    EXPECT_TRUE(grey(list, 1));
    EXPECT_FALSE(list->getSprite(1)->isSelected());  // the normal picture, greyed

    touch(Phase::Moved, Vec2(120, 52));
    EXPECT_EQ(list->getDragState(), 3);
    EXPECT_TRUE(floating->isVisible());
    ASSERT_NE(floating->getMenuItem(), nullptr);
    // The lifted card sits at the finger itself, with no regard to where on the card the press
    // began.
    EXPECT_EQ(floating->getMenuItem()->getPosition(), Vec2(120, 52));
    // The card in the list is hidden while its floating picture stands for it, so it is not seen
    // twice.
    EXPECT_FALSE(list->getSprite(1)->isVisible());
    touch(Phase::Moved, Vec2(150, 60));
    EXPECT_EQ(floating->getMenuItem()->getPosition(), Vec2(150, 60));
    // The finger has gone 60 to the right since the press, and a scroll would have moved the list
    // by as much.
    EXPECT_EQ(list->getContentOffset(), Vec2(0, 0));

    touch(Phase::Ended, Vec2(150, 60));
    EXPECT_EQ(list->getDragState(), 0);
    // The flag lasts until the next update(), so the owner has to read it and the selected id
    // before calling that.
    EXPECT_TRUE(list->isTouchEnded());
    EXPECT_EQ(list->getSelectID(), 1);  // for the owner to drop
    EXPECT_FALSE(grey(list, 1));
    // -1 means that the list holds no stopwatch.
    EXPECT_EQ(list->getStopwatch(), -1);
    list->update();
    EXPECT_FALSE(list->isTouchEnded());
}

TEST_F(ScrollListsTest, ASwipeScrollsAndCannotTurnIntoADragDuringThatTouch) {
    DragScrollView* list = cards();
    touch(Phase::Began, Vec2(90, 40));
    // 30 to the left is outside the tap zone, so the touch becomes a swipe and its stopwatch is
    // returned at once. With nothing left to measure, the half second that follows cannot turn it
    // into a drag.
    touch(Phase::Moved, Vec2(60, 40));
    EXPECT_FLOAT_EQ(list->getContentOffset().x, -30);
    EXPECT_EQ(list->getStopwatch(), -1);
    advanceClock(0.5);
    list->update();
    touch(Phase::Moved, Vec2(40, 40));
    // The offset still follows the distance from the press: 40 - 90 = -50.
    EXPECT_FLOAT_EQ(list->getContentOffset().x, -50);
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(list->getSprite(1)->isVisible());
    touch(Phase::Ended, Vec2(40, 40));

    // A tap activates nothing: the owner reads the selected id.
    testing_support::frames(120);
    // The swipe left the list displaced. After its glide has had 120 frames to end, this puts card
    // 0 back at x 30, where the tap goes.
    list->setContentOffset(Vec2(0, 0));
    Calls fired;
    list->getSprite(0)->setTarget(&fired, menu_selector(Calls::item));
    tap(Vec2(30, 40));
    EXPECT_EQ(fired.count, 0);
    EXPECT_TRUE(list->isTouchEnded());
    EXPECT_EQ(list->getSelectID(), 0);
    EXPECT_FALSE(list->getSprite(0)->isSelected());
}

TEST_F(ScrollListsTest, ADisabledEntryOnlyScrollsAndARefusedTouchLeavesNothingPressed) {
    DragScrollView* list = cards();
    // Card 2 has its centre at x 150. A disabled card is neither selected nor pressed, so no long
    // press can start on it, but the touch still belongs to the list and scrolls it.
    list->setEntryEnabled(2, false);
    touch(Phase::Began, Vec2(150, 40));
    EXPECT_EQ(list->getSelectID(), -1);
    EXPECT_EQ(list->getDragState(), 0);
    EXPECT_FALSE(list->getSprite(2)->isSelected());
    advanceClock(0.5);
    touch(Phase::Moved, Vec2(120, 40));
    EXPECT_FLOAT_EQ(list->getContentOffset().x, -30);
    EXPECT_EQ(floating->getMenuItem(), nullptr);  // nothing was lifted
    touch(Phase::Ended, Vec2(120, 40));
    testing_support::frames(120);
    list->setContentOffset(Vec2(0, 0));

    // Card 4 lies beyond the view's right edge: the view refuses the touch.
    touch(Phase::Began, Vec2(260, 40));
    EXPECT_EQ(list->getSelectID(), -1);
    EXPECT_EQ(list->getDragState(), 0);
    EXPECT_FALSE(list->getSprite(4)->isSelected());
    EXPECT_EQ(list->getStopwatch(), -1);
    touch(Phase::Ended, Vec2(260, 40));
    // Counted after both touches, so neither the disabled card nor the refused touch has kept a
    // stopwatch.
    EXPECT_EQ(freeStopwatches(), UtilFunc::kStopwatches);
}

TEST_F(ScrollListsTest, CancelledTouchesGiveTheirStopwatchBack) {
    DragScrollView* list = cards();
    // Repeated so that a stopwatch lost on each cancel would add up and show in the count below.
    for (int i = 0; i < 12; ++i) {
        touch(Phase::Began, Vec2(30, 40));
        touch(Phase::Cancelled, Vec2(30, 40));
    }
    EXPECT_EQ(list->getStopwatch(), -1);
    EXPECT_EQ(freeStopwatches(), UtilFunc::kStopwatches);
    // Long press still works in this list and in a second one.
    touch(Phase::Began, Vec2(30, 40));
    advanceClock(0.3);
    // Asks the list directly whether the press has lasted long enough, with no update() in
    // between.
    EXPECT_TRUE(list->isChangeDragMode());
    touch(Phase::Cancelled, Vec2(30, 40));
    // A cancel undoes the press as a lift does: the tint is gone and the state is back to 0.
    EXPECT_FALSE(grey(list, 0));
    EXPECT_EQ(list->getDragState(), 0);
}
